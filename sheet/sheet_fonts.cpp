#include "sheet/sheet_fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

namespace vordane {
namespace {

// A Japanese gothic with the same width for every half-width character, so that the tables' numbers
// line up: IPAGothic (Debian's fonts-ipafont-gothic), or Windows' MS Gothic. Not Noto Sans Mono CJK JP
// unless there is no other: it draws 方, 月, 入 and the other Kangxi radicals' characters with the glyph
// of the radical (U+2F45 ...), and a PDF then names that code point, so a viewer finds no 方法 in it.
const QStringList kFamilies = {QStringLiteral("IPAGothic"), QStringLiteral("MS Gothic"),
                               QStringLiteral("Noto Sans Mono CJK JP")};

// Lines are measured with an em of this many pixels, where rounding is far below a hundredth of a mm.
constexpr int kMeasuringEm = 1000;
constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kLineSpacing = 1.3;  // of the point size

double PointSize(SheetFontRole role) {
  switch (role) {
    case SheetFontRole::Text:
      return 8.0;
    case SheetFontRole::Heading:
      return 10.0;
    case SheetFontRole::Title:
      return 16.0;
  }
  return 8.0;
}

QString InstalledFamily() {
  for (const QString& family : kFamilies) {
    if (QFontDatabase::hasFamily(family)) return family;
  }
  return kFamilies.front();
}

}  // namespace

SheetFonts::SheetFonts() : family_(InstalledFamily()) {}

QFont SheetFonts::Font(SheetFontRole role) const {
  QFont font(family_);
  font.setPointSizeF(PointSize(role));
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(false);
  return font;
}

QFont SheetFonts::Measuring(SheetFontRole role) const {
  QFont font = Font(role);
  font.setPixelSize(kMeasuringEm);
  return font;
}

double SheetFonts::LineMm(SheetFontRole role) const { return PointSize(role) * kLineSpacing * kMmPerPoint; }

double SheetFonts::AscentMm(SheetFontRole role) const {
  // The line's extra space lies half above the glyphs, half below.
  const QFontMetricsF metrics(Measuring(role));
  const double em = PointSize(role) * kMmPerPoint;
  const double glyphs = (metrics.ascent() + metrics.descent()) / kMeasuringEm * em;
  return (LineMm(role) - glyphs) / 2 + metrics.ascent() / kMeasuringEm * em;
}

QStringList SheetFonts::Wrap(const QString& text, SheetFontRole role, double widthMm) const {
  const double pixelsPerMm = kMeasuringEm / (PointSize(role) * kMmPerPoint);
  QTextLayout layout(text, Measuring(role));
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setUseDesignMetrics(true);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(widthMm * pixelsPerMm);
    QString part = text.mid(line.textStart(), line.textLength());
    while (part.endsWith(QLatin1Char(' '))) part.chop(1);  // the blank a line was broken at
    lines.append(part);
  }
  layout.endLayout();
  if (lines.isEmpty()) lines.append(QString());
  return lines;
}

}  // namespace vordane
