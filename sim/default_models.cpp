/*
 * Builds the simulated device's starting contents from fixed tables and formulas, so every start
 * gives the same. DefaultModels hands each slot number and its row of kProducts to MakeModel,
 * which lays out a start step, a step per LED channel and a visual check. The slot number also
 * varies the channel count and the method. Names are UTF-8 in the source and Shift_JIS in the
 * results.
 */
#include "sim/default_models.h"

#include <QString>
#include <array>

#include "text/shift_jis.h"

namespace vordane::sim {
namespace {

struct Product {
  const char* name;  // UTF-8
  float currentMa;   // nominal current of one LED channel
  float voltageV;    // nominal forward or supply voltage
  int packCount;
};

// A row's position is its model's slot. Fewer rows than kMaxModels would still compile and leave
// zeroed products at the end.
constexpr std::array<Product, kMaxModels> kProducts = {{
    {"パイロット灯 赤", 20.0f, 2.0f, 100}, {"パイロット灯 緑", 20.0f, 3.2f, 100}, {"パイロット灯 黄", 20.0f, 2.1f, 100},
    {"LEDバー12V", 120.0f, 12.0f, 50},     {"LEDバー24V", 80.0f, 24.0f, 50},      {"表示基板A-01", 15.0f, 5.0f, 200},
    {"表示基板A-02", 15.0f, 5.0f, 200},    {"操作パネル SW付", 10.0f, 5.0f, 40},  {"照光スイッチ青", 10.0f, 3.1f, 100},
    {"照光スイッチ白", 10.0f, 3.1f, 100},  {"回転灯ユニット", 150.0f, 24.0f, 20}, {"積層信号灯3段", 60.0f, 24.0f, 20},
    {"積層信号灯5段", 60.0f, 24.0f, 10},   {"DL基板 φ100", 350.0f, 36.0f, 30},    {"テープLED 1m", 200.0f, 12.0f, 50},
    {"テープLED 5m", 900.0f, 12.0f, 10},   {"非常灯基板", 40.0f, 6.0f, 60},       {"誘導灯パネル", 50.0f, 12.0f, 20},
    {"7セグ表示器", 8.0f, 2.0f, 200},      {"試作 LED-X1", 30.0f, 3.0f, 10},
}};

// Text that Shift_JIS cannot hold becomes an empty string, not an error.
std::string ShiftJis(const char* utf8) { return ToShiftJis(QString::fromUtf8(utf8)).value_or(std::string()); }

// Limits a tenth either side of the nominal value, rounded to what an operator would type.
void SetLimits(StepSpec& step, float currentMa, float voltageV) {
  // Current gets 10 percent either side, voltage 5: 20 mA and 2 V give about 18 to 22 mA and 1.9
  // to 2.1 V.
  step.currentLow = currentMa * 0.9f;
  step.currentHigh = currentMa * 1.1f;
  step.voltageLow = voltageV * 0.95f;
  step.voltageHigh = voltageV * 1.05f;
}

ModelSpec MakeModel(int slot, const Product& product) {
  ModelSpec model;
  model.SetNameText(ShiftJis(product.name));
  model.packCount = product.packCount;
  // 2 to 5 channels by slot. Slot 7 gets 5: start in step 0, channels in steps 1 to 5, the check
  // in step 6, so stepCount is 7.
  const int channels = 2 + slot % 4;

  StepSpec& start = model.steps[0];  // the operator places the product and presses the start switch
  start.method = static_cast<std::int32_t>(InspectionMethod::SwIn);
  start.switchInputs[0] = 1;

  for (int c = 0; c < channels; ++c) {  // each LED channel powered and measured in turn
    StepSpec& step = model.steps[static_cast<std::size_t>(1 + c)];
    // Slots 4, 9, 14 and 19 use AutoOnNgStop.
    step.method = static_cast<std::int32_t>(slot % 5 == 4 ? InspectionMethod::AutoOnNgStop : InspectionMethod::AutoOn);
    // Supplies alternate 1, 2, 1; delays run 200, 250, 300 ms and then start over.
    step.powerSupply = 1 + c % 2;
    step.delayMs = 200 + 50 * (c % 3);
    step.powerOutputs[0] = 1;
    step.ledOutputs[static_cast<std::size_t>(c % 9)] = 1;
    SetLimits(step, product.currentMa, product.voltageV);
  }

  StepSpec& look = model.steps[static_cast<std::size_t>(1 + channels)];  // the operator's visual check
  look.method = static_cast<std::int32_t>(InspectionMethod::CheckOkNg);
  look.powerOutputs[0] = 1;
  look.ledOutputs = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  look.switchInputs[1] = 1;
  model.stepCount = channels + 2;
  return model;
}

}  // namespace

std::string DefaultDeviceName() { return ShiftJis("LED検査カウンタ LC-20"); }

SpecSet DefaultModels() {
  SpecSet set;
  for (int i = 0; i < kMaxModels; ++i) {
    set.models[static_cast<std::size_t>(i)] = MakeModel(i, kProducts[static_cast<std::size_t>(i)]);
  }
  return set;
}

DeviceOptions DefaultOptions() {
  DeviceOptions options;
  for (std::size_t i = 0; i < options.deviceSettings.size(); ++i) {
    // Values above 255 wrap: entry 36 is 255 and entry 37, 262, becomes 6. None of the 44 entries
    // comes out zero.
    options.deviceSettings[i] = static_cast<std::uint8_t>(7 * i + 3);
  }
  return options;
}

}  // namespace vordane::sim
