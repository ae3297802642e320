/*
 * Serves list rows through a map of record indexes, so filtering swaps the map and leaves the
 * records alone. SetRows resets the model around the swap, and data formats a row's text anew at
 * each request.
 */
#include "logviewer/log_list_model.h"

#include "inspectionlog/log_filter.h"
#include "text/shift_jis.h"

namespace vordane {

LogListModel::LogListModel(const std::vector<LogRecord>& records, QObject* parent)
    : QAbstractListModel(parent), records_(records) {}

void LogListModel::SetRows(std::vector<int> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int LogListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
  if ((role != Qt::DisplayRole && role != Qt::ToolTipRole && role != kLinePartsRole) || !index.isValid() ||
      index.row() >= rowCount()) {
    return {};
  }
  // With rows_ {4, 9}, row 1 shows records_[9]; the index is not checked against the records, so
  // the map must fit them.
  const LogRecord& record = records_[static_cast<std::size_t>(rows_[static_cast<std::size_t>(index.row())])];
  if (role == Qt::DisplayRole) return FromShiftJis(LogListLine(record));
  if (role == kLinePartsRole) {
    const LogListLineParts parts = SplitLogListLine(record);
    return QStringList{FromShiftJis(parts.when), FromShiftJis(parts.name), FromShiftJis(parts.slotAndResult)};
  }
  const std::string tip = LogNgStepsTip(record);
  // No value at all, rather than an empty string, for a record without a tip.
  if (tip.empty()) return {};
  return QString::fromStdString(tip);
}

}  // namespace vordane
