#pragma once
// Every message box and file dialog of the program goes through this one interface, so that tests can
// answer them. Message boxes carry the caption "set_vordane2022"; OK and OK/Cancel boxes the warning icon.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "device/reporter.h"

class QDialog;
class QWidget;

namespace vordane {

struct FileDialogRequest {
  QString title;          // empty: the platform's own title
  QStringList filters;    // "label (patterns)", the first selected
  QString proposedName;   // file or path proposed in the dialog
  QString defaultSuffix;  // added to a name typed without an extension, without the dot
  // Where the dialog opens when the proposed name is no path (ui/file_dialog_folder.h); empty: the
  // folder of the file last chosen in a file dialog of this run, if any.
  QString startFolder;
};

// A progress display with a cancel button for long work (model transfer, log read).
class Progress {
 public:
  virtual ~Progress() = default;
  // Shows that `done` of `total` steps are done and lets the window answer; false once the user has
  // cancelled.
  virtual bool Update(int done, int total) = 0;
};

// Takes a question back while it is open, as if it were answered いいえ: for a question that stops making
// sense before the user answers (the device it asks about has gone away).
class QuestionCloser {
 public:
  void Close() {
    closed_ = true;
    if (onClose_) onClose_();
  }
  bool closed() const { return closed_; }
  // How the box that is open now closes itself (null: none is open).
  void SetOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }
  void Reopen() { closed_ = false; }

 private:
  bool closed_ = false;
  std::function<void()> onClose_;
};

// While any box, dialog or progress display of the program is open, the program is busy: work that
// must wait for the idle main window (a file handed over by a second start) is held back until the last
// one closes. Every call counts, so the real dialogs and a test's scripted answers behave alike.
class Prompts : public Reporter {
 public:
  enum class SaveChoice { Yes, No, Cancel };

  Prompts() = default;
  // A copy answers like its source but starts idle, with no idle handler: those belong to one object.
  Prompts(const Prompts&) : Reporter() {}
  Prompts& operator=(const Prompts&) { return *this; }

  void ShowWarning(QWidget* parent, const QString& text);
  bool AskOkCancel(QWidget* parent, const QString& text);
  // An OK/Cancel question with a long text below it, in a box that scrolls (what an upload changes).
  bool AskOkCancel(QWidget* parent, const QString& text, const QString& details);
  // A message with a long text below it, in a box that scrolls, answered OK (a comparison).
  void ShowDetails(QWidget* parent, const QString& text, const QString& details);
  SaveChoice AskYesNoCancel(QWidget* parent, const QString& text);
  // A question answered はい (true) or いいえ. With `closer`, closing it answers いいえ.
  bool AskYesNo(QWidget* parent, const QString& text, QuestionCloser* closer = nullptr);
  // The chosen path, or empty when cancelled. Each chosen path's folder is where the next dialog of the
  // run opens, unless its request names a start folder.
  QString GetOpenFileName(QWidget* parent, const FileDialogRequest& request);
  // The chosen path with the default suffix added to a name typed without one. An existing file is
  // chosen only after the question whether to replace it; いいえ shows the dialog again.
  QString GetSaveFileName(QWidget* parent, const FileDialogRequest& request);
  // A progress display over `parent` until the returned object is destroyed.
  std::unique_ptr<Progress> StartProgress(QWidget* parent, const QString& label);
  // Runs a modal dialog of the program (about box, log viewer) until it is closed.
  void RunModal(QDialog& dialog);

  // The core's reports, shown over the active window.
  void Warn(const std::string& message) override { ShowWarning(nullptr, QString::fromStdString(message)); }
  bool ConfirmOkCancel(const std::string& message) override {
    return AskOkCancel(nullptr, QString::fromStdString(message));
  }

  // Whether a box, dialog or progress display is open.
  bool busy() const { return openCount_ > 0; }
  // Called each time the last open box, dialog or progress display closes (null: nobody listens).
  void setIdleHandler(std::function<void()> handler) { idleHandler_ = std::move(handler); }

 protected:
  // The closer of the Yes/No question being asked, if it has one.
  QuestionCloser* openCloser() const { return openCloser_; }

  virtual void DoShowWarning(QWidget* parent, const QString& text) = 0;
  virtual bool DoAskOkCancel(QWidget* parent, const QString& text) = 0;
  virtual bool DoAskOkCancelWithDetails(QWidget* parent, const QString& text, const QString& details) = 0;
  virtual void DoShowDetails(QWidget* parent, const QString& text, const QString& details) = 0;
  virtual SaveChoice DoAskYesNoCancel(QWidget* parent, const QString& text) = 0;
  virtual bool DoAskYesNo(QWidget* parent, const QString& text) = 0;
  virtual QString DoGetOpenFileName(QWidget* parent, const FileDialogRequest& request) = 0;
  // The path as the dialog gives it; the question about an existing file is not the dialog's.
  virtual QString DoGetSaveFileName(QWidget* parent, const FileDialogRequest& request) = 0;
  virtual std::unique_ptr<Progress> DoStartProgress(QWidget* parent, const QString& label) = 0;
  virtual void DoRunModal(QDialog& dialog) = 0;

 private:
  friend class OpenPrompt;
  // The request with the folder of the last chosen file as its start folder, when it names none.
  FileDialogRequest WithStartFolder(const FileDialogRequest& request) const;
  // Remembers the folder of a chosen `path` (empty: cancelled) and gives the path back.
  QString Chosen(const QString& path);

  QString lastFolder_;  // of the file last chosen in a file dialog
  int openCount_ = 0;
  std::function<void()> idleHandler_;
  QuestionCloser* openCloser_ = nullptr;
};

// The real boxes and dialogs.
class WidgetPrompts : public Prompts {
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
};

}  // namespace vordane
