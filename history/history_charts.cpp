/*
 * Turns what the archive's queries return into one BarChart value per tab, keeps it in drawn_ and
 * paints it into that tab's view. Show() stores the archive and the filter for later queries,
 * draws the day chart and marks the other two stale. A stale chart is queried and drawn once its
 * tab is current, through ShowCurrentIfStale(). A query failing inside Show() is returned as
 * false, while one started by a tab change or by the spread's own controls is told through
 * queryFailed(). The archive is held by pointer, so it has to live as long as the tabs can ask it.
 */
#include "history/history_charts.h"

#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtNumeric>
#include <algorithm>
#include <cmath>

#include "history/chart_view.h"
#include "history/day_groups.h"
#include "history/history_record_model.h"
#include "history/history_steps.h"
#include "history/history_summary.h"

namespace vordane {
namespace {

QString Fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

QString u(const char* text) { return QString::fromUtf8(text); }

// The day chart and the spread share the first two: OK and within the limits are green, NG and
// outside them red, so a colour keeps its meaning from tab to tab.
const QColor kOkColor(0x2e, 0x7d, 0x32);
const QColor kNgColor(0xc6, 0x28, 0x28);
const QColor kOtherColor(0x9e, 0x9e, 0x9e);

// A chart of the history with its title, the filter and the sentence for no records.
BarChart Titled(const QString& title, const QString& filterText) {
  BarChart chart;
  chart.title = title;
  chart.filterText = filterText;
  chart.emptyText = NoRecordsText();
  return chart;
}

}  // namespace

QString StepTip(const StepSummary& step) {
  return QString::fromUtf8("%1: NG %2 件 / %3 件").arg(StepName(step.step)).arg(step.ng).arg(step.checked);
}

// Works in two passes, since the bins can't be laid out before the least and greatest values are
// known. `bins` must be at least 1: it divides the range and bounds the bin index. When no record
// has a usable value, the counters stay at 0 and the range and limits keep their zero defaults.
Distribution SpreadOf(const std::vector<ArchivedRecord>& records, int entry, Measured what, int bins) {
  Distribution spread;
  spread.within.assign(static_cast<std::size_t>(bins), 0);
  spread.outside.assign(static_cast<std::size_t>(bins), 0);
  std::vector<std::pair<float, bool>> values;
  const auto s = static_cast<std::size_t>(entry);
  for (const ArchivedRecord& stored : records) {
    const LogRecord& record = stored.record;
    // Entry 0 is never measured here, and a record that ended before this entry is passed over.
    // The test stands before the indexing, as a negative entry has become a huge `s`.
    if (entry < 1 || entry >= record.StepEntries()) continue;
    const float value = what == Measured::Current ? record.current[s] : record.voltage[s];
    const std::array<float, 2>& limits = what == Measured::Current ? record.currentLimit[s] : record.voltageLimit[s];
    // A value or limit that is not finite has no place on the axis (a NaN made a bar of "nan").
    if (!std::isfinite(value) || !std::isfinite(limits[0]) || !std::isfinite(limits[1])) continue;
    // The records come latest first, so the first usable one supplies the limits shown. They only
    // label and widen the axis: each value is judged by its own record's limits, and a value
    // between the shown limits can still count as outside. A value equal to a limit is within.
    if (values.empty()) spread.limits = limits;
    values.emplace_back(value, value >= limits[0] && value <= limits[1]);
  }
  spread.records = static_cast<int>(values.size());
  if (values.empty()) return spread;
  const auto [least, most] = std::minmax_element(values.begin(), values.end());
  // The axis takes in the limits as well as the values. Values from 9.5 to 12.0 with limits 10.0
  // and 11.0 give 9.5 to 12.0, and 20 bins of 0.125 each.
  spread.low = std::min<double>(least->first, spread.limits[0]);
  spread.high = std::max<double>(most->first, spread.limits[1]);
  // When the values and both limits are one number the width would be 0 and the division below
  // meaningless, so the range is made 1 wide.
  if (!(spread.high > spread.low)) spread.high = spread.low + 1.0;
  const double width = (spread.high - spread.low) / bins;
  for (const auto& [value, within] : values) {
    // The greatest value lands one past the end, as 12.0 in the range 9.5 to 12.0 gives 2.5 /
    // 0.125 = 20, and the clamp puts it into bin 19.
    const int bin = std::clamp(static_cast<int>((value - spread.low) / width), 0, bins - 1);
    ++(within ? spread.within : spread.outside)[static_cast<std::size_t>(bin)];
  }
  return spread;
}

HistoryCharts::HistoryCharts(QWidget* parent) : QTabWidget(parent) {
  for (QChartView*& view : views_) view = NewChartView();
  // The tabs must be added in the order of the Tab enum, because currentIndex() is compared with
  // its values and indexes drawn_.
  addTab(views_[kDays], QString::fromUtf8("日別良品率"));
  addTab(views_[kSteps], QString::fromUtf8("工程別NG"));

  auto* spreadPage = new QWidget;
  auto* spreadLayout = new QVBoxLayout(spreadPage);
  auto* choice = new QHBoxLayout;
  spreadStep_ = new QSpinBox;
  // The box holds the editor's step numbers, not entries. It starts at entry 1 because SpreadOf()
  // takes nothing from entry 0.
  spreadStep_->setRange(StepNumberOfEntry(1), StepNumberOfEntry(kLogStepEntries - 1));
  spreadQuantity_ = new QComboBox;
  // ShowSpread() tells current from voltage by the index, 0 being current, so the order of the two
  // items matters.
  spreadQuantity_->addItems({QString::fromUtf8("電流"), QString::fromUtf8("電圧")});
  choice->addWidget(new QLabel(QString::fromUtf8("工程")));
  choice->addWidget(spreadStep_);
  choice->addWidget(spreadQuantity_);
  choice->addStretch();
  spreadLayout->addLayout(choice);
  spreadLayout->addWidget(views_[kSpread]);
  addTab(spreadPage, QString::fromUtf8("測定値の分布"));
  connect(spreadStep_, &QSpinBox::valueChanged, this, &HistoryCharts::RedrawSpread);
  connect(spreadQuantity_, &QComboBox::currentIndexChanged, this, &HistoryCharts::RedrawSpread);
  connect(this, &QTabWidget::currentChanged, this, [this] {
    if (!ShowCurrentIfStale()) emit queryFailed();
  });
}

bool HistoryCharts::Show(Archive& archive, const ArchiveFilter& filter, const QString& filterText,
                         std::optional<std::vector<DaySummary>> days) {
  archive_ = &archive;
  filter_ = filter;
  filterText_ = filterText;
  // Days the caller has already read save the query. When the query fails, the return comes before
  // anything is redrawn, so the earlier charts stand until Clear().
  if (!days) days = archive.YieldByDay(filter);
  if (!days) return false;
  days_ = std::move(*days);
  ShowDays();
  // Both are marked before the current tab is looked at: if it is one of them it is drawn now, and
  // the other waits for its tab.
  stepsStale_ = true;
  spreadStale_ = true;
  return ShowCurrentIfStale();
}

void HistoryCharts::Clear() {
  days_.clear();
  drawn_ = {};
  // With the flags down, a later tab change does not repeat the query for a chart that was just
  // emptied.
  stepsStale_ = false;
  spreadStale_ = false;
  for (QChartView* view : views_) ClearChart(*view);
}

bool HistoryCharts::ShowCurrentIfStale() {
  // Before the first Show() there is nothing to ask, which counts as success, so moving between
  // tabs reports no failure.
  if (!archive_) return true;
  if (currentIndex() == kSteps && stepsStale_) return ShowSteps();
  if (currentIndex() == kSpread && spreadStale_) return ShowSpread();
  return true;
}

// The step and the quantity are part of what was drawn, so a change of either makes the chart
// stale even under the same filter.
void HistoryCharts::RedrawSpread() {
  spreadStale_ = true;
  if (!ShowCurrentIfStale()) emit queryFailed();
}

void HistoryCharts::ShowDays() {
  const DayGrouping grouping = GroupingFor(days_);
  setTabText(kDays, DayChartTitle(grouping));  // the tab is named as its chart
  BarChart chart = Titled(DayChartTitle(grouping), filterText_);
  chart.categoryTitle = DayAxisTitle(grouping);
  chart.valueTitle = u("件数");
  chart.stacked = true;
  // Every record is in one of the three, so that a bar is as high as its records are many, as the yield
  // counts them.
  BarSet ok{QStringLiteral("OK"), kOkColor, {}, {}};
  BarSet ng{QStringLiteral("NG"), kNgColor, {}, {}};
  BarSet other{ResultText(ResultClass::Other), kOtherColor, {}, {}};
  PercentLine yield{u("良品率(%)"), {}, u("良品率(%)")};
  const std::vector<DayGroup> groups = GroupDays(days_, grouping);
  for (const DayGroup& group : groups) {
    const Tally& tally = group.tally;
    chart.categories.append(group.label);
    ok.values.append(static_cast<qreal>(tally.ok));
    ng.values.append(static_cast<qreal>(tally.ng));
    other.values.append(static_cast<qreal>(tally.other));
    // A group without records has no yield; NaN keeps it from reading as 0 %, and the entry keeps
    // the line in step with the categories.
    yield.values.append(tally.total == 0 ? qQNaN() : tally.yield() * 100.0);
    chart.most = std::max(chart.most, static_cast<qreal>(tally.total));
  }
  // The emptiness test comes first, as back() must not be called on an empty vector.
  chart.lastApart = !groups.empty() && groups.back().label == kUnknownDay;
  chart.sets = {ok, ng, other};
  chart.line = yield;
  Draw(kDays, chart);
}

bool HistoryCharts::ShowSteps() {
  const auto steps = archive_->NgByStep(filter_);
  if (!steps) return false;
  // Lowered only after the query succeeded, so a failed one leaves the chart stale.
  stepsStale_ = false;
  BarChart chart = Titled(u("工程別不良率"), filterText_);
  chart.categoryTitle = u("工程");
  chart.valueTitle = u("不良率(%)");
  chart.percent = true;
  // Starts from 0 so that the highest rate alone sets the scale: rates of 2.5 % and 5 % leave 5.
  chart.most = 0;
  BarSet ng{QStringLiteral("NG"), kNgColor, {}, {}};
  for (const StepSummary& step : *steps) {
    // A step that no record reached has no rate, and no bar: a bar of 0 % would read as a step that passed.
    if (step.checked == 0) continue;
    const qreal rate = 100.0 * static_cast<qreal>(step.ng) / static_cast<qreal>(step.checked);
    // Category, rate and tip are appended together after the skip above, so the same index means
    // the same step in all three. 3 NG of 120 give a rate of 2.5.
    chart.categories.append(QString::number(StepNumberOfEntry(step.step)));
    ng.values.append(rate);
    ng.tips.append(StepTip(step));
    chart.most = std::max(chart.most, rate);
  }
  chart.sets = {ng};
  Draw(kSteps, chart);
  return true;
}

bool HistoryCharts::ShowSpread() {
  // Latest first is what SpreadOf() needs to pick the limits, and it makes the row limit drop the
  // oldest records.
  const auto records = archive_->Records(filter_, {RecordColumn::Taken, true}, kSpreadRecords);
  if (!records) return false;
  spreadStale_ = false;
  const bool current = spreadQuantity_->currentIndex() == 0;
  const int decimals = current ? 1 : 2;
  const int entry = EntryOfStepNumber(spreadStep_->value());
  const Distribution spread = SpreadOf(*records, entry, current ? Measured::Current : Measured::Voltage, 20);
  BarChart chart = Titled({}, filterText_);
  chart.categoryTitle = spreadQuantity_->currentText() + (current ? u("(mA)") : u("(V)"));
  chart.valueTitle = u("件数");
  // The count in the title is that of the values used, which can be lower than the number of
  // records read.
  chart.title = QString::fromUtf8("%1 の%2　下限 %3 / 上限 %4（最新 %5 件）")
                    .arg(StepName(entry), spreadQuantity_->currentText(), Fixed(spread.limits[0], decimals),
                         Fixed(spread.limits[1], decimals))
                    .arg(spread.records);
  chart.stacked = true;
  BarSet within{u("範囲内"), kOkColor, {}, {}};
  BarSet outside{u("範囲外"), kNgColor, {}, {}};
  // The same bin width as in SpreadOf(), worked out again for the labels; the max() keeps the
  // divisor from being 0.
  const double width = (spread.high - spread.low) / static_cast<double>(std::max<std::size_t>(spread.within.size(), 1));
  for (std::size_t bin = 0; bin < spread.within.size() && spread.records > 0; ++bin) {
    // A bar is labelled with the lower edge of its bin, one decimal finer than the limits: from
    // 9.5 with a width of 0.125, bin 2 reads 9.75.
    chart.categories.append(Fixed(spread.low + width * static_cast<double>(bin), decimals + 1));
    within.values.append(spread.within[bin]);
    outside.values.append(spread.outside[bin]);
    chart.most = std::max(chart.most, static_cast<qreal>(spread.within[bin] + spread.outside[bin]));
  }
  chart.sets = {within, outside};
  Draw(kSpread, chart);
  return true;
}

// Keeps the values beside the picture, so that drawn() hands out exactly what the view shows.
void HistoryCharts::Draw(Tab tab, const BarChart& chart) {
  drawn_[tab] = chart;
  DrawChart(*views_[tab]->chart(), chart);
}

}  // namespace vordane
