#include "history/chart_drawing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace vordane {

const ChartDrawing* LoadChartDrawingFrom(const QStringList& paths, QString* error) {
  QString reason = QString::fromUtf8("%1 が見つかりません").arg(paths.value(0));
  for (const QString& path : paths) {
    if (!QFileInfo::exists(path)) continue;
    // The module stays loaded when `module` goes: the drawing lives on in it.
    QLibrary module(path);
    const auto entry = reinterpret_cast<ChartDrawingEntry>(module.resolve(kChartDrawingEntry));
    if (entry) return entry();
    reason = module.errorString();
  }
  if (error) *error = reason;
  return nullptr;
}

const ChartDrawing* LoadChartDrawing(QString* error) {
  static const ChartDrawing* drawing = nullptr;
  if (!drawing) {
    // The installed module, at its place relative to the program's folder; else the one the build made.
    drawing = LoadChartDrawingFrom(
        {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(VORDANE_CHART_MODULE_INSTALLED)),
         QStringLiteral(VORDANE_CHART_MODULE_BUILT)},
        error);
  }
  return drawing;
}

}  // namespace vordane
