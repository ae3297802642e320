/*
 * Puts counts and filter choices that the caller already has into words, without asking the
 * archive. FilterText() adds its parts in a fixed order and passes the joined text through
 * PeopleText() once, which covers the names and the typed text alike.
 */
#include "history/history_summary.h"

#include <QStringList>

#include "history/history_record_model.h"
#include "text/people_text.h"

namespace vordane {

QString GroupedNumber(qint64 value) {
  QString digits = QString::number(value < 0 ? -value : value);
  // Goes from the right and stops before the first digit: 1234567 gets commas at 4 and then 1, 123
  // gets none. The sign is kept out, or -123 would become "-,123".
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
  return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString FilterText(const ArchiveFilter& filter) {
  QStringList parts;
  parts.append(filter.device ? QString::fromUtf8("装置 ") + DeviceLabel(*filter.device) : QString::fromUtf8("全装置"));
  parts.append(filter.model ? ModelText(filter.model->slot, filter.model->name) : QString::fromUtf8("全機種"));
  const QString from = filter.from ? filter.from->toString(Qt::ISODate) : QString();
  const QString to = filter.to ? filter.to->toString(Qt::ISODate) : QString();
  // One date alone leaves the other side of ～ empty.
  parts.append(filter.from || filter.to ? from + QString::fromUtf8("～") + to : QString::fromUtf8("全期間"));
  parts.append(filter.result ? ResultText(*filter.result) : QString::fromUtf8("すべての結果"));
  if (!filter.nameText.isEmpty()) parts.append(QString::fromUtf8("機種名に「%1」を含む").arg(filter.nameText));
  return PeopleText(parts.join(QString::fromUtf8("・")));
}

QString HistorySummaryText(qint64 all, const std::optional<qint64>& shown, const std::optional<Tally>& shownTally) {
  // yield() is a fraction: 0.985 reads "98.50%".
  const QString yield = !shownTally || shownTally->total == 0
                            ? QStringLiteral("--")
                            : QString::number(shownTally->yield() * 100.0, 'f', 2) + QLatin1Char('%');
  return QString::fromUtf8("%1 件中 %2 件を表示　良品率 %3")
      .arg(GroupedNumber(all), shown ? GroupedNumber(*shown) : QStringLiteral("--"), yield);
}

}  // namespace vordane
