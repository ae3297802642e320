#pragma once
// The log viewer (dialog 130): reads the device's inspection log, lists it filtered by model and date,
// shows the step values of the record picked, and saves the listed records as CSV. It holds the
// records only while it is open; each read also goes into the inspection archive unless the user
// unticks 履歴に保存. It opens at the template's size, its least, and its two lists grow with it.

#include <QDialog>
#include <QHash>
#include <QRect>
#include <vector>

#include "ui/dialog_builder.h"
#include "ui/prompts.h"
#include "device/device_link.h"
#include "device/log_record.h"
#include "inspectionlog/log_filter.h"
#include "inspectionlog/log_read.h"
#include "specset/spec_set.h"

namespace vordane {

class LogListModel;

class LogViewerDialog : public QDialog {
  Q_OBJECT

 public:
  // Control numbers of the template.
  static constexpr int kStepList = 1044;
  static constexpr int kRecordList = 1045;
  static constexpr int kReadButton = 1046;
  static constexpr int kModelFilter = 1047;
  static constexpr int kDateFilter = 1048;
  static constexpr int kSaveButton = 1049;
  // "n / N 件を読み込みました" while the list holds a read that ended before the device's last record.
  static constexpr int kReadCount = 1050;
  // Whether a read is stored in the inspection archive; remembered in the settings.
  static constexpr int kStoreInArchive = 1051;
  // Which read the last 読込 made (all records, or only the new ones) and why.
  static constexpr int kReadKind = 1052;

  // The model filter lists the models of `specSet` as they are now. `link` and `prompts` must outlive
  // the dialog.
  LogViewerDialog(QWidget* parent, DeviceLink& link, const SpecSet& specSet, Prompts& prompts);
  ~LogViewerDialog() override;

  const DialogControls& controls() const { return controls_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Places the lists and the row below them for the dialog's size.
  void LayOutForSize();
  void OnInitDialog(const SpecSet& specSet);
  void OnReadLog();
  // The read itself, with its progress; `replaced` is set once the records held were let go.
  LogReadOutcome ReadFromDevice(bool* replaced);
  void OnModelFilterChanged();
  void OnDateFilterChanged();
  void OnRecordSelected();
  void OnSaveLog();
  void RefreshLogList();
  void FillDateFilter();
  void ShowNewRecords(int deviceCount);
  void EnableForHeldRecords();
  void StoreInArchive(bool asLastRead);

  DeviceLink& link_;
  Prompts& prompts_;
  DialogControls controls_;
  QHash<int, QRect> templatePlaces_;  // of the controls that LayOutForSize moves, at the template's size
  std::vector<LogRecord> records_;  // in the order the device sent them
  std::vector<LogDate> dates_;      // distinct dates in order of first appearance, at most kMaxLogDates
  LogListModel* listModel_;         // the record list's rows; owned by the dialog
};

}  // namespace vordane
