/*
 * Validates version text and converts it to float32 in two independent steps: the conversion does
 * not apply the check.
 */
#include "device/firmware.h"

#include <algorithm>

#include "text/number_text.h"

namespace vordane {

bool IsVersionNumber(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  // Without a point `whole` is the entire text and the fraction counts as "0". "2." leaves an
  // empty fraction, which digits() refuses, and "1.7.9" fails on the second point.
  const std::string_view fraction = point == std::string_view::npos ? std::string_view("0") : text.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const auto nonZero = [](std::string_view part) { return part.find_first_not_of('0') != std::string_view::npos; };
  return digits(whole) && digits(fraction) && (nonZero(whole) || nonZero(fraction));
}

float FirmwareVersionFromText(std::string_view text) { return static_cast<float>(ParseLenientDouble(text)); }

}  // namespace vordane
