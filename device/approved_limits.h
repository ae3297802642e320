#pragma once
// The limits a spec set approves for its models' steps, by model name: what the limits a device applied
// to its log records are held against (archive/limits_check.h). Step slot i of a model is what step
// entry i of its records measured.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "specset/spec_set.h"

namespace vordane {

struct ApprovedStep {
  std::array<float, 2> current{};  // lower, upper
  std::array<float, 2> voltage{};
};

struct ApprovedModel {
  std::string name;                 // Shift_JIS, as the spec set holds it
  std::vector<ApprovedStep> steps;  // the model's steps in use
};

// The models in use of `set`, in slot order.
std::vector<ApprovedModel> ApprovedModelsOf(const SpecSet& set);

}  // namespace vordane
