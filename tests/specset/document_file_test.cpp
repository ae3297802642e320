/*
 * Drives SpecDocument's open, save and new actions against real files in a temporary directory. A
 * test puts input bytes on disk through the fixture, lets the document load or save them, then
 * checks the outcome, the bytes on disk and the document's title, path and models. Opening reads
 * into models the document already holds, so several tests put known content there first to tell
 * replaced data from data left alone. Failure cases also check that an earlier good state
 * survives.
 */
#include "specset/spec_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "specset/spec_file.h"
#include "tests/specset/spec_fixtures.h"
#include "text/file_io.h"

namespace vordane {
namespace {

// GoogleTest builds a new fixture object for each test, so each starts with its own empty
// directory. QTemporaryDir removes it when the object is destroyed.
class DocumentFile : public ::testing::Test {
 protected:
  QString PathOf(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

  // Opening with WriteOnly truncates a file already there. The QFile closes at the end of the
  // function, so the bytes are on disk before a document opens the path.
  void Write(const QString& path, const std::vector<std::uint8_t>& bytes) const {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  }

  // Gives an empty vector when the file cannot be opened, so callers compare against content that
  // is not empty.
  std::vector<std::uint8_t> Read(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
  }

  QTemporaryDir dir_;
};

TEST_F(DocumentFile, OpenAndSaveGiveBackTheSameBytes) {
  const QString source = PathOf("example.vrx2022");
  Write(source, test::WorkedExampleBytes());
  SpecDocument doc;
  // Set first, so that the isModified() check below shows that opening clears the flag.
  doc.setModifiedFlag();
  ASSERT_TRUE(doc.OnOpenDocument(source).ok);
  EXPECT_EQ(doc.title(), QString::fromUtf8("example.vrx2022"));
  EXPECT_EQ(doc.pathName(), QFileInfo(source).absoluteFilePath());
  EXPECT_FALSE(doc.isModified());

  // Saving under a second path also moves the title to that file.
  const QString copy = PathOf("copy.vrx2022");
  ASSERT_TRUE(doc.OnSaveDocument(copy).ok);
  EXPECT_EQ(Read(copy), test::WorkedExampleBytes());
  EXPECT_EQ(doc.title(), QString::fromUtf8("copy.vrx2022"));
}

TEST_F(DocumentFile, UnreadCommentsLoadEmptyWithANotice) {
  const std::vector<std::uint8_t> example = test::WorkedExampleBytes();
  // Drops the stored comment: its length byte 0x01 and the 'x'. 79 bytes become 77, ending right
  // after the step block.
  const std::vector<std::uint8_t> withoutComments(example.begin(), example.end() - 2);
  std::vector<std::uint8_t> damaged = withoutComments;
  damaged.insert(damaged.end(), {0x05, 'a', 'b'});  // says five bytes, holds two
  const QString notice = QString::fromUtf8("コメントを読み込めませんでした。保存するとコメントは空になります。");
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    QString notice;
    std::string comment;  // of model 0 afterwards
  };
  const Case cases[] = {
      {"complete.vrx2022", example, QString(), "x"},
      {"without-comments.vrx2022", withoutComments, notice, ""},
      {"damaged.vrx2022", damaged, notice, ""},
      {"empty.vrx2022", {}, QString(), "before"},  // reads nothing, so there are no comments to miss
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(PathOf(c.name), c.file);
    SpecDocument doc;
    // Tells the two empty-looking results apart: "" means the load cleared the comment, "before"
    // means it touched nothing.
    doc.models[0].comment = "before";
    const FileOutcome outcome = doc.OnOpenDocument(PathOf(c.name));
    // Unread comments still count as a successful open; only the notice reports them.
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.notice, c.notice);
    EXPECT_EQ(doc.models[0].comment, c.comment);
  }
}

// A comment's bytes are the user's: a lone CR or LF stays as it is through a load and a save.
TEST_F(DocumentFile, CommentBytesSurviveLoadAndSave) {
  SpecSet set = test::WorkedExampleSet();
  set.modelCount = 3;
  set.models[0].comment = "lone\rCR";
  set.models[1].comment = "lone\nLF\r\npair\r";
  set.models[2].comment = "\r";
  const std::vector<std::uint8_t> file = StoreSpecFile(set);
  Write(PathOf("source.vrx2022"), file);
  SpecDocument doc;
  ASSERT_TRUE(doc.OnOpenDocument(PathOf("source.vrx2022")).ok);
  EXPECT_EQ(doc.models[0].comment, "lone\rCR");
  ASSERT_TRUE(doc.OnSaveDocument(PathOf("saved.vrx2022")).ok);
  // Comparing the whole file covers all three comments. A text-mode conversion of line ends on
  // either side would show up here.
  EXPECT_EQ(Read(PathOf("saved.vrx2022")), file);
}

TEST_F(DocumentFile, NewKeepsTheModelsAndForgetsTheFile) {
  const QString source = PathOf("example.vrx2022");
  Write(source, test::WorkedExampleBytes());
  SpecDocument doc;
  ASSERT_TRUE(doc.OnOpenDocument(source).ok);
  EXPECT_TRUE(doc.OnNewDocument());
  EXPECT_EQ(doc.title(), QString::fromUtf8("無題"));
  EXPECT_TRUE(doc.pathName().isEmpty());
  // A fresh set has 20 models, so a count of 1 shows that the loaded set was kept.
  EXPECT_EQ(doc.modelCount, 1);
  EXPECT_EQ(doc.models[0].NameText(), "AB");
}

TEST_F(DocumentFile, FailedOpenLeavesTheDocumentAsItWas) {
  const QString good = PathOf("good.vrx2022");
  Write(good, test::WorkedExampleBytes());
  const QString truncated = PathOf("truncated.vrx2022");
  auto bytes = test::WorkedExampleBytes();
  // The step block runs from byte 28 to 77, so 40 bytes end inside it.
  bytes.resize(40);
  Write(truncated, bytes);

  SpecDocument doc;
  ASSERT_TRUE(doc.OnOpenDocument(good).ok);
  // Copies only the SpecSet part of the document; the title is checked separately.
  const SpecSet before = doc;

  struct Case {
    QString path;
    QString message;
  };
  const Case cases[] = {
      {truncated, QString::fromUtf8("予期しないファイル形式です。")},
      {PathOf("missing.vrx2022"),
       ShownPath(PathOf("missing.vrx2022")) + QString::fromUtf8(" が見つかりませんでした。")},
      {dir_.path(), ShownPath(dir_.path()) + QString::fromUtf8(" へのアクセスは拒否されました。")},
  };
  // The same document goes through the cases in turn, so each failure must leave it intact for the
  // next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const FileOutcome outcome = doc.OnOpenDocument(c.path);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(static_cast<const SpecSet&>(doc), before);
    EXPECT_EQ(doc.title(), QString::fromUtf8("good.vrx2022"));
  }
}

TEST_F(DocumentFile, FailedSaveLeavesThePreviousFileAndNoPartialFile) {
  const QString target = PathOf("target.vrx2022");
  Write(target, test::WorkedExampleBytes());
  SpecDocument doc;

  // None of the parent folders exist, and saving is expected to fail rather than create them.
  const QString intoMissingFolder = PathOf("no/such/folder/x.vrx2022");
  const FileOutcome outcome = doc.OnSaveDocument(intoMissingFolder);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message, ShownPath(intoMissingFolder) + QString::fromUtf8(" が見つかりませんでした。"));
  EXPECT_TRUE(doc.pathName().isEmpty());

  // A target that cannot be replaced (a folder of that name): the failure is reported, the document keeps
  // no path, and no temporary file is left behind.
  const QString folderTarget = PathOf("folder.vrx2022");
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QString::fromUtf8("folder.vrx2022")));
  EXPECT_FALSE(doc.OnSaveDocument(folderTarget).ok);
  EXPECT_TRUE(QFileInfo(folderTarget).isDir());
  // QDir::Files leaves out the folder, so a leftover temporary file would appear as a second
  // entry.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QString::fromUtf8("target.vrx2022")});
  EXPECT_EQ(Read(target), test::WorkedExampleBytes());
}

}  // namespace
}  // namespace vordane
