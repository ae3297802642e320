#include "history/history_summary.h"

namespace vordane {

QString GroupedNumber(qint64 value) {
  QString digits = QString::number(value < 0 ? -value : value);
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
  return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString HistorySummaryText(qint64 all, const std::optional<qint64>& shown, const std::optional<Tally>& shownTally) {
  const QString yield = !shownTally || shownTally->total == 0
                            ? QStringLiteral("--")
                            : QString::number(shownTally->yield() * 100.0, 'f', 2) + QLatin1Char('%');
  return QString::fromUtf8("%1 件中 %2 件を表示　良品率 %3")
      .arg(GroupedNumber(all), shown ? GroupedNumber(*shown) : QStringLiteral("--"), yield);
}

}  // namespace vordane
