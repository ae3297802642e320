#include "app/form_fonts.h"

#include <QApplication>
#include <QStringList>

namespace vordane {

void InstallJapaneseFonts() {
  const QStringList monospaced = {QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP"),
                                  QStringLiteral("IPAGothic")};
  const QStringList proportional = {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic")};
  QFont::insertSubstitutions(QString::fromUtf8("ＭＳ ゴシック"), monospaced);
  QFont::insertSubstitutions(QStringLiteral("MS Gothic"), monospaced);
  QFont::insertSubstitutions(QStringLiteral("MS UI Gothic"), proportional);
  QFont font = QApplication::font();
  font.setFamilies(proportional);
  QApplication::setFont(font);
}

QFont TemplateFont(const res::DialogTemplate& dialog) {
  QFont font(QString::fromUtf8(dialog.fontFace));
  font.setPointSize(dialog.pointSize);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace vordane
