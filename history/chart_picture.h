#pragma once
// A chart of the history window as a picture of its own: laid out afresh at the picture's size, so
// that a page holds text and lines in vectors at the page's scale, not a screen's pixels scaled up.
// Exports call these with the chart the window shows (HistoryCharts::drawn()).

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

#include "history/bar_chart.h"

class QChart;
class QPainter;

namespace vordane {

// A chart laid out for an A4 landscape page is this many pixels at 96 dpi (297 mm × 210 mm).
inline constexpr QSize kA4LandscapePixels{1123, 794};

// Paints `chart` over `target` (in the painter's units), laid out at `layoutSize` and scaled to fit.
void PaintChart(const BarChart& chart, QPainter& painter, const QRectF& target, QSize layoutSize = kA4LandscapePixels);
// One A4 landscape page in vectors; empty when the PDF could not be made.
QByteArray ChartPdf(const BarChart& chart);
// A PNG picture of `size` pixels; empty when it could not be made.
QByteArray ChartPng(const BarChart& chart, QSize size = kA4LandscapePixels);

// A chart other than bars, drawn into the chart it is given.
using ChartDrawing = std::function<void(QChart& chart)>;
// The same for such charts, one above the other on one page or picture, each laid out afresh.
QByteArray ChartsPdf(const std::vector<ChartDrawing>& charts, const QString& title);
QByteArray ChartsPng(const std::vector<ChartDrawing>& charts, QSize size = kA4LandscapePixels);

}  // namespace vordane
