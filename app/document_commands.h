#pragma once
// The file commands on the one document: New, Open, Save, Save As, a recent file, a dropped file, and the
// question before a modified document is dropped.

#include <QObject>
#include <QString>
#include <functional>

#include "ui/prompts.h"
#include "app/recent_file_list.h"
#include "specset/spec_document.h"

class QWidget;

namespace vordane {

class DocumentCommands : public QObject {
  Q_OBJECT

 public:
  DocumentCommands(SpecDocument& document, Prompts& prompts, RecentFileList& recentFiles);

  // The window that owns the dialogs.
  void setWindow(QWidget* window) { window_ = window; }
  // Takes what the user typed into the document before it is saved or left, asking about values not
  // taken in; false stops the command (the user cancelled, or has been told why).
  void setEditsTakeIn(std::function<bool()> takeIn) { takeInEdits_ = std::move(takeIn); }

  // Asks "%1 への変更を保存しますか?" while the document is modified; false when the user cancels or
  // the save fails, so that the caller keeps the document.
  bool SaveModified();

  bool FileNew();
  bool FileOpen();
  bool FileSave();
  bool FileSaveAs();
  // Opens a recent file; the entry leaves the list only when its file fails to load, not when the user
  // keeps the document at the save question.
  bool OpenRecentFile(int index);
  // Loads a file as Open does: the save question first, then the load. Opening the document's own file
  // again only brings the window forward.
  bool OpenDocumentFile(const QString& path);

 signals:
  // A new or opened document is attached to the view: the editor initialises for it.
  void documentAttached();
  void titleChanged();
  void recentFilesChanged();
  // The document has been written to its file.
  void documentSaved();

 private:
  enum class OpenOutcome { Opened, Kept, LoadFailed };
  OpenOutcome Open(const QString& path);
  bool SaveTo(const QString& path);
  bool TakeInEdits() { return !takeInEdits_ || takeInEdits_(); }

  SpecDocument& document_;
  Prompts& prompts_;
  RecentFileList& recentFiles_;
  QWidget* window_ = nullptr;
  std::function<bool()> takeInEdits_;
};

}  // namespace vordane
