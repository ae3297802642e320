#pragma once
// The history window's record table: the archive's records that pass the filter, fetched a page at a
// time as the view scrolls, so that a million records open at once. Sorting asks the archive for the
// records in the new order.

#include <QAbstractTableModel>
#include <vector>

#include "log/archive.h"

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
  const ArchiveFilter& filter() const { return filter_; }
  const RecordOrder& order() const { return order_; }
  qint64 total() const { return total_; }
  const ArchivedRecord* RecordAt(int row) const;
  QString lastError() const { return archive_.lastError(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  void sort(int column, Qt::SortOrder order) override;

 signals:
  // A query failed; the table shows what it had.
  void queryFailed(const QString& error);

 private:
  bool Reload();

  Archive& archive_;
  ArchiveFilter filter_;
  RecordOrder order_;
  qint64 total_ = 0;
  std::vector<ArchivedRecord> rows_;
};

// "OK", "NG" or "--" (any other code) for a record's overall result.
QString ResultText(std::int32_t result);

}  // namespace vordane
