#pragma once
// A scripted stand-in for the message boxes and file dialogs: answers from queues and records every
// question, so that a widget test never waits for a window.

#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>

#include "ui/prompts.h"
#include "tests/support/qt_printers.h"

namespace vordane::test {

class FakePrompts : public Prompts {
 public:
  // Answers, taken in order. An unexpected question fails the test and is answered with Cancel.
  std::deque<SaveChoice> yesNoCancelAnswers;
  std::deque<bool> yesNoAnswers;
  std::deque<bool> okCancelAnswers;
  std::deque<QString> openFileAnswers;
  std::deque<QString> saveFileAnswers;  // as typed: Prompts adds the default suffix and asks before a file is replaced
  // A progress display answers "cancelled" once this many steps are done (never when negative).
  int cancelProgressAt = -1;
  // Every progress update, as "done/total".
  QStringList progressUpdates;
  // Runs at each progress update, after it is recorded: what happens while long work goes on.
  std::function<void(int done, int total)> onProgressUpdate;
  // Runs while a modal dialog is "shown"; the dialog is closed afterwards.
  std::function<void(QDialog&)> onModal;
  // Runs while any box, file dialog, modal dialog or progress display is "shown", with the entry it
  // adds to `log` ("okcancel: text", "progress: label", ...); for a progress display, once as it
  // appears. The program counts as busy meanwhile, so a test can hand over a file or drop one here.
  std::function<void(const QString& what)> whileShown;

  // What was asked, in order: "warning: text", "okcancel: text", "details: text", "yesnocancel: text", "yesno: text", "open", "save",
  // "progress: label", "modal: caption".
  QStringList log;
  QStringList warnings;
  // The long texts below the boxes that have one, in order.
  QStringList detailTexts;
  std::vector<FileDialogRequest> fileRequests;

 protected:
  void DoShowWarning(QWidget* parent, const QString& text) override;
  bool DoAskOkCancel(QWidget* parent, const QString& text) override;
  bool DoAskOkCancelWithDetails(QWidget* parent, const QString& text, const QString& details) override;
  void DoShowDetails(QWidget* parent, const QString& text, const QString& details) override;
  SaveChoice DoAskYesNoCancel(QWidget* parent, const QString& text) override;
  bool DoAskYesNo(QWidget* parent, const QString& text) override;
  QString DoGetOpenFileName(QWidget* parent, const FileDialogRequest& request) override;
  QString DoGetSaveFileName(QWidget* parent, const FileDialogRequest& request) override;
  std::unique_ptr<Progress> DoStartProgress(QWidget* parent, const QString& label) override;
  void DoRunModal(QDialog& dialog) override;

 private:
  // Logs what is shown and runs `whileShown` with it.
  void Shown(const QString& what);
};

}  // namespace vordane::test
