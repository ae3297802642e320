/*
 * Copies the current and voltage limits of the steps in use out of a spec set. The result owns its
 * names and numbers, so it does not depend on `set` afterwards.
 */
#include "device/approved_limits.h"

namespace vordane {

std::vector<ApprovedModel> ApprovedModelsOf(const SpecSet& set) {
  std::vector<ApprovedModel> models;
  for (std::int32_t slot = 0; slot < ClampCount(set.modelCount, kMaxModels); ++slot) {
    const ModelSpec& model = set.models[static_cast<std::size_t>(slot)];
    ApprovedModel approved{std::string(model.NameText()), {}};
    for (std::int32_t s = 0; s < ClampCount(model.stepCount, kMaxSteps); ++s) {
      const StepSpec& step = model.steps[static_cast<std::size_t>(s)];
      approved.steps.push_back({{step.currentLow, step.currentHigh}, {step.voltageLow, step.voltageHigh}});
    }
    // A model without steps is added too, so entry i stays slot i.
    models.push_back(std::move(approved));
  }
  return models;
}

}  // namespace vordane
