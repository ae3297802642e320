// A chart saved as a picture replaces an existing file whole or not at all.
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "history/history_export.h"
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

TEST(HistoryExportTest, AChartPictureThatCannotBeWrittenWholeLeavesTheOldFile) {
  QTemporaryDir dir;
  QLabel widget(QStringLiteral("chart"));
  widget.resize(400, 300);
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
    {
      const FileSizeLimit full(16);
      const FileOutcome saved = SaveWidgetPicture(path, widget);
      EXPECT_FALSE(saved.ok);
      EXPECT_EQ(saved.message, path + QString::fromUtf8(" へのアクセス中にディスクがいっぱいになりました。"));
    }
    EXPECT_EQ(Read(path), QByteArray("the picture saved before"));
    ASSERT_TRUE(SaveWidgetPicture(path, widget).ok);
    EXPECT_TRUE(Read(path).startsWith(c.signature));
  }
}

}  // namespace
}  // namespace vordane::test
