#pragma once
// The capability table of the history window's 工程能力 tab: one row per model, step, quantity and set of
// limits applied (archive/step_statistics.h), worst Cpk first until another column is chosen; rows that
// have no Cpk go last in either order. Cp, Cpk and the Cpk of the OK records are coloured red below one
// threshold, yellow below the other and green from it on. The table as a UTF-8 CSV for spreadsheets.

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "archive/step_statistics.h"

namespace vordane {

// "2023-04-01～2023-04-02", one day alone, or kUnknownDay when no record of it has a real date.
QString PeriodText(const QString& firstDate, const QString& lastDate);

class CapabilityTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    kModel,
    kStep,
    kQuantity,
    kLow,
    kHigh,
    kPeriod,
    kValues,
    kMean,
    kSd,
    kLeast,
    kMost,
    kOutside,
    kCp,
    kCpk,
    kCpkOk,
    kNotFinite,
    kColumnCount
  };
  // The thresholds a new window starts with.
  static constexpr double kDefaultRedBelow = 1.0;
  static constexpr double kDefaultYellowBelow = 1.33;

  explicit CapabilityTableModel(QObject* parent = nullptr);

  // Shows `rows` in the order chosen last.
  void SetRows(std::vector<CapabilityRow> rows);
  void SetThresholds(double redBelow, double yellowBelow);
  const CapabilityRow* RowAt(int row) const;
  // The row of `key`; -1 when none shows it.
  int RowOf(const StepKey& key) const;
  // The rows as shown: a byte order mark, a header line and one line per row, lines ending with CR LF;
  // texts as a spreadsheet takes them for text (SpreadsheetText()), numbers in full.
  std::string CsvText() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

 private:
  struct Shown {
    CapabilityRow row;
    StepFigures all;
    std::optional<double> cpkOk;
  };
  void Sort();
  QVariant Display(const Shown& shown, int column) const;

  std::vector<Shown> rows_;
  int sortColumn_ = kCpk;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  double redBelow_ = kDefaultRedBelow;
  double yellowBelow_ = kDefaultYellowBelow;
};

}  // namespace vordane
