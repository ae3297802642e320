#pragma once
// The history window's charts drawn with Qt Charts from their plain values (bar_chart.h).

#include "history/bar_chart.h"

class QChartView;

namespace vordane {

// A view that shows one chart; empty until drawn.
QChartView* NewChartView();
// Replaces what `view` shows with `chart`.
void DrawChart(QChartView& view, const BarChart& chart);
// Leaves `view` empty, as a new one is.
void ClearChart(QChartView& view);

}  // namespace vordane
