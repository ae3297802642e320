#pragma once
// Draws the history window's charts with Qt Charts, which lives in a module of its own (chart_module.cpp)
// that is loaded when the first chart is made. Linked into the program, Qt Charts and the OpenGL
// libraries under it were loaded and bound at every start, for a window that most starts never open.

#include <QString>
#include <QStringList>

#include "history/bar_chart.h"

class QWidget;

namespace vordane {

class ChartDrawing {
 public:
  virtual ~ChartDrawing() = default;
  // A view that shows one chart; empty until drawn.
  virtual QWidget* NewView() const = 0;
  // Replaces what `view`, made by NewView(), shows with `chart`.
  virtual void Draw(QWidget& view, const BarChart& chart) const = 0;
};

// What the module exports, by this name: its one drawing, which lives as long as the process.
using ChartDrawingEntry = const ChartDrawing* (*)();
inline constexpr char kChartDrawingEntry[] = "vordane_chart_drawing";

// The drawing of the module at the first of `paths` that holds one; nullptr, with the reason in `error`,
// where none does.
const ChartDrawing* LoadChartDrawingFrom(const QStringList& paths, QString* error);
// The program's module, loaded with the first call that finds it.
const ChartDrawing* LoadChartDrawing(QString* error);

}  // namespace vordane
