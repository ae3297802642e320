#pragma once
// Single-precision values as decimal text, independent of the locale.

#include <optional>

namespace vordane::cli {

// The float a decimal stands for, given the double it was read into. Narrowing that double would round
// twice; reading the double's shortest decimal as a float rounds once, so any decimal of up to 15
// significant digits gives the float nearest to it. Nothing when the value lies beyond the float range.
std::optional<float> NearestFloat(double value);

}  // namespace vordane::cli
