#include "history/chart_drawing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace vordane {
namespace {

// The installed module, at its place relative to the program's folder; else the one the build made.
QStringList ModulePaths() {
  return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(VORDANE_CHART_MODULE_INSTALLED)),
          QStringLiteral(VORDANE_CHART_MODULE_BUILT)};
}

}  // namespace

const ChartDrawing* LoadChartDrawing(QString* error) {
  static const ChartDrawing* drawing = nullptr;
  if (drawing) return drawing;
  QString reason = QString::fromUtf8("%1 が見つかりません").arg(QStringLiteral(VORDANE_CHART_MODULE_INSTALLED));
  for (const QString& path : ModulePaths()) {
    if (!QFileInfo::exists(path)) continue;
    // The module stays loaded when `module` goes: the drawing lives on in it.
    QLibrary module(path);
    const auto entry = reinterpret_cast<ChartDrawingEntry>(module.resolve(kChartDrawingEntry));
    if (!entry) {
      reason = module.errorString();
      continue;
    }
    drawing = entry();
    return drawing;
  }
  if (error) *error = reason;
  return nullptr;
}

}  // namespace vordane
