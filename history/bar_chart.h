#pragma once
// A chart of the history window in plain values: categories along the bottom, sets of bars over them
// (stacked or side by side) against a value axis on the left (counts or percents), and, where there is
// one, a line in percent over the same categories against an axis on the right over the line's span
// (0 to 100 when it comes near 0). The categories' labels are as many as the chart's width has room for,
// each whole and level. A chart with no categories shows `emptyText` instead of axes.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vordane {

struct BarSet {
  QString label;
  QColor color;
  QList<qreal> values;  // one per category
  QStringList tips;     // one per category, shown when the pointer is on its bar; none: no tips
};

struct PercentLine {
  QString name;
  QList<qreal> values;  // one per category, from 0 to 100; NaN for a category that has none
  QString axisTitle;    // the axis's range goes on a line under it when the axis does not start at 0
};

struct BarChart {
  QString title;
  QString filterText;  // the filter that chose the records, printed under the title
  QStringList categories;
  QString categoryTitle;
  QList<BarSet> sets;
  bool stacked = false;
  qreal most = 1;        // the largest bar (stacked: the largest stack)
  bool percent = false;  // the bars are percents (ticks of any step), not counts (whole ticks)
  QString valueTitle;
  std::optional<PercentLine> line;
  QString emptyText;  // shown when there are no categories
  // The last category is not one of the run before it (the day of the records without a real date): it
  // is labelled however the labels of the run are thinned, so that its bar is not read as the next one.
  bool lastApart = false;
};

// The value axis from 0 to `top` in `ticks` steps: a step of 1, 2 or 5 times a power of ten, so that
// count axes tick at whole numbers; `top` is the first step at or above `most`, and at least 1.
struct AxisTicks {
  qreal bottom = 0;
  qreal top = 1;
  int ticks = 2;  // tick marks, both ends included
};
AxisTicks NiceTicks(qreal most, bool whole);

}  // namespace vordane
