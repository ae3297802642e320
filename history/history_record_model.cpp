#include "history/history_record_model.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <limits>

#include "archive/archive_columns.h"
#include "inspectionlog/log_csv.h"
#include "text/shift_jis.h"

namespace vordane {
namespace {

constexpr RecordColumn kOrderOf[HistoryRecordModel::kColumnCount] = {
    RecordColumn::Taken, RecordColumn::Device, RecordColumn::ModelName, RecordColumn::Result,
    RecordColumn::No,    RecordColumn::Count,  RecordColumn::Sum};

constexpr const char* kHeaders[HistoryRecordModel::kColumnCount] = {"日時", "装置",  "機種", "結果",
                                                                    "no",   "count", "sum"};

}  // namespace

QString ResultText(ResultClass result) {
  switch (result) {
    case ResultClass::Ok:
      return QStringLiteral("OK");
    case ResultClass::Ng:
      return QStringLiteral("NG");
    case ResultClass::Other:
      break;
  }
  return QString::fromUtf8("その他");
}

QString DeviceLabel(const ArchivedDevice& device) {
  return DeviceText({device.name.isEmpty() ? QString::fromUtf8("(名前なし)") : device.name, device.serial});
}

QString ModelText(std::int32_t slot, const QString& name) {
  return QString::number(static_cast<qint64>(slot) + 1) + QStringLiteral(": ") + name;
}

HistoryRecordModel::HistoryRecordModel(Archive& archive, QObject* parent)
    : QAbstractTableModel(parent), archive_(archive) {}

bool HistoryRecordModel::SetFilter(const ArchiveFilter& filter) {
  asked_ = true;
  filter_ = filter;
  return Reload();
}

void HistoryRecordModel::ShowFirstPage(const ArchiveFilter& filter, std::vector<ArchivedRecord> firstPage) {
  beginResetModel();
  asked_ = true;
  filter_ = filter;
  fetchedAll_ = static_cast<int>(firstPage.size()) < kPageRows;
  rows_ = std::move(firstPage);
  endResetModel();
}

bool HistoryRecordModel::Reload() {
  beginResetModel();
  rows_.clear();
  fetchedAll_ = false;
  endResetModel();
  return FetchPage();
}

void HistoryRecordModel::Clear() {
  beginResetModel();
  rows_.clear();
  fetchedAll_ = true;
  endResetModel();
}

const ArchivedRecord* HistoryRecordModel::RecordAt(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(row)] : nullptr;
}

int HistoryRecordModel::RowOf(qint64 id) const {
  const auto at = std::find_if(rows_.begin(), rows_.end(), [id](const ArchivedRecord& row) { return row.id == id; });
  return at == rows_.end() ? -1 : static_cast<int>(at - rows_.begin());
}

int HistoryRecordModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HistoryRecordModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant HistoryRecordModel::data(const QModelIndex& index, int role) const {
  const ArchivedRecord* stored = RecordAt(index.row());
  if (!stored) return {};
  const LogRecord& record = stored->record;
  if (role == Qt::ForegroundRole && index.column() == kResult && record.result == 1) return QBrush(QColor(Qt::red));
  if (role == Qt::TextAlignmentRole && index.column() >= kNo) return int(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case kTaken:
      return ArchiveDateText(record) + QLatin1Char(' ') + ArchiveTimeText(record);
    case kDevice:
      return DeviceLabel(stored->device);
    case kModel:
      return ModelText(record.modelIndex, FromShiftJis(record.ModelNameText()));
    case kResult:
      return ResultText(ResultClassOf(record.result));
    case kNo:
      return QString::number(LogCsvNo(record));
    case kCount:
      return QString::number(record.count);
    case kSum:
      return QString::number(record.sum);
    default:
      return {};
  }
}

QVariant HistoryRecordModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount) return {};
  return QString::fromUtf8(kHeaders[section]);
}

bool HistoryRecordModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !fetchedAll_; }

void HistoryRecordModel::fetchMore(const QModelIndex& parent) {
  if (!parent.isValid()) FetchPage();
}

// A limit of 0 would read from the first record on: the archive takes an offset with a limit only.
bool HistoryRecordModel::FetchRest() { return fetchedAll_ || FetchPage(std::numeric_limits<qint64>::max()); }

bool HistoryRecordModel::FetchPage(qint64 limit) {
  const auto page = archive_.Records(filter_, order_, limit, static_cast<qint64>(rows_.size()));
  if (!page) {
    Clear();
    emit queryFailed(archive_.lastError());
    return false;
  }
  fetchedAll_ = static_cast<qint64>(page->size()) < limit;
  if (page->empty()) return true;
  const int first = static_cast<int>(rows_.size());
  beginInsertRows({}, first, first + static_cast<int>(page->size()) - 1);
  rows_.insert(rows_.end(), page->begin(), page->end());
  endInsertRows();
  return true;
}

void HistoryRecordModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kColumnCount) return;
  order_ = {kOrderOf[column], order == Qt::DescendingOrder};
  if (!asked_) return;  // the view's first order, before the window asks for any records
  if (Reload()) emit sorted();
}

}  // namespace vordane
