#pragma once
// The history window's record table: a row for each of the archive's records that pass the filter,
// read a page at a time when a row of it is shown and held in a few pages at most (the one used longest
// ago goes first), so that any record, the last of five million too, is reached without holding them
// all. A filter change reads the first page only; the rows after it follow once the window knows how
// many records pass (with the yield, or asked when Ctrl+End needs it first). A page past the middle
// is read from the other end, as the first records of the opposite order: its offset is the number of
// records after it. Sorting reads the first page in the new order. A page that cannot be read empties
// the table: rows that stop short of the records that pass must not pass for all of them.

#include <QAbstractTableModel>
#include <map>
#include <optional>
#include <vector>

#include "archive/archive.h"

namespace vordane {

class HistoryRecordModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kTaken, kDevice, kModel, kResult, kNo, kCount, kSum, kColumnCount };
  static constexpr int kPageRows = 200;
  // Pages held at most: screens enough to scroll back and forth without reading again.
  static constexpr int kHeldPages = 8;

  // `archive` must outlive the model.
  HistoryRecordModel(Archive& archive, QObject* parent = nullptr);

  // The records that pass `filter`, from the first page on; false when the archive failed (lastError()).
  bool SetFilter(const ArchiveFilter& filter);
  // The records that pass `filter` from `firstPage` on, a page asked for elsewhere in the current order.
  void ShowFirstPage(const ArchiveFilter& filter, std::vector<ArchivedRecord> firstPage);
  // How many records pass the filter: a row for each from now on.
  void SetCount(qint64 count);
  // Asks the archive how many records pass when that is not known yet; false when the query failed (the
  // table is then empty).
  bool Count();
  // No rows, and none to read until the next SetFilter() or sort().
  void Clear();
  const ArchiveFilter& filter() const { return filter_; }
  const RecordOrder& order() const { return order_; }
  // Whether the table has a row for every record that passes (their number is known).
  bool counted() const { return counted_; }
  // The record of `row`, its page read when it is not held; null when that read failed (the table is
  // emptied just after).
  const ArchivedRecord* RecordAt(int row) const;
  // The row of the record the archive numbers `id` among those held; -1 when it is not there.
  int RowOf(qint64 id) const;
  // The records held in memory, whatever the number of rows.
  int rowsHeld() const;
  QString lastError() const { return archive_.lastError(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

 signals:
  // A query failed; the table is empty.
  void queryFailed(const QString& error);
  // The first page in a new order is here.
  void sorted();

 private:
  struct Page {
    std::vector<ArchivedRecord> records;
    quint64 used = 0;  // when it was last asked for, on the model's own clock
  };

  // Reads the first page; `keepCount` keeps the number of rows (a new order of the same records).
  bool Reload(bool keepCount);
  void Restart(std::vector<ArchivedRecord> firstPage, bool keepCount);
  // The held page `page`, read when it is not held; null when the read failed.
  const Page* PageAt(qint64 page) const;
  std::optional<std::vector<ArchivedRecord>> ReadPage(qint64 page) const;
  // Empties the table and says why.
  void Fail(const QString& error);

  Archive& archive_;
  ArchiveFilter filter_;
  RecordOrder order_;
  bool asked_ = false;  // for records of a filter, once
  qint64 rows_ = 0;
  bool counted_ = true;
  // The pages are read when a row is shown, which the view asks through const functions.
  mutable std::map<qint64, Page> pages_;
  mutable quint64 clock_ = 0;
  mutable bool broken_ = false;  // a read failed: no more until the table is emptied
  quint64 generation_ = 0;       // of the rows: a failure told after they changed is another table's
};

// "OK", "NG" or "その他" (any other code) for a record's overall result, as the result filter offers them.
QString ResultText(ResultClass result);
// "name (serial number)" for a device, "(名前なし)" for its name when it has none, as the device filter
// offers it (its control characters shown with PeopleText()) and the spreadsheet CSV writes it.
QString DeviceLabel(const ArchivedDevice& device);
// "N: name" for a model slot (zero-based) and name, as the model filter offers it, the name's control
// characters shown as \xNN.
QString ModelText(std::int32_t slot, const QString& name);

}  // namespace vordane
