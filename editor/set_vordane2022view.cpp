/*
 * Builds the form's controls from the dialog template and fixes the widget at the size those
 * controls report.
 */
#include "editor/set_vordane2022view.h"

#include "res/dialog_template.h"

namespace vordane {

Cset_vordane2022View::Cset_vordane2022View(Cset_vordane2022Doc& document, QWidget* parent)
    : QWidget(parent), document_(document), controls_(BuildDialogControls(res::EditorFormTemplate(), this)) {
  setFixedSize(controls_.size());
}

void Cset_vordane2022View::OnInitialUpdate() {}

}  // namespace vordane
