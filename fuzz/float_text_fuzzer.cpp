// The float readers and writer of the JSON form on arbitrary bytes: a decimal of up to 15 significant
// digits, read as a double first as the JSON reader does, gives the float nearest to the decimal itself;
// nothing lies beyond the float range; and every float's shortest text, and the text a form shows it
// with, reads back as that float.
#include <QtEndian>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "text/number_text.h"

namespace {

// Significant digits of a plain decimal ([-]digits[.digits][e[+-]digits]); 99 for anything else.
int SignificantDigits(std::string_view text) {
  std::size_t i = text.starts_with('-') ? 1 : 0;
  int digits = 0;
  bool leading = true;
  bool any = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    any = true;
    if (c != '0') leading = false;
    if (!leading) ++digits;
  }
  if (!any) return 99;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponent = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == exponent || i - exponent > 3) return 99;
  }
  return i == text.size() ? digits : 99;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  double asDouble = 0;
  if (SignificantDigits(text) <= 15 && std::from_chars(text.data(), text.data() + size, asDouble).ec == std::errc() &&
      std::isfinite(asDouble)) {
    float nearest = 0;
    const auto direct = std::from_chars(text.data(), text.data() + size, nearest);
    const std::optional<float> read = vordane::NearestFloat(asDouble);
    if (direct.ec == std::errc()) {
      if (!read || std::bit_cast<std::uint32_t>(*read) != std::bit_cast<std::uint32_t>(nearest)) std::abort();
    } else if (read) {
      std::abort();  // beyond the float range, or below its smallest step, where from_chars has no float
    }
  }

  if (size >= 8) {
    const std::optional<float> read = vordane::NearestFloat(std::bit_cast<double>(qFromLittleEndian<quint64>(data)));
    if (read && !std::isfinite(*read)) std::abort();
  }
  if (size >= 4) {
    const float value = std::bit_cast<float>(qFromLittleEndian<quint32>(data));
    for (const std::string& written : {vordane::ShortestFloatText(value), vordane::FormatFloatExact(value, 1),
                                       vordane::FormatFloatExact(value, 2)}) {
      float back = 0;
      const auto parsed = std::from_chars(written.data(), written.data() + written.size(), back);
      if (parsed.ec != std::errc() || parsed.ptr != written.data() + written.size()) std::abort();
      if (!std::isnan(value) && std::bit_cast<std::uint32_t>(back) != std::bit_cast<std::uint32_t>(value)) {
        std::abort();
      }
    }
  }
  return 0;
}
