/*
 * Takes the base style's rectangle and, for a group box's label only, widens it to the title's
 * advance, keeping the left edge.
 */
#include "ui/group_box_title_style.h"

#include <QStyleOptionGroupBox>

namespace vordane {

QRect GroupBoxTitleStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                         SubControl subControl, const QWidget* widget) const {
  QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (control == CC_GroupBox && subControl == SC_GroupBoxLabel && box) {
    const int advance = box->fontMetrics.size(Qt::TextShowMnemonic, box->text).width();
    // Never narrows: with an advance of 36, a width of 30 becomes 36 and 40 stays.
    rect.setWidth(std::max(rect.width(), advance));
  }
  return rect;
}

}  // namespace vordane
