#include "history/history_charts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vordane {
namespace {

QChartView* NewChartView() {
  auto* view = new QChartView(new QChart);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(360, 220);
  return view;
}

// Empties the chart of its series and axes and gives it `title`.
QChart* Cleared(QChartView& view, const QString& title) {
  QChart* chart = view.chart();
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  chart->setTitle(title);
  return chart;
}

QBarSet* NewSet(const QString& label, const QColor& color) {
  auto* set = new QBarSet(label);
  set->setColor(color);
  return set;
}

QString Fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

// Adds `bars` to `chart` over one category per entry of `categories`, with a count axis up to `most`
// on the left; the category axis, for a line drawn over the same categories.
QBarCategoryAxis* AddBars(QChart& chart, QAbstractBarSeries* bars, const QStringList& categories, qint64 most) {
  chart.addSeries(bars);
  auto* categoryAxis = new QBarCategoryAxis;
  categoryAxis->append(categories);
  auto* countAxis = new QValueAxis;
  countAxis->setRange(0, static_cast<qreal>(std::max<qint64>(most, 1)));
  countAxis->setLabelFormat(QStringLiteral("%d"));
  chart.addAxis(categoryAxis, Qt::AlignBottom);
  chart.addAxis(countAxis, Qt::AlignLeft);
  bars->attachAxis(categoryAxis);
  bars->attachAxis(countAxis);
  return categoryAxis;
}

}  // namespace

Distribution SpreadOf(const std::vector<ArchivedRecord>& records, int step, Measured what, int bins) {
  Distribution spread;
  spread.within.assign(static_cast<std::size_t>(bins), 0);
  spread.outside.assign(static_cast<std::size_t>(bins), 0);
  std::vector<std::pair<float, bool>> values;
  const auto s = static_cast<std::size_t>(step);
  for (const ArchivedRecord& stored : records) {
    const LogRecord& record = stored.record;
    if (step < 1 || step >= record.stepCount || step >= kLogStepEntries) continue;
    const float value = what == Measured::Current ? record.current[s] : record.voltage[s];
    const std::array<float, 2>& limits = what == Measured::Current ? record.currentLimit[s] : record.voltageLimit[s];
    if (!std::isfinite(value)) continue;
    if (values.empty()) spread.limits = limits;
    values.emplace_back(value, value >= limits[0] && value <= limits[1]);
  }
  spread.records = static_cast<int>(values.size());
  if (values.empty()) return spread;
  const auto [least, most] = std::minmax_element(values.begin(), values.end());
  spread.low = std::min<double>(least->first, spread.limits[0]);
  spread.high = std::max<double>(most->first, spread.limits[1]);
  if (!(spread.high > spread.low)) spread.high = spread.low + 1.0;
  const double width = (spread.high - spread.low) / bins;
  for (const auto& [value, within] : values) {
    const int bin = std::clamp(static_cast<int>((value - spread.low) / width), 0, bins - 1);
    ++(within ? spread.within : spread.outside)[static_cast<std::size_t>(bin)];
  }
  return spread;
}

HistoryCharts::HistoryCharts(QWidget* parent) : QTabWidget(parent) {
  for (QChartView*& view : views_) view = NewChartView();
  addTab(views_[kDays], QString::fromUtf8("日別良品率"));
  addTab(views_[kSteps], QString::fromUtf8("工程別NG"));

  auto* spreadPage = new QWidget;
  auto* spreadLayout = new QVBoxLayout(spreadPage);
  auto* choice = new QHBoxLayout;
  spreadStep_ = new QSpinBox;
  spreadStep_->setRange(1, kLogStepEntries - 1);
  spreadQuantity_ = new QComboBox;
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

bool HistoryCharts::Show(Archive& archive, const ArchiveFilter& filter) {
  archive_ = &archive;
  filter_ = filter;
  auto days = archive.YieldByDay(filter);
  if (!days) return false;
  days_ = std::move(*days);
  ShowDays();
  stepsStale_ = true;
  spreadStale_ = true;
  return ShowCurrentIfStale();
}

bool HistoryCharts::ShowCurrentIfStale() {
  if (!archive_) return true;
  if (currentIndex() == kSteps && stepsStale_) return ShowSteps();
  if (currentIndex() == kSpread && spreadStale_) return ShowSpread();
  return true;
}

void HistoryCharts::RedrawSpread() {
  spreadStale_ = true;
  if (!ShowCurrentIfStale()) emit queryFailed();
}

void HistoryCharts::ShowDays() {
  QChart* chart = Cleared(*views_[kDays], QString::fromUtf8("日別良品率"));
  auto* ok = NewSet(QStringLiteral("OK"), QColor(0x2e, 0x7d, 0x32));
  auto* ng = NewSet(QStringLiteral("NG"), QColor(0xc6, 0x28, 0x28));
  auto* yield = new QLineSeries;
  yield->setName(QString::fromUtf8("良品率(%)"));
  QStringList dates;
  qint64 most = 0;
  for (std::size_t i = 0; i < days_.size(); ++i) {
    const Tally& tally = days_[i].tally;
    dates.append(days_[i].date);
    *ok << static_cast<qreal>(tally.ok);
    *ng << static_cast<qreal>(tally.ng);
    yield->append(static_cast<qreal>(i), tally.yield() * 100.0);
    most = std::max(most, tally.ok + tally.ng);
  }
  auto* bars = new QStackedBarSeries;
  bars->append(ok);
  bars->append(ng);
  QBarCategoryAxis* dateAxis = AddBars(*chart, bars, dates, most);
  chart->addSeries(yield);
  auto* yieldAxis = new QValueAxis;
  yieldAxis->setRange(0, 100);
  chart->addAxis(yieldAxis, Qt::AlignRight);
  yield->attachAxis(dateAxis);
  yield->attachAxis(yieldAxis);
}

bool HistoryCharts::ShowSteps() {
  const auto steps = archive_->NgByStep(filter_);
  if (!steps) return false;
  stepsStale_ = false;
  QChart* chart = Cleared(*views_[kSteps], QString::fromUtf8("工程別NG"));
  auto* ng = NewSet(QStringLiteral("NG"), QColor(0xc6, 0x28, 0x28));
  QStringList labels;
  qint64 most = 0;
  for (const StepSummary& step : *steps) {
    labels.append(QString::number(step.step));
    *ng << static_cast<qreal>(step.ng);
    most = std::max(most, step.ng);
  }
  auto* bars = new QBarSeries;
  bars->append(ng);
  AddBars(*chart, bars, labels, most);
  return true;
}

bool HistoryCharts::ShowSpread() {
  const auto records = archive_->Records(filter_, {RecordColumn::Taken, true}, kSpreadRecords);
  if (!records) return false;
  spreadStale_ = false;
  const bool current = spreadQuantity_->currentIndex() == 0;
  const int decimals = current ? 1 : 2;
  const Distribution spread = SpreadOf(*records, spreadStep_->value(), current ? Measured::Current : Measured::Voltage, 20);
  QChart* chart = Cleared(
      *views_[kSpread],
      QString::fromUtf8("工程 %1 の%2　下限 %3 / 上限 %4（最新 %5 件）")
          .arg(spreadStep_->value())
          .arg(spreadQuantity_->currentText(), Fixed(spread.limits[0], decimals), Fixed(spread.limits[1], decimals))
          .arg(spread.records));
  auto* within = NewSet(QString::fromUtf8("範囲内"), QColor(0x2e, 0x7d, 0x32));
  auto* outside = NewSet(QString::fromUtf8("範囲外"), QColor(0xc6, 0x28, 0x28));
  QStringList labels;
  const double width = (spread.high - spread.low) / static_cast<double>(std::max<std::size_t>(spread.within.size(), 1));
  int most = 1;
  for (std::size_t bin = 0; bin < spread.within.size() && spread.records > 0; ++bin) {
    labels.append(Fixed(spread.low + width * static_cast<double>(bin), decimals + 1));
    *within << spread.within[bin];
    *outside << spread.outside[bin];
    most = std::max(most, spread.within[bin] + spread.outside[bin]);
  }
  auto* bars = new QStackedBarSeries;
  bars->append(within);
  bars->append(outside);
  AddBars(*chart, bars, labels, most);
  return true;
}

}  // namespace vordane
