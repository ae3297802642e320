#pragma once
// The limits the devices applied against an approved spec set: for each device, model, step and set of
// limits in use, whether the spec's model of the same name has the same limits for that step. Limits
// are the same when their values are, NaN as NaN (-0 as 0).

#include <optional>
#include <vector>

#include "archive/step_statistics.h"
#include "device/approved_limits.h"

namespace vordane {

struct LimitsDifference {
  StepLimitsInUse applied;
  // The spec's limits of that model and step; none when the spec has no model of the name, or the
  // model no such step.
  std::optional<StepLimits> approved;
};

// The sets in use, in their order, whose limits the approved models do not have. Of two approved
// models of one name the first counts.
std::vector<LimitsDifference> LimitsDifferingFrom(const std::vector<StepLimitsInUse>& applied,
                                                  const std::vector<ApprovedModel>& approved);

}  // namespace vordane
