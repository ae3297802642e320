#pragma once
// A group box whose title is never cut short. Styles size the title by the ink of its glyphs, while the
// text is drawn by its advance; Japanese brackets such as 【】 carry their ink on one side of a wide
// advance, so a title that ends in one lost its last character.

#include <QProxyStyle>

namespace vordane {

class GroupBoxTitleStyle : public QProxyStyle {
  Q_OBJECT

 public:
  using QProxyStyle::QProxyStyle;

  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                       const QWidget* widget) const override;
};

}  // namespace vordane
