#pragma once
// The history window's 工程能力 tab: the capability table of the records the window's filter passes
// (capability_table_model.h), and for the row picked the step's histogram and trend
// (capability_charts.h), on which the record picked in the window's table is marked when it has that
// step. The thresholds of the Cpk colours are settings. The table is read when the tab is shown after a
// filter change, a row's charts when the row is picked; the page keeps the row picked over a filter
// change while the table still has it. The table is saved as a UTF-8 CSV, the two charts as one PNG
// picture or PDF page. 承認済み規格と照合 holds the limits in use of the records shown against those of a
// spec file taken as the approved one, and lists the steps inspected with other limits.

#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

#include "archive/archive.h"
#include "history/capability_charts.h"
#include "ui/prompts.h"

class QChartView;
class QDoubleSpinBox;
class QPushButton;
class QTableView;

namespace vordane {

class CapabilityTableModel;

class HistoryCapability : public QWidget {
  Q_OBJECT

 public:
  explicit HistoryCapability(Prompts& prompts, QWidget* parent = nullptr);
  ~HistoryCapability() override;

  // The page shows the records of `filter` from now on, which `filterText` names: at once when it is
  // shown, else when it is shown next. False when a query failed (the archive's lastError()).
  bool Show(Archive& archive, const ArchiveFilter& filter, const QString& filterText);
  // Nothing shown and nothing waiting to be read: after a query failed.
  void Clear();
  // The record picked in the window's table, or none.
  void SetPickedRecord(const LogRecord* record);
  // Asks for a file and saves the two charts into it: a PDF page or a PNG picture, by its suffix.
  void SaveCharts();

  CapabilityTableModel* model() const { return model_; }
  QTableView* table() const { return table_; }
  QDoubleSpinBox* redBelow() const { return redBelow_; }
  QDoubleSpinBox* yellowBelow() const { return yellowBelow_; }
  QPushButton* exportButton() const { return export_; }
  QPushButton* saveChartsButton() const { return saveCharts_; }
  QPushButton* checkLimitsButton() const { return checkLimits_; }
  QChartView* histogramView() const { return histogramView_; }
  QChartView* trendView() const { return trendView_; }
  // What the charts show, in plain values; empty charts while no row is picked.
  const HistogramChart& histogram() const { return histogram_; }
  const TrendChart& trend() const { return trend_; }
  // Whether the table waits to be read for the last filter.
  bool stale() const { return stale_; }

 signals:
  // A query the page asked by itself (on being shown, a row picked) failed.
  void queryFailed();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool ReadTable();
  bool ReadStep();
  void DrawCharts();
  void ExportTable();
  void CheckLimits();
  // The path chosen to save into; empty when the user cancelled or chose the archive's own file (after
  // a warning).
  QString AskSavePath(const QStringList& filters, const QString& suffix);
  // `bytes` into `path`, whole or not at all; empty bytes could not be made. A failure is shown.
  void Write(const QString& path, const QByteArray& bytes);
  void ThresholdsChanged();
  std::optional<float> PickedValue(const StepKey& step) const;

  Prompts& prompts_;
  CapabilityTableModel* model_;
  QTableView* table_;
  QDoubleSpinBox* redBelow_;
  QDoubleSpinBox* yellowBelow_;
  QPushButton* export_;
  QPushButton* saveCharts_;
  QPushButton* checkLimits_;
  QChartView* histogramView_;
  QChartView* trendView_;
  Archive* archive_ = nullptr;
  ArchiveFilter filter_;
  QString filterText_;
  bool stale_ = false;
  std::optional<StepKey> step_;  // the row picked
  StepHistogram stepHistogram_;
  std::vector<StepDay> stepDays_;
  std::optional<LogRecord> picked_;
  HistogramChart histogram_;
  TrendChart trend_;
};

}  // namespace vordane
