#include "app/screen_fit.h"

#include <algorithm>

namespace vordane {

QSize FittedViewport(QSize form, QSize room, int scrollBarExtent) {
  // A scroll bar in one direction takes room from the other, which may then need a bar of its own.
  const bool wideWithoutBar = form.width() > room.width();
  const bool tall = form.height() + (wideWithoutBar ? scrollBarExtent : 0) > room.height();
  const bool wide = form.width() + (tall ? scrollBarExtent : 0) > room.width();
  return {std::min(form.width() + (tall ? scrollBarExtent : 0), room.width()),
          std::min(form.height() + (wide ? scrollBarExtent : 0), room.height())};
}

}  // namespace vordane
