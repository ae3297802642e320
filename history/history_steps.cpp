/*
 * Turns a record's step entries into table cells. PrepareStepTable() comes first, since it sets
 * the columns that ShowRecordSteps() fills; the latter may then be called for one record after
 * another, as it sets the row count and replaces the cells. Red is decided cell by cell: a current
 * or voltage by its limits, the result by the record's own verdict, so an OK step can still show a
 * red value.
 */
#include "history/history_steps.h"

#include <QBrush>
#include <QFontMetrics>
#include <QScrollBar>
#include <QHeaderView>
#include <algorithm>

#include "specset/spec_set.h"

namespace vordane {
namespace {

QString Fixed(float value, int decimals) { return QString::number(static_cast<double>(value), 'f', decimals); }

QString LimitsText(const std::array<float, 2>& limits, int decimals) {
  return Fixed(limits[0], decimals) + QStringLiteral(" - ") + Fixed(limits[1], decimals);
}

// The table owns the item once setItem() has taken it, and deletes it when another replaces it.
QTableWidgetItem* Cell(const QString& text, bool failing) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  if (failing) item->setForeground(QBrush(Qt::red));
  return item;
}

}  // namespace

QString StepMethodText(std::int32_t method) {
  // The range is checked before the cast: a negative code would become a huge index. Code -1 gives
  // the text "-1".
  if (method >= 0 && method < kInspectionMethodCount)
    return QString::fromUtf8(kInspectionMethodTexts[static_cast<std::size_t>(method)]);
  return QString::number(method);
}

// The limits themselves are inside. The unrounded value is compared, so with a limit of 20, a
// current of 20.04 is outside though its cell reads "20.0".
bool OutsideLimits(float value, const std::array<float, 2>& limits) { return value < limits[0] || value > limits[1]; }

QString StepName(int entry) { return QString::fromUtf8("工程 %1").arg(StepNumberOfEntry(entry)); }

int PrepareStepTable(QTableWidget& table) {
  table.clear();
  table.setColumnCount(kStepColumnCount);
  table.setRowCount(0);
  const QStringList headers = {QString::fromUtf8("工程"),     QString::fromUtf8("検査方法"),
                               QString::fromUtf8("電流(mA)"), QString::fromUtf8("電流範囲"),
                               QString::fromUtf8("電圧(V)"),  QString::fromUtf8("電圧範囲"),
                               QString::fromUtf8("判定")};
  table.setHorizontalHeaderLabels(headers);
  table.verticalHeader()->hide();
  table.setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Each column as wide as its widest text can be (the longest method name, limits of four digits),
  // and the width of the table that shows them all.
  const QString lastStep = QString::number(StepNumberOfEntry(kLogStepEntries - 1));
  // In the order of StepColumn; the method's place stays empty until the loop below finds the
  // longest name.
  QStringList widest = {lastStep,
                        QString(),
                        QStringLiteral("-9999.9"),
                        QStringLiteral("-9999.9 - -9999.9"),
                        QStringLiteral("-99.99"),
                        QStringLiteral("-99.99 - -99.99"),
                        QStringLiteral("NG")};
  for (const char* method : kInspectionMethodTexts) {
    if (QString::fromUtf8(method).size() > widest[kStepMethod].size()) widest[kStepMethod] = QString::fromUtf8(method);
  }
  const QFontMetrics cells = table.fontMetrics();
  const QFontMetrics heads = table.horizontalHeader()->fontMetrics();
  constexpr int kPadding = 16;
  // Starts with both frame edges and a vertical scroll bar, so that the columns still fit when the
  // bar appears.
  int width = 2 * table.frameWidth() + table.verticalScrollBar()->sizeHint().width();
  for (int column = 0; column < kStepColumnCount; ++column) {
    const int fits =
        std::max(cells.horizontalAdvance(widest[column]), heads.horizontalAdvance(headers[column])) + kPadding;
    table.setColumnWidth(column, fits);
    width += fits;
  }
  return width;
}

void ShowRecordSteps(QTableWidget& table, const LogRecord& record) {
  // At least 1, so that a record without entries gives 0 rows and not -1. With 4 entries, entries
  // 1 to 3 fill rows 0 to 2.
  const int entries = std::max(record.StepEntries(), 1);
  table.setRowCount(entries - 1);
  for (int entry = 1; entry < entries; ++entry) {
    const auto s = static_cast<std::size_t>(entry);
    const int row = entry - 1;
    const bool ng = record.stepResult[s] != 0;
    table.setItem(row, kStepNo, Cell(QString::number(StepNumberOfEntry(entry)), false));
    table.setItem(row, kStepMethod, Cell(StepMethodText(record.stepMethod[s]), false));
    // One decimal for currents and two for voltages, as in the sample texts the columns were
    // measured with.
    table.setItem(row, kStepCurrent,
                  Cell(Fixed(record.current[s], 1), OutsideLimits(record.current[s], record.currentLimit[s])));
    table.setItem(row, kStepCurrentLimits, Cell(LimitsText(record.currentLimit[s], 1), false));
    table.setItem(row, kStepVoltage,
                  Cell(Fixed(record.voltage[s], 2), OutsideLimits(record.voltage[s], record.voltageLimit[s])));
    table.setItem(row, kStepVoltageLimits, Cell(LimitsText(record.voltageLimit[s], 2), false));
    table.setItem(row, kStepResult, Cell(ng ? QStringLiteral("NG") : QStringLiteral("OK"), ng));
  }
}

}  // namespace vordane
