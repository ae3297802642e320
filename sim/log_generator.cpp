/*
 * Makes up an inspection log that is repeatable for the same models, count and seed. GenerateLog
 * walks through the records in time order: Clock moves on and stamps each one, Inspect fills in
 * its steps, and per-model counters supply the pack and total counts. All chance comes from one
 * Dice, so an added, removed or reordered draw changes everything after it.
 */
#include "sim/log_generator.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <random>

namespace vordane::sim {
namespace {

namespace chr = std::chrono;

// std::mt19937's output is fixed by the standard; the distributions are not, so they are made here.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : engine_(seed) {}
  // n must be above zero, since it is the divisor.
  int Below(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }
  // Divides by 2 to the 32nd, so the result is at least 0 and always below 1; Chance(0) is
  // therefore never true.
  double Unit() { return static_cast<double>(engine_()) / 4294967296.0; }
  bool Chance(double p) { return Unit() < p; }

 private:
  std::mt19937 engine_;
};

constexpr int kWorkingDays = 110;  // about five months
constexpr int kShiftSeconds = 8 * 3600 + 30 * 60;
constexpr int kShiftStartSeconds = 8 * 3600 + 30 * 60;

// Working days only: Saturday and Sunday are skipped.
chr::sys_days NextWorkingDay(chr::sys_days day) {
  do {
    day += chr::days{1};
  } while (chr::weekday(day) == chr::Saturday || chr::weekday(day) == chr::Sunday);
  return day;
}

class Clock {
 public:
  explicit Clock(chr::sys_days first) : day_(first) {}
  void Advance(int seconds) {
    secondOfShift_ += seconds;
    // A loop, because a gap can be longer than a shift: with 10 records the mean gap is 336600
    // seconds, which is 11 shifts.
    while (secondOfShift_ >= kShiftSeconds) {
      secondOfShift_ -= kShiftSeconds;
      day_ = NextWorkingDay(day_);
    }
  }
  void Stamp(LogRecord& record) const {
    const chr::year_month_day date(day_);
    // Seconds since midnight, from 08:30:00 to 16:59:59. At 6733 seconds into the shift this is
    // 37333, stamped as 10:22:13.
    const int second = kShiftStartSeconds + secondOfShift_;
    record.year = static_cast<std::int16_t>(static_cast<int>(date.year()) - 1980);
    record.month = static_cast<std::int16_t>(static_cast<unsigned>(date.month()));
    record.day = static_cast<std::int16_t>(static_cast<unsigned>(date.day()));
    record.hour = static_cast<std::int16_t>(second / 3600);
    record.minute = static_cast<std::int16_t>(second / 60 % 60);
    record.second = static_cast<std::int16_t>(second % 60);
  }

 private:
  chr::sys_days day_;
  int secondOfShift_ = 0;
};

// A reading around the middle of the limits; now and then one just outside them.
float Measure(Dice& dice, float low, float high, bool outside) {
  const double middle = (low + high) / 2.0;
  const double half = (high - low) / 2.0;
  // A share of half the limit range. For 18 to 22, a good reading stays within 1.9 of 20, while a
  // bad one is 2.04 to 2.24 away, clear of the limit on either side.
  const double spread = outside ? 1.02 + 0.1 * dice.Unit() : 0.95 * dice.Unit();
  return static_cast<float>(middle + (dice.Chance(0.5) ? spread : -spread) * half);
}

// Fills the steps; returns whether every step passed.
bool Inspect(Dice& dice, const ModelSpec& model, LogRecord& record, int stopAfter) {
  bool pass = true;
  for (int s = 0; s < record.stepCount; ++s) {
    const StepSpec& step = model.steps[static_cast<std::size_t>(s)];
    const auto i = static_cast<std::size_t>(s);
    record.stepMethod[i] = step.method;
    record.currentLimit[i] = {step.currentLow, step.currentHigh};
    record.voltageLimit[i] = {step.voltageLow, step.voltageHigh};
    // Skipped steps already have their method and limits, but their readings and result stay as in
    // the fresh record and do not count towards pass.
    if (s > stopAfter) continue;  // the inspection ended before this step
    if (step.method == kCheckOkNgMethod) {
      record.stepResult[i] = dice.Chance(0.01) ? 1 : 0;
    } else if (step.currentHigh > 0.0f) {
      const bool currentOut = dice.Chance(0.01);
      const bool voltageOut = dice.Chance(0.005);
      record.current[i] = Measure(dice, step.currentLow, step.currentHigh, currentOut);
      record.voltage[i] = Measure(dice, step.voltageLow, step.voltageHigh, voltageOut);
      // Bit 0 marks the current and bit 1 the voltage, so 3 means both were out. A step with no
      // check and no current limit keeps its initial result.
      record.stepResult[i] = (currentOut ? 1 : 0) | (voltageOut ? 2 : 0);
    }
    pass = pass && record.stepResult[i] == 0;
  }
  return pass;
}

}  // namespace

std::vector<LogRecord> GenerateLog(const SpecSet& models, int recordCount, std::uint32_t seed) {
  Dice dice(seed);
  std::vector<LogRecord> log;
  log.reserve(static_cast<std::size_t>(std::max(recordCount, 0)));
  Clock clock(chr::sys_days(chr::year{2023} / chr::April / 3));
  const int modelCount = std::max(1, ClampCount(models.modelCount, kMaxModels));
  const double meanGap = double{kWorkingDays} * kShiftSeconds / std::max(recordCount, 1);
  // About three lots per model: 500 records and 20 models give lots of 8, taking slots 0, 7, 14,
  // 1, 8 and so on. The minimum of 1 keeps the division by lotSize valid for short logs.
  const int lotSize = std::max(1, recordCount / (3 * modelCount));
  std::array<int, kMaxModels> packed{};
  std::array<int, kMaxModels> total{};

  for (int n = 0; n < recordCount; ++n) {
    // Lots step through the models with a stride coprime to 20, so every model gets its turn.
    const int lot = n / lotSize;
    const int slot = (lot * 7) % modelCount;
    const ModelSpec& model = models.models[static_cast<std::size_t>(slot)];
    LogRecord record;
    // Between half and one and a half times the mean gap. The added second makes time move forward
    // even when a huge count brings the gap below one second.
    clock.Advance(static_cast<int>(meanGap * (0.5 + dice.Unit())) + 1);
    clock.Stamp(record);
    record.no = n;
    record.modelIndex = slot;
    record.modelName = model.name;
    record.stepCount = ClampCount(model.stepCount, kLogStepEntries);
    record.device = 1;
    const bool interrupted = dice.Chance(0.01) && record.stepCount > 1;
    // An interrupted run always misses at least its last step: with 4 steps the last one run is 0,
    // 1 or 2. Otherwise stepCount lies past the last index, so nothing is skipped.
    const int stopAfter = interrupted ? dice.Below(record.stepCount - 1) : record.stepCount;
    const bool pass = Inspect(dice, model, record, stopAfter);
    record.result = interrupted ? 2 : (pass ? 0 : 1);
    auto& inPack = packed[static_cast<std::size_t>(slot)];
    auto& good = total[static_cast<std::size_t>(slot)];
    if (record.result == 0) {
      // Counts from 1 to packCount and starts over: with packs of 100, 99 becomes 100 and 100
      // becomes 1. Without a pack size it just keeps counting.
      inPack = model.packCount > 0 ? inPack % model.packCount + 1 : inPack + 1;
      ++good;
    }
    // Failed and interrupted records repeat the model's previous counts. The counters belong to
    // the model, not the lot, so they carry on when its next lot comes.
    record.count = inPack;
    record.sum = good;
    log.push_back(record);
  }
  return log;
}

}  // namespace vordane::sim
