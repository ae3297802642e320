#pragma once
// The spec set: up to 20 models of up to 20 inspection steps, held as plain fixed-size records.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vordane {

inline constexpr int kMaxModels = 20;
inline constexpr int kMaxSteps = 20;
inline constexpr int kModelNameBytes = 16;

// The code is the position of the method's text in the editor's method list.
enum class InspectionMethod : std::int32_t {
  SwIn = 0,
  AutoOn = 1,
  CheckOkNg = 2,
  AutoOnNgStop = 3,
  CheckOkNgNgStop = 4,
  SwWait = 5,
};
inline constexpr int kInspectionMethodCount = 6;
// "SW WAIT" is offered only from firmware 2.0; the other five always.
inline constexpr std::array<const char*, kInspectionMethodCount> kInspectionMethodTexts = {
    "SW IN", "AUTO ON", "CHECK OK/NG", "AUTO ON(NGSTOP)", "CHECK OK/NG(NGSTOP)", "SW WAIT"};

// A model slot as every list and message names it: "#01" for slot 0; any slot a device may name.
std::string SlotLabel(std::int64_t slot);

// The method's text as the method list shows it, or the code as a number when the list has none.
std::string InspectionMethodText(std::int32_t code);

inline constexpr std::array<const char*, 3> kPowerOutputLabels = {"OUT0", "OUT3", "OUT6"};
inline constexpr std::array<const char*, 9> kSwitchInputLabels = {"IN0", "IN1", "IN2", "IN3", "IN4",
                                                                  "IN5", "IN6", "IN7", "IN8"};
inline constexpr std::array<const char*, 9> kLedOutputLabels = {"OUT1",  "OUT2", "OUT2A", "OUT4", "OUT5",
                                                                "OUT5A", "OUT7", "OUT8",  "OUT8A"};

// The limits are declared upper before lower; every display and the spec file use lower, upper.
struct StepSpec {
  std::int32_t method = 0;  // InspectionMethod code, or -1 when taken back with no method selected
  std::int32_t powerSupply = 0;
  std::int32_t delayMs = 0;
  float currentHigh = 0.0f;  // mA
  float currentLow = 0.0f;   // mA
  float voltageHigh = 0.0f;  // V
  float voltageLow = 0.0f;   // V
  std::array<std::uint8_t, 3> powerOutputs{};
  std::array<std::uint8_t, 9> switchInputs{};
  std::array<std::uint8_t, 9> ledOutputs{};

  // The same bytes: a limit equals another only with the same bits (NaN equals itself, -0.0 is not 0.0).
  friend bool operator==(const StepSpec& a, const StepSpec& b);
};

// A limit's bytes: the comparison of records, where NaN equals itself and -0.0 is not 0.0.
bool SameFloat(float a, float b);

struct ModelSpec {
  std::array<char, kModelNameBytes> name{};  // Shift_JIS, NUL-terminated; bytes after the NUL are kept
  std::array<StepSpec, kMaxSteps> steps{};
  std::int32_t stepCount = 0;
  std::int32_t packCount = 0;
  std::string comment;        // Shift_JIS bytes
  std::int32_t reserved = 0;  // travels with the device image only

  // The name's text: the bytes up to the first NUL, or all 16 when there is none.
  std::string_view NameText() const;
  // Stores text cut to 15 bytes without splitting a double-byte character, then a NUL.
  // The bytes after the NUL are left as they were.
  void SetNameText(std::string_view shiftJis);

  friend bool operator==(const ModelSpec&, const ModelSpec&) = default;
};

struct SpecSet {
  std::array<ModelSpec, kMaxModels> models{};
  std::int32_t modelCount = kMaxModels;

  friend bool operator==(const SpecSet&, const SpecSet&) = default;
};

// Clamps a count from outside into 0..limit.
inline std::int32_t ClampCount(std::int32_t count, std::int32_t limit) {
  return count < 0 ? 0 : (count > limit ? limit : count);
}

}  // namespace vordane
