/*
 * Builds inspection records with hand-picked readings, and a spec file whose limits can be set
 * beside the ones those records carry. CapabilityFixture passes each row's date, readings and
 * current limits to Measured, which fills in three entries of a record made by InspectionRecord.
 * WriteApprovedSpec works apart from them and repeats the model names and voltage limits, so these
 * have to be kept the same in both places.
 */
#include "tests/archive/capability_fixture.h"

#include <QString>
#include <limits>

#include "specset/spec_document.h"

namespace vordane::test {
namespace {

const QString kDeviceA = QStringLiteral("DEVICE-A");
const QString kDeviceB = QStringLiteral("DEVICE-B");
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

}  // namespace

// Entry 1 (AUTO ON) measures `current` against `currentLimits` and `voltage` against 2.0 .. 3.0.
LogRecord Measured(int month, int day, int hour, std::int32_t slot, const char* name, std::int32_t result,
                   float current, float voltage, std::array<float, 2> currentLimits) {
  LogRecord record = InspectionRecord(2023, month, day, hour, slot, name, result, 4);
  record.stepMethod = {0, 1, kCheckOkNgMethod, 0};
  record.current[1] = current;
  record.voltage[1] = voltage;
  record.currentLimit[1] = currentLimits;
  record.voltageLimit[1] = {2.0f, 3.0f};
  // 99 lies far outside 1..2, so a statistic that counted this CHECK OK/NG entry would be visibly
  // off.
  record.current[2] = 99.0f;
  record.voltage[2] = 99.0f;
  record.currentLimit[2] = {1.0f, 2.0f};
  record.voltageLimit[2] = {1.0f, 2.0f};
  record.current[3] = 7.0f;
  record.voltage[3] = 1.5f;
  record.voltageLimit[3] = {1.0f, 2.0f};
  return record;
}

std::vector<DeviceRecord> CapabilityFixture() {
  // The current limits change within April, between the 2nd and the 30th, so grouping by month and
  // grouping by limits give different sets.
  const std::array<float, 2> first = {10.0f, 20.0f};
  const std::array<float, 2> second = {12.0f, 22.0f};
  return {
      {kDeviceA, Measured(4, 1, 8, 0, "LED-A", 0, 12.0f, 2.5f, first)},
      {kDeviceA, Measured(4, 1, 9, 0, "LED-A", 0, 14.0f, 2.5f, first)},
      {kDeviceA, Measured(4, 2, 8, 0, "LED-A", 0, 16.0f, 2.5f, first)},
      {kDeviceA, Measured(4, 2, 9, 0, "LED-A", 0, 18.0f, 2.5f, first)},
      {kDeviceA, Measured(4, 2, 10, 0, "LED-A", 1, 22.0f, 3.5f, first)},
      {kDeviceA, Measured(4, 30, 8, 0, "LED-A", 0, 16.0f, 2.25f, second)},
      {kDeviceA, Measured(5, 1, 8, 0, "LED-A", 0, 17.0f, 2.5f, second)},
      {kDeviceA, Measured(5, 1, 9, 0, "LED-A", 0, 18.0f, 2.75f, second)},
      {kDeviceA, Measured(5, 1, 10, 0, "LED-A", 1, kNaN, kInfinity, second)},
      {kDeviceB, Measured(5, 1, 8, 1, "LED-B", 2, 5.0f, 2.5f, first)},
      {kDeviceB, Measured(5, 2, 8, 1, "LED-B", 0, 15.0f, 2.5f, {kNaN, 20.0f})},
  };
}

bool WriteApprovedSpec(const QString& path, std::array<float, 2> ledACurrent) {
  SpecDocument spec;
  spec.modelCount = 2;
  for (std::size_t slot = 0; slot < 2; ++slot) {
    ModelSpec& model = spec.models[slot];
    model.SetNameText(slot == 0 ? "LED-A" : "LED-B");
    model.stepCount = slot == 0 ? 4 : 2;
    // Index 1 is step 2 and matches entry 1 of the records. With {12, 22} passed in, LED-A gets
    // 12..22 while LED-B stays at 10..20.
    StepSpec& step = model.steps[1];
    step.currentLow = slot == 0 ? ledACurrent[0] : 10.0f;
    step.currentHigh = slot == 0 ? ledACurrent[1] : 20.0f;
    step.voltageLow = 2.0f;
    step.voltageHigh = 3.0f;
    model.steps[3].voltageLow = 1.0f;
    model.steps[3].voltageHigh = 2.0f;
  }
  return spec.OnSaveDocument(path).ok;
}

}  // namespace vordane::test
