#pragma once
// The comparison of two spec sets as UTF-8 JSON, for scripts (`vordanectl diff --json`):
//
//   {"same": false, "modelsChanged": 1, "itemsChanged": 2,
//    "models": [{"model": 2, "name": "...", "kind": "different",
//                "differences": [{"step": 3, "field": "電流上限", "hidden": false,
//                                 "before": "22.0", "after": "25.0"}, ...]}]}
//
// "models" lists only the slots that are not the same. "model" and "step" count from 1 as the editor
// shows them ("#02", "step 3"); "step" is null for a field of the model. "kind" is "different",
// "onlyInA" or "onlyInB". "field", "before" and "after" are the texts of the comparison, control
// characters escaped as JSON escapes them.

#include <string>

#include "specset/spec_comparison.h"

namespace vordane::cli {

std::string ComparisonToJson(const SpecComparison& comparison);

}  // namespace vordane::cli
