/*
 * Checks on Windows that replacing a file either puts the new bytes in whole or leaves the old
 * file as it was, with no temporary file left behind. The fixture gives each test its own folder
 * with one small file, and tests that cover both ways of writing loop over one table of
 * replacements. Outcomes are read from the returned error, the target's bytes and the folder
 * listing. Sharing refusals come from real Win32 handles, held open across the calls and closed
 * before the bytes are compared.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <windows.h>

#include "text/file_io.h"
#include "text/file_replace.h"

namespace vordane {
namespace {

const std::vector<std::uint8_t> kOld{'o', 'l', 'd', '\n'};
const std::vector<std::uint8_t> kNew{'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's', '\n'};

// A folder with one file, "table.csv", holding kOld.
class FileReplaceWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    QFile file(target());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The QFile closes when SetUp returns, so the bytes are on disk and the fixture's own handle
    // can't block the replacement.
    file.write(reinterpret_cast<const char*>(kOld.data()), static_cast<qint64>(kOld.size()));
  }
  QString target() const { return folder_.filePath(QStringLiteral("table.csv")); }
  // A failed open gives a text that matches neither kOld nor kNew, so it can't pass for an empty
  // or unchanged file.
  QByteArray TargetBytes() const {
    QFile file(target());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
  }
  // Hidden files are listed too, or a leftover temporary file with that attribute would go
  // unnoticed.
  QStringList FolderEntries() const { return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden); }

  QTemporaryDir folder_;
};

using Replace = FileReplacement (*)(const QString& path);
const std::pair<const char*, Replace> kReplacements[] = {
    {"whole", [](const QString& path) { return ReplaceFileWith(path, kNew); }},
    {"streamed",
     [](const QString& path) {
       // Splits the ten bytes into 3 and 7, so the second write has to append to the first; if the
       // first fails, the second is skipped and the producer returns false.
       return ReplaceFileFrom(path, [](const ByteSink& write) {
         return write(std::span(kNew).first(3)) && write(std::span(kNew).subspan(3));
       });
     }},
};

TEST_F(FileReplaceWindows, ReplacesTheBytesAndLeavesNoTemporaryFile) {
  for (const auto& [name, replace] : kReplacements) {
    SCOPED_TRACE(name);
    EXPECT_EQ(replace(target()).error, 0);
    EXPECT_EQ(TargetBytes(),
              QByteArray(reinterpret_cast<const char*>(kNew.data()), static_cast<qsizetype>(kNew.size())));
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("table.csv")});
  }
}

// A file another program holds open without sharing it (a spreadsheet's CSV) is a sharing violation,
// said as such, and stays as it was.
TEST_F(FileReplaceWindows, AFileHeldOpenByAnotherIsASharingViolationAndStaysAsItWas) {
  const HANDLE held = ::CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(target()).utf16()),
                                    GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  for (const auto& [name, replace] : kReplacements) {
    SCOPED_TRACE(name);
    EXPECT_EQ(replace(target()).error, EBUSY);
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("table.csv")});
  }
  EXPECT_EQ(ProbeReplace(target()).error, EBUSY);
  EXPECT_EQ(WriteWholeFile(target(), kNew).message,
            QString::fromUtf8("%1 へのアクセス中に共有違反が発生しました。").arg(QDir::toNativeSeparators(target())));
  ::CloseHandle(held);
  // Reading has to wait for CloseHandle: under share mode 0 the open in TargetBytes would fail and
  // give "(unreadable)".
  EXPECT_EQ(TargetBytes(), QByteArray("old\n"));
  EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("table.csv")});
}

// Held open for reading and writing but not for deletion: the file takes writes, but the move over
// it is refused, and the temporary file already written is removed again.
TEST_F(FileReplaceWindows, AMoveRefusedAfterTheWriteLeavesTheTargetAndNoTemporaryFile) {
  const HANDLE held =
      ::CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(target()).utf16()), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  for (const auto& [name, replace] : kReplacements) {
    SCOPED_TRACE(name);
    const int error = replace(target()).error;
    // Windows can report such a refusal as a sharing violation or as denied access, so either code
    // passes.
    EXPECT_TRUE(error == EBUSY || error == EACCES) << error;
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("table.csv")});
  }
  ::CloseHandle(held);
  EXPECT_EQ(TargetBytes(), QByteArray("old\n"));
}

TEST_F(FileReplaceWindows, AProducerThatStopsLeavesTheTargetAndNoTemporaryFile) {
  const FileReplacement outcome = ReplaceFileFrom(target(), [](const ByteSink& write) {
    // Three of the ten bytes are handed over before the producer gives up, so there is partial
    // output to discard.
    write(std::span(kNew).first(3));
    return false;
  });
  EXPECT_EQ(outcome.error, ECANCELED);
  EXPECT_EQ(TargetBytes(), QByteArray("old\n"));
  EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("table.csv")});
}

TEST_F(FileReplaceWindows, AMissingFolderOrAFolderAsTargetIsRefused) {
  EXPECT_EQ(ReplaceFileWith(folder_.filePath(QStringLiteral("no such folder/table.csv")), kNew).error, ENOENT);
  EXPECT_EQ(ReplaceFileWith(folder_.path(), kNew).error, EISDIR);
  EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("table.csv")});
}

}  // namespace
}  // namespace vordane
