#include "history/history_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/settings_keys.h"
#include "history/history_capability.h"
#include "history/history_charts.h"
#include "history/history_export.h"
#include "history/chart_picture.h"
#include "history/history_record_model.h"
#include "history/history_search.h"
#include "history/history_steps.h"
#include "history/history_summary.h"
#include "text/file_io.h"
#include "text/people_text.h"

namespace vordane {
namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

// What the result filter's items after "すべての結果" stand for, in order.
constexpr ResultClass kResultChoices[] = {ResultClass::Ok, ResultClass::Ng, ResultClass::Other};

constexpr int kDefaultWidth = 1100;
// Letters a device's or a model's box shows of its name before it cuts it.
constexpr int kNameBoxLetters = 12;

}  // namespace

std::unique_ptr<HistoryWindow> HistoryWindow::Open(const QString& url, Prompts& prompts, QWidget* parent) {
  QString error;
  std::unique_ptr<Archive> archive = Archive::Open(url, &error);
  if (!archive) {
    prompts.ShowWarning(parent, u("検査履歴を開けませんでした: ") + error);
    return nullptr;
  }
  return std::unique_ptr<HistoryWindow>(new HistoryWindow(url, std::move(archive), prompts, parent));
}

HistoryWindow::HistoryWindow(const QString& url, std::unique_ptr<Archive> archive, Prompts& prompts, QWidget* parent)
    : QDialog(parent),
      archive_(std::move(archive)),
      prompts_(prompts),
      search_(new HistorySearch(url, this)),
      nameWait_(new QTimer(this)) {
  setWindowTitle(u("検査履歴"));
  nameWait_->setSingleShot(true);
  nameWait_->setInterval(kNameSearchDelayMs);
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  BuildControls();
  resize(kDefaultWidth, 720);
  restoreGeometry(ApplicationSettings().value(kHistoryGeometryKey).toByteArray());
  Refresh();
}

// The members go before the child objects that the QWidget base deletes, so the record model and
// charts outlive archive_ and must not query it in their destructors.
HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::BuildControls() {
  device_ = new QComboBox;
  model_ = new QComboBox;
  dateRange_ = new QCheckBox(u("期間"));
  from_ = new QDateEdit(QDate::currentDate());
  to_ = new QDateEdit(QDate::currentDate());
  for (QDateEdit* edit : {from_, to_}) {
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    edit->setEnabled(false);
    // The hint is measured from the widest date the box takes in its font, with the calendar's button;
    // the least size a layout may squeeze it to is not (on Windows it cut "2023-04-0").
    edit->setMinimumWidth(edit->sizeHint().width());
  }
  for (QComboBox* names : {device_, model_}) {
    // A name of any length (one written by another PC, shown with its controls as bytes) is cut in
    // the box and whole in its tip: the window's width does not follow it.
    names->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    names->setMinimumContentsLength(kNameBoxLetters);
    connect(names, &QComboBox::currentTextChanged, names, &QComboBox::setToolTip);
  }
  result_ = new QComboBox;
  result_->addItem(u("すべての結果"));
  for (const ResultClass choice : kResultChoices) result_->addItem(ResultText(choice));
  name_ = new QLineEdit;
  name_->setPlaceholderText(u("機種名の一部"));
  name_->setClearButtonEnabled(true);

  auto* filters = new QHBoxLayout;
  filters->addWidget(new QLabel(u("装置")));
  filters->addWidget(device_);
  filters->addWidget(new QLabel(u("機種")));
  filters->addWidget(model_);
  filters->addWidget(dateRange_);
  filters->addWidget(from_);
  filters->addWidget(new QLabel(u("～")));
  filters->addWidget(to_);
  filters->addWidget(new QLabel(u("結果")));
  filters->addWidget(result_);
  filters->addWidget(name_, 1);

  records_ = new HistoryRecordModel(*archive_, this);
  table_ = new QTableView;
  table_->setModel(records_);
  table_->setSortingEnabled(true);
  table_->sortByColumn(HistoryRecordModel::kTaken, Qt::DescendingOrder);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->setColumnWidth(HistoryRecordModel::kTaken, 150);
  // The model's name, the longest text of a row, has the width the other columns leave.
  table_->horizontalHeader()->setSectionResizeMode(HistoryRecordModel::kModel, QHeaderView::Stretch);
  table_->installEventFilter(this);
  // A drag of the scroll bar reads the page where it is let go, not each page on its way: a page deep
  // in a server's millions of records takes seconds.
  table_->verticalScrollBar()->setTracking(false);
  noRecords_ = new QLabel(NoRecordsText());
  noRecords_->hide();
  (new QVBoxLayout(table_->viewport()))->addWidget(noRecords_, 0, Qt::AlignCenter);

  steps_ = new QTableWidget;
  const int stepsWidth = PrepareStepTable(*steps_);
  charts_ = new HistoryCharts;
  capability_ = new HistoryCapability(prompts_);
  charts_->addTab(capability_, u("工程能力"));

  summary_ = new QLabel;
  saveChart_ = new QPushButton(u("グラフを保存..."));
  exportDeviceLog_ = new QPushButton(u("装置の記録 CSV に書き出し..."));
  exportSpreadsheet_ = new QPushButton(u("表計算用 CSV に書き出し..."));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(summary_, 1);
  bottom->addWidget(saveChart_);
  bottom->addWidget(exportDeviceLog_);
  bottom->addWidget(exportSpreadsheet_);

  auto* lower = new QSplitter(Qt::Horizontal);
  lower->addWidget(steps_);
  lower->addWidget(charts_);
  lower->setSizes({stepsWidth, std::max(kDefaultWidth - stepsWidth, charts_->minimumSizeHint().width())});
  lower->setStretchFactor(1, 1);  // a wider window widens the charts
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(table_);
  split->addWidget(lower);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filters);
  layout->addWidget(split, 1);
  layout->addLayout(bottom);

  connect(device_, &QComboBox::currentIndexChanged, this, &HistoryWindow::ApplyFilter);
  connect(model_, &QComboBox::currentIndexChanged, this, &HistoryWindow::ApplyFilter);
  connect(result_, &QComboBox::currentIndexChanged, this, &HistoryWindow::ApplyFilter);
  connect(name_, &QLineEdit::textChanged, this, [this] {
    search_->Cancel();  // its answer would be for a text no longer there
    nameWait_->start();
  });
  connect(nameWait_, &QTimer::timeout, this, &HistoryWindow::SearchName);
  connect(search_, &HistorySearch::answered, this, &HistoryWindow::OnSearchAnswered);
  connect(dateRange_, &QCheckBox::toggled, this, [this](bool on) {
    from_->setEnabled(on);
    to_->setEnabled(on);
    ApplyFilter();
  });
  connect(from_, &QDateEdit::dateChanged, this, &HistoryWindow::ApplyFilter);
  connect(to_, &QDateEdit::dateChanged, this, &HistoryWindow::ApplyFilter);
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &HistoryWindow::OnRecordSelected);
  connect(records_, &HistoryRecordModel::queryFailed, this, &HistoryWindow::ShowFailure);
  connect(records_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    const ArchivedRecord* stored = rows.isEmpty() ? nullptr : records_->RecordAt(rows.constFirst().row());
    picked_ = stored ? std::optional<qint64>(stored->id) : std::nullopt;
  });
  // A new order that the archive answers ends a failure as a filter change does: all is read again.
  connect(records_, &HistoryRecordModel::sorted, this, [this] {
    if (failed_) return ApplyFilter();
    KeepPickedRecord();
    if (search_->waiting()) SearchName();  // the answer on its way is in the old order
  });
  connect(charts_, &HistoryCharts::queryFailed, this, [this] { ShowFailure(archive_->lastError()); });
  connect(capability_, &HistoryCapability::queryFailed, this, [this] { ShowFailure(archive_->lastError()); });
  connect(saveChart_, &QPushButton::clicked, this, &HistoryWindow::OnSaveChart);
  connect(exportDeviceLog_, &QPushButton::clicked, this, [this] { OnExport(false); });
  connect(exportSpreadsheet_, &QPushButton::clicked, this, [this] { OnExport(true); });
  // Enter in a field (the name text, a date, the step of the spread) is no click of a button: a dialog's
  // buttons are its default ones otherwise, and グラフを保存 opened its file dialog.
  for (QPushButton* button : findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
}

// The devices and models the archive holds, keeping what was chosen when it is still there. Each item
// stands for one device (name and serial number) and one model (slot and name), the one it shows. A
// failure keeps the choices too, for when the archive answers again.
bool HistoryWindow::FillChoices() {
  auto stats = archive_->Stats();
  auto models = stats ? archive_->Models() : std::nullopt;
  if (!models) {
    ShowFailure(archive_->lastError());
    return false;
  }
  const QSignalBlocker quietDevices(device_);
  const QSignalBlocker quietModels(model_);
  const std::optional<ArchivedDevice> device = ChosenDevice();
  const std::optional<ArchivedModel> model = ChosenModel();
  device_->clear();
  device_->addItem(u("全装置"));
  model_->clear();
  model_->addItem(u("全機種"));
  allRecords_ = stats->records;
  devices_ = std::move(stats->devices);
  models_ = std::move(*models);
  for (const ArchivedDevice& each : devices_) device_->addItem(PeopleText(DeviceLabel(each)));
  for (const ArchivedModel& each : models_) model_->addItem(ModelText(each.slot, each.name));
  if (const auto at = std::find(devices_.begin(), devices_.end(), device); at != devices_.end()) {
    device_->setCurrentIndex(static_cast<int>(at - devices_.begin()) + 1);
  }
  if (const auto at = std::find(models_.begin(), models_.end(), model); at != models_.end()) {
    model_->setCurrentIndex(static_cast<int>(at - models_.begin()) + 1);
  }
  if (!stats->firstDate.isEmpty() && !dateRange_->isChecked()) {
    const QSignalBlocker quietFrom(from_);
    const QSignalBlocker quietTo(to_);
    from_->setDate(QDate::fromString(stats->firstDate, Qt::ISODate));
    to_->setDate(QDate::fromString(stats->lastDate, Qt::ISODate));
  }
  return true;
}

void HistoryWindow::Refresh() {
  allRecords_.reset();  // the lists and the count are read again first
  ApplyFilter();
}

std::optional<ArchivedDevice> HistoryWindow::ChosenDevice() const {
  const int at = device_->currentIndex() - 1;
  if (at < 0 || at >= static_cast<int>(devices_.size())) return std::nullopt;
  return devices_[static_cast<std::size_t>(at)];
}

std::optional<ArchivedModel> HistoryWindow::ChosenModel() const {
  const int at = model_->currentIndex() - 1;
  if (at < 0 || at >= static_cast<int>(models_.size())) return std::nullopt;
  return models_[static_cast<std::size_t>(at)];
}

ArchiveFilter HistoryWindow::CurrentFilter() const {
  ArchiveFilter filter;
  filter.device = ChosenDevice();
  filter.model = ChosenModel();
  if (dateRange_->isChecked()) {
    filter.from = from_->date();
    filter.to = to_->date();
  }
  if (result_->currentIndex() > 0) filter.result = kResultChoices[result_->currentIndex() - 1];
  filter.nameText = name_->text().trimmed();
  return filter;
}

bool HistoryWindow::searching() const { return nameWait_->isActive() || search_->waiting(); }

void HistoryWindow::ApplyFilter() {
  // This reads the name text as it is now: a search of it is not needed any more.
  nameWait_->stop();
  search_->Cancel();
  // After a failure the lists and the count may have changed as well.
  if (!allRecords_ && !FillChoices()) return;
  if (!records_->SetFilter(CurrentFilter())) return;  // the model has said why
  ShowFirstPageShown();
  if (chartsPending_) return;  // one call draws them for the last of several changes
  chartsPending_ = true;
  QMetaObject::invokeMethod(this, &HistoryWindow::UpdateCharts, Qt::QueuedConnection);
}

void HistoryWindow::ShowFirstPageShown() {
  failed_ = false;
  steps_->setRowCount(0);
  // How many records pass is known at once when the first page holds them all; otherwise it comes with
  // the yield, whose day summaries count them anyway.
  const int fetched = records_->rowCount();
  summary_->setText(HistorySummaryText(
      *allRecords_, records_->counted() ? std::optional<qint64>(fetched) : std::nullopt, std::nullopt));
  for (QPushButton* button : {exportDeviceLog_, exportSpreadsheet_}) button->setEnabled(fetched > 0);
  saveChart_->setEnabled(true);
  noRecords_->setVisible(fetched == 0);
}

void HistoryWindow::SearchName() {
  if (!allRecords_ && !FillChoices()) return;
  search_->Ask(CurrentFilter(), records_->order(), HistoryRecordModel::kPageRows);
}

void HistoryWindow::OnSearchAnswered(const HistorySearchAnswer& answer) {
  if (!answer.ok) return ShowFailure(answer.error);
  if (!allRecords_ && !FillChoices()) return;
  records_->ShowFirstPage(answer.filter, answer.page);
  ShowFirstPageShown();
  if (!charts_->Show(*archive_, answer.filter, FilterText(answer.filter), answer.days) ||
      !capability_->Show(*archive_, answer.filter, FilterText(answer.filter)))
    return ShowFailure(archive_->lastError());
  ShowYield(answer.days);
}

void HistoryWindow::UpdateCharts() {
  if (!chartsPending_) return;  // drawn already, before an export or a chart save
  chartsPending_ = false;
  if (failed_ || !allRecords_) return;  // a query failed since the change: nothing is to be drawn
  if (!charts_->Show(*archive_, records_->filter(), FilterText(records_->filter())) ||
      !capability_->Show(*archive_, records_->filter(), FilterText(records_->filter())))
    return ShowFailure(archive_->lastError());
  ShowYield(charts_->days());
}

void HistoryWindow::ShowYield(const std::vector<DaySummary>& days) {
  Tally shown;
  for (const DaySummary& day : days) {
    shown.total += day.tally.total;
    shown.ok += day.tally.ok;
    shown.ng += day.tally.ng;
    shown.other += day.tally.other;
  }
  summary_->setText(HistorySummaryText(*allRecords_, shown.total, shown));
  records_->SetCount(shown.total);  // the table's rows after the first page
}

void HistoryWindow::OnRecordSelected() {
  const QModelIndexList rows = table_->selectionModel()->selectedRows();
  const ArchivedRecord* stored = rows.isEmpty() ? nullptr : records_->RecordAt(rows.constFirst().row());
  capability_->SetPickedRecord(stored ? &stored->record : nullptr);
  if (!stored) {
    steps_->setRowCount(0);
    return;
  }
  ShowRecordSteps(*steps_, stored->record);
}

void HistoryWindow::KeepPickedRecord() {
  const int row = picked_ ? records_->RowOf(*picked_) : -1;
  picked_.reset();
  if (row < 0) {
    steps_->setRowCount(0);
    return;
  }
  table_->selectRow(row);  // shows its steps again through the selection
  table_->scrollTo(records_->index(row, 0));
}

bool HistoryWindow::ApplyNameTextNotSearched() {
  if (!searching()) return true;
  ApplyFilter();
  UpdateCharts();  // the charts and the count of it now, not at the next turn of the event loop
  return !failed_;
}

void HistoryWindow::OnSaveChart() {
  if (!ApplyNameTextNotSearched()) return;
  if (charts_->currentWidget() == capability_) return capability_->SaveCharts();
  FileDialogRequest request;
  request.filters = {u("PNG 画像 (*.png)"), u("PDF (*.pdf)")};
  request.defaultSuffix = QStringLiteral("png");
  const QString path = prompts_.GetSaveFileName(this, request);
  if (path.isEmpty()) return;
  const BarChart& chart = charts_->drawnCurrent();
  const bool pdf = QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0;
  const QByteArray bytes = pdf ? ChartPdf(chart) : ChartPng(chart);
  // Made whole in memory and written as every file is, so that a failed write leaves the old file.
  const FileOutcome saved = bytes.isEmpty()
                                ? FileOutcome::Failure(u("グラフを書き出せませんでした: ") + path)
                                : WriteWholeFile(path, {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                        static_cast<std::size_t>(bytes.size())});
  if (!saved.ok) prompts_.ShowWarning(this, saved.message);
}

// The device log CSV is Shift_JIS; the spreadsheet CSV is UTF-8.
void HistoryWindow::OnExport(bool spreadsheet) {
  // A name text just applied may leave no record: the table says so, and there is nothing to write.
  if (!ApplyNameTextNotSearched() || records_->rowCount() == 0) return;
  FileDialogRequest request;
  request.filters = {spreadsheet ? u("表計算用 CSV (UTF-8) (*.csv)") : u("装置の記録 CSV (*.csv)")};
  request.defaultSuffix = QStringLiteral("csv");
  const QString path = prompts_.GetSaveFileName(this, request);
  if (path.isEmpty()) return;
  // Written while read, a page at a time, with progress and キャンセル; a stopped export writes nothing.
  std::unique_ptr<Progress> progress = prompts_.StartProgress(this, u("検査履歴を書き出しています..."));
  const ExportOutcome outcome = ExportRecords(
      *archive_, records_->filter(), records_->order(), path,
      spreadsheet ? SpreadsheetCsvFormat() : DeviceLogCsvFormat(), [&progress](qint64 done, qint64 total) {
        return progress->Update(static_cast<int>(done), static_cast<int>(total));
      });
  progress.reset();
  if (outcome.result == ExportOutcome::Result::ArchiveFailed) return ShowFailure(outcome.message);
  if (outcome.result == ExportOutcome::Result::FileFailed) prompts_.ShowWarning(this, outcome.message);
}

void HistoryWindow::ShowFailure(const QString& error) {
  const bool firstOfRun = !failed_;
  failed_ = true;
  allRecords_.reset();
  records_->Clear();
  charts_->Clear();
  capability_->Clear();
  steps_->setRowCount(0);
  noRecords_->hide();  // not known: the box says why
  summary_->setText(u("検査履歴を読めませんでした"));
  // An emptied chart is no chart of the archive either.
  for (QPushButton* button : {exportDeviceLog_, exportSpreadsheet_, saveChart_}) button->setEnabled(false);
  if (firstOfRun) prompts_.ShowWarning(this, u("検査履歴を読めませんでした: ") + PeopleText(error));
}

bool HistoryWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_End && key->modifiers() == Qt::ControlModifier) {
      // A failure has emptied the table and said why.
      if (records_->Count() && records_->rowCount() > 0) {
        table_->setCurrentIndex(records_->index(records_->rowCount() - 1, qMax(table_->currentIndex().column(), 0)));
        table_->scrollToBottom();
      }
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Saving on hide covers closing the window as well as dismissing the dialog with Esc.
void HistoryWindow::hideEvent(QHideEvent* event) {
  ApplicationSettings().setValue(kHistoryGeometryKey, saveGeometry());
  QDialog::hideEvent(event);
}

}  // namespace vordane
