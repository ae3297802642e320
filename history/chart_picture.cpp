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

void PaintChart(const BarChart& chart, QPainter& painter, const QRectF& target, QSize layoutSize) {
  QGraphicsScene scene;
  auto* drawn = new QChart;  // the scene's
  scene.addItem(drawn);
  drawn->setGeometry(QRectF(QPointF(0, 0), QSizeF(layoutSize)));
  DrawChart(*drawn, chart);
  // Lays the axes and series out now, not at the next turn of the event loop; the date labels are thinned
  // to the width then found, which lays the axis out once more.
  drawn->layout()->activate();
  drawn->layout()->activate();
  scene.render(&painter, target, drawn->geometry(), Qt::KeepAspectRatio);
}

QByteArray ChartPdf(const BarChart& chart) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageOrientation(QPageLayout::Landscape);
  pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
  pdf.setTitle(chart.title);
  QPainter painter(&pdf);
  const QRect page = painter.viewport();
  PaintChart(chart, painter, QRectF(page), kA4LandscapePixels);
  return painter.end() ? bytes : QByteArray();
}

QByteArray ChartPng(const BarChart& chart, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintChart(chart, painter, QRectF(image.rect()), size);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

}  // namespace vordane
