// The recent-file list keeps its paths with the system's separators, and Open and Save As start in the
// folder of the newest recent file, also in a run that has chosen no file yet.
#include <QDir>
#include <QSettings>

#include "app/recent_file_list.h"
#include "tests/app/shell_fixture.h"
#include "ui/settings_keys.h"

namespace vordane::test {
namespace {

using namespace command;

TEST_F(ShellTest, RecentFilesAreStoredWithTheSystemsSeparatorsAndTheirFolderIsWhereOpenAndSaveAsStart) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("作業 フォルダー")));
  const QString file = WriteFile(QStringLiteral("作業 フォルダー/a.vrx2022"), WorkedExampleBytes());
  Start(WithFile(file));
  ASSERT_TRUE(started_);
  QSettings settings = ApplicationSettings();
  EXPECT_EQ(settings.value(QStringLiteral("Recent File List/File1")).toString(), QDir::toNativeSeparators(file));

  // A new run reads the list back with '/' and starts its dialogs there.
  const RecentFileList again;
  ASSERT_FALSE(again.files().isEmpty());
  EXPECT_EQ(again.files().constFirst(), file);
  app_.reset();
  Start();
  const QString folder = dir_.filePath(QStringLiteral("作業 フォルダー"));
  prompts_.openFileAnswers = {QString()};
  Trigger(kFileOpen);
  prompts_.saveFileAnswers = {QString()};
  Trigger(kFileSaveAs);
  ASSERT_EQ(prompts_.fileRequests.size(), 2U);
  for (const FileDialogRequest& request : prompts_.fileRequests) {
    EXPECT_EQ(request.startFolder, folder) << request.title.toStdString();
  }
  EXPECT_EQ(prompts_.fileRequests[1].proposedName, QString::fromUtf8("無題.vrx2022"));
}

}  // namespace
}  // namespace vordane::test
