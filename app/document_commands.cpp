/*
 * Carries out the file commands on the one document and reports the results as signals. Whatever
 * replaces the document passes through SaveModified first, and both ways of saving end in SaveTo.
 * The signals go out after the document has changed, so receivers can read its new state; a
 * command that is cancelled or fails returns false.
 */
#include "app/document_commands.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>

namespace vordane {
namespace {

const QString kExtension = QStringLiteral("vrx2022");

QStringList SpecFileFilters() {
  return {QStringLiteral("set_vordane2022 Files (*.vrx2022)"), QString::fromUtf8("すべてのファイル (*.*)")};
}

// The name proposed by Save As for a document without a file: the title up to its first ':', '/' or '\'.
QString ProposedName(const SpecDocument& document) {
  if (!document.pathName().isEmpty()) return document.pathName();
  QString title = document.title();
  // A title "a:b" gives "a.vrx2022"; a title without these characters is kept whole.
  const qsizetype cut = title.indexOf(QRegularExpression(QStringLiteral("[:/\\\\]")));
  if (cut >= 0) title.truncate(cut);
  return title + QLatin1Char('.') + kExtension;
}

// Where Open and Save As start: the folder of the newest recent file, also in a new run.
QString LastFileFolder(const RecentFileList& recentFiles) {
  if (recentFiles.files().isEmpty()) return {};
  return QFileInfo(recentFiles.files().constFirst()).absolutePath();
}

}  // namespace

DocumentCommands::DocumentCommands(SpecDocument& document, Prompts& prompts, RecentFileList& recentFiles)
    : document_(document), prompts_(prompts), recentFiles_(recentFiles) {}

bool DocumentCommands::SaveModified() {
  // Must precede the isModified test, since edits taken in here can be what modifies the document.
  if (!TakeInEdits()) return false;
  if (!document_.isModified()) return true;
  const QString question = QString::fromUtf8("%1 への変更を保存しますか?").arg(document_.title());
  switch (prompts_.AskYesNoCancel(window_, question)) {
    case Prompts::SaveChoice::Yes:
      // Saving may lead to Save As; cancelling that dialog also returns false and keeps the
      // document.
      return FileSave();
    case Prompts::SaveChoice::No:
      return true;
    case Prompts::SaveChoice::Cancel:
      break;
  }
  return false;
}

bool DocumentCommands::FileNew() {
  if (!SaveModified()) return false;
  document_.OnNewDocument();
  emit titleChanged();
  emit documentAttached();
  return true;
}

bool DocumentCommands::FileOpen() {
  // The save question waits until Open, after a file has been picked, so cancelling the dialog
  // asks nothing.
  if (!TakeInEdits()) return false;
  FileDialogRequest request;
  request.title = QString::fromUtf8("開く");
  request.filters = SpecFileFilters();
  request.startFolder = LastFileFolder(recentFiles_);
  const QString path = prompts_.GetOpenFileName(window_, request);
  return !path.isEmpty() && OpenDocumentFile(path);
}

bool DocumentCommands::OpenRecentFile(int index) {
  // value() gives an empty string for an index outside the list.
  const QString path = recentFiles_.files().value(index);
  if (path.isEmpty()) return false;
  const OpenOutcome outcome = Open(path);
  if (outcome == OpenOutcome::LoadFailed) {
    recentFiles_.Remove(path);
    emit recentFilesChanged();
  }
  return outcome == OpenOutcome::Opened;
}

bool DocumentCommands::OpenDocumentFile(const QString& path) { return Open(path) == OpenOutcome::Opened; }

DocumentCommands::OpenOutcome DocumentCommands::Open(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // A new document has an empty path and never matches. A match counts as opened, without a
  // reload, so unsaved edits stay.
  if (!document_.pathName().isEmpty() && absolute == document_.pathName()) {
    if (window_) {
      window_->raise();
      window_->activateWindow();
    }
    return OpenOutcome::Opened;
  }
  // Asked before the load, which replaces the document's content.
  if (!SaveModified()) return OpenOutcome::Kept;
  const FileOutcome outcome = document_.OnOpenDocument(absolute);
  if (!outcome.ok) {
    prompts_.ShowWarning(window_, outcome.message);
    return OpenOutcome::LoadFailed;
  }
  recentFiles_.Add(absolute);
  emit recentFilesChanged();
  emit titleChanged();
  emit documentAttached();
  // Shown last, when the view already has the new document behind the box.
  if (!outcome.notice.isEmpty()) prompts_.ShowWarning(window_, outcome.notice);
  return OpenOutcome::Opened;
}

bool DocumentCommands::FileSave() {
  if (!TakeInEdits()) return false;
  const QFileInfo file(document_.pathName());
  // A file that has been deleted or is read-only cannot be saved in place, so the user is asked
  // for another name.
  if (document_.pathName().isEmpty() || !file.exists() || !file.isWritable()) return FileSaveAs();
  return SaveTo(document_.pathName());
}

bool DocumentCommands::FileSaveAs() {
  if (!TakeInEdits()) return false;
  FileDialogRequest request;
  request.title = QString::fromUtf8("名前を付けて保存");
  request.filters = SpecFileFilters();
  request.proposedName = ProposedName(document_);
  request.defaultSuffix = kExtension;
  request.startFolder = LastFileFolder(recentFiles_);
  const QString path = prompts_.GetSaveFileName(window_, request);
  return !path.isEmpty() && SaveTo(path);
}

bool DocumentCommands::SaveTo(const QString& path) {
  const FileOutcome outcome = document_.OnSaveDocument(path);
  // On failure no signal is sent, so the view is not marked as saved and the recent files stay as
  // they were.
  if (!outcome.ok) {
    prompts_.ShowWarning(window_, outcome.message);
    return false;
  }
  recentFiles_.Add(document_.pathName());
  emit documentSaved();
  emit recentFilesChanged();
  emit titleChanged();
  return true;
}

}  // namespace vordane
