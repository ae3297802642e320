/*
 * Keeps the capability rows together with their figures, which SetRows() works out once, and
 * serves them to the view and to the CSV. The vector rows_ is itself in the order shown, so a view
 * row is an index into it and sorting moves the elements. The chosen column and order outlast
 * SetRows(), which sorts new rows by them. A pointer from RowAt() or a number from RowOf()
 * therefore holds only until the next SetRows() or sort(). The thresholds affect the cell
 * background and nothing else.
 */
#include "history/capability_table_model.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

#include "history/capability_charts.h"
#include "history/history_export.h"
#include "history/history_record_model.h"
#include "history/history_steps.h"
#include "history/history_summary.h"
#include "text/csv_text.h"
#include "text/number_text.h"

namespace vordane {
namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

const QColor kRed(0xff, 0xcd, 0xd2);
const QColor kYellow(0xff, 0xf5, 0x9d);
const QColor kGreen(0xc8, 0xe6, 0xc9);

// In the order of CapabilityTableModel::Column, since headerData() indexes it by section.
const char* const kHeaders[] = {"機種",     "工程", "測定", "下限",      "上限", "期間", "件数",    "平均",
                                "標準偏差", "最小", "最大", "範囲外(%)", "Cp",   "Cpk",  "Cpk(OK)", "数値でない値"};
// Catches a column without a header or the reverse, but not two headers in the wrong order.
static_assert(std::size(kHeaders) == CapabilityTableModel::kColumnCount);

QString QuantityText(StepQuantity quantity) { return quantity == StepQuantity::Current ? u("電流") : u("電圧"); }

QString FloatText(double value, StepQuantity quantity) {
  return QString::fromStdString(FormatFloatExact(static_cast<float>(value), QuantityDecimals(quantity)));
}

// A missing figure becomes an empty CSV field, which a spreadsheet does not mistake for 0.
std::string Number(const std::optional<double>& value, int digits = 10) {
  return value ? QString::number(*value, 'g', digits).toStdString() : std::string();
}

}  // namespace

QString PeriodText(const QString& firstDate, const QString& lastDate) {
  // An empty first date alone decides that the period is unknown; lastDate is not looked at.
  if (firstDate.isEmpty()) return kUnknownDay;
  return firstDate == lastDate ? firstDate : firstDate + u("～") + lastDate;
}

CapabilityTableModel::CapabilityTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void CapabilityTableModel::SetRows(std::vector<CapabilityRow> rows) {
  // Sorting happens inside the reset, so views see the new rows once, already in order.
  beginResetModel();
  rows_.clear();
  for (CapabilityRow& row : rows) {
    // Both sets of figures must be taken before `row` is moved into rows_ below.
    const StepFigures all = FiguresOf(row.all, row.key.limits);
    // Uses the same limits on the OK records' moments; of these figures just the Cpk is kept.
    const std::optional<double> cpkOk = FiguresOf(row.ok, row.key.limits).cpk;
    rows_.push_back({std::move(row), all, cpkOk});
  }
  Sort();
  endResetModel();
}

void CapabilityTableModel::SetThresholds(double redBelow, double yellowBelow) {
  redBelow_ = redBelow;
  yellowBelow_ = yellowBelow;
  // Repaints the coloured columns, which relies on kCp, kCpk and kCpkOk being neighbours in the
  // enum. With no rows there would be no valid last index.
  if (!rows_.empty()) emit dataChanged(index(0, kCp), index(rowCount() - 1, kCpkOk), {Qt::BackgroundRole});
}

// Gives nullptr for a row out of range, including the -1 of an invalid index, which data() relies
// on.
const CapabilityRow* CapabilityTableModel::RowAt(int row) const {
  return row >= 0 && row < rowCount() ? &rows_[static_cast<std::size_t>(row)].row : nullptr;
}

// Searched one by one, because the rows stand in the order of the chosen column and not of their
// keys.
int CapabilityTableModel::RowOf(const StepKey& key) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].row.key == key) return static_cast<int>(i);
  }
  return -1;
}

int CapabilityTableModel::rowCount(const QModelIndex& parent) const {
  // A table's cells have no children, so a valid parent has no rows.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CapabilityTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant CapabilityTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount) return {};
  return u(kHeaders[section]);
}

QVariant CapabilityTableModel::Display(const Shown& shown, int column) const {
  const CapabilityRow& row = shown.row;
  const StepQuantity quantity = row.key.quantity;
  // The mean and σ get two decimals more than the limits; a missing one leaves the cell blank.
  const auto statistic = [quantity](const std::optional<double>& value) {
    return value ? QVariant(QString::number(*value, 'f', QuantityDecimals(quantity) + 2)) : QVariant();
  };
  // Capability indexes have two decimals whatever the quantity, and a missing one shows as "--".
  const auto index = [](const std::optional<double>& value) {
    return value ? QVariant(QString::number(*value, 'f', 2)) : QVariant(QStringLiteral("--"));
  };
  switch (column) {
    case kModel:
      return ModelText(row.key.model.slot, row.key.model.name);
    case kStep:
      return StepName(row.key.entry);
    case kQuantity:
      return QuantityText(quantity);
    case kLow:
      return FloatText(row.key.limits.low(), quantity);
    case kHigh:
      return FloatText(row.key.limits.high(), quantity);
    case kPeriod:
      return PeriodText(row.firstDate, row.lastDate);
    case kValues:
      return GroupedNumber(row.all.values);
    case kMean:
      return statistic(shown.all.mean);
    case kSd:
      return statistic(shown.all.sd);
    case kLeast:
      // With no values there is no least or most to show, whatever the fields hold.
      return row.all.values > 0 ? QVariant(FloatText(row.all.least, quantity)) : QVariant();
    case kMost:
      return row.all.values > 0 ? QVariant(FloatText(row.all.most, quantity)) : QVariant();
    case kOutside:
      // The share is a fraction: 0.0123 is shown as "1.23".
      return shown.all.shareOutside ? QVariant(QString::number(*shown.all.shareOutside * 100.0, 'f', 2)) : QVariant();
    case kCp:
      return index(shown.all.cp);
    case kCpk:
      return index(shown.all.cpk);
    case kCpkOk:
      return index(shown.cpkOk);
    case kNotFinite:
      return GroupedNumber(row.all.notFinite);
  }
  return {};
}

QVariant CapabilityTableModel::data(const QModelIndex& index, int role) const {
  const CapabilityRow* row = RowAt(index.row());
  if (!row) return {};
  const Shown& shown = rows_[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) return Display(shown, index.column());
  // Right-aligns the columns from kLow on except the period, so a new text column placed after
  // kLow needs an exception here.
  if (role == Qt::TextAlignmentRole && index.column() >= kLow && index.column() != kPeriod)
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role == Qt::BackgroundRole && index.column() >= kCp && index.column() <= kCpkOk) {
    const std::optional<double> value = index.column() == kCp    ? shown.all.cp
                                        : index.column() == kCpk ? shown.all.cpk
                                                                 : shown.cpkOk;
    if (!value) return {};
    // A value equal to a threshold gets the better colour: with 1.0 and 1.33, 0.99 is red, 1.0
    // yellow and 1.33 green. The unrounded value is compared, so 1.328 reads "1.33" but is yellow.
    return QBrush(*value < redBelow_ ? kRed : *value < yellowBelow_ ? kYellow : kGreen);
  }
  return {};
}

void CapabilityTableModel::sort(int column, Qt::SortOrder order) {
  // A column out of range, such as -1, leaves the rows and the remembered order as they are.
  if (column < 0 || column >= kColumnCount) return;
  sortColumn_ = column;
  sortOrder_ = order;
  emit layoutAboutToBeChanged();
  Sort();
  emit layoutChanged();
}

// Emits nothing itself; SetRows() and sort() put the model signals around it.
void CapabilityTableModel::Sort() {
  // The unrounded value to sort a numeric column by. The four columns that are not numeric end in
  // the default and are compared by a tuple instead.
  const auto number = [this](const Shown& shown) -> std::optional<double> {
    const CapabilityRow& row = shown.row;
    switch (sortColumn_) {
      case kLow:
        return row.key.limits.low();
      case kHigh:
        return row.key.limits.high();
      case kValues:
        return static_cast<double>(row.all.values);
      case kMean:
        return shown.all.mean;
      case kSd:
        return shown.all.sd;
      case kLeast:
        return row.all.values > 0 ? std::optional<double>(row.all.least) : std::nullopt;
      case kMost:
        return row.all.values > 0 ? std::optional<double>(row.all.most) : std::nullopt;
      case kOutside:
        return shown.all.shareOutside;
      case kCp:
        return shown.all.cp;
      case kCpk:
        return shown.all.cpk;
      case kCpkOk:
        return shown.cpkOk;
      case kNotFinite:
        return static_cast<double>(row.all.notFinite);
      default:
        return std::nullopt;
    }
  };
  const bool descending = sortOrder_ == Qt::DescendingOrder;
  std::stable_sort(rows_.begin(), rows_.end(), [&](const Shown& a, const Shown& b) {
    const CapabilityRow& x = a.row;
    const CapabilityRow& y = b.row;
    if (sortColumn_ == kModel || sortColumn_ == kStep || sortColumn_ == kQuantity || sortColumn_ == kPeriod) {
      // All four branches have to give the same tuple type, so unused places hold equal fillers.
      // Models go by slot and then name. A period goes by its first date, and an empty one comes
      // first in ascending order.
      const auto key = [this](const CapabilityRow& r) {
        return sortColumn_ == kPeriod  ? std::tuple(r.firstDate, 0, QString())
               : sortColumn_ == kModel ? std::tuple(QString(), r.key.model.slot, r.key.model.name)
               : sortColumn_ == kStep  ? std::tuple(QString(), r.key.entry, QString())
                                       : std::tuple(QString(), static_cast<int>(r.key.quantity), QString());
      };
      if (key(x) != key(y)) return descending ? key(y) < key(x) : key(x) < key(y);
      // Equal rows go by key, ascending in both orders, so that the result does not depend on the
      // order before.
      return x.key < y.key;
    }
    // A NaN limit or a missing figure goes last, whichever the order.
    const auto figure = [&number](const auto& row) {
      const std::optional<double> value = number(row);
      // Turns a missing figure into NaN, so that it and a NaN limit take the same path below.
      return value ? *value : std::numeric_limits<double>::quiet_NaN();
    };
    const double p = figure(a);
    const double q = figure(b);
    // Decided before `descending` is looked at. Cpk values 0.8, none and 1.5 sort as 0.8, 1.5,
    // none, or as 1.5, 0.8, none. NaN also has to be kept out of the comparison below, where it
    // would break the strict ordering std::stable_sort needs.
    if (std::isnan(p) != std::isnan(q)) return !std::isnan(p);
    if (!std::isnan(p) && p != q) return descending ? p > q : p < q;
    return x.key < y.key;
  });
}

std::string CapabilityTableModel::CsvText() const {
  // The UTF-8 byte order mark, by which spreadsheets recognise the encoding of the Japanese texts.
  std::string out = "\xEF\xBB\xBF";
  const auto line = [&out](const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out += ',';
      AppendCsvField(out, fields[i]);
    }
    out += "\r\n";
  };
  // 18 fields against the table's 16 columns: the model is split into number and name, and the
  // period into two dates. Nothing checks that the rows below keep this order, so change both
  // together.
  line({"機種番号", "機種", "工程", "測定", "下限", "上限", "開始日", "終了日", "件数", "平均", "標準偏差", "最小",
        "最大", "範囲外(%)", "Cp", "Cpk", "Cpk(OK)", "数値でない値"});
  const auto text = [](const QString& value) { return SpreadsheetText(value.toStdString()); };
  for (const Shown& shown : rows_) {
    const CapabilityRow& row = shown.row;
    const bool any = row.all.values > 0;
    // Slots count from 0 and are written from 1. The limits, least and most go out in shortest
    // float form and the statistics with 10 or 6 significant digits, not rounded as in the table.
    line({std::to_string(static_cast<long long>(row.key.model.slot) + 1), text(row.key.model.name),
          std::to_string(StepNumberOfEntry(row.key.entry)), text(QuantityText(row.key.quantity)),
          ShortestFloatText(row.key.limits.low()), ShortestFloatText(row.key.limits.high()), text(row.firstDate),
          text(row.lastDate), std::to_string(row.all.values), Number(shown.all.mean), Number(shown.all.sd),
          any ? ShortestFloatText(static_cast<float>(row.all.least)) : std::string(),
          any ? ShortestFloatText(static_cast<float>(row.all.most)) : std::string(),
          Number(shown.all.shareOutside ? std::optional<double>(*shown.all.shareOutside * 100.0) : std::nullopt, 6),
          Number(shown.all.cp, 6), Number(shown.all.cpk, 6), Number(shown.cpkOk, 6),
          std::to_string(row.all.notFinite)});
  }
  return out;
}

}  // namespace vordane
