#pragma once
// Every message box and file dialog of the program goes through this one interface, so that tests can
// answer them. Message boxes carry the caption "set_vordane2022"; OK and OK/Cancel boxes the warning icon.

#include <QString>
#include <QStringList>
#include <memory>

#include "device/reporter.h"

class QDialog;
class QWidget;

namespace vordane {

struct FileDialogRequest {
  QString title;              // empty: the platform's own title
  QStringList filters;        // "label (patterns)", the first selected
  QString proposedName;       // file or path proposed in the dialog
  QString defaultSuffix;      // added to a name typed without an extension, without the dot
  bool confirmOverwrite = true;
};

// A progress display with a cancel button for long work (model transfer, log read).
class Progress {
 public:
  virtual ~Progress() = default;
  // Shows that `done` of `total` steps are done and lets the window answer; false once the user has
  // cancelled.
  virtual bool Update(int done, int total) = 0;
};

class Prompts : public Reporter {
 public:
  enum class SaveChoice { Yes, No, Cancel };

  virtual void ShowWarning(QWidget* parent, const QString& text) = 0;
  virtual bool AskOkCancel(QWidget* parent, const QString& text) = 0;
  virtual SaveChoice AskYesNoCancel(QWidget* parent, const QString& text) = 0;
  // The chosen path, or empty when cancelled.
  virtual QString GetOpenFileName(QWidget* parent, const FileDialogRequest& request) = 0;
  virtual QString GetSaveFileName(QWidget* parent, const FileDialogRequest& request) = 0;
  // A progress display over `parent` until the returned object is destroyed.
  virtual std::unique_ptr<Progress> StartProgress(QWidget* parent, const QString& label) = 0;
  // Runs a modal dialog of the program (about box, log viewer) until it is closed.
  virtual void RunModal(QDialog& dialog) = 0;

  // The core's reports, shown over the active window.
  void Warn(const std::string& message) override { ShowWarning(nullptr, QString::fromStdString(message)); }
  bool ConfirmOkCancel(const std::string& message) override {
    return AskOkCancel(nullptr, QString::fromStdString(message));
  }
};

// The real boxes and dialogs.
class WidgetPrompts : public Prompts {
 public:
  void ShowWarning(QWidget* parent, const QString& text) override;
  bool AskOkCancel(QWidget* parent, const QString& text) override;
  SaveChoice AskYesNoCancel(QWidget* parent, const QString& text) override;
  QString GetOpenFileName(QWidget* parent, const FileDialogRequest& request) override;
  QString GetSaveFileName(QWidget* parent, const FileDialogRequest& request) override;
  std::unique_ptr<Progress> StartProgress(QWidget* parent, const QString& label) override;
  void RunModal(QDialog& dialog) override;
};

}  // namespace vordane
