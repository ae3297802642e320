#pragma once
// How much of a fixed-size form a window shows on a screen too small for it.

#include <QSize>

namespace vordane {

// The size of the viewport that shows `form` within `room`, the space the screen leaves for it: the
// form's own size when it fits; otherwise as much as fits, plus the width of the scroll bar
// (`scrollBarExtent`) that each direction that does not fit needs, where there is room for it.
QSize FittedViewport(QSize form, QSize room, int scrollBarExtent);

}  // namespace vordane
