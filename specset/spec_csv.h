#pragma once
// The spec CSV listing: one line per model in use with its number, name and comment.

#include <string>

#include "specset/spec_set.h"

namespace vordane {

std::string WriteSpecCsv(const SpecSet& set);

}  // namespace vordane
