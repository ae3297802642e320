#pragma once
// The fonts the dialog templates name ("ＭＳ ゴシック", "MS UI Gothic") mapped to an installed Japanese
// gothic, and the program's own texts (menus, bars, message boxes) set in one, so that Japanese never
// falls back glyph by glyph to Chinese shapes under a Chinese locale.

#include <QFont>

#include "res/dialog_template.h"

namespace vordane {

// Call before any text is shaped, right after the application object is made.
void InstallJapaneseFonts();

// The font of a template: its face (substituted) at its point size.
QFont TemplateFont(const res::DialogTemplate& dialog);

}  // namespace vordane
