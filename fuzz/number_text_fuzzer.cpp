// The lenient number readers on arbitrary text: an integer reads as the C library's strtoll (of the text
// with its full-width forms folded) held to the int32 range, never overflowing on any digits; a real is
// never NaN and its float finite; and every int32 and every finite double read back from the text the
// program writes for it. The form's whole-number readers take a text only when the lenient reader reads
// all of it the same way, and every float a box shows reads back as the same bits.
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "text/form_numbers.h"
#include "text/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string folded = vordane::FoldWideNumberForms(text);
  if (folded.size() > size || vordane::FoldWideNumberForms(folded) != folded) std::abort();
  const long long expected = std::strtoll(folded.c_str(), nullptr, 10);  // the fuzz process stays in "C"
  const long long held = std::clamp<long long>(expected, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max());
  if (vordane::ParseLenientInt(text) != held) std::abort();
  const double real = vordane::ParseLenientDouble(text);
  if (std::isnan(real) ||
      std::bit_cast<std::uint64_t>(real) != std::bit_cast<std::uint64_t>(vordane::ParseLenientDouble(folded))) {
    std::abort();
  }
  if (!std::isfinite(vordane::NarrowToFloat(real))) std::abort();

  if (const std::optional<std::int32_t> whole = vordane::ParseFormInt(text); whole && *whole != held) std::abort();
  if (const std::optional<float> whole = vordane::ParseFormFloat(text);
      whole && (!std::isfinite(*whole) || std::abs(*whole) > std::abs(vordane::NarrowToFloat(real)) * 1.0000002f)) {
    std::abort();
  }

  if (size >= 4) {
    const std::int32_t value = qFromLittleEndian<qint32>(data);
    if (vordane::ParseLenientInt(vordane::FormatC("%d", value)) != value) std::abort();
    if (vordane::ParseFormInt(vordane::FormatC("%d", value)) != value) std::abort();
    const float limit = std::bit_cast<float>(qFromLittleEndian<quint32>(data));
    const std::optional<float> shown = vordane::ParseFormFloat(vordane::FormatFloatExact(limit, 1, 4));
    if (std::isfinite(limit) != shown.has_value()) std::abort();
    if (shown && std::bit_cast<std::uint32_t>(*shown) != std::bit_cast<std::uint32_t>(limit)) std::abort();
  }
  if (size >= 8) {
    const double value = std::bit_cast<double>(qFromLittleEndian<quint64>(data));
    // 1074 decimals write a double's exact value, which must read back as itself.
    if (std::isfinite(value) && vordane::ParseLenientDouble(vordane::FormatFixed(value, 1074)) != value) std::abort();
  }
  return 0;
}
