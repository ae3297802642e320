#pragma once
// The step summaries held against what the records give: the rows that differ, for a check of the
// archive, and the rows a rebuild changed, each named in words.

#include <QSqlQuery>
#include <QString>
#include <map>
#include <set>
#include <vector>

#include "archive/step_summaries.h"

namespace vordane {

using StepRows = std::map<StepRowKey, StepMoments>;

// "SELECT ..." of every row of step_days or, with `months`, step_months, in the columns StepRowOf() reads.
QString StepRowsStatement(bool months);
std::pair<StepRowKey, StepMoments> StepRowOf(const QSqlQuery& row);

// The month rows that the day rows `days` add up to.
StepRows MonthsOfDays(const StepRows& days);

// A line for each row of `counted` (made from the records) and of `kept` (the summaries) that is not
// the same in both, "…が記録と合いません（…）". Rows of a group in `leftOut` are not held against the
// records: those of records deleted since (whose summaries the next query builds again) and those of a
// record the check found wrong already.
std::vector<QString> StepRowsApart(const StepRows& counted, const StepRows& kept, bool months,
                                   const std::set<StepGroup>& leftOut);

// A line for each row that `after` holds otherwise than `before`: added, taken away or changed.
std::vector<QString> StepRowChanges(const StepRows& before, const StepRows& after, bool months);

}  // namespace vordane
