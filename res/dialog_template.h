#pragma once
// Dialog templates as data: every control with its number, kind, text and rectangle in dialog units.
// One builder turns a template into widgets; views address the controls by number.

#include <span>

namespace vordane::res {

inline constexpr int kNoId = -1;  // passive labels and frames

enum class ControlKind {
  Static,
  GroupBox,
  Icon,
  PushButton,
  DefaultPushButton,
  CheckBox,       // auto check box
  Edit,           // single line, border, auto horizontal scroll
  MultiLineEdit,  // comment box
  DropDownCombo,  // height is that of the opened list
  ListBox,        // border, vertical scroll bar, notifies selection changes, not sorted
  LongListBox,    // a list box for tens of thousands of lines: its window supplies the lines through a
                  // model, which formats only the lines on screen
};

struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* text;  // UTF-8
  int x, y, width, height;
};

struct DialogTemplate {
  int id;
  const char* caption;   // UTF-8; empty for a child form
  const char* fontFace;  // the face the template names; mapped to an installed gothic at start-up
  int pointSize;
  int width, height;
  std::span<const ControlTemplate> controls;  // template order, which is also the tab order
};

const DialogTemplate& AboutDialogTemplate();      // 100
const DialogTemplate& EditorFormTemplate();       // 101
const DialogTemplate& LogViewerDialogTemplate();  // 130

}  // namespace vordane::res
