#pragma once
// A chart of the history window in plain values: categories along the bottom, sets of bars over them
// (stacked or side by side) against a count axis on the left, and, where there is one, a line in percent
// over the same categories against an axis of 0 to 100 on the right.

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
};

struct PercentLine {
  QString name;
  QList<qreal> values;  // one per category, from 0 to 100
};

struct BarChart {
  QString title;
  QStringList categories;
  QList<BarSet> sets;
  bool stacked = false;
  qreal most = 1;  // the top of the count axis; at least 1
  std::optional<PercentLine> line;
};

}  // namespace vordane
