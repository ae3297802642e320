#pragma once
// A readable listing of the spec set, in UTF-8: the models in use and their steps in use.

#include <string>

#include "specset/spec_set.h"

namespace vordane::cli {

std::string SpecListing(const SpecSet& set);

}  // namespace vordane::cli
