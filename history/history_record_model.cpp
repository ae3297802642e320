/*
 * Shows the records of a filter as a table while holding only a few pages of them. Restart() puts
 * in the first page, SetCount() later extends the table to the full number of rows, and data()
 * reaches a record through RecordAt() and PageAt(), which reads a missing page on demand. A failed
 * query ends in Fail(), which empties the table and emits queryFailed(). generation_ goes up with
 * each restart or clearing, so that a failure reported late is dropped when the table has moved
 * on.
 */
#include "history/history_record_model.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <limits>

#include "archive/archive_columns.h"
#include "inspectionlog/log_csv.h"
#include "text/shift_jis.h"
#include "text/people_text.h"

namespace vordane {
namespace {

// Indexed by the view's column, as is kHeaders, so a change in the order of the columns has to be
// made in both.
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

// Slots count from 0 and are shown from 1; the slot is widened first so that adding 1 can't
// overflow.
QString ModelText(std::int32_t slot, const QString& name) {
  return QString::number(static_cast<qint64>(slot) + 1) + QStringLiteral(": ") + PeopleText(name);
}

HistoryRecordModel::HistoryRecordModel(Archive& archive, QObject* parent)
    : QAbstractTableModel(parent), archive_(archive) {}

bool HistoryRecordModel::SetFilter(const ArchiveFilter& filter) {
  asked_ = true;
  filter_ = filter;
  return Reload(false);
}

// For a page the caller has read already. It must be the first one for `filter` in the present
// order, read with a limit of kPageRows, because Restart() takes a shorter page for the whole
// result.
void HistoryRecordModel::ShowFirstPage(const ArchiveFilter& filter, std::vector<ArchivedRecord> firstPage) {
  asked_ = true;
  filter_ = filter;
  Restart(std::move(firstPage), false);
}

bool HistoryRecordModel::Reload(bool keepCount) {
  const auto firstPage = archive_.Records(filter_, order_, kPageRows);
  if (!firstPage) {
    Fail(archive_.lastError());
    return false;
  }
  Restart(std::move(*firstPage), keepCount);
  return true;
}

void HistoryRecordModel::Restart(std::vector<ArchivedRecord> firstPage, bool keepCount) {
  beginResetModel();
  ++generation_;
  broken_ = false;
  pages_.clear();
  const auto firstRows = static_cast<qint64>(firstPage.size());
  // A first page that comes back short holds every record that passes.
  if (!keepCount || firstRows < kPageRows) rows_ = firstRows;
  // A full first page without a kept count leaves the total open: the table shows just that page
  // until SetCount() brings the rest.
  counted_ = keepCount || firstRows < kPageRows;
  if (firstRows > 0) pages_[0] = {std::move(firstPage), ++clock_};
  endResetModel();
}

void HistoryRecordModel::SetCount(qint64 count) {
  // A count that comes when the total is known already, for instance after Clear(), changes
  // nothing.
  if (counted_ || count < 0) return;
  counted_ = true;
  const qint64 shown = rows_;
  if (count > shown) {
    // Qt wants the range announced before the rows change, with both ends included: going from 200
    // rows to 450 inserts 200 to 449.
    beginInsertRows({}, static_cast<int>(shown), static_cast<int>(count - 1));
    rows_ = count;
    endInsertRows();
  } else if (count < shown) {  // records gone since the first page was read
    beginRemoveRows({}, static_cast<int>(count), static_cast<int>(shown - 1));
    rows_ = count;
    // With records gone, those held may stand at other rows now, so the pages are read anew when
    // asked for.
    pages_.clear();
    endRemoveRows();
  }
}

bool HistoryRecordModel::Count() {
  if (counted_) return true;
  const auto count = archive_.Count(filter_);
  if (!count) {
    Fail(archive_.lastError());
    return false;
  }
  SetCount(*count);
  return true;
}

void HistoryRecordModel::Clear() {
  beginResetModel();
  ++generation_;
  broken_ = false;
  pages_.clear();
  rows_ = 0;
  // An emptied table counts as fully counted, so Count() does not query for it.
  counted_ = true;
  endResetModel();
}

void HistoryRecordModel::Fail(const QString& error) {
  // Emptied before the signal, so that whoever receives it finds no rows of the failed query.
  Clear();
  emit queryFailed(error);
}

// Const because data() is, though it changes the cache. The pointer holds only until the page is
// dropped, which a later call for another page or a reset can do, so callers must not keep it.
const HistoryRecordModel::Page* HistoryRecordModel::PageAt(qint64 page) const {
  if (const auto held = pages_.find(page); held != pages_.end()) {
    held->second.used = ++clock_;
    return &held->second;
  }
  // One paint asks for many cells; after a failure none of them starts another query until the
  // table is restarted or cleared.
  if (broken_) return nullptr;
  auto records = ReadPage(page);
  if (!records) {
    // Asked while the view paints: the table is emptied once the paint is over.
    broken_ = true;
    auto* self = const_cast<HistoryRecordModel*>(this);
    QMetaObject::invokeMethod(
        self,
        [self, generation = generation_, error = archive_.lastError()] {
          // By the time this runs a new filter may have filled the table, and the old error must
          // not empty it.
          if (generation == self->generation_) self->Fail(error);
        },
        Qt::QueuedConnection);
    return nullptr;
  }
  // Room is made before the new page goes in, so the page just read can't be the one dropped. The
  // smallest `used` marks the page longest untouched.
  if (static_cast<int>(pages_.size()) >= kHeldPages) {
    pages_.erase(std::min_element(pages_.begin(), pages_.end(),
                                  [](const auto& x, const auto& y) { return x.second.used < y.second.used; }));
  }
  return &(pages_[page] = {std::move(*records), ++clock_});
}

// Reads from whichever end of the result is nearer, so that the query skips fewer rows. If a page
// were 100 rows, page 8 of 1000 rows would have 800 before it and 100 after it, so it is read in
// the opposite order from offset 100 and turned round. That needs the true total in rows_; before
// the count is known only page 0 can be asked for, and it is read forwards.
std::optional<std::vector<ArchivedRecord>> HistoryRecordModel::ReadPage(qint64 page) const {
  const qint64 first = page * kPageRows;
  const qint64 rows = std::min<qint64>(kPageRows, rows_ - first);
  const qint64 after = rows_ - first - rows;
  if (rows <= 0) return std::vector<ArchivedRecord>{};  // a limit of 0 would read every record
  if (after >= first) return archive_.Records(filter_, order_, rows, first);
  // The order ends with the archive's number, so the opposite order is this one exactly reversed.
  auto records = archive_.Records(filter_, {order_.column, !order_.descending}, rows, after);
  if (records) std::reverse(records->begin(), records->end());
  return records;
}

const ArchivedRecord* HistoryRecordModel::RecordAt(int row) const {
  if (row < 0 || row >= rows_) return nullptr;
  const Page* page = PageAt(row / kPageRows);
  const auto at = static_cast<std::size_t>(row % kPageRows);
  // A page can come back shorter than expected when records have gone since the count, so the
  // place within it is checked too.
  return page && at < page->records.size() ? &page->records[at] : nullptr;
}

// Looks only through the pages held and never queries, so -1 can also mean that the record is on a
// page not in memory.
int HistoryRecordModel::RowOf(qint64 id) const {
  for (const auto& [page, held] : pages_) {
    const auto at = std::find_if(held.records.begin(), held.records.end(),
                                 [id](const ArchivedRecord& record) { return record.id == id; });
    if (at != held.records.end()) return static_cast<int>(page * kPageRows + (at - held.records.begin()));
  }
  return -1;
}

int HistoryRecordModel::rowsHeld() const {
  std::size_t held = 0;
  for (const auto& each : pages_) held += each.second.records.size();
  return static_cast<int>(held);
}

int HistoryRecordModel::rowCount(const QModelIndex& parent) const {
  // Qt counts rows in int, so a larger total is cut off there. A valid parent is a cell, and cells
  // have no children.
  return parent.isValid() ? 0 : static_cast<int>(std::min<qint64>(rows_, std::numeric_limits<int>::max()));
}

int HistoryRecordModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant HistoryRecordModel::data(const QModelIndex& index, int role) const {
  const ArchivedRecord* stored = RecordAt(index.row());
  if (!stored) return {};
  const LogRecord& record = stored->record;
  if (role == Qt::ForegroundRole && index.column() == kResult && record.result == 1) return QBrush(QColor(Qt::red));
  // Relies on the number columns standing last, from kNo on.
  if (role == Qt::TextAlignmentRole && index.column() >= kNo) return int(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case kTaken:
      return ArchiveDateText(record) + QLatin1Char(' ') + ArchiveTimeText(record);
    case kDevice:
      return PeopleText(DeviceLabel(stored->device));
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

void HistoryRecordModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kColumnCount) return;
  order_ = {kOrderOf[column], order == Qt::DescendingOrder};
  if (!asked_) return;  // the view's first order, before the window asks for any records
  // The same records in another order: as many rows as before, unless the table was emptied.
  if (Reload(counted_ && rows_ > 0)) emit sorted();
}

}  // namespace vordane
