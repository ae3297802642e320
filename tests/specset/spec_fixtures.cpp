#include "tests/specset/spec_fixtures.h"

#include <QFile>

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
  // Through Qt, whose Windows side opens the UTF-8 path as such (a narrow path is read in the ANSI
  // code page there, and a checkout's non-ASCII folder name would not be found).
  QFile file(QString::fromUtf8(VORDANE_TEST_DATA "/") + QString::fromStdString(name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return {bytes.begin(), bytes.end()};
}

}  // namespace vordane::test
