/*
 * Opens the archive a URL names, runs its check under a progress display and reports the outcome
 * in a single box. Each way to fail (no file, no opening, no result, stopped by the user) shows
 * its warning and returns, so the code below it can rely on a finished check.
 */
#include "history/history_check.h"

#include <QStringList>

#include "archive/archive.h"
#include "text/people_text.h"

namespace vordane {

void CheckHistoryArchive(const QString& url, Prompts& prompts, QWidget* parent) {
  const QString cannot = QString::fromUtf8("検査履歴を点検できませんでした: ");
  // A check makes nothing: an archive file that is not there yet is not made for it.
  QString error;
  // A URL that does not parse skips this branch and goes on to OpenAsItIs().
  if (const std::optional<ArchiveUrl> parsed = ParseArchiveUrl(url, &error); parsed && !ArchiveIsThere(*parsed)) {
    prompts.ShowWarning(parent, cannot + parsed->path + QString::fromUtf8(": ファイルがありません"));
    return;
  }
  const std::unique_ptr<Archive> archive = Archive::OpenAsItIs(url, &error);
  if (!archive) {
    prompts.ShowWarning(parent, cannot + PeopleText(error));
    return;
  }
  std::optional<ArchiveCheck> check;
  {
    // The inner block ends the progress display before a result box opens; `check` is declared
    // outside it to outlive it.
    const std::unique_ptr<Progress> progress = prompts.StartProgress(parent, QString::fromUtf8("検査履歴を点検しています..."));
    check = archive->Check([&progress](qint64 done, qint64 total) {
      return progress->Update(static_cast<int>(done), static_cast<int>(total));
    });
  }
  if (!check) {
    prompts.ShowWarning(parent, cannot + PeopleText(archive->lastError()));
    return;
  }
  // Tested before holds(), since a check that stopped halfway must not be reported as having found
  // no problem.
  if (check->stopped) {
    prompts.ShowWarning(parent, QString::fromUtf8("点検を中止しました（記録 %1 件まで）。").arg(check->records));
    return;
  }
  const QString figures = QString::fromUtf8("記録 %1 件、集計 %2 行、%3")
                              .arg(check->records)
                              .arg(check->summaryRows)
                              .arg(check->engineCheck);
  if (check->holds()) {
    prompts.ShowDetails(parent, QString::fromUtf8("検査履歴を点検しました。問題はありません。"), figures);
    return;
  }
  QStringList lines;
  for (const QString& finding : check->findings) lines.append(PeopleText(finding));
  lines.append(figures);
  prompts.ShowDetails(parent,
                      QString::fromUtf8("検査履歴に問題が %1 件見つかりました: %2")
                          .arg(check->findings.size())
                          .arg(PeopleText(archive->name())),
                      lines.join(QLatin1Char('\n')));
}

}  // namespace vordane
