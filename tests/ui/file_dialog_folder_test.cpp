// Where a file dialog opens: the proposed file's folder, the caller's start folder, the folder of the
// file last chosen in this run, else the user's documents, and never the program's own folder.
#include "ui/file_dialog_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/fake_prompts.h"

namespace vordane {
namespace {

QString DocumentsOrHome() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QDir(documents).exists() ? documents : QDir::homePath();
}

// Makes `folder` the working folder while it lives.
class WorkingFolder {
 public:
  explicit WorkingFolder(const QString& folder) : before_(QDir::currentPath()) { QDir::setCurrent(folder); }
  ~WorkingFolder() { QDir::setCurrent(before_); }

 private:
  QString before_;
};

TEST(FileDialogFolder, TheProposedPathsFolderThenTheStartFolderThenTheDefault) {
  const QTemporaryDir proposed;
  const QTemporaryDir start;
  const QString missing = start.filePath(QStringLiteral("gone"));
  struct Case {
    const char* what;
    QString proposedName;
    QString startFolder;
    QString expected;
  } const cases[] = {
      {"a path", proposed.filePath(QStringLiteral("a.vrx2022")), start.path(), proposed.path()},
      {"a name only", QStringLiteral("無題.vrx2022"), start.path(), start.path()},
      {"nothing proposed", {}, start.path(), start.path()},
      {"a path in a folder that is gone", missing + QStringLiteral("/a.vrx2022"), start.path(), start.path()},
      {"a start folder that is gone", QStringLiteral("a.csv"), missing, DefaultFileDialogFolder()},
      {"nothing at all", {}, {}, DefaultFileDialogFolder()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FileDialogFolder(c.proposedName, c.startFolder), c.expected);
  }
}

TEST(FileDialogFolder, TheDefaultIsNeverTheProgramsFolder) {
  {
    const WorkingFolder atTheProgram(QCoreApplication::applicationDirPath());
    EXPECT_EQ(DefaultFileDialogFolder(), DocumentsOrHome());
  }
  const QTemporaryDir elsewhere;
  const WorkingFolder started(elsewhere.path());
#ifdef Q_OS_WIN
  // Started from Explorer or the Start menu, the working folder means nothing to the user.
  EXPECT_EQ(DefaultFileDialogFolder(), DocumentsOrHome());
#else
  // Started from a shell, the working folder is where the user is.
  EXPECT_EQ(QDir(DefaultFileDialogFolder()), QDir(elsewhere.path()));
#endif
}

TEST(FileDialogFolder, EachDialogStartsWhereTheLastChosenFileIsUnlessItsRequestSaysWhere) {
  const QTemporaryDir opened;
  const QTemporaryDir saved;
  test::FakePrompts prompts;
  prompts.openFileAnswers = {opened.filePath(QStringLiteral("a.vrx2022")), QString()};
  prompts.saveFileAnswers = {saved.filePath(QStringLiteral("b.csv")), QString()};
  FileDialogRequest named;
  named.startFolder = QStringLiteral("/named");

  EXPECT_FALSE(prompts.GetOpenFileName(nullptr, {}).isEmpty());
  EXPECT_FALSE(prompts.GetSaveFileName(nullptr, {}).isEmpty());
  EXPECT_TRUE(prompts.GetOpenFileName(nullptr, named).isEmpty());  // cancelled: remembers nothing
  EXPECT_TRUE(prompts.GetSaveFileName(nullptr, {}).isEmpty());
  ASSERT_EQ(prompts.fileRequests.size(), 4U);
  EXPECT_EQ(prompts.fileRequests[0].startFolder, QString());
  EXPECT_EQ(prompts.fileRequests[1].startFolder, opened.path());
  EXPECT_EQ(prompts.fileRequests[2].startFolder, named.startFolder);
  EXPECT_EQ(prompts.fileRequests[3].startFolder, saved.path());
}

}  // namespace
}  // namespace vordane
