#include "res/dialog_template.h"

namespace vordane::res {
namespace {

constexpr ControlTemplate kControls[] = {
    {1046, ControlKind::PushButton, "読込", 7, 3, 25, 16},
    {1047, ControlKind::DropDownCombo, "", 37, 5, 83, 311},
    {1048, ControlKind::DropDownCombo, "", 124, 5, 54, 368},
    {1049, ControlKind::PushButton, "ファイルに保存", 185, 3, 64, 16},
    {1050, ControlKind::Static, "", 255, 7, 125, 10},  // how much of the log a short read brought
    {1045, ControlKind::LongListBox, "", 7, 23, 171, 152},
    {1044, ControlKind::ListBox, "", 181, 23, 199, 152},
    {1051, ControlKind::CheckBox, "履歴に保存", 7, 179, 80, 10},  // whether a read goes into the archive
    {1052, ControlKind::Static, "", 90, 180, 290, 10},  // which read was made (all records or the new ones) and why
};

constexpr DialogTemplate kTemplate = {130, "記録データ表示", "ＭＳ ゴシック", 10, 387, 193, kControls};

}  // namespace

const DialogTemplate& LogViewerDialogTemplate() { return kTemplate; }

}  // namespace vordane::res
