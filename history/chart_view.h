#pragma once
// The history window's charts drawn with Qt Charts from their plain values (bar_chart.h).

#include <QString>
#include <QStringList>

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
// Empties `chart` of its series and axes and gives it a history chart's title: `title`, smaller `lines`
// under it (the filter among them), and `emptyText` under all unless empty; for charts other than bars.
void ClearForDrawing(QChart& chart, const QString& title, const QStringList& lines, const QString& emptyText = {});

}  // namespace vordane
