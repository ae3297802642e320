#pragma once
// The log viewer's record list as a model: one row per listed record, turned into text only when the
// view asks for a row it shows. A filter change hands over a new row map and formats nothing itself,
// so a list of 50,000 records is rebuilt within a frame.

#include <QAbstractListModel>
#include <vector>

#include "device/log_record.h"

namespace vordane {

class LogListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // `records` is the viewer's store; it must outlive the model and change only while the row map is
  // empty.
  explicit LogListModel(const std::vector<LogRecord>& records, QObject* parent = nullptr);

  // A row's line in its parts (SplitLogListLine), as a QStringList of three, for LogLineDelegate.
  static constexpr int kLinePartsRole = Qt::UserRole;

  // Lists the records that `rows` names, in that order. Views lose their selection.
  void SetRows(std::vector<int> rows);
  // The row map: the record index that each row shows.
  const std::vector<int>& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  const std::vector<LogRecord>& records_;
  std::vector<int> rows_;
};

}  // namespace vordane
