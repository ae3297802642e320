/*
 * Shows a table of process capability by step and, for the step selected in it, a histogram and a
 * trend chart. Show() only notes the archive and filter while the widget is hidden; ReadTable()
 * then fills the table, ReadStep() fetches the selected step's values and DrawCharts() turns them
 * into charts. The step is remembered by key in step_, so it survives sorting and a new filter.
 * Failed queries reach the owner as Show()'s false result or, when the read began inside the
 * widget, as queryFailed(). Exports reuse the charts last drawn, and the limits check compares the
 * filtered records with a specification file.
 */
#include "history/history_capability.h"

#include <QChart>
#include <QChartView>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "archive/limits_check.h"
#include "device/approved_limits.h"
#include "history/capability_table_model.h"
#include "history/chart_picture.h"
#include "history/chart_view.h"
#include "history/history_record_model.h"
#include "specset/spec_document.h"
#include "text/file_io.h"
#include "text/number_text.h"
#include "text/shift_jis.h"
#include "ui/settings_keys.h"

namespace vordane {
namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

// setValue() clamps and rounds to the range and decimals set before it, so a stored 12.345 comes
// up as 10.00.
QDoubleSpinBox* Threshold(double value) {
  auto* box = new QDoubleSpinBox;
  box->setRange(0.0, 10.0);
  box->setDecimals(2);
  box->setSingleStep(0.01);
  box->setValue(value);
  return box;
}

}  // namespace

HistoryCapability::HistoryCapability(Prompts& prompts, QWidget* parent)
    : QWidget(parent),
      prompts_(prompts),
      model_(new CapabilityTableModel(this)),
      table_(new QTableView),
      redBelow_(
          Threshold(ApplicationSettings().value(kCpkRedBelowKey, CapabilityTableModel::kDefaultRedBelow).toDouble())),
      yellowBelow_(Threshold(
          ApplicationSettings().value(kCpkYellowBelowKey, CapabilityTableModel::kDefaultYellowBelow).toDouble())),
      export_(new QPushButton(u("表を CSV に書き出し..."))),
      saveCharts_(new QPushButton(u("グラフを保存..."))),
      checkLimits_(new QPushButton(u("承認済み規格と照合..."))),
      histogramView_(NewChartView()),
      trendView_(NewChartView()) {
  // Taken from the boxes, not from the settings, so that the colours follow the clamped values on
  // display.
  model_->SetThresholds(redBelow_->value(), yellowBelow_->value());
  table_->setModel(model_);
  table_->setSortingEnabled(true);
  table_->horizontalHeader()->setSortIndicator(CapabilityTableModel::kCpk, Qt::AscendingOrder);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Side by side the two charts take no more of the window's width than the one of another tab.
  for (QWidget* view : {static_cast<QWidget*>(histogramView_), static_cast<QWidget*>(trendView_)})
    view->setMinimumSize(180, 160);
  saveCharts_->setEnabled(false);
  export_->setEnabled(false);

  auto* thresholds = new QHBoxLayout;
  thresholds->addWidget(new QLabel(u("Cpk の色: 赤")));
  thresholds->addWidget(redBelow_);
  thresholds->addWidget(new QLabel(u("未満、黄")));
  thresholds->addWidget(yellowBelow_);
  thresholds->addWidget(new QLabel(u("未満")));
  thresholds->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(checkLimits_);
  buttons->addStretch();
  buttons->addWidget(export_);
  buttons->addWidget(saveCharts_);
  auto* charts = new QSplitter(Qt::Horizontal);
  charts->addWidget(histogramView_);
  charts->addWidget(trendView_);
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(table_);
  split->addWidget(charts);
  split->setStretchFactor(1, 2);  // the charts take the larger part
  // Widgets made above without a parent get one through this layout and the splitters, and are
  // deleted with it.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(thresholds);
  layout->addWidget(split, 1);
  layout->addLayout(buttons);

  connect(redBelow_, &QDoubleSpinBox::valueChanged, this, &HistoryCapability::ThresholdsChanged);
  connect(yellowBelow_, &QDoubleSpinBox::valueChanged, this, &HistoryCapability::ThresholdsChanged);
  connect(export_, &QPushButton::clicked, this, &HistoryCapability::ExportTable);
  connect(saveCharts_, &QPushButton::clicked, this, &HistoryCapability::SaveCharts);
  connect(checkLimits_, &QPushButton::clicked, this, &HistoryCapability::CheckLimits);
  // Must follow setModel(), which gives the table a new selection model. At most one row can be
  // selected; with none, step_ is emptied and ReadStep() clears the charts.
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    const CapabilityRow* row = rows.isEmpty() ? nullptr : model_->RowAt(rows.constFirst().row());
    step_ = row ? std::optional<StepKey>(row->key) : std::nullopt;
    if (!ReadStep()) emit queryFailed();
  });
  // A new order keeps the row picked, wherever it went.
  connect(model_, &QAbstractItemModel::layoutChanged, this, [this] {
    if (const int row = step_ ? model_->RowOf(*step_) : -1; row >= 0) table_->scrollTo(model_->index(row, 0));
  });
}

HistoryCapability::~HistoryCapability() = default;

// True for a hidden widget means only that the read is put off until showEvent(). The archive is
// kept as a pointer, not copied, so it has to outlive its use here.
bool HistoryCapability::Show(Archive& archive, const ArchiveFilter& filter, const QString& filterText) {
  archive_ = &archive;
  filter_ = filter;
  filterText_ = filterText;
  stale_ = true;
  return !isVisible() || ReadTable();
}

void HistoryCapability::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget can be shown many times for one filter; stale_ limits the query to the first of them.
  if (stale_ && !ReadTable()) emit queryFailed();
}

void HistoryCapability::Clear() {
  // Cancels a read that was put off, which would otherwise fill the table again at the next show.
  stale_ = false;
  step_.reset();
  {
    const QSignalBlocker quiet(table_->selectionModel());
    model_->SetRows({});
  }
  export_->setEnabled(false);
  histogram_ = {};
  trend_ = {};
  DrawCharts();
}

bool HistoryCapability::ReadTable() {
  if (!archive_) return true;
  // Cleared before the query, so a failed one is not repeated at each show but waits for the next
  // Show().
  stale_ = false;
  std::optional<std::vector<CapabilityRow>> rows = archive_->Capability(filter_);
  if (!rows) return false;
  const std::optional<StepKey> kept = step_;
  {
    const QSignalBlocker quiet(table_->selectionModel());
    model_->SetRows(std::move(*rows));
  }
  export_->setEnabled(model_->rowCount() > 0);
  const int row = kept ? model_->RowOf(*kept) : -1;
  if (row >= 0) {
    // Unblocked, selecting the row would run the selection handler and read the step there, and
    // the ReadStep() below would then read it a second time. A step no longer among the rows is
    // dropped instead, which empties the charts.
    const QSignalBlocker quiet(table_->selectionModel());
    table_->selectRow(row);
    table_->scrollTo(model_->index(row, 0));
  } else {
    step_.reset();
  }
  return ReadStep();
}

// Fetches the data of both charts before storing either, so the histogram and the days come from
// the same read. Without a step there is nothing to fetch, and that counts as success.
bool HistoryCapability::ReadStep() {
  if (!step_ || !archive_) {
    stepHistogram_ = {};
    stepDays_.clear();
    histogram_ = {};
    trend_ = {};
    DrawCharts();
    return true;
  }
  std::optional<StepHistogram> histogram = archive_->Histogram(filter_, *step_);
  std::optional<std::vector<StepDay>> days = histogram ? archive_->StepByDay(filter_, *step_) : std::nullopt;
  if (!days) return false;
  stepHistogram_ = *histogram;
  stepDays_ = std::move(*days);
  DrawCharts();
  return true;
}

// The picked record's value for `step`, if the record belongs to it: same model slot and name, the
// entry measured, and the same limits applied. A record inspected under other limits falls under
// another step and gives no value. picked_ is tested first because the other tests read through
// it.
std::optional<float> HistoryCapability::PickedValue(const StepKey& step) const {
  if (!picked_ || picked_->modelIndex != step.model.slot || FromShiftJis(picked_->ModelNameText()) != step.model.name ||
      !EntryMeasures(*picked_, step.entry) || !(AppliedLimits(*picked_, step.entry, step.quantity) == step.limits)) {
    return std::nullopt;
  }
  return MeasuredValue(*picked_, step.entry, step.quantity);
}

// Builds both charts from the data last read, without a query, so it can run again whenever the
// picked record changes. The results stay in histogram_ and trend_ for SaveCharts().
void HistoryCapability::DrawCharts() {
  if (step_) {
    const std::optional<float> value = PickedValue(*step_);
    histogram_ = HistogramChartOf(*step_, stepHistogram_, filterText_, value);
    std::optional<std::pair<QDate, float>> picked;
    if (value) {
      // The record's year counts from 1980: 43 stands for 2023.
      picked.emplace(QDate(picked_->year + 1980, picked_->month, picked_->day), *value);
    }
    trend_ = TrendChartOf(*step_, stepDays_, filterText_, picked);
    DrawHistogram(*histogramView_->chart(), histogram_);
    DrawTrend(*trendView_->chart(), trend_);
  } else {
    ClearChart(*histogramView_);
    ClearChart(*trendView_);
  }
  saveCharts_->setEnabled(step_.has_value());
}

// Copies the record, so the caller's pointer need not stay valid; nullptr takes the mark off the
// charts.
void HistoryCapability::SetPickedRecord(const LogRecord* record) {
  picked_ = record ? std::optional<LogRecord>(*record) : std::nullopt;
  if (step_) DrawCharts();
}

// Serves both boxes and stores both values at once; the constructor reads them back at the next
// start.
void HistoryCapability::ThresholdsChanged() {
  model_->SetThresholds(redBelow_->value(), yellowBelow_->value());
  ApplicationSettings().setValue(kCpkRedBelowKey, redBelow_->value());
  ApplicationSettings().setValue(kCpkYellowBelowKey, yellowBelow_->value());
}

// An empty result means cancelled or refused, and callers stop on it without a message. The
// archive's own files are refused because an export would overwrite the inspection history.
QString HistoryCapability::AskSavePath(const QStringList& filters, const QString& suffix) {
  FileDialogRequest request;
  request.filters = filters;
  request.defaultSuffix = suffix;
  const QString path = prompts_.GetSaveFileName(this, request);
  if (!path.isEmpty() && archive_ && archive_->IsOwnFile(path)) {
    prompts_.ShowWarning(this, u("%1 は検査履歴のファイルです。書き出しは別のファイルにしてください。").arg(path));
    return {};
  }
  return path;
}

// Empty `bytes` stand for a picture or text that could not be made: the user is warned and the
// file at `path` is not touched.
void HistoryCapability::Write(const QString& path, const QByteArray& bytes) {
  // Made whole in memory and written as every file is, so that a failed write leaves the old file.
  const FileOutcome saved = bytes.isEmpty()
                                ? FileOutcome::Failure(u("書き出せませんでした: ") + path)
                                : WriteWholeFile(path, {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                        static_cast<std::size_t>(bytes.size())});
  if (!saved.ok) prompts_.ShowWarning(this, saved.message);
}

void HistoryCapability::ExportTable() {
  const QString path = AskSavePath({u("表計算用 CSV (UTF-8) (*.csv)")}, QStringLiteral("csv"));
  if (path.isEmpty()) return;
  const std::string text = model_->CsvText();
  Write(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

void HistoryCapability::SaveCharts() {
  if (!step_) return;
  const QString path = AskSavePath({u("PNG 画像 (*.png)"), u("PDF (*.pdf)")}, QStringLiteral("png"));
  if (path.isEmpty()) return;
  // Draws from the members behind the window's charts, so the picture also holds the picked value.
  // The two share the default 1123 × 794 layout one above the other, 794 / 2 = 397 pixels high
  // each.
  const std::vector<ChartDrawing> charts = {[this](QChart& chart) { DrawHistogram(chart, histogram_); },
                                            [this](QChart& chart) { DrawTrend(chart, trend_); }};
  // The name's suffix alone decides, in either case: "a.PDF" becomes a PDF, and a name with
  // another suffix gets PNG data.
  const bool pdf = QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0;
  Write(path, pdf ? ChartsPdf(charts, histogram_.title) : ChartsPng(charts));
}

namespace {

QString LimitsText(const StepLimits& limits, StepQuantity quantity) {
  const int decimals = QuantityDecimals(quantity);
  return u("下限 %1 / 上限 %2")
      .arg(QString::fromStdString(FormatFloatExact(limits.low(), decimals)),
           QString::fromStdString(FormatFloatExact(limits.high(), decimals)));
}

// "DEVICE-A　1: LED-A　工程 2 の電流　2023-04-01～2023-04-02　5 件: 下限 10.0 / 上限 20.0（承認済み 下限 12.0 /
// 上限 22.0）".
QString DifferenceLine(const LimitsDifference& difference) {
  const StepLimitsInUse& used = difference.applied;
  const QString approved = difference.approved ? u("承認済み ") + LimitsText(*difference.approved, used.key.quantity)
                                               : u("承認済み規格にこの工程はありません");
  // Each arg() call fills the lowest numbers still open: %1 to %4, then the count as %5, then %6
  // and %7. The calls must keep this order.
  return u("%1　%2　%3　%4　%5 件: %6（%7）")
      .arg(DeviceLabel(used.device), ModelText(used.key.model.slot, used.key.model.name), StepQuantityName(used.key),
           PeriodText(used.firstDate, used.lastDate))
      .arg(used.records)
      .arg(LimitsText(used.key.limits, used.key.quantity), approved);
}

}  // namespace

// Compares the limits applied to all records under filter_, whatever step is selected, with those
// of a file the user picks. The file is loaded first, so a cancelled dialog or an unreadable file
// costs no query. The table and charts stay as they are.
void HistoryCapability::CheckLimits() {
  if (!archive_) return;
  FileDialogRequest request;
  request.filters = {QStringLiteral("set_vordane2022 Files (*.vrx2022)"), u("すべてのファイル (*.*)")};
  const QString path = prompts_.GetOpenFileName(this, request);
  if (path.isEmpty()) return;
  SpecDocument approved;
  if (const FileOutcome loaded = approved.OnOpenDocument(path); !loaded.ok) {
    prompts_.ShowWarning(this, loaded.message);
    return;
  }
  const std::optional<std::vector<StepLimitsInUse>> applied = archive_->LimitsApplied(filter_);
  if (!applied) {
    emit queryFailed();
    return;
  }
  const std::vector<LimitsDifference> differences = LimitsDifferingFrom(*applied, ApprovedModelsOf(approved));
  const QString name = QFileInfo(path).fileName();
  if (differences.empty()) {
    prompts_.ShowDetails(this, u("表示中の記録は、すべて承認済み規格 %1 の規格で検査されています。").arg(name),
                         filterText_);
    return;
  }
  QStringList lines;
  for (const LimitsDifference& difference : differences) lines.append(DifferenceLine(difference));
  prompts_.ShowDetails(
      this, u("承認済み規格 %1 と違う規格で検査された工程が %2 件あります。").arg(name).arg(differences.size()),
      filterText_ + u("\n\n") + lines.join(QLatin1Char('\n')));
}

}  // namespace vordane
