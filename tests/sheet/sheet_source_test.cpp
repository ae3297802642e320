// What a sheet says of its document's file: the name, the time, the SHA-256 of the bytes on disk, and
// "未保存" whenever the sheet does not show what the file holds.
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "sheet/sheet_source.h"
#include "sheet/sheet_text.h"
#include "specset/spec_file.h"
#include "tests/specset/spec_fixtures.h"

namespace vordane::test {
namespace {

QString Digest12Of(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().left(12));
}

class SheetSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static_cast<SpecSet&>(document_) = WorkedExampleSet();
    ASSERT_TRUE(document_.OnSaveDocument(path_).ok);
  }

  QTemporaryDir dir_;
  QString path_ = dir_.filePath(QStringLiteral("models.vrx2022"));
  SpecDocument document_;
};

TEST_F(SheetSourceTest, ASavedDocumentNamesItsFileTimeAndDigest) {
  const SheetSource source = SheetSourceOf(document_);
  EXPECT_EQ(source.set, static_cast<const SpecSet&>(document_));
  EXPECT_EQ(source.fileName, QStringLiteral("models.vrx2022"));
  EXPECT_EQ(source.modified, QFileInfo(path_).lastModified());
  EXPECT_EQ(source.digest12, Digest12Of(path_));
  EXPECT_EQ(source.digest12.size(), 12);
  EXPECT_FALSE(source.unsaved);
}

// The first instant of 1970 is a time like any other, though QFileInfo gives none for it.
TEST_F(SheetSourceTest, AFileWrittenAtTheEpochHasItsTime) {
  const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
  QFile file(path_);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(epoch, QFileDevice::FileModificationTime));
  file.close();
  const SheetSource source = SheetSourceOf(document_);
  EXPECT_EQ(source.modified, epoch);
  const QString shown = epoch.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  EXPECT_TRUE(SheetHeaderText(source).contains(QString::fromUtf8("更新 ") + shown))
      << SheetHeaderText(source).toStdString();
}

TEST_F(SheetSourceTest, EditsNotSavedAndAFileChangedSinceAreUnsaved) {
  document_.models[0].packCount = 7;
  document_.setModifiedFlag();
  SheetSource source = SheetSourceOf(document_);
  EXPECT_TRUE(source.unsaved);
  EXPECT_EQ(source.set.models[0].packCount, 7);
  EXPECT_EQ(source.digest12, Digest12Of(path_)) << "the file on disk, which the sheet does not show";

  // Another program wrote the file: the document no longer shows what it holds.
  ASSERT_TRUE(document_.OnSaveDocument(path_).ok);
  EXPECT_FALSE(SheetSourceOf(document_).unsaved);
  SpecSet other = document_;
  other.models[0].comment = "changed";
  const std::vector<std::uint8_t> bytes = StoreSpecFile(other);
  QFile file(path_);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  file.close();
  source = SheetSourceOf(document_);
  EXPECT_TRUE(source.unsaved);
  EXPECT_EQ(source.digest12, Digest12Of(path_));

  // Gone altogether: nothing to name but the file's name.
  ASSERT_TRUE(QFile::remove(path_));
  source = SheetSourceOf(document_);
  EXPECT_TRUE(source.unsaved);
  EXPECT_TRUE(source.digest12.isEmpty());
  EXPECT_FALSE(source.modified.isValid());
  EXPECT_EQ(source.fileName, QStringLiteral("models.vrx2022"));
}

// Opened from a file, the document shows what the file holds only when the file's models are exactly
// the document's models in use; an empty file loads as nothing and leaves the models there were.
TEST_F(SheetSourceTest, AFileHoldsTheDocumentOnlyWithExactlyItsModelsInUse) {
  SpecSet twenty;
  for (int m = 0; m < kMaxModels; ++m) twenty.models[static_cast<std::size_t>(m)].SetNameText("M" + std::to_string(m));
  SpecSet none;
  none.modelCount = 0;
  SpecSet three = twenty;
  three.modelCount = 3;
  std::vector<std::uint8_t> trailing = WorkedExampleBytes();
  trailing.push_back(0x7A);  // bytes after the last comment are no part of the spec set
  std::vector<std::uint8_t> cut = WorkedExampleBytes();
  cut.pop_back();  // the comments block damaged: every comment loads empty
  const struct {
    const char* name;
    SpecSet before;  // the document's set when the file is opened over it
    std::vector<std::uint8_t> bytes;
    bool unsaved;
    bool commentsUnread;
  } cases[] = {
      {"empty over models", twenty, {}, true, false},
      {"empty over no models", none, {}, false, false},
      {"fewer models than were there", twenty, StoreSpecFile(three), false, false},
      {"bytes after the comments", twenty, trailing, false, false},
      {"comments unread", twenty, cut, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<qint64>(c.bytes.size()));
    file.close();
    SpecDocument document;
    static_cast<SpecSet&>(document) = c.before;
    ASSERT_TRUE(document.OnOpenDocument(path_).ok);
    const SheetSource source = SheetSourceOf(document);
    EXPECT_EQ(source.unsaved, c.unsaved);
    EXPECT_EQ(source.commentsUnread, c.commentsUnread);
    EXPECT_EQ(source.set, static_cast<const SpecSet&>(document)) << "the sheet shows the document";
    EXPECT_EQ(source.digest12, Digest12Of(path_));
  }
}

// The empty comments are the file's only while the sheet shows what the file holds.
TEST_F(SheetSourceTest, UnreadCommentsAreSaidOnlyOfTheFilesOwnModels) {
  std::vector<std::uint8_t> cut = WorkedExampleBytes();
  cut.pop_back();
  QFile file(path_);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(reinterpret_cast<const char*>(cut.data()), static_cast<qint64>(cut.size()));
  file.close();
  SpecDocument document;
  ASSERT_EQ(document.OnOpenDocument(path_).notice, CommentsUnreadNotice());
  EXPECT_TRUE(SheetSourceOf(document).commentsUnread);
  document.models[0].comment = "typed";
  document.setModifiedFlag();
  const SheetSource edited = SheetSourceOf(document);
  EXPECT_TRUE(edited.unsaved);
  EXPECT_FALSE(edited.commentsUnread);
}

TEST_F(SheetSourceTest, ANeverSavedDocumentIsUntitledAndUnsaved) {
  document_.OnNewDocument();
  const SheetSource source = SheetSourceOf(document_);
  EXPECT_EQ(source.fileName, QString::fromUtf8("無題"));
  EXPECT_TRUE(source.unsaved);
  EXPECT_TRUE(source.digest12.isEmpty());
  EXPECT_FALSE(source.modified.isValid());
  EXPECT_EQ(source.set, static_cast<const SpecSet&>(document_));
}

}  // namespace
}  // namespace vordane::test
