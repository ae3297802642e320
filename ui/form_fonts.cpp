#include "ui/form_fonts.h"

#include <QApplication>
#include <QByteArray>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <clocale>

namespace vordane {
namespace {

const QStringList& MonospacedGothics() {
  static const QStringList families = {QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP"),
                                       QStringLiteral("IPAGothic")};
  return families;
}

const QStringList& ProportionalGothics() {
  static const QStringList families = {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic")};
  return families;
}

// The first installed one of `families`, alone, or else all of them. A font that names one installed
// family is matched at once; one that names several, or a name only a substitution resolves, has the
// font system ask fontconfig for the fallbacks of every family for every script it draws (kana, kanji,
// Latin each count), a sorted list of all fonts per question, although the Japanese gothic has every
// glyph the program shows. Fallbacks of a font that lacks a glyph are still looked up then.
QStringList InstalledGothic(const QStringList& families) {
  for (const QString& family : families) {
    if (QFontDatabase::hasFamily(family)) return {family};
  }
  return families;
}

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
  QFont::insertSubstitutions(QString::fromUtf8("ＭＳ ゴシック"), MonospacedGothics());
  QFont::insertSubstitutions(QStringLiteral("MS Gothic"), MonospacedGothics());
  QFont::insertSubstitutions(QStringLiteral("MS UI Gothic"), ProportionalGothics());
  QFont font = QApplication::font();
  font.setFamilies(InstalledGothic(ProportionalGothics()));
  QApplication::setFont(font);
  ShapeFirstTextWithoutLocale();
}

QFont TemplateFont(const res::DialogTemplate& dialog) {
  const QString face = QString::fromUtf8(dialog.fontFace);
  const QStringList substitutes = QFont::substitutes(face);
  QFont font(face);
  if (!substitutes.isEmpty()) font.setFamilies(InstalledGothic(substitutes));
  font.setPointSize(dialog.pointSize);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace vordane
