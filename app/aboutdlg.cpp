/*
 * Makes CAboutDlg from the same template as AboutDialog, with its size fixed and a click on
 * control 1 ending it through accept().
 */
#include "app/aboutdlg.h"

#include <QPushButton>

#include "app/dialog_builder.h"

namespace vordane {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  const res::DialogTemplate& dialog = res::AboutDialogTemplate();
  setWindowTitle(QString::fromUtf8(dialog.caption));
  const DialogControls controls = BuildDialogControls(dialog, this);
  setFixedSize(controls.size());
  connect(controls.get<QPushButton>(1), &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace vordane
