/*
 * Turns typed text into an int32 or a float, or into nothing when the text is not wholly a number.
 * Both parsers take the same path: Trimmed folds and cuts the text, TakeSign moves the start past
 * a sign, a scan checks the whole remainder, and only then does from_chars convert it. The sign is
 * applied last. outOfRange is only ever set to true, so a caller has to clear it beforehand.
 */
#include "text/form_numbers.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

#include "text/number_text.h"

namespace vordane {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text with the wide forms folded and the blanks around it cut off.
std::string Trimmed(std::string_view utf8) {
  // Folding comes first: the ideographic space becomes an ASCII blank that the loops below can
  // cut.
  std::string text = FoldWideNumberForms(utf8);
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  std::size_t start = 0;
  while (start < end && IsBlank(text[start])) ++start;
  return text.substr(start, end - start);
}

// Steps over a leading sign (from_chars takes none but a minus); true when it is a minus.
bool TakeSign(const std::string& text, std::size_t& start) {
  if (text.empty() || (text[0] != '+' && text[0] != '-')) return false;
  start = 1;
  return text[0] == '-';
}

std::size_t SkipDigits(const std::string& text, std::size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// Whether `text` from `start` on is wholly a decimal number without sign.
bool IsWholeReal(const std::string& text, std::size_t start) {
  std::size_t i = start;
  const std::size_t intStart = i;
  i = SkipDigits(text, i);
  const std::size_t intEnd = i;
  std::size_t fracStart = i, fracEnd = i;
  if (i < text.size() && text[i] == '.') {
    fracStart = i + 1;
    fracEnd = SkipDigits(text, fracStart);
    i = fracEnd;
  }
  // "5." and ".5" pass, a lone "." does not.
  if (intEnd == intStart && fracEnd == fracStart) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    const std::size_t expEnd = SkipDigits(text, e);
    if (expEnd == e) return false;
    i = expEnd;
  }
  return i == text.size();
}

}  // namespace

std::optional<std::int32_t> ParseFormInt(std::string_view utf8, bool* outOfRange) {
  const std::string text = Trimmed(utf8);
  std::size_t start = 0;
  const bool negative = TakeSign(text, start);
  // An empty text or a bare sign leaves nothing after `start`. The digit check also refuses "+-5",
  // whose minus from_chars would accept.
  if (start == text.size() || SkipDigits(text, start) != text.size()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  if (negative) value = -value;
  // A number too long even for int64 leaves `value` at 0, inside the bounds, so the error code is
  // tested as well.
  if (error == std::errc::result_out_of_range || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    if (outOfRange) *outOfRange = true;
    return std::nullopt;
  }
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<float> ParseFormFloat(std::string_view utf8, bool* outOfRange) {
  const std::string text = Trimmed(utf8);
  std::size_t start = 0;
  const bool negative = TakeSign(text, start);
  if (!IsWholeReal(text, start)) return std::nullopt;
  // from_chars reads the plain decimal form in every locale and rounds to the nearest float.
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  // from_chars gives one error for too large and too small: "1e39" has magnitude 40 and is
  // refused, "1e-60" has -59 and becomes zero.
  if (error == std::errc::result_out_of_range && DecimalMagnitude(std::string_view(text).substr(start)) > 0) {
    if (outOfRange) *outOfRange = true;
    return std::nullopt;
  }
  if (error == std::errc::result_out_of_range) {
    value = 0.0f;
  } else if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace vordane
