// The history window's exports: a chart saved as a picture replaces an existing file whole or not at
// all; the spreadsheet CSV writes text that a spreadsheet would run as text.
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "history/history_export.h"
#include "history/history_window.h"
#include "inspectionlog/log_csv.h"
#include "tests/support/fake_prompts.h"
#include "tests/support/qt_printers.h"

namespace vordane::test {
namespace {

// Writes beyond `bytes` fail for this process while it lives, as on a disk that is full.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The window's chart saved over an existing file on a disk that is full: the old file is left whole
// and the box says why; with room the picture replaces it.
TEST(HistoryExportTest, AChartPictureThatCannotBeWrittenWholeLeavesTheOldFile) {
  QTemporaryDir dir;
  FakePrompts prompts;
  const std::unique_ptr<HistoryWindow> window =
      HistoryWindow::Open(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("archive.sqlite")), prompts);
  ASSERT_TRUE(window);
  QCoreApplication::sendPostedEvents();
  struct Case {
    const char* name;
    const char* signature;
  };
  for (const Case& c : {Case{"chart.png", "\x89PNG"}, Case{"chart.pdf", "%PDF-"}}) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the picture saved before");
    old.close();
    prompts.warnings.clear();
    {
      const FileSizeLimit full(16);
      prompts.saveFileAnswers.push_back(path);
      prompts.yesNoAnswers = {true};  // replace it
      window->saveChartButton()->click();
    }
    EXPECT_EQ(prompts.warnings,
              QStringList{path + QString::fromUtf8(" へのアクセス中にディスクがいっぱいになりました。")});
    EXPECT_EQ(Read(path), QByteArray("the picture saved before"));
    prompts.saveFileAnswers.push_back(path);
    prompts.yesNoAnswers = {true};
    window->saveChartButton()->click();
    EXPECT_TRUE(Read(path).startsWith(c.signature));
  }
}

// A name that a spreadsheet would take for a formula goes into the spreadsheet CSV as text, with a
// leading "'"; numbers stay numbers, also negative ones. The device log CSV keeps the name's bytes.
TEST(HistoryExportTest, TextThatASpreadsheetWouldRunIsWrittenAsText) {
  const struct {
    const char* name;
    const char* cell;
  } cases[] = {
      {"=2+3", "'=2+3"}, {"+SUM(A1)", "'+SUM(A1)"}, {"-2+3", "'-2+3"},  {"@SUM(A1)", "'@SUM(A1)"},
      {"\t=1", "'\t=1"}, {"\r=1", "\"'\r=1\""},     {"LED=2", "LED=2"}, {"'=1", "'=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArchivedRecord stored;
    stored.device = ArchivedDevice(QString::fromLatin1(c.name), QStringLiteral("=1"));
    stored.record.count = -5;
    std::memcpy(stored.record.modelName.data(), c.name, std::strlen(c.name));
    std::string line = SpreadsheetCsvText({stored});
    line = line.substr(line.find("\r\n") + 2);
    const std::string device = c.cell[0] == '"' ? std::string("\"'\r=1 (=1)\"") : c.cell + std::string(" (=1)");
    EXPECT_EQ(line.substr(0, line.find(',')), device);
    const std::string expected = ",1980-00-00,00:00:00,1,1," + std::string(c.cell) + ",OK,-5,0,0,";
    EXPECT_NE(line.find(expected), std::string::npos) << line;

    const std::vector<LogRecord> records = {stored.record};
    const std::vector<int> rows = {0};
    const std::string log = LogCsvText(records, rows);
    const std::string name = c.name;
    EXPECT_NE(log.find(name), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\''), std::count(name.begin(), name.end(), '\''))
        << "the device log CSV adds nothing";
  }
}

}  // namespace
}  // namespace vordane::test
