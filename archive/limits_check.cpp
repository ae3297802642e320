/*
 * Looks up each set of limits in use by model name and step among the approved models, and reports
 * it unless both bounds match.
 */
#include "archive/limits_check.h"

#include <cmath>

#include "text/shift_jis.h"

namespace vordane {
namespace {

// NaN is unequal to itself under ==, so two NaN bounds need the second test.
bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

std::optional<StepLimits> ApprovedLimits(const StepKey& key, const std::vector<ApprovedModel>& approved) {
  for (const ApprovedModel& model : approved) {
    if (FromShiftJis(model.name) != key.model.name) continue;
    // The first model of the name decides: an entry outside its steps ends the search without
    // trying a later namesake.
    if (key.entry < 0 || key.entry >= static_cast<int>(model.steps.size())) return std::nullopt;
    const ApprovedStep& step = model.steps[static_cast<std::size_t>(key.entry)];
    const std::array<float, 2>& limits = key.quantity == StepQuantity::Current ? step.current : step.voltage;
    return StepLimits::Of(limits[0], limits[1]);
  }
  return std::nullopt;
}

}  // namespace

std::vector<LimitsDifference> LimitsDifferingFrom(const std::vector<StepLimitsInUse>& applied,
                                                  const std::vector<ApprovedModel>& approved) {
  std::vector<LimitsDifference> differences;
  for (const StepLimitsInUse& each : applied) {
    const std::optional<StepLimits> limits = ApprovedLimits(each.key, approved);
    const StepLimits& used = each.key.limits;
    // A set without approved limits is reported too, with an empty optional.
    if (limits && Same(used.low(), limits->low()) && Same(used.high(), limits->high())) continue;
    differences.push_back({each, limits});
  }
  return differences;
}

}  // namespace vordane
