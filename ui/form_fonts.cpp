#include "ui/form_fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

#include "sheet/text_shaping.h"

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

}  // namespace

void InstallJapaneseFonts() {
  QFont::insertSubstitutions(QString::fromUtf8("ＭＳ ゴシック"), MonospacedGothics());
  QFont::insertSubstitutions(QStringLiteral("MS Gothic"), MonospacedGothics());
  QFont::insertSubstitutions(QStringLiteral("MS UI Gothic"), ProportionalGothics());
  QFont font = QApplication::font();
  font.setFamilies(InstalledGothic(ProportionalGothics()));
  QApplication::setFont(font);
  // The first text is shaped in the program's own font, which is then loaded already.
  ShapeFirstTextWithoutLocale(QApplication::font());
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
