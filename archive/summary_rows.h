#pragma once
// The rows of the day summaries and of the lists of devices and models as the archive reads them back.
// A program of this system writes them, but another one may have: a row no store makes (a count below
// 0, sums beyond what 64 bits hold, a slot outside a device's 32 bits) is refused, never turned into
// figures, and a date that is not a real day is the unknown day, as the store would have kept it.

#include <QString>
#include <QVariant>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "archive/archive_query.h"

namespace vordane {

// The tally of a row's three sums (all, OK, NG); nullopt for sums that no records give.
std::optional<Tally> TallyOfSums(qint64 total, qint64 ok, qint64 ng);
// Adds `more` to `sum`; false, `sum` as it was, when a count would go beyond 64 bits.
bool AddTally(Tally& sum, const Tally& more);

// The day a summary's date text stands for: the text itself when it is a real day as the store keeps
// one ("YYYY-MM-DD", 1981 to 9999), else the empty text of the records without a real date.
QString SummaryDay(const QString& date);
// The days of `byDate`, keyed by their SummaryDay()s, in date order, the unknown day (the empty text)
// last as kUnknownDay. The reader keeps all days' sums together within 64 bits (AddTally), so that
// whatever adds days up (a chart's weeks, the window's yield) does not overflow.
std::vector<DaySummary> DaysInOrder(const std::map<QString, Tally>& byDate);

// The NG by step of entries 1 .. 19, none counted yet.
std::vector<StepSummary> NoSteps();
// Adds `records` records of `stepCount` entries and the NG entries `bits` to `steps`; false, `steps` as
// they were, for a count below 0 or one that would go beyond 64 bits.
bool AddStepRow(std::vector<StepSummary>& steps, qint64 stepCount, qint64 bits, qint64 records);

// A model slot as a row holds it; nullopt for anything but a number a device's 32 bits hold.
std::optional<std::int32_t> SlotOfRow(const QVariant& value);

// Why such a row is refused, for the query's message.
QString RefusedRowText(const QString& what);

}  // namespace vordane
