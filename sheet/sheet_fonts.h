#pragma once
// The sheet's fonts and how its texts break into lines. Lines are measured once, unhinted and at a
// size independent of the device, so that a printer, its preview and a PDF break every text at the same
// place and get the same pages.

#include <QFont>
#include <QString>
#include <QStringList>

namespace vordane {

enum class SheetFontRole { Text, Heading, Title };

class SheetFonts {
 public:
  SheetFonts();

  // The font to paint with on any device: its point size is the size on paper.
  QFont Font(SheetFontRole role) const;
  // The distance between two lines, and from a line's top to its baseline.
  double LineMm(SheetFontRole role) const;
  double AscentMm(SheetFontRole role) const;
  // `text` broken into lines no wider than `widthMm`, at blanks where it can and anywhere else where a
  // word is too long for a line. Empty text is one empty line.
  QStringList Wrap(const QString& text, SheetFontRole role, double widthMm) const;

 private:
  QFont Measuring(SheetFontRole role) const;

  QString family_;
};

}  // namespace vordane
