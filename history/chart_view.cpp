#include "history/chart_view.h"

#include <QCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace vordane {
namespace {

// Before the chart is laid out at a width, at most this many categories are labelled.
constexpr qsizetype kMostLabels = 12;
// Whole numbers, led by a figure space (the labels are rich text): Qt Charts cuts a vertical axis's
// title to "..." when the widest label is narrower than "...", as one digit is.
const QString kCountFormat = QStringLiteral("&nbsp;&nbsp;%d");
// Steps of the value axis to aim at.
constexpr int kAimedSteps = 5;

// Empties the chart of its series and axes and gives it `title`.
QChart& Cleared(QChart& chart, const QString& title) {
  chart.removeAllSeries();
  for (QAbstractAxis* axis : chart.axes()) {
    chart.removeAxis(axis);
    delete axis;
  }
  chart.setTitle(title);
  return chart;
}

// The chart's title with smaller lines under it, each a line of its own (the title is rich text), and
// `emptyText` under them unless empty.
QString TitleText(const QString& title, const QStringList& lines, const QString& emptyText) {
  QString text = title.toHtmlEscaped();
  for (const QString& line : lines) {
    if (!line.isEmpty()) text += QStringLiteral("<br><small>") + line.toHtmlEscaped() + QStringLiteral("</small>");
  }
  if (!emptyText.isEmpty()) text += QStringLiteral("<br><br>") + emptyText.toHtmlEscaped();
  return text;
}

QString TitleText(const BarChart& drawn) {
  return TitleText(drawn.title, {drawn.filterText}, drawn.categories.isEmpty() ? drawn.emptyText : QString());
}

QValueAxis* ValueAxis(const QString& title, const AxisTicks& ticks, const QString& format) {
  auto* axis = new QValueAxis;
  axis->setRange(ticks.bottom, ticks.top);
  axis->setTickCount(ticks.ticks);
  axis->setLabelFormat(format);
  axis->setTitleText(title);
  return axis;
}

// How many labels the categories get when every `every`-th one of the run is labelled, and the one
// apart at the end, whose run's labels keep `every` bars away from it.
qsizetype LabelCount(const BarChart& drawn, qsizetype every) {
  const qsizetype count = drawn.categories.size();
  const qsizetype run = drawn.lastApart ? count - 1 : count;
  qsizetype labels = drawn.lastApart ? 1 : 0;
  for (qsizetype i = 0; i < run && (!drawn.lastApart || i + every <= run); i += every) ++labels;
  return labels;
}

void LabelCategories(QCategoryAxis& axis, const BarChart& drawn, qsizetype every) {
  for (const QString& label : axis.categoriesLabels()) axis.remove(label);
  const qsizetype count = drawn.categories.size();
  const qsizetype run = drawn.lastApart ? count - 1 : count;
  for (qsizetype i = 0; i < run && (!drawn.lastApart || i + every <= run); i += every)
    axis.append(drawn.categories[i], static_cast<qreal>(i));
  if (drawn.lastApart) axis.append(drawn.categories[run], static_cast<qreal>(run));
}

// Qt Charts gives each label of a category axis an even share of its width and cuts a label to "..."
// beyond it: the categories that a label stands for, so that each label is whole and level at `width`
// (none yet: a dozen labels).
qsizetype LabelEvery(const BarChart& drawn, const QFont& font, qreal width) {
  const qsizetype count = drawn.categories.size();
  if (width <= 0) return std::max<qsizetype>(1, (count + kMostLabels - 1) / kMostLabels);
  const QFontMetricsF metrics(font);
  qreal widest = 0;
  for (const QString& category : drawn.categories) widest = std::max(widest, metrics.horizontalAdvance(category));
  // Its padding on both sides (5 px each in Qt Charts) and a little more.
  const qreal room = widest + 2 * metrics.horizontalAdvance(QLatin1Char('x'));
  for (qsizetype every = 1; every < count; ++every) {
    if (static_cast<qreal>(LabelCount(drawn, every) + 1) * room <= width) return every;
  }
  return std::max<qsizetype>(count, 1);
}

// The percent axis over the line's values: from 0 to 100 when they come near 0, else over their span
// in steps of 1, 2, 5 or 10 %, its range then in its title, on a line of its own (a title is rich text,
// and Qt Charts cuts one longer than the axis).
std::pair<AxisTicks, QString> PercentAxis(const PercentLine& line) {
  qreal low = 100;
  qreal high = 0;
  for (const qreal value : line.values) {
    if (std::isnan(value)) continue;
    low = std::min(low, value);
    high = std::max(high, value);
  }
  if (low > high) return {{0, 100, 6}, line.axisTitle};
  for (const qreal step : {1.0, 2.0, 5.0, 10.0, 20.0}) {
    qreal bottom = std::floor(low / step) * step;
    qreal top = std::min<qreal>(100, std::ceil(high / step) * step);
    if (top <= bottom) bottom = std::max<qreal>(0, top - step);
    if (top <= bottom) top = std::min<qreal>(100, bottom + step);
    const int steps = static_cast<int>(std::round((top - bottom) / step));
    if (steps > 6) continue;
    if (bottom <= 0) break;  // near 0: the whole scale
    return {{bottom, top, steps + 1},
            line.axisTitle + QStringLiteral("<br>（%1～%2）").arg(QString::number(bottom), QString::number(top))};
  }
  return {{0, 100, 6}, line.axisTitle};
}

}  // namespace

AxisTicks NiceTicks(qreal most, bool whole) {
  const qreal reached = std::max<qreal>(most, 1);  // an axis of nothing but zeros still runs to 1
  const qreal aimed = reached / kAimedSteps;
  const qreal power = std::pow(10.0, std::floor(std::log10(aimed)));
  qreal step = power;
  for (const qreal factor : {2.0, 5.0, 10.0}) {
    if (step >= aimed) break;
    step = power * factor;
  }
  if (whole) step = std::max<qreal>(std::round(step), 1);
  const int steps = std::max(1, static_cast<int>(std::ceil(reached / step - 1e-9)));
  return {0, step * steps, steps + 1};
}

QChartView* NewChartView() {
  auto* view = new QChartView(new QChart);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(360, 220);
  return view;
}

void ClearChart(QChartView& view) { Cleared(*view.chart(), QString()); }

void ClearForDrawing(QChart& chart, const QString& title, const QStringList& lines, const QString& emptyText) {
  Cleared(chart, TitleText(title, lines, emptyText));
}

void DrawChart(QChart& chart, const BarChart& drawn) {
  Cleared(chart, TitleText(drawn));
  if (drawn.categories.isEmpty()) return;
  QAbstractBarSeries* bars = drawn.stacked ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                           : static_cast<QAbstractBarSeries*>(new QBarSeries);
  for (const BarSet& drawnSet : drawn.sets) {
    auto* set = new QBarSet(drawnSet.label);
    set->setColor(drawnSet.color);
    set->setBorderColor(drawnSet.color);  // a bar thinner than its outline stays visible
    set->append(drawnSet.values);
    if (!drawnSet.tips.isEmpty()) {
      QObject::connect(set, &QBarSet::hovered, set, [tips = drawnSet.tips](bool on, int index) {
        if (on && index >= 0 && index < tips.size()) QToolTip::showText(QCursor::pos(), tips[index]);
        if (!on) QToolTip::hideText();
      });
    }
    bars->append(set);
  }
  bars->setBarWidth(0.8);
  chart.addSeries(bars);
  // Category i is at x = i; its label, when it has one, under its bar. As many labels as have room for
  // their whole text at the chart's width, again whenever the width changes.
  auto* categoryAxis = new QCategoryAxis;
  const qsizetype count = drawn.categories.size();
  categoryAxis->setStartValue(-0.5);
  auto every = std::make_shared<qsizetype>(LabelEvery(drawn, categoryAxis->labelsFont(), chart.plotArea().width()));
  LabelCategories(*categoryAxis, drawn, *every);
  QObject::connect(&chart, &QChart::plotAreaChanged, categoryAxis, [categoryAxis, drawn, every](const QRectF& area) {
    const qsizetype fits = LabelEvery(drawn, categoryAxis->labelsFont(), area.width());
    if (fits == *every) return;
    *every = fits;
    LabelCategories(*categoryAxis, drawn, fits);
  });
  categoryAxis->setRange(-0.5, static_cast<qreal>(count) - 0.5);
  categoryAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  categoryAxis->setGridLineVisible(false);
  categoryAxis->setTitleText(drawn.categoryTitle);
  QValueAxis* valueAxis = ValueAxis(drawn.valueTitle, NiceTicks(drawn.most, !drawn.percent),
                                    drawn.percent ? QStringLiteral("%g") : kCountFormat);
  chart.addAxis(categoryAxis, Qt::AlignBottom);
  chart.addAxis(valueAxis, Qt::AlignLeft);
  bars->attachAxis(categoryAxis);
  bars->attachAxis(valueAxis);
  if (!drawn.line) return;

  auto* line = new QLineSeries;
  line->setName(drawn.line->name);
  // A category without a value (no records) has no point: the line goes on from the one before.
  for (qsizetype i = 0; i < drawn.line->values.size(); ++i) {
    if (!std::isnan(drawn.line->values[i])) line->append(static_cast<qreal>(i), drawn.line->values[i]);
  }
  chart.addSeries(line);
  const auto [percentTicks, percentTitle] = PercentAxis(*drawn.line);
  QValueAxis* percentAxis = ValueAxis(percentTitle, percentTicks, QStringLiteral("%d"));
  chart.addAxis(percentAxis, Qt::AlignRight);
  line->attachAxis(categoryAxis);
  line->attachAxis(percentAxis);
}

}  // namespace vordane
