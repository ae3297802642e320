#include "ui/prompts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>

#include "ui/file_dialog_folder.h"

namespace vordane {
namespace {

const QString& Caption() {
  static const QString caption = QStringLiteral("set_vordane2022");
  return caption;
}

QWidget* OwnerOr(QWidget* parent) { return parent ? parent : QApplication::activeWindow(); }

// The name as it will be written: a name typed without an extension gets the default one, as the
// dialog itself adds it, so that the question about an existing file is asked of the real name.
QString WithDefaultSuffix(const QString& path, const QString& suffix) {
  if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
  return path + QLatin1Char('.') + suffix;
}

QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, Caption(), text, buttons, OwnerOr(parent));
  box.setTextFormat(Qt::PlainText);  // messages name paths and devices, which are never markup
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

// A message box whose long text below the message scrolls in a read-only box. True for OK.
bool AskWithDetails(QWidget* parent, const QString& text, const QString& details, QDialogButtonBox::StandardButtons buttons) {
  QDialog box(OwnerOr(parent));
  box.setWindowTitle(Caption());
  auto* layout = new QVBoxLayout(&box);
  auto* message = new QHBoxLayout;
  auto* icon = new QLabel(&box);
  const int iconSize = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  icon->setPixmap(box.style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, &box).pixmap(iconSize));
  message->addWidget(icon, 0, Qt::AlignTop);
  auto* label = new QLabel(text, &box);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  message->addWidget(label, 1);
  layout->addLayout(message);
  auto* list = new QPlainTextEdit(details, &box);
  list->setReadOnly(true);
  list->setLineWrapMode(QPlainTextEdit::NoWrap);
  list->setMinimumSize(560, 240);
  layout->addWidget(list, 1);
  auto* answers = new QDialogButtonBox(buttons, &box);
  QObject::connect(answers, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(answers, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  layout->addWidget(answers);
  return box.exec() == QDialog::Accepted;
}

QString RunFileDialog(QWidget* parent, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(OwnerOr(parent), request.title);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setNameFilters(request.filters);
  dialog.setDefaultSuffix(request.defaultSuffix);
  // Prompts asks about an existing file itself, once the default suffix is on the name.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setDirectory(FileDialogFolder(request.proposedName, request.startFolder));
  if (!request.proposedName.isEmpty()) dialog.selectFile(request.proposedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

// A transaction takes some tens of microseconds on a pseudo-terminal: the display and the event loop
// run at most every 50 ms, so that they never dominate the work they show.
class DialogProgress : public Progress {
 public:
  DialogProgress(QWidget* parent, const QString& label)
      : dialog_(label, QString::fromUtf8("キャンセル"), 0, 0, parent) {
    dialog_.setWindowTitle(Caption());
    dialog_.setWindowModality(Qt::WindowModal);
    dialog_.setMinimumDuration(300);
    dialog_.setAutoReset(false);
    dialog_.setAutoClose(false);
    clock_.start();
  }

  bool Update(int done, int total) override {
    if (done < total && clock_.elapsed() < 50) return !dialog_.wasCanceled();
    clock_.restart();
    dialog_.setMaximum(total);
    dialog_.setValue(done);
    // Nothing counted yet: the work ahead may wait on a silent device, so the display is up at once.
    if (total <= 0 && !dialog_.isVisible()) dialog_.show();
    QApplication::processEvents();
    return !dialog_.wasCanceled();
  }

 private:
  QProgressDialog dialog_;
  QElapsedTimer clock_;
};

}  // namespace

// Counts one open box, dialog or progress display for as long as it lives.
class OpenPrompt {
 public:
  explicit OpenPrompt(Prompts& prompts) : prompts_(prompts) { ++prompts_.openCount_; }
  ~OpenPrompt() {
    if (--prompts_.openCount_ == 0 && prompts_.idleHandler_) prompts_.idleHandler_();
  }
  OpenPrompt(const OpenPrompt&) = delete;
  OpenPrompt& operator=(const OpenPrompt&) = delete;

 private:
  Prompts& prompts_;
};

namespace {

// A progress display that keeps the program busy until it is destroyed.
class OpenProgress : public Progress {
 public:
  explicit OpenProgress(Prompts& prompts) : open_(prompts) {}
  void Show(std::unique_ptr<Progress> shown) { shown_ = std::move(shown); }
  bool Update(int done, int total) override { return shown_->Update(done, total); }

 private:
  OpenPrompt open_;  // declared first: counted before the display appears, until it is gone
  std::unique_ptr<Progress> shown_;
};

}  // namespace

void Prompts::ShowWarning(QWidget* parent, const QString& text) {
  const OpenPrompt open(*this);
  DoShowWarning(parent, text);
}

bool Prompts::AskOkCancel(QWidget* parent, const QString& text) {
  const OpenPrompt open(*this);
  return DoAskOkCancel(parent, text);
}

Prompts::SaveChoice Prompts::AskYesNoCancel(QWidget* parent, const QString& text) {
  const OpenPrompt open(*this);
  return DoAskYesNoCancel(parent, text);
}

bool Prompts::AskYesNo(QWidget* parent, const QString& text, QuestionCloser* closer) {
  const OpenPrompt open(*this);
  if (closer) closer->Reopen();
  openCloser_ = closer;
  const bool yes = DoAskYesNo(parent, text);
  openCloser_ = nullptr;
  if (!closer) return yes;
  closer->SetOnClose({});
  return yes && !closer->closed();
}

FileDialogRequest Prompts::WithStartFolder(const FileDialogRequest& request) const {
  FileDialogRequest shown = request;
  if (shown.startFolder.isEmpty()) shown.startFolder = lastFolder_;
  return shown;
}

QString Prompts::Chosen(const QString& path) {
  if (!path.isEmpty()) lastFolder_ = QFileInfo(path).absolutePath();
  return path;
}

QString Prompts::GetOpenFileName(QWidget* parent, const FileDialogRequest& request) {
  const OpenPrompt open(*this);
  return Chosen(DoGetOpenFileName(parent, WithStartFolder(request)));
}

QString Prompts::GetSaveFileName(QWidget* parent, const FileDialogRequest& request) {
  const OpenPrompt open(*this);
  FileDialogRequest shown = WithStartFolder(request);
  for (;;) {
    const QString path = WithDefaultSuffix(DoGetSaveFileName(parent, shown), request.defaultSuffix);
    // Only a file can be replaced; a folder or a missing name is the write's to report.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return Chosen(path);
    if (AskYesNo(parent, QString::fromUtf8("%1 は既に存在します。\n上書きしますか?").arg(QFileInfo(path).fileName()))) {
      return Chosen(path);
    }
    shown.proposedName = path;
  }
}

std::unique_ptr<Progress> Prompts::StartProgress(QWidget* parent, const QString& label) {
  auto progress = std::make_unique<OpenProgress>(*this);
  progress->Show(DoStartProgress(parent, label));
  return progress;
}

void Prompts::RunModal(QDialog& dialog) {
  const OpenPrompt open(*this);
  DoRunModal(dialog);
}

std::unique_ptr<Progress> WidgetPrompts::DoStartProgress(QWidget* parent, const QString& label) {
  return std::make_unique<DialogProgress>(OwnerOr(parent), label);
}

bool Prompts::AskOkCancel(QWidget* parent, const QString& text, const QString& details) {
  const OpenPrompt open(*this);
  return DoAskOkCancelWithDetails(parent, text, details);
}

void Prompts::ShowDetails(QWidget* parent, const QString& text, const QString& details) {
  const OpenPrompt open(*this);
  DoShowDetails(parent, text, details);
}

bool WidgetPrompts::DoAskOkCancelWithDetails(QWidget* parent, const QString& text, const QString& details) {
  return AskWithDetails(parent, text, details, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

void WidgetPrompts::DoShowDetails(QWidget* parent, const QString& text, const QString& details) {
  AskWithDetails(parent, text, details, QDialogButtonBox::Ok);
}

void WidgetPrompts::DoShowWarning(QWidget* parent, const QString& text) {
  Ask(parent, QMessageBox::Warning, text, QMessageBox::Ok);
}

bool WidgetPrompts::DoAskOkCancel(QWidget* parent, const QString& text) {
  return Ask(parent, QMessageBox::Warning, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

Prompts::SaveChoice WidgetPrompts::DoAskYesNoCancel(QWidget* parent, const QString& text) {
  switch (Ask(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
      return SaveChoice::Yes;
    case QMessageBox::No:
      return SaveChoice::No;
    default:
      return SaveChoice::Cancel;
  }
}

bool WidgetPrompts::DoAskYesNo(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, Caption(), text, QMessageBox::Yes | QMessageBox::No, OwnerOr(parent));
  box.setTextFormat(Qt::PlainText);
  if (QuestionCloser* closer = openCloser()) closer->SetOnClose([&box] { box.done(QMessageBox::No); });
  return box.exec() == QMessageBox::Yes;
}

QString WidgetPrompts::DoGetOpenFileName(QWidget* parent, const FileDialogRequest& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

QString WidgetPrompts::DoGetSaveFileName(QWidget* parent, const FileDialogRequest& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

void WidgetPrompts::DoRunModal(QDialog& dialog) { dialog.exec(); }

}  // namespace vordane
