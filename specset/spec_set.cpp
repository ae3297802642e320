/*
 * Compares the records of a spec set and turns their slots, method codes and names into text.
 * Limits compare by bit pattern, and a model's name moves between its fixed 16-byte field and a
 * string view.
 */
#include "specset/spec_set.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "text/number_text.h"
#include "text/shift_jis.h"

namespace vordane {

bool SameFloat(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

bool operator==(const StepSpec& a, const StepSpec& b) {
  return a.method == b.method && a.powerSupply == b.powerSupply && a.delayMs == b.delayMs &&
         SameFloat(a.currentHigh, b.currentHigh) && SameFloat(a.currentLow, b.currentLow) &&
         SameFloat(a.voltageHigh, b.voltageHigh) && SameFloat(a.voltageLow, b.voltageLow) &&
         a.powerOutputs == b.powerOutputs && a.switchInputs == b.switchInputs && a.ledOutputs == b.ledOutputs;
}

// Two digits are only the minimum width: slot 9 gives "#10", slot 99 "#100".
std::string SlotLabel(std::int64_t slot) { return FormatC("#%02lld", static_cast<long long>(slot) + 1); }

std::string InspectionMethodText(std::int32_t code) {
  if (code >= 0 && code < kInspectionMethodCount) return kInspectionMethodTexts[static_cast<std::size_t>(code)];
  return std::to_string(code);
}

std::string_view ModelSpec::NameText() const {
  // The returned view points into `name`, so it must not outlive the model.
  const auto* end = std::find(name.begin(), name.end(), '\0');
  return {name.data(), static_cast<std::size_t>(end - name.begin())};
}

void ModelSpec::SetNameText(std::string_view shiftJis) {
  // The limit of 15 keeps `length` a valid index for the NUL below.
  const std::size_t length = ShiftJisPrefixLength(shiftJis, kModelNameBytes - 1);
  std::memcpy(name.data(), shiftJis.data(), length);
  name[length] = '\0';
}

}  // namespace vordane
