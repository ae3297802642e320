#include "app/form_fonts.h"

#include <QApplication>
#include <QByteArray>
#include <QFontMetrics>
#include <QStringList>
#include <clocale>

namespace vordane {
namespace {

// Text shaping takes its language from LC_CTYPE once, when the first text is shaped, and the CJK faces
// then swap in that language's forms: under zh_CN or ko_KR even the Japanese face draws Chinese or
// Korean 直, 入, 機. The first text is shaped under the "C" locale, so every face keeps its own forms;
// it is shaped in the program's own font, which is then loaded already.
void ShapeFirstTextWithoutLocale() {
  const QByteArray locale = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "C");
  static_cast<void>(QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("A")));
  std::setlocale(LC_CTYPE, locale.constData());
}

}  // namespace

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
  ShapeFirstTextWithoutLocale();
}

QFont TemplateFont(const res::DialogTemplate& dialog) {
  QFont font(QString::fromUtf8(dialog.fontFace));
  font.setPointSize(dialog.pointSize);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace vordane
