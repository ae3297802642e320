#pragma once
// The history window's charts, one per tab: yield by day, week or month (OK, NG and その他 stacked, the
// yield as a line), NG by step (the steps that records reached), and the spread of one step's measured
// current or voltage against its limits. Each is drawn from what the archive's queries give for the
// window's filter.

#include <QTabWidget>
#include <array>
#include <vector>

#include "archive/archive.h"
#include "history/bar_chart.h"

class QChartView;
class QComboBox;
class QSpinBox;

namespace vordane {

// How the measured values of one step entry spread: `bins` equal ranges from `low` to `high`, each
// split into the values within that record's limits and those outside them.
struct Distribution {
  double low = 0.0;
  double high = 0.0;
  std::vector<int> within;
  std::vector<int> outside;
  std::array<float, 2> limits{};  // of the latest record that has the entry
  int records = 0;                // records that have the entry
};

// The tip of a step's bar: "工程 2: NG 3 件 / 120 件" for entry 1, the NG count and the records that
// reached the step.
QString StepTip(const StepSummary& step);

enum class Measured { Current, Voltage };

// The spread over `records` (latest first) of step entry `entry`.
Distribution SpreadOf(const std::vector<ArchivedRecord>& records, int entry, Measured what, int bins);

class HistoryCharts : public QTabWidget {
  Q_OBJECT

 public:
  enum Tab { kDays, kSteps, kSpread };
  // At most this many of the latest records go into the spread, so that it stays quick on any archive.
  static constexpr int kSpreadRecords = 5000;

  explicit HistoryCharts(QWidget* parent = nullptr);

  // Redraws the charts for the records that pass `filter`, which `filterText` names in their titles;
  // false when a query failed. The day chart is drawn at once, from `days` when they have been read
  // already; NG by step and the spread, whose queries read more, when their tab is shown.
  bool Show(Archive& archive, const ArchiveFilter& filter, const QString& filterText,
            std::optional<std::vector<DaySummary>> days = std::nullopt);
  // Empty charts, none of them waiting to be drawn: after a query failed, nothing from before it shows.
  void Clear();
  // The day summaries behind the day chart.
  const std::vector<DaySummary>& days() const { return days_; }

  // The chart the tab shows, in plain values: what an export draws.
  const BarChart& drawn(Tab tab) const { return drawn_[tab]; }
  const BarChart& drawnCurrent() const { return drawn_[currentIndex()]; }
  // The view that shows the tab's chart.
  QChartView* view(Tab tab) const { return views_[tab]; }
  // The spread's step, by the editor's number (5 for entry 4).
  QSpinBox* spreadStep() const { return spreadStep_; }
  QComboBox* spreadQuantity() const { return spreadQuantity_; }

 signals:
  // A query behind a chart drawn on a tab change failed.
  void queryFailed();

 private:
  void ShowDays();
  bool ShowSteps();
  bool ShowSpread();
  // Draws the current tab's chart when the filter changed since it was drawn; false when a query failed.
  bool ShowCurrentIfStale();
  void RedrawSpread();
  void Draw(Tab tab, const BarChart& chart);

  QChartView* views_[3] = {};
  QSpinBox* spreadStep_;
  QComboBox* spreadQuantity_;
  std::array<BarChart, 3> drawn_;
  std::vector<DaySummary> days_;
  QString filterText_;
  Archive* archive_ = nullptr;
  ArchiveFilter filter_;
  // The filter (or the spread's choice) changed while the chart's tab was hidden.
  bool stepsStale_ = false;
  bool spreadStale_ = false;
};

}  // namespace vordane
