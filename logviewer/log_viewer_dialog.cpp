#include "logviewer/log_viewer_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>

#include "ui/settings_keys.h"
#include "archive/archive.h"
#include "logviewer/chosen_archive.h"
#include "inspectionlog/log_csv.h"
#include "logviewer/log_line_delegate.h"
#include "logviewer/log_list_model.h"
#include "inspectionlog/log_read.h"
#include "text/number_text.h"
#include "text/shift_jis.h"

namespace vordane {
namespace {

// Every model slot then "全機種", which is therefore the item at the index of the model count.
void FillModelFilter(QComboBox& combo, const SpecSet& specSet) {
  const QSignalBlocker quiet(combo);
  combo.clear();
  const int count = ClampCount(specSet.modelCount, kMaxModels);
  for (int slot = 0; slot < count; ++slot) {
    const std::string name(specSet.models[static_cast<std::size_t>(slot)].NameText());
    combo.addItem(FromShiftJis(FormatC("#%2d: %s", slot + 1, name.c_str())));
  }
  combo.addItem(QString::fromUtf8("全機種"));
  combo.setCurrentIndex(-1);  // nothing chosen until a read
}

}  // namespace

LogViewerDialog::LogViewerDialog(QWidget* parent, DeviceLink& link, const SpecSet& specSet, Prompts& prompts)
    : QDialog(parent), link_(link), prompts_(prompts), listModel_(new LogListModel(records_, this)) {
  const res::DialogTemplate& dialog = res::LogViewerDialogTemplate();
  setWindowTitle(QString::fromUtf8(dialog.caption));
  controls_ = BuildDialogControls(dialog, this);
  for (const int id : {kRecordList, kStepList, kStoreInArchive, kReadKind}) {
    templatePlaces_.insert(id, controls_.widget(id)->geometry());
  }
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  setMinimumSize(controls_.size());
  resize(controls_.size());
  auto* recordList = controls_.get<QListView>(kRecordList);
  recordList->setModel(listModel_);
  recordList->setItemDelegate(new LogLineDelegate(recordList));

  // The handlers, by control.
  connect(controls_.get<QPushButton>(kReadButton), &QPushButton::clicked, this, &LogViewerDialog::OnReadLog);
  connect(controls_.get<QComboBox>(kModelFilter), &QComboBox::currentIndexChanged, this,
          &LogViewerDialog::OnModelFilterChanged);
  connect(controls_.get<QComboBox>(kDateFilter), &QComboBox::currentIndexChanged, this,
          &LogViewerDialog::OnDateFilterChanged);
  connect(recordList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &LogViewerDialog::OnRecordSelected);
  connect(controls_.get<QPushButton>(kSaveButton), &QPushButton::clicked, this, &LogViewerDialog::OnSaveLog);
  auto* store = controls_.get<QCheckBox>(kStoreInArchive);
  store->setChecked(ApplicationSettings().value(kStoreReadLogKey, true).toBool());
  connect(store, &QCheckBox::toggled, this, [](bool on) { ApplicationSettings().setValue(kStoreReadLogKey, on); });

  OnInitDialog(specSet);
}

LogViewerDialog::~LogViewerDialog() = default;

void LogViewerDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOutForSize();
}

// The lists share the width beyond the template's and take all of its height; the check box and the
// line beside it stay below them.
void LogViewerDialog::LayOutForSize() {
  const QSize extra = (size() - controls_.size()).expandedTo({0, 0});
  const int recordsWider = extra.width() / 2;
  const QRect records = templatePlaces_.value(kRecordList);
  const QRect steps = templatePlaces_.value(kStepList);
  controls_.widget(kRecordList)->setGeometry(records.adjusted(0, 0, recordsWider, extra.height()));
  controls_.widget(kStepList)->setGeometry(steps.adjusted(recordsWider, 0, extra.width(), extra.height()));
  for (const int id : {kStoreInArchive, kReadKind}) {
    QWidget* below = controls_.widget(id);
    below->move(templatePlaces_.value(id).topLeft() + QPoint(0, extra.height()));
  }
}

void LogViewerDialog::OnInitDialog(const SpecSet& specSet) {
  FillModelFilter(*controls_.get<QComboBox>(kModelFilter), specSet);
  // Reserved once, so that a read of the whole log neither allocates nor moves the records.
  records_.reserve(kMaxLogRecords);
  EnableForHeldRecords();
}

void LogViewerDialog::OnReadLog() {
  // The progress display lets the window answer while the read runs; nothing can start another read or
  // a filter change meanwhile. The list shows what it held until the first new record has arrived, so a
  // read that brings nothing leaves it as it was.
  for (const int id : {kReadButton, kModelFilter, kDateFilter, kSaveButton}) controls_.widget(id)->setEnabled(false);
  bool replaced = false;
  const LogReadOutcome outcome = ReadFromDevice(&replaced);
  SetLabelText(*controls_.get<QLabel>(kReadKind), QString::fromStdString(outcome.how));
  if (replaced) ShowNewRecords(outcome.deviceCount);
  EnableForHeldRecords();
  if (replaced) StoreInArchive(outcome.result != LogReadResult::Failed);
}

// Only the records new since the device's last read in the archive, unless the user turned it off or
// keeps this read out of the archive. The earlier read is let go as soon as the read is done.
LogReadOutcome LogViewerDialog::ReadFromDevice(bool* replaced) {
  const ArchivedDevice device(FromShiftJis(link_.name()), QString::fromStdString(link_.serialNumber()));
  QString why;
  StoredRead earlierRead;
  if (!ApplicationSettings().value(kReadNewRecordsOnlyKey, true).toBool()) {
    why = QString::fromUtf8("新しい記録だけ読む がオフ");
  } else if (!controls_.get<QCheckBox>(kStoreInArchive)->isChecked()) {
    why = QString::fromUtf8("履歴に保存 がオフ");
  } else {
    earlierRead = LastReadOf(ChosenArchiveUrl(), device, &why);
  }
  const EarlierRead earlier{{reinterpret_cast<const std::uint8_t*>(earlierRead.bytes.constData()),
                             static_cast<std::size_t>(earlierRead.bytes.size())},
                            why.toStdString()};
  const std::unique_ptr<Progress> progress =
      prompts_.StartProgress(this, QString::fromUtf8("装置から記録を読み込んでいます…"));
  progress->Update(0, 0);  // busy from the first transaction on: the count may be slow to come
  return ReadDeviceLog(
      link_, records_, [&progress](int read, int total) { return progress->Update(read, total); },
      [this, replaced] {
        *replaced = true;
        listModel_->SetRows({});
      },
      earlier);
}

// After the records are on screen, so that an archive that fails costs the user nothing of the read.
// The archive keeps each record of a device (its name and its port's serial number) once, so a read
// that brings old records again adds only the new ones. The records of a read that failed are stored,
// but do not replace the device's last read, which the next read builds on.
void LogViewerDialog::StoreInArchive(bool asLastRead) {
  if (!controls_.get<QCheckBox>(kStoreInArchive)->isChecked() || records_.empty()) return;
  QString error;
  const std::unique_ptr<Archive> archive = Archive::Open(ChosenArchiveUrl(), &error);
  if (archive) {
    const ArchivedDevice device(FromShiftJis(link_.name()), QString::fromStdString(link_.serialNumber()));
    const StoreOutcome outcome = asLastRead ? archive->StoreRead(device, records_) : archive->Store(device, records_);
    if (outcome.ok) return;
    error = outcome.error;
  }
  prompts_.ShowWarning(this, QString::fromUtf8("読み込んだ記録を履歴に保存できませんでした: ") + error);
}

// The records of a read, both filters back on "all", and how many of the device's records they are
// when the read ended early.
void LogViewerDialog::ShowNewRecords(int deviceCount) {
  dates_ = CollectLogDates(records_);
  FillDateFilter();
  auto* modelFilter = controls_.get<QComboBox>(kModelFilter);
  auto* dateFilter = controls_.get<QComboBox>(kDateFilter);
  {
    const QSignalBlocker quietModels(modelFilter);
    const QSignalBlocker quietDates(dateFilter);
    modelFilter->setCurrentIndex(modelFilter->count() - 1);
    dateFilter->setCurrentIndex(dateFilter->count() - 1);
  }
  const int read = static_cast<int>(records_.size());
  SetLabelText(*controls_.get<QLabel>(kReadCount),
               read < deviceCount ? QString::fromStdString(FormatC("%d / %d 件を読み込みました", read, deviceCount))
                                  : QString());
  RefreshLogList();
}

void LogViewerDialog::EnableForHeldRecords() {
  controls_.widget(kReadButton)->setEnabled(true);
  controls_.widget(kModelFilter)->setEnabled(!records_.empty());
  controls_.widget(kDateFilter)->setEnabled(!dates_.empty());
  controls_.widget(kSaveButton)->setEnabled(!listModel_->rows().empty());
}

// The dates in list order, then "全日程"; no items at all when there are no dates.
void LogViewerDialog::FillDateFilter() {
  auto* combo = controls_.get<QComboBox>(kDateFilter);
  const QSignalBlocker quiet(combo);
  combo->clear();
  if (dates_.empty()) return;
  for (const LogDate& date : dates_) combo->addItem(QString::fromStdString(LogDateText(date)));
  combo->addItem(QString::fromUtf8("全日程"));
}

void LogViewerDialog::OnModelFilterChanged() { RefreshLogList(); }

void LogViewerDialog::OnDateFilterChanged() { RefreshLogList(); }

// The step list keeps the steps shown until another record is picked.
void LogViewerDialog::RefreshLogList() {
  const auto* modelFilter = controls_.get<QComboBox>(kModelFilter);
  const auto* dateFilter = controls_.get<QComboBox>(kDateFilter);
  const LogFilter filter = FilterFromSelections(modelFilter->currentIndex(), modelFilter->count(),
                                                dateFilter->currentIndex(), dateFilter->count(), dates_);
  listModel_->SetRows(FilterLog(records_, filter));
  controls_.get<QPushButton>(kSaveButton)->setEnabled(!listModel_->rows().empty());
}

void LogViewerDialog::OnRecordSelected() {
  const QModelIndexList selected = controls_.get<QListView>(kRecordList)->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return;  // the list was rebuilt: the steps shown stay
  const int record = listModel_->rows()[static_cast<std::size_t>(selected.constFirst().row())];
  auto* stepList = controls_.get<QListWidget>(kStepList);
  stepList->clear();
  const LogRecord& shown = records_[static_cast<std::size_t>(record)];
  const std::vector<std::string> lines = LogStepLines(shown);
  const std::vector<std::string> tips = LogStepTips(shown);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(lines[i]), stepList);
    item->setToolTip(QString::fromStdString(tips[i]));
  }
}

void LogViewerDialog::OnSaveLog() {
  FileDialogRequest request;
  request.filters = {QStringLiteral("csv file(*.csv)")};
  request.defaultSuffix = QStringLiteral("csv");
  const QString path = prompts_.GetSaveFileName(this, request);
  if (path.isEmpty()) return;
  const FileOutcome outcome = SaveLogCsv(path, records_, listModel_->rows());
  if (!outcome.ok) prompts_.ShowWarning(this, outcome.message);
}

}  // namespace vordane
