/*
 * Rounds a double to a float by way of its shortest decimal text.
 */
#include "cli/float_text.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <system_error>

namespace vordane::cli {

std::optional<float> NearestFloat(double value) {
  // Refused up front, because to_chars writes infinity and NaN as words that from_chars would read
  // back as valid floats.
  if (!std::isfinite(value)) return std::nullopt;
  char text[32];
  const auto written = std::to_chars(std::begin(text), std::end(text), value);
  float result = 0.0f;
  if (std::from_chars(text, written.ptr, result).ec != std::errc()) return std::nullopt;
  return result;
}

}  // namespace vordane::cli
