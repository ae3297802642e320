#pragma once
// Measurement statistics of the steps: for each step entry of a record that measures, its current and
// its voltage against the limits the device applied to that record. Values are summed about the middle
// of their limits, so that sums over millions of values close to the limits keep the mean and the
// standard deviation exact; a set of limits gets 20 bins between the limits and one below and one above
// them, the same for every record inspected with it, so that histograms add up from summaries.
//
// An entry measures unless its method is one of the CHECK OK/NG methods (codes 2 and 4, whose entries
// hold an operator's choice), and a quantity of it unless both its limits are 0 (not judged). Values and
// limits that are not finite (a device can send them) are counted apart: they make no sum, no bin and
// no capability figure.

#include <QString>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>

#include "archive/archive_query.h"
#include "device/log_record.h"

namespace vordane {

enum class StepQuantity { Current = 0, Voltage = 1 };

// One quantity's lower and upper limit as the device applied them, held as their float bits: two sets
// are the same only when their bits are, NaN as any other value.
struct StepLimits {
  std::uint32_t lowBits = 0;
  std::uint32_t highBits = 0;

  static StepLimits Of(float low, float high) {
    return {std::bit_cast<std::uint32_t>(low), std::bit_cast<std::uint32_t>(high)};
  }
  float low() const { return std::bit_cast<float>(lowBits); }
  float high() const { return std::bit_cast<float>(highBits); }
  bool finite() const;
  // Finite and the upper above the lower: the limits have bins and a capability.
  bool ordered() const;
  // What the values are summed about: the middle of the limits, or 0 for limits that are not finite.
  double center() const;
  // The quanta of the parts of the sums of deviations and of squares that add without rounding: 2^-26
  // of the half width and of its square (rounded down to powers of 2), so that 30 million deviations
  // as large as the half width still add exactly; 0 (no such part) for limits that are not ordered.
  double SumQuantum() const;
  double SquaresQuantum() const;
  friend bool operator==(const StepLimits&, const StepLimits&) = default;
  friend auto operator<=>(const StepLimits&, const StepLimits&) = default;
};

// Between the limits; with the one below and the one above, kStepBins in all.
inline constexpr int kStepBinsWithin = 20;
inline constexpr int kStepBins = kStepBinsWithin + 2;
inline constexpr int kBinBelow = 0;
inline constexpr int kBinAbove = kStepBins - 1;

// The entries the statistics take: 1 .. StepEntries() - 1 whose method measures.
bool EntryMeasures(const LogRecord& record, int entry);
// Whether `quantity` of a measuring entry is judged: its limits are not both 0.
bool QuantityJudged(const StepLimits& limits);
float MeasuredValue(const LogRecord& record, int entry, StepQuantity quantity);
StepLimits AppliedLimits(const LogRecord& record, int entry, StepQuantity quantity);

// The bin of a finite `value`: kBinBelow under the lower limit, kBinAbove over the upper, 1 .. 20 between
// them (the upper limit itself in the last); nullopt for a value between limits that have no bins.
std::optional<int> BinOf(double value, const StepLimits& limits);

// What the summaries keep of the values of one step, quantity and set of limits. Each sum is held in two
// parts: a whole multiple of the limits' quantum (StepLimits::SumQuantum()), which the engine's SUM over
// many rows adds without rounding, and the small rest, whose rounding is too small to matter.
struct StepMoments {
  qint64 values = 0;     // finite values
  qint64 notFinite = 0;  // NaN and infinite values, counted apart
  double sum = 0;        // of (value - center)
  double sumRest = 0;
  double sumSquares = 0;  // of (value - center)²
  double squaresRest = 0;
  double least = 0;  // when values > 0
  double most = 0;
  qint64 below = 0;  // finite values under the lower limit
  qint64 above = 0;  // and over the upper

  // Adds `other`, whose sums are about the same center.
  void Merge(const StepMoments& other);
};

// The moments and bins of values taken one by one, about the center of their limits. Each sum is that
// of exact arithmetic rounded once (Neumaier's summation keeps each addition's rounding error apart).
class StepGathering {
 public:
  void Add(float value, const StepLimits& limits);
  // The sums in their parts for `limits`, those of Add().
  StepMoments Total(const StepLimits& limits) const;
  // The values between the limits, by bin (1 .. 20 as [0] .. [19]).
  const std::array<qint64, kStepBinsWithin>& within() const { return within_; }

 private:
  StepMoments moments_;
  double sumError_ = 0;
  double squaresError_ = 0;
  std::array<qint64, kStepBinsWithin> within_{};
};

// The figures a capability table shows of moments about the center of `limits`.
struct StepFigures {
  std::optional<double> mean;  // at least one value
  std::optional<double> sd;    // sample standard deviation: at least two values
  std::optional<double> shareOutside;
  std::optional<double> cp;  // limits ordered and sd > 0
  std::optional<double> cpk;
};
StepFigures FiguresOf(const StepMoments& moments, const StepLimits& limits);

// A step as the statistics tell steps apart: the model, the entry, the quantity and the limits applied.
struct StepKey {
  ArchivedModel model;
  int entry = 0;
  StepQuantity quantity = StepQuantity::Current;
  StepLimits limits;
  friend bool operator==(const StepKey&, const StepKey&) = default;
};
bool operator<(const StepKey& a, const StepKey& b);

// One row of the capability table: a step inspected with one set of limits.
struct CapabilityRow {
  StepKey key;
  QString firstDate;  // YYYY-MM-DD, of the records with a real date; empty when none has one
  QString lastDate;
  StepMoments all;
  StepMoments ok;  // of the records judged OK (result 0)
};

// The limits a device applied to a step, the period in which it did and to how many records.
struct StepLimitsInUse {
  ArchivedDevice device;
  StepKey key;
  QString firstDate;  // of the records with a real date; empty when none has one
  QString lastDate;
  qint64 records = 0;
};

struct StepHistogram {
  std::array<qint64, kStepBins> bins{};
  StepMoments moments;
};

struct StepDay {
  QString date;  // YYYY-MM-DD
  StepMoments moments;
};

}  // namespace vordane
