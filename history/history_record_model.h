#pragma once
// The history window's record table: the archive's records that pass the filter, fetched a page at a
// time as the view scrolls, so that a million records open at once. A filter change asks for the first
// page only, not for a count of every record that passes (the window learns that with the yield).
// Sorting asks the archive for the records in the new order. A page that cannot be fetched empties the
// table: rows that stop short of the records that pass must not pass for all of them.

#include <QAbstractTableModel>
#include <vector>

#include "archive/archive.h"

namespace vordane {

class HistoryRecordModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kTaken, kDevice, kModel, kResult, kNo, kCount, kSum, kColumnCount };
  static constexpr int kPageRows = 200;

  // `archive` must outlive the model.
  HistoryRecordModel(Archive& archive, QObject* parent = nullptr);

  // The records that pass `filter`, from the first page on; false when the archive failed (lastError()).
  bool SetFilter(const ArchiveFilter& filter);
  // The records that pass `filter` from `firstPage` on, a page asked for elsewhere in the current order.
  void ShowFirstPage(const ArchiveFilter& filter, std::vector<ArchivedRecord> firstPage);
  // No rows, and none to fetch until the next SetFilter() or sort().
  void Clear();
  const ArchiveFilter& filter() const { return filter_; }
  const RecordOrder& order() const { return order_; }
  // Whether every record that passes the filter is here (the last page came back short).
  bool fetchedAll() const { return fetchedAll_; }
  const ArchivedRecord* RecordAt(int row) const;
  // The row of the record the archive numbers `id` among those fetched; -1 when it is not there.
  int RowOf(qint64 id) const;
  QString lastError() const { return archive_.lastError(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Fetches every record that passes that is not here yet, in one query (Ctrl+End goes to the last
  // record); false when the query failed (the table is then empty).
  bool FetchRest();

  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  void sort(int column, Qt::SortOrder order) override;

 signals:
  // A query failed; the table is empty.
  void queryFailed(const QString& error);
  // The first page in a new order is here.
  void sorted();

 private:
  bool Reload();
  // Appends the next `limit` records; false when the query failed.
  bool FetchPage(qint64 limit = kPageRows);

  Archive& archive_;
  ArchiveFilter filter_;
  RecordOrder order_;
  bool fetchedAll_ = true;
  bool asked_ = false;  // for records of a filter, once
  std::vector<ArchivedRecord> rows_;
};

// "OK", "NG" or "その他" (any other code) for a record's overall result, as the result filter offers them.
QString ResultText(ResultClass result);
// "name (serial number)" for a device, "(名前なし)" for its name when it has none, as the device filter
// offers it.
QString DeviceLabel(const ArchivedDevice& device);
// "N: name" for a model slot (zero-based) and name, as the model filter offers it.
QString ModelText(std::int32_t slot, const QString& name);

}  // namespace vordane
