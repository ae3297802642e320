/*
 * Converts between a zero-based archive slot with its name and the one-based "N:NAME" text,
 * splitting at the first colon so that a name may itself hold colons.
 */
#include "cli/model_choice.h"

#include <cstdint>
#include <limits>

namespace vordane::cli {

std::optional<ArchivedModel> ModelChoice(const QString& text) {
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  bool ok = false;
  const qlonglong number = colon < 0 ? 0 : text.left(colon).toLongLong(&ok);
  // The bounds are int32's shifted up by one, so number - 1 fits: "-2147483647:A" gives slot
  // -2147483648.
  constexpr qlonglong kLowest = qlonglong{std::numeric_limits<std::int32_t>::min()} + 1;
  constexpr qlonglong kHighest = qlonglong{std::numeric_limits<std::int32_t>::max()} + 1;
  if (!ok || number < kLowest || number > kHighest) return std::nullopt;
  return ArchivedModel{static_cast<std::int32_t>(number - 1), text.mid(colon + 1)};
}

QString ModelChoiceText(const ArchivedModel& model) {
  return QString::number(static_cast<qint64>(model.slot) + 1) + QLatin1Char(':') + model.name;
}

}  // namespace vordane::cli
