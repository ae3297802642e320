#pragma once
// The history window's charts drawn with Qt Charts from their plain values (bar_chart.h).

#include "history/bar_chart.h"

class QChart;
class QChartView;

namespace vordane {

// A view that shows one chart; empty until drawn.
QChartView* NewChartView();
// Replaces what `chart` shows with `drawn`.
void DrawChart(QChart& chart, const BarChart& drawn);
// Leaves `view` empty, as a new one is.
void ClearChart(QChartView& view);

}  // namespace vordane
