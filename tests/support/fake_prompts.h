#pragma once
// A scripted stand-in for the message boxes and file dialogs: answers from queues and records every
// question, so that a widget test never waits for a window.

#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>

#include "app/prompts.h"
#include "tests/support/qt_printers.h"

namespace vordane::test {

class FakePrompts : public Prompts {
 public:
  // Answers, taken in order. An unexpected question fails the test and is answered with Cancel.
  std::deque<SaveChoice> yesNoCancelAnswers;
  std::deque<bool> okCancelAnswers;
  std::deque<QString> openFileAnswers;
  std::deque<QString> saveFileAnswers;
  // A progress display answers "cancelled" once this many steps are done (never when negative).
  int cancelProgressAt = -1;
  // Every progress update, as "done/total".
  QStringList progressUpdates;
  // Runs while a modal dialog is "shown"; the dialog is closed afterwards.
  std::function<void(QDialog&)> onModal;

  // What was asked, in order: "warning: text", "okcancel: text", "yesnocancel: text", "open", "save",
  // "modal: caption".
  QStringList log;
  QStringList warnings;
  std::vector<FileDialogRequest> fileRequests;

  void ShowWarning(QWidget* parent, const QString& text) override;
  bool AskOkCancel(QWidget* parent, const QString& text) override;
  SaveChoice AskYesNoCancel(QWidget* parent, const QString& text) override;
  QString GetOpenFileName(QWidget* parent, const FileDialogRequest& request) override;
  QString GetSaveFileName(QWidget* parent, const FileDialogRequest& request) override;
  std::unique_ptr<Progress> StartProgress(QWidget* parent, const QString& label) override;
  void RunModal(QDialog& dialog) override;
};

}  // namespace vordane::test
