/*
 * Keeps the version dialog as constant data and returns a reference to it; the template only
 * points at its control array, so both have static storage and outlast any caller.
 */
#include "res/dialog_template.h"

namespace vordane::res {
namespace {

constexpr ControlTemplate kControls[] = {
    {kNoId, ControlKind::Icon, "", 14, 14, 20, 20},
    {kNoId, ControlKind::Static, "set_vordane2022, Version 1.9.1", 49, 7, 114, 8},
    {kNoId, ControlKind::Static, "Copyright (C) 2022", 42, 26, 114, 8},
    {1, ControlKind::DefaultPushButton, "OK", 113, 41, 50, 14},
};

constexpr DialogTemplate kTemplate = {100, "バージョン情報 set_vordane2022", "MS UI Gothic", 9, 170, 62, kControls};

}  // namespace

const DialogTemplate& AboutDialogTemplate() { return kTemplate; }

}  // namespace vordane::res
