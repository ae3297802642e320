#include "archive/step_statistics.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace vordane {
namespace {

// The other method whose entries carry an operator's OK/NG choice: CHECK OK/NG(NGSTOP).
constexpr std::int32_t kCheckOkNgNgStopMethod = 4;

}  // namespace

bool StepLimits::finite() const { return std::isfinite(low()) && std::isfinite(high()); }

bool StepLimits::ordered() const { return finite() && high() > low(); }

double StepLimits::center() const {
  // Two floats add exactly in a double, and halving is exact.
  return finite() ? (static_cast<double>(low()) + static_cast<double>(high())) / 2.0 : 0.0;
}

namespace {

constexpr int kQuantumBits = 26;

int HalfWidthExponent(const StepLimits& limits) {
  return std::ilogb((static_cast<double>(limits.high()) - static_cast<double>(limits.low())) / 2.0);
}

// `value` split into a whole multiple of `quantum` (none when it is 0) and the rest.
std::pair<double, double> Split(double value, double quantum) {
  if (!(quantum > 0)) return {value, 0.0};
  const double whole = std::nearbyint(value / quantum) * quantum;
  return {whole, value - whole};
}

}  // namespace

double StepLimits::SumQuantum() const {
  return ordered() ? std::ldexp(1.0, HalfWidthExponent(*this) - kQuantumBits) : 0.0;
}

double StepLimits::SquaresQuantum() const {
  return ordered() ? std::ldexp(1.0, 2 * HalfWidthExponent(*this) - kQuantumBits) : 0.0;
}

bool EntryMeasures(const LogRecord& record, int entry) {
  if (entry < 1 || entry >= record.StepEntries()) return false;
  const std::int32_t method = record.stepMethod[static_cast<std::size_t>(entry)];
  return method != kCheckOkNgMethod && method != kCheckOkNgNgStopMethod;
}

bool QuantityJudged(const StepLimits& limits) { return !(limits.low() == 0.0f && limits.high() == 0.0f); }

float MeasuredValue(const LogRecord& record, int entry, StepQuantity quantity) {
  const auto s = static_cast<std::size_t>(entry);
  return quantity == StepQuantity::Current ? record.current[s] : record.voltage[s];
}

StepLimits AppliedLimits(const LogRecord& record, int entry, StepQuantity quantity) {
  const auto s = static_cast<std::size_t>(entry);
  const std::array<float, 2>& limits =
      quantity == StepQuantity::Current ? record.currentLimit[s] : record.voltageLimit[s];
  return StepLimits::Of(limits[0], limits[1]);
}

std::optional<int> BinOf(double value, const StepLimits& limits) {
  const double low = limits.low();
  const double high = limits.high();
  if (value < low) return kBinBelow;
  if (value > high) return kBinAbove;
  if (!limits.ordered()) return std::nullopt;
  const int within = static_cast<int>((value - low) / (high - low) * kStepBinsWithin);
  return 1 + std::clamp(within, 0, kStepBinsWithin - 1);
}

void StepMoments::Merge(const StepMoments& other) {
  if (other.values > 0) {
    least = values > 0 ? std::min(least, other.least) : other.least;
    most = values > 0 ? std::max(most, other.most) : other.most;
  }
  values += other.values;
  notFinite += other.notFinite;
  sum += other.sum;
  sumRest += other.sumRest;
  sumSquares += other.sumSquares;
  squaresRest += other.squaresRest;
  below += other.below;
  above += other.above;
}

namespace {

void AddCompensated(double& sum, double& error, double value) {
  const double total = sum + value;
  error += std::abs(sum) >= std::abs(value) ? (sum - total) + value : (value - total) + sum;
  sum = total;
}

}  // namespace

void StepGathering::Add(float value, const StepLimits& limits) {
  if (!std::isfinite(value)) {
    ++moments_.notFinite;
    return;
  }
  const double x = value;
  const double deviation = x - limits.center();  // exact: both are floats of about the same size
  const double square = deviation * deviation;
  AddCompensated(moments_.sum, sumError_, deviation);
  AddCompensated(moments_.sumSquares, squaresError_, square);
  squaresError_ += std::fma(deviation, deviation, -square);  // the square's own rounding
  moments_.least = moments_.values == 0 ? x : std::min(moments_.least, x);
  moments_.most = moments_.values == 0 ? x : std::max(moments_.most, x);
  ++moments_.values;
  const std::optional<int> bin = BinOf(x, limits);
  if (bin == kBinBelow) {
    ++moments_.below;
  } else if (bin == kBinAbove) {
    ++moments_.above;
  } else if (bin) {
    ++within_[static_cast<std::size_t>(*bin - 1)];
  }
}

StepMoments StepGathering::Total(const StepLimits& limits) const {
  StepMoments total = moments_;
  const auto [sum, sumRest] = Split(moments_.sum, limits.SumQuantum());
  const auto [squares, squaresRest] = Split(moments_.sumSquares, limits.SquaresQuantum());
  total.sum = sum;
  total.sumRest = sumRest + sumError_;
  total.sumSquares = squares;
  total.squaresRest = squaresRest + squaresError_;
  return total;
}

namespace {

// A double-length number: its value is hi + lo, |lo| at most half an ulp of hi. What follows keeps the
// sums' cancelling parts exact, so that a mean far from the center does not cost the spread its digits.
struct Twofold {
  double hi = 0;
  double lo = 0;
};

Twofold TwoSum(double a, double b) {
  const double sum = a + b;
  const double back = sum - a;
  return {sum, (a - (sum - back)) + (b - back)};
}

// (a.hi + a.lo) / n, for a count n that a double holds exactly.
Twofold Divided(const Twofold& a, double n) {
  const double quotient = a.hi / n;
  const double remainder = std::fma(-quotient, n, a.hi);  // exact
  return TwoSum(quotient, (remainder + a.lo) / n);
}

}  // namespace

StepFigures FiguresOf(const StepMoments& moments, const StepLimits& limits) {
  StepFigures figures;
  if (moments.values <= 0) return figures;
  const auto n = static_cast<double>(moments.values);
  const Twofold sum = TwoSum(moments.sum, moments.sumRest);
  const Twofold offset = Divided(sum, n);
  figures.mean = limits.center() + (offset.hi + offset.lo);
  figures.shareOutside = static_cast<double>(moments.below + moments.above) / n;
  if (moments.values < 2) return figures;
  // The squares about the mean: the squares about the center less sum × offset, both of which grow with
  // the mean's distance from the center; the difference is taken of their double-length forms.
  const double product = sum.hi * offset.hi;
  const double productLo = std::fma(sum.hi, offset.hi, -product) + sum.hi * offset.lo + sum.lo * offset.hi;
  const Twofold squares = TwoSum(moments.sumSquares, -product);
  const double spread = squares.hi + (squares.lo + moments.squaresRest - productLo);
  figures.sd = std::sqrt(std::max(spread, 0.0) / (n - 1.0));
  if (!limits.ordered() || !(*figures.sd > 0.0)) return figures;
  // The distance to the nearer limit from the center's offset, not from the mean's rounded sum.
  const double halfWidth = (static_cast<double>(limits.high()) - static_cast<double>(limits.low())) / 2.0;
  const Twofold distance = offset.hi < 0 ? Twofold{-offset.hi, -offset.lo} : offset;
  const Twofold nearer = TwoSum(halfWidth, -distance.hi);
  figures.cp = halfWidth / (3.0 * *figures.sd);
  figures.cpk = (nearer.hi + (nearer.lo - distance.lo)) / (3.0 * *figures.sd);
  return figures;
}

bool operator<(const StepKey& a, const StepKey& b) {
  return std::tie(a.model.slot, a.model.name, a.entry, a.quantity, a.limits) <
         std::tie(b.model.slot, b.model.name, b.entry, b.quantity, b.limits);
}

}  // namespace vordane
