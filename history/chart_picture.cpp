#include "history/chart_picture.h"

#include <QBuffer>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include "history/chart_view.h"

namespace vordane {

namespace {

// Paints what `draw` draws over `target`, laid out at `layoutSize` and scaled to fit.
void Paint(const ChartDrawing& draw, QPainter& painter, const QRectF& target, QSize layoutSize) {
  QGraphicsScene scene;
  auto* drawn = new QChart;  // the scene's
  scene.addItem(drawn);
  drawn->setGeometry(QRectF(QPointF(0, 0), QSizeF(layoutSize)));
  draw(*drawn);
  // Lays the axes and series out now, not at the next turn of the event loop; the date labels are thinned
  // to the width then found, which lays the axis out once more.
  drawn->layout()->activate();
  drawn->layout()->activate();
  scene.render(&painter, target, drawn->geometry(), Qt::KeepAspectRatio);
}

// `charts` one above the other over `target`, each laid out at its share of `layoutSize`.
void PaintStacked(const std::vector<ChartDrawing>& charts, QPainter& painter, const QRectF& target, QSize layoutSize) {
  const auto count = static_cast<qreal>(std::max<std::size_t>(charts.size(), 1));
  const QSize each(layoutSize.width(), static_cast<int>(layoutSize.height() / count));
  for (std::size_t i = 0; i < charts.size(); ++i) {
    const QRectF part(target.left(), target.top() + target.height() * static_cast<qreal>(i) / count, target.width(),
                      target.height() / count);
    Paint(charts[i], painter, part, each);
  }
}

QByteArray Pdf(const std::function<void(QPainter&, const QRectF&)>& paint, const QString& title) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageOrientation(QPageLayout::Landscape);
  pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
  pdf.setTitle(title);
  QPainter painter(&pdf);
  paint(painter, QRectF(painter.viewport()));
  return painter.end() ? bytes : QByteArray();
}

QByteArray Png(const std::function<void(QPainter&, const QRectF&)>& paint, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(image.rect()));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

ChartDrawing BarDrawing(const BarChart& chart) {
  return [&chart](QChart& drawn) { DrawChart(drawn, chart); };
}

}  // namespace

void PaintChart(const BarChart& chart, QPainter& painter, const QRectF& target, QSize layoutSize) {
  Paint(BarDrawing(chart), painter, target, layoutSize);
}

QByteArray ChartPdf(const BarChart& chart) {
  return Pdf([&chart](QPainter& painter, const QRectF& page) { PaintChart(chart, painter, page); }, chart.title);
}

QByteArray ChartPng(const BarChart& chart, QSize size) {
  return Png([&chart, size](QPainter& painter, const QRectF& all) { PaintChart(chart, painter, all, size); }, size);
}

QByteArray ChartsPdf(const std::vector<ChartDrawing>& charts, const QString& title) {
  return Pdf(
      [&charts](QPainter& painter, const QRectF& page) { PaintStacked(charts, painter, page, kA4LandscapePixels); },
      title);
}

QByteArray ChartsPng(const std::vector<ChartDrawing>& charts, QSize size) {
  return Png([&charts, size](QPainter& painter, const QRectF& all) { PaintStacked(charts, painter, all, size); }, size);
}

}  // namespace vordane
