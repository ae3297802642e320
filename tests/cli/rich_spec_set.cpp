#include "tests/cli/rich_spec_set.h"

#include <bit>
#include <cstring>
#include <limits>
#include <string>

namespace vordane::test {
namespace {

float FromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// Each chosen because a careless writer or reader loses it.
const float kFloats[] = {
    0.1f,  // widened to double it prints as 0.10000000149011612
    2.87f,
    -0.0f,  // Qt's JSON reader drops the sign of a zero
    1e-7f,
    FromBits(0x15AE43FD),  // 7.038531e-26: narrowing the parsed double rounds twice
    std::numeric_limits<float>::max(),
    std::numeric_limits<float>::denorm_min(),
    -std::numeric_limits<float>::min(),
    std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(),
    FromBits(0xFFC12345),  // NaN with a sign and a payload
    16777216.0f,
    -1234.5f,
};
constexpr std::size_t kFloatCount = std::size(kFloats);

StepSpec MakeStep(int m, int s) {
  const auto k = static_cast<std::size_t>(m * 20 + s);
  StepSpec step;
  step.method = (m + s) % 7 - 1;  // -1 to 5
  step.powerSupply = s % 3;
  step.delayMs = m * 1000 + s;
  step.currentLow = kFloats[k % kFloatCount];
  step.currentHigh = kFloats[(k + 1) % kFloatCount];
  step.voltageLow = kFloats[(k + 2) % kFloatCount];
  step.voltageHigh = kFloats[(k + 3) % kFloatCount];
  for (std::size_t i = 0; i < step.powerOutputs.size(); ++i) step.powerOutputs[i] = (k + i) % 2;
  for (std::size_t i = 0; i < step.switchInputs.size(); ++i) step.switchInputs[i] = (k / 2 + i) % 3 == 0;
  for (std::size_t i = 0; i < step.ledOutputs.size(); ++i) step.ledOutputs[i] = (k + i) % 5 < 2;
  return step;
}

}  // namespace

SpecSet RichSpecSet() {
  SpecSet set;
  for (int m = 0; m < kMaxModels; ++m) {
    ModelSpec& model = set.models[static_cast<std::size_t>(m)];
    model.SetNameText("Model " + std::to_string(m + 1));
    model.packCount = m * 37 - 5;
    model.stepCount = m == 19 ? kMaxSteps : m % 6;
    for (int s = 0; s < model.stepCount; ++s) model.steps[static_cast<std::size_t>(s)] = MakeStep(m, s);
    model.comment = m % 2 == 0 ? "" : "c" + std::to_string(m);
  }
  // 機種検査ＡＢＣ (14 bytes) and a letter: a full 15-byte name.
  set.models[0].SetNameText(
      "\x8B\x40\x8E\xED\x8C\x9F\x8D\xB8\x82\x60\x82\x61\x82\x62"
      "E");
  set.models[0].comment = "\x8C\x9F\x8D\xB8\r\n\"quoted\", back\\slash\ttab\r\nlast";
  set.models[1].name = {'A', 'B', '\0', 'z', 'z', '\0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 'q'};
  set.models[2].name = {};
  set.models[2].SetNameText(
      "\xFF"
      "A");                                         // not valid Shift_JIS
  set.models[2].comment = "\x81\x20 and \xA0\x80";  // a lead byte without its partner, unused bytes
  set.models[3].name = {};
  set.models[3].SetNameText("\xB6\xC0\xB6\xC5");  // half-width katakana
  // The NEC-selected IBM extension (ED 40) and a NEC row-13 symbol (87 90) have other code page 932
  // forms that the encoder prefers.
  set.models[3].comment = "\xED\x40\x87\x90";
  set.models[4].comment = std::string("nul\0ctl\x01\x1F", 9);
  set.models[5].comment = std::string(300, 'w');
  set.models[11].packCount = std::numeric_limits<std::int32_t>::min();
  set.models[11].steps[0].delayMs = std::numeric_limits<std::int32_t>::max();
  set.models[11].steps[1].powerSupply = std::numeric_limits<std::int32_t>::min();
  // What a file may hold beyond what the editor sets: a name filling its 16 bytes without a NUL,
  // method codes the method list does not know, flag bytes other than 0 and 1.
  std::memcpy(set.models[6].name.data(), "SIXTEEN-BYTES-NM", kModelNameBytes);
  set.models[17].steps[0].method = 6;
  set.models[17].steps[1].method = std::numeric_limits<std::int32_t>::min();
  set.models[17].steps[2].method = -2;
  set.models[17].steps[3].switchInputs[4] = 2;
  set.models[17].steps[3].ledOutputs[8] = 0xFF;
  set.models[17].steps[4].powerOutputs[0] = 0x80;
  return set;
}

}  // namespace vordane::test
