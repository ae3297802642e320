/*
 * Turns questions to the user into blocking Qt dialogs and their outcome into a plain value. The
 * message boxes all run through Ask and differ in icon, buttons and how the result is mapped;
 * opening and saving share RunFileDialog and differ only in the accept mode. Both helpers choose
 * the owner through OwnerOr, so a call with a null parent still appears over the active window.
 */
#include "app/prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace vordane {
namespace {

const QString& Caption() {
  static const QString caption = QStringLiteral("set_vordane2022");
  return caption;
}

// activeWindow() is itself null while no window of the program is active; the dialog then has no
// owner.
QWidget* OwnerOr(QWidget* parent) { return parent ? parent : QApplication::activeWindow(); }

QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, Caption(), text, buttons, OwnerOr(parent));
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString RunFileDialog(QWidget* parent, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(OwnerOr(parent), request.title);
  dialog.setAcceptMode(mode);
  // ExistingFile refuses a name that is not on disk; AnyFile lets a new one be typed when saving.
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setNameFilters(request.filters);
  dialog.setDefaultSuffix(request.defaultSuffix);
  // Qt's option switches the question off, hence the negation.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
  if (!request.proposedName.isEmpty()) dialog.selectFile(request.proposedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace

void WidgetPrompts::ShowWarning(QWidget* parent, const QString& text) {
  Ask(parent, QMessageBox::Warning, text, QMessageBox::Ok);
}

bool WidgetPrompts::AskOkCancel(QWidget* parent, const QString& text) {
  return Ask(parent, QMessageBox::Warning, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

Prompts::SaveChoice WidgetPrompts::AskYesNoCancel(QWidget* parent, const QString& text) {
  switch (Ask(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
      return SaveChoice::Yes;
    case QMessageBox::No:
      return SaveChoice::No;
    // Escape and the close button count as Cancel, so a dismissed box is never taken for Yes or
    // No.
    default:
      return SaveChoice::Cancel;
  }
}

QString WidgetPrompts::GetOpenFileName(QWidget* parent, const FileDialogRequest& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

QString WidgetPrompts::GetSaveFileName(QWidget* parent, const FileDialogRequest& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

void WidgetPrompts::RunModal(QDialog& dialog) { dialog.exec(); }

}  // namespace vordane
