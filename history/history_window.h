#pragma once
// The inspection history window (表示 → 検査履歴): the archive's records, filtered by device, model,
// date range, result and model name, in a table that fetches them a page at a time; the steps of the
// record picked; charts of what is shown; and exports of it. Its size and place are remembered.
//
// A query that fails (a page, a chart, an export, the lists of devices and models) empties the table,
// the charts and the summary line, so that nothing from before it shows, and says so in one box that
// names the archive and the reason: one box for a run of failures, until a query succeeds again. The
// next filter change or Refresh() asks again, on a server connection opened anew when it had broken.
//
// The model name text is searched 300 ms after the last key, on a thread of its own (history_search.h),
// so that typing never waits for the archive; an answer for a text or order that has changed since is
// dropped. An export or a chart save applies a text not yet searched first, so that it writes what the
// filters name. The table opens newest first.

#include <QDialog>
#include <memory>
#include <optional>
#include <vector>

#include "ui/prompts.h"
#include "archive/archive.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QTimer;

namespace vordane {

class HistoryCapability;
class HistoryCharts;
class HistoryRecordModel;
class HistorySearch;
struct HistorySearchAnswer;

class HistoryWindow : public QDialog {
  Q_OBJECT

 public:
  // Opens the archive at `url`; null after a warning when it cannot be opened.
  static std::unique_ptr<HistoryWindow> Open(const QString& url, Prompts& prompts, QWidget* parent = nullptr);
  ~HistoryWindow() override;

  // The filter the controls give now.
  ArchiveFilter CurrentFilter() const;
  // Reads the device and model lists again and shows the records of the current filter.
  void Refresh();
  // Whether the window shows that the archive failed: no records, charts or figures until a query
  // succeeds again.
  bool failed() const { return failed_; }
  // Whether the charts and the yield still wait for the last filter change: they follow once the
  // table's first screen is out (a queued call), so that a change shows its records at once.
  bool chartsPending() const { return chartsPending_; }
  // Whether the name text's search is still to be asked or answered.
  bool searching() const;
  // The wait after the last key of the name text before it is searched.
  static constexpr int kNameSearchDelayMs = 300;

  // The controls, for the tests that drive them.
  QComboBox* deviceFilter() const { return device_; }
  QComboBox* modelFilter() const { return model_; }
  QCheckBox* dateRangeOn() const { return dateRange_; }
  QDateEdit* fromDate() const { return from_; }
  QDateEdit* toDate() const { return to_; }
  QComboBox* resultFilter() const { return result_; }
  QLineEdit* nameText() const { return name_; }
  QLabel* summary() const { return summary_; }
  // Over the table when no record passes the filter.
  QLabel* noRecordsNote() const { return noRecords_; }
  QTableView* records() const { return table_; }
  QTableWidget* steps() const { return steps_; }
  HistoryCharts* charts() const { return charts_; }
  // The charts' tab 工程能力.
  HistoryCapability* capability() const { return capability_; }
  QPushButton* saveChartButton() const { return saveChart_; }
  QPushButton* exportDeviceLogButton() const { return exportDeviceLog_; }
  QPushButton* exportSpreadsheetButton() const { return exportSpreadsheet_; }
  HistoryRecordModel* recordModel() const { return records_; }

 protected:
  void hideEvent(QHideEvent* event) override;
  // Ctrl+End in the table: the last record that passes, also before the yield has told how many pass.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  HistoryWindow(const QString& url, std::unique_ptr<Archive> archive, Prompts& prompts, QWidget* parent);
  void BuildControls();
  // False when the archive failed (after ShowFailure()).
  bool FillChoices();
  std::optional<ArchivedDevice> ChosenDevice() const;
  std::optional<ArchivedModel> ChosenModel() const;
  void ApplyFilter();
  // Asks the search thread for the records of the current filter.
  void SearchName();
  void OnSearchAnswered(const HistorySearchAnswer& answer);
  // Before an export or a chart save: a name text typed but not yet searched (or still being searched)
  // is applied now, so that what is written is what the filters name, not the filter before the last
  // keys. False when the archive failed (after ShowFailure()).
  bool ApplyNameTextNotSearched();
  // After the table shows the first page of `filter`: the summary line, the export buttons and the steps.
  void ShowFirstPageShown();
  void UpdateCharts();
  // The summary line for the day summaries of what is shown.
  void ShowYield(const std::vector<DaySummary>& days);
  // Shows the steps of the record picked before the table was sorted, if it is among the rows.
  void KeepPickedRecord();
  void OnRecordSelected();
  void OnSaveChart();
  void OnExport(bool spreadsheet);
  void ShowFailure(const QString& error);

  std::unique_ptr<Archive> archive_;
  Prompts& prompts_;
  QComboBox* device_;
  QComboBox* model_;
  QCheckBox* dateRange_;
  QDateEdit* from_;
  QDateEdit* to_;
  QComboBox* result_;
  QLineEdit* name_;
  QLabel* summary_;
  QLabel* noRecords_;
  QTableView* table_;
  QTableWidget* steps_;
  HistoryCharts* charts_;
  HistoryCapability* capability_;
  QPushButton* saveChart_;
  QPushButton* exportDeviceLog_;
  QPushButton* exportSpreadsheet_;
  HistoryRecordModel* records_;
  HistorySearch* search_;
  QTimer* nameWait_;
  std::optional<qint64> picked_;         // the record whose steps show, while the table is sorted
  std::vector<ArchivedDevice> devices_;  // what the device list's items after "全装置" stand for
  std::vector<ArchivedModel> models_;    // what the model list's items after "全機種" stand for
  std::optional<qint64> allRecords_;     // as of the last FillChoices(); none before it and after a failure
  bool chartsPending_ = false;
  bool failed_ = false;  // from a failed query until one succeeds again
};

}  // namespace vordane
