#pragma once
// The pages of a spec sheet, planned before anything is painted, so that every page's header can say
// how many pages there are. A page is made of bands, each a row of cells; a band is never split.
// A model starts on a new page when it does not fit on the rest of the page, so that no model is split
// across pages unless it is longer than a page; such a model goes on over the next pages with its
// heading, and its table's heading, again at the top.

#include <QRectF>
#include <QStringList>
#include <vector>

#include "sheet/sheet_fonts.h"
#include "sheet/sheet_source.h"

namespace vordane {

// A4 landscape; the margins leave room for any printer's unprintable edge.
inline constexpr double kSheetPageWidthMm = 297.0;
inline constexpr double kSheetPageHeightMm = 210.0;
inline constexpr double kSheetMarginMm = 10.0;
inline constexpr double kSheetWidthMm = kSheetPageWidthMm - 2 * kSheetMarginMm;
inline constexpr double kSheetHeightMm = kSheetPageHeightMm - 2 * kSheetMarginMm;
inline constexpr double kSheetCellPaddingMm = 1.0;  // inside a cell, left and right of its lines
inline constexpr double kSheetLinePaddingMm = 0.6;  // inside a cell, above and below its lines

struct SheetCell {
  enum class Frame { None, Box, RuleBelow };
  QRectF rectMm;  // within its band
  QStringList lines;
  SheetFontRole role = SheetFontRole::Text;
  Qt::Alignment alignment = Qt::AlignLeft;
  Frame frame = Frame::None;
  bool shaded = false;
};

struct SheetBand {
  double heightMm = 0;
  std::vector<SheetCell> cells;
};

struct PlacedBand {
  double topMm = 0;  // from the top of the printable area
  SheetBand band;
};

struct SheetPage {
  std::vector<PlacedBand> bands;
  std::vector<int> models;  // the slots of the models on it, whole or in part
  double bodyTopMm = 0;     // where its models may begin, below the header (and the title block)
  double usedMm = 0;        // where its last band ends
};

struct SheetPlan {
  SheetBand header;      // at the top of every page, without the page number
  SheetCell pageNumber;  // beside the header, its lines empty: each page fills in "n / N"
  std::vector<SheetPage> pages;
  std::vector<double> modelHeightsMm;  // each model whole, from its heading to its last step
  double modelGapMm = 0;               // between two models on one page
};

SheetPlan PlanSpecSheet(const SheetSource& source, const SheetFonts& fonts);

}  // namespace vordane
