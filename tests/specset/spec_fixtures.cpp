#include "tests/specset/spec_fixtures.h"

#include <fstream>
#include <iterator>

namespace vordane::test {

SpecSet WorkedExampleSet() {
  SpecSet set;
  set.modelCount = 1;
  ModelSpec& model = set.models[0];
  model.SetNameText("AB");
  model.packCount = 100;
  model.stepCount = 1;
  StepSpec& step = model.steps[0];
  step.method = 1;
  step.powerSupply = 0;
  step.delayMs = 500;
  step.currentLow = 10.0f;
  step.currentHigh = 20.0f;
  step.voltageLow = 2.5f;
  step.voltageHigh = 3.5f;
  step.powerOutputs[0] = 1;
  step.ledOutputs[0] = 1;
  step.ledOutputs[1] = 1;
  model.comment = "x";
  return set;
}

std::vector<std::uint8_t> WorkedExampleBytes() { return ReadFixture("worked_example.vrx2022"); }

std::vector<std::uint8_t> ReadFixture(const std::string& name) {
  std::ifstream file(std::string(VORDANE_TEST_DATA) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace vordane::test
