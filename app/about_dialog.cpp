/*
 * Builds the about box from its template: the controls are made first, as they give the fixed
 * size, and clicking control 1 accepts the dialog.
 */
#include "app/about_dialog.h"

#include <QPushButton>

#include "ui/dialog_builder.h"

namespace vordane {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  const res::DialogTemplate& dialog = res::AboutDialogTemplate();
  setWindowTitle(QString::fromUtf8(dialog.caption));
  const DialogControls controls = BuildDialogControls(dialog, this);
  setFixedSize(controls.size());
  connect(controls.get<QPushButton>(1), &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace vordane
