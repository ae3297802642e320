#include "text/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>
#include <system_error>

#include "text/c_locale.h"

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

std::string FoldWideNumberForms(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::string_view rest = utf8.substr(i);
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
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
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
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t intStart = i;
  i = SkipDigits(text, i);
  bool digits = i > intStart;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fracStart = i + 1;
    const std::size_t fracEnd = SkipDigits(text, fracStart);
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
    if (expEnd > e) i = expEnd;
  }
  // The prefix is plain decimal now, so strtod in the "C" locale reads exactly it; overflow gives
  // infinity and underflow zero.
  const std::string number(text.substr(start, i - start));
  return StrtodInCLocale(number.c_str());
}

std::string ShortestFloatText(float value) {
  char text[32];
  const auto written = std::to_chars(std::begin(text), std::end(text), value);
  return {text, written.ptr};
}

std::string FormatFloatExact(float value, int decimals, int width) {
  // printf's text for a non-finite value differs between C libraries; the shortest form's does not.
  if (!std::isfinite(value)) return ShortestFloatText(value);
  const std::string fixed = FormatC("%*.*f", width, decimals, static_cast<double>(value));
  const std::size_t start = fixed.find_first_not_of(' ');
  float readBack = 0.0f;
  const auto read = std::from_chars(fixed.data() + start, fixed.data() + fixed.size(), readBack);
  const bool exact = read.ec == std::errc() && read.ptr == fixed.data() + fixed.size() &&
                     std::bit_cast<std::uint32_t>(readBack) == std::bit_cast<std::uint32_t>(value);
  return exact ? fixed : ShortestFloatText(value);
}

float NarrowToFloat(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(value, -kLargest, kLargest));
}

}  // namespace vordane
