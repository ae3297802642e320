/*
 * Formats and parses numbers without the locale, by to_chars, from_chars and digit scans; FormatC
 * alone goes through vsnprintf. The lenient parsers fold wide forms to ASCII, skip blanks and take
 * the longest usable prefix instead of refusing the text. In the other direction, FormatFloatExact
 * tries FormatFixed, reads the text back and turns to ShortestFloatText when the bits differ.
 * DecimalMagnitude tells overflow from underflow, which from_chars reports as the same error.
 */
#include "text/number_text.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <system_error>

namespace vordane {
namespace {

// The blanks of the "C" locale, whatever locale the program runs in.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::size_t SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

std::size_t SkipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i;
}

// The full-width forms besides the digits, which run from U+FF10 (EF BC 90) to U+FF19.
struct WideForm {
  std::string_view utf8;
  char ascii;
};
constexpr WideForm kWideForms[] = {
    {"\xEF\xBC\x8B", '+'}, {"\xEF\xBC\x8D", '-'}, {"\xE2\x88\x92", '-'}, {"\xEF\xBC\x8E", '.'},
    {"\xEF\xBD\x85", 'e'}, {"\xEF\xBC\xA5", 'E'}, {"\xE3\x80\x80", ' '},
};

}  // namespace

std::string FormatC(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list copy;
  // The first vsnprintf uses up `args`, so the copy for a second pass has to be taken before it.
  va_copy(copy, args);
  char small[128];
  const int size = std::vsnprintf(small, sizeof small, format, args);
  std::string result;
  // Up to 127 characters fit beside the terminator; longer text is formatted again at its exact
  // size. A negative size, a formatting error, leaves the result empty.
  if (size >= 0 && static_cast<std::size_t>(size) < sizeof small) {
    result.assign(small, static_cast<std::size_t>(size));
  } else if (size > 0) {
    result.resize(static_cast<std::size_t>(size));
    std::vsnprintf(result.data(), result.size() + 1, format, copy);
  }
  va_end(copy);
  va_end(args);
  return result;
}

std::string FormatFixed(double value, int decimals, int width) {
  decimals = std::max(decimals, 0);
  // The largest double has DBL_MAX_10_EXP + 1 digits before the point; a sign and the point besides.
  std::string text(static_cast<std::size_t>(DBL_MAX_10_EXP + 3 + decimals), '\0');
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
  text.resize(static_cast<std::size_t>(written.ptr - text.data()));
  // The comparison keeps the unsigned difference from wrapping when the text is already wide
  // enough.
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) text.insert(0, width - text.size(), ' ');
  return text;
}

long DecimalMagnitude(std::string_view plain) {
  const std::size_t end = std::min(plain.find_first_of("eE"), plain.size());
  long exponent = 0;
  if (end < plain.size()) {
    std::size_t e = end + 1;
    const bool negative = e < plain.size() && plain[e] == '-';
    if (e < plain.size() && (plain[e] == '+' || plain[e] == '-')) ++e;
    // Held far beyond every type's range, so that no exponent overflows the count.
    for (; e < plain.size(); ++e) exponent = std::min(exponent * 10 + (plain[e] - '0'), 100000L);
    if (negative) exponent = -exponent;
  }
  // Without a point, the end of the digits stands in for it, so "5" has its point at 1.
  const std::size_t point = std::min(plain.find('.'), end);
  const std::size_t lead = plain.find_first_not_of("0.");
  // A zero has no significant digit: the search finds the exponent's letter, as in "0e5", or
  // nothing at all.
  if (lead >= end) return 0;
  // In "0.05e3" the point is at 1 and the 5 at 3, so the place is -(3 - 1 - 1) = -1, and the
  // exponent 3 makes it 2.
  const long place = lead < point ? static_cast<long>(point - lead) : -static_cast<long>(lead - point - 1);
  return place + exponent;
}

std::string FoldWideNumberForms(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::string_view rest = utf8.substr(i);
    // A missing third byte counts as 0, outside the digits' range, so a sequence cut off at the
    // end is copied as it stands.
    const auto third = rest.size() >= 3 ? static_cast<unsigned char>(rest[2]) : 0u;
    if (rest.substr(0, 2) == "\xEF\xBC" && third >= 0x90 && third <= 0x99) {
      out += static_cast<char>('0' + (third - 0x90));
      i += 3;
      continue;
    }
    const auto form = std::find_if(std::begin(kWideForms), std::end(kWideForms),
                                   [&](const WideForm& f) { return rest.substr(0, f.utf8.size()) == f.utf8; });
    if (form != std::end(kWideForms)) {
      out += form->ascii;
      i += form->utf8.size();
    } else {
      out += utf8[i++];
    }
  }
  return out;
}

std::int32_t ParseLenientInt(std::string_view utf8) {
  const std::string folded = FoldWideNumberForms(utf8);
  const std::string_view text = folded;
  std::size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  // One above the int32 maximum, so that "-2147483648" keeps its full value until it is negated.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Held at every step, so no length of digits overflows the int64: "99999999999" stops at
    // 2147483648 and the clamp below makes it 2147483647.
    value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), kLimit);
  }
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

double ParseLenientDouble(std::string_view utf8) {
  const std::string folded = FoldWideNumberForms(utf8);
  const std::string_view text = folded;
  const std::size_t start = SkipBlanks(text);
  std::size_t i = start;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t intStart = i;
  i = SkipDigits(text, i);
  bool digits = i > intStart;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fracStart = i + 1;
    const std::size_t fracEnd = SkipDigits(text, fracStart);
    // A point counts only with a digit on one side of it: "5." and ".5" are numbers, "." is none.
    if (digits || fracEnd > fracStart) {
      digits = true;
      i = fracEnd;
    }
  }
  if (!digits) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    const std::size_t expEnd = SkipDigits(text, e);
    // An exponent without digits is left unread, so "2.5e+" gives 2.5.
    if (expEnd > e) i = expEnd;
  }
  // The number is plain decimal now, which from_chars reads in every locale as the nearest double.
  const std::string_view plain = text.substr(intStart, i - intStart);
  double value = 0.0;
  if (std::from_chars(plain.data(), plain.data() + plain.size(), value).ec == std::errc::result_out_of_range) {
    // "1e400" has magnitude 401 and becomes infinity; "1e-400" has -399 and becomes zero.
    value = DecimalMagnitude(plain) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

std::string ShortestFloatText(float value) {
  char text[32];
  const auto written = std::to_chars(std::begin(text), std::end(text), value);
  // to_chars writes no terminator, so its end pointer bounds the text.
  return {text, written.ptr};
}

std::string FormatFloatExact(float value, int decimals, int width) {
  // The values without digits as the shortest form writes them, unpadded.
  if (!std::isfinite(value)) return ShortestFloatText(value);
  const std::string fixed = FormatFixed(value, decimals, width);
  // from_chars skips no blanks, so the padding is stepped over here.
  const std::size_t start = fixed.find_first_not_of(' ');
  float readBack = 0.0f;
  const auto read = std::from_chars(fixed.data() + start, fixed.data() + fixed.size(), readBack);
  // Bits are compared because == takes -0.0 and 0.0 for equal.
  const bool exact = read.ec == std::errc() && read.ptr == fixed.data() + fixed.size() &&
                     std::bit_cast<std::uint32_t>(readBack) == std::bit_cast<std::uint32_t>(value);
  // 2.85f with one decimal gives "2.8", which reads back as another float, so "2.85" is returned.
  // This second form ignores `width`.
  return exact ? fixed : ShortestFloatText(value);
}

std::optional<float> NearestFloat(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  char text[32];
  const auto written = std::to_chars(std::begin(text), std::end(text), value);
  float result = 0.0f;
  if (std::from_chars(text, written.ptr, result).ec != std::errc()) return std::nullopt;
  return result;
}

float NarrowToFloat(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  // The clamp comes before the cast, as the language does not define narrowing a finite double
  // beyond the float range; 1e39 becomes FLT_MAX.
  return static_cast<float>(std::clamp(value, -kLargest, kLargest));
}

}  // namespace vordane
