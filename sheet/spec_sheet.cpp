/*
 * Paints the pages PlanSpecSheet laid out in millimetres, and makes a PDF of them. WriteSpecSheet
 * gets the whole PDF in memory from SpecSheetPdf, which runs PaintSpecSheet on a QPdfWriter, so
 * the target file is not written when painting fails. PaintSpecSheet plans every page before it
 * paints the first, and SheetPainter scales each cell to device pixels.
 */
#include "sheet/spec_sheet.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include "sheet/sheet_layout.h"
#include "sheet/sheet_text.h"

namespace vordane {
namespace {

constexpr double kHairlineMm = 0.2;
const QColor kShade(0xE8, 0xE8, 0xE8);

// Keeps references to the painter and the fonts, so both must outlive it. The painter must have
// begun already: the constructor sets the pen used for every frame and text, and begin would reset
// it.
class SheetPainter {
 public:
  SheetPainter(QPainter& painter, const SheetFonts& fonts, double pixelsPerMm)
      : painter_(painter), fonts_(fonts), perMm_(pixelsPerMm) {
    QPen pen(Qt::black);
    pen.setWidthF(kHairlineMm * perMm_);
    painter_.setPen(pen);
  }

  void Band(const SheetBand& band, double topMm) {
    for (const SheetCell& cell : band.cells) Cell(cell, topMm);
  }

  void Cell(const SheetCell& cell, double topMm) {
    const QRectF rect = Pixels(cell.rectMm.translated(0, topMm));
    // The shade is filled first, or it would cover the frame and the text.
    if (cell.shaded) painter_.fillRect(rect, kShade);
    if (cell.frame == SheetCell::Frame::Box) painter_.drawRect(rect);
    if (cell.frame == SheetCell::Frame::RuleBelow) painter_.drawLine(rect.bottomLeft(), rect.bottomRight());
    const QFont font = fonts_.Font(cell.role);
    painter_.setFont(font);
    const double lineMm = fonts_.LineMm(cell.role);
    const double left = rect.left() + kSheetCellPaddingMm * perMm_;
    const double width = rect.width() - 2 * kSheetCellPaddingMm * perMm_;
    // drawText takes the baseline, not the top of the line, hence the ascent.
    double baseline = rect.top() + (kSheetLinePaddingMm + fonts_.AscentMm(cell.role)) * perMm_;
    for (const QString& line : cell.lines) {
      double x = left;
      if (cell.alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
        // With 100 pixels of width and a line of 40, spare is 60: right-aligned text starts 60 in,
        // centred text 30 in.
        const double spare = width - painter_.fontMetrics().horizontalAdvance(line);
        x += cell.alignment & Qt::AlignRight ? spare : spare / 2;
      }
      painter_.drawText(QPointF(x, baseline), line);
      baseline += lineMm * perMm_;
    }
  }

 private:
  QRectF Pixels(const QRectF& mm) const {
    return {mm.x() * perMm_, mm.y() * perMm_, mm.width() * perMm_, mm.height() * perMm_};
  }

  QPainter& painter_;
  const SheetFonts& fonts_;
  double perMm_;
};

}  // namespace

bool PaintSpecSheet(const SheetSource& source, QPagedPaintDevice& device) {
  const SheetFonts fonts;
  const SheetPlan plan = PlanSpecSheet(source, fonts);
  const QMarginsF margins(kSheetMarginMm, kSheetMarginMm, kSheetMarginMm, kSheetMarginMm);
  // Set before begin, so that the first page has it too. The margins move the painter's origin to
  // the printable area's corner, which is where the plan's 0 mm lies.
  device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, margins, QPageLayout::Millimeter));
  QPainter painter;
  if (!painter.begin(&device)) return false;
  // Dots per inch to pixels per millimetre: 1200 dpi gives about 47.2, and a hairline about 9.4
  // pixels wide.
  SheetPainter sheet(painter, fonts, device.logicalDpiX() / 25.4);
  const int pageCount = static_cast<int>(plan.pages.size());
  for (int p = 0; p < pageCount; ++p) {
    // begin already opened the first page, so a new one is asked for only between pages.
    if (p > 0 && !device.newPage()) return false;
    sheet.Band(plan.header, 0);
    SheetCell number = plan.pageNumber;
    number.lines = QStringList{SheetPageText(p + 1, pageCount)};
    sheet.Cell(number, 0);
    for (const PlacedBand& placed : plan.pages[static_cast<std::size_t>(p)].bands)
      sheet.Band(placed.band, placed.topMm);
  }
  return painter.end();
}

QByteArray SpecSheetPdf(const SheetSource& source) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  pdf.setTitle(source.fileName);
  pdf.setCreator(QStringLiteral("set_vordane2022"));
  // PaintSpecSheet ends its painter, which completes the PDF in the buffer. On failure the partial
  // bytes are dropped, and WriteSpecSheet takes the empty result as its sign of failure.
  if (!PaintSpecSheet(source, pdf)) return {};
  return bytes;
}

FileOutcome WriteSpecSheet(const QString& path, const SheetSource& source) {
  const QByteArray pdf = SpecSheetPdf(source);
  if (pdf.isEmpty()) return FileOutcome::Failure(QString::fromUtf8("規格書の PDF を作れませんでした。"));
  return WriteWholeFile(path,
                        {reinterpret_cast<const std::uint8_t*>(pdf.constData()), static_cast<std::size_t>(pdf.size())});
}

}  // namespace vordane
