/*
 * Formats and parses numbers with the calling thread switched to the "C" locale for the length of
 * the call, then puts back the locale it had before.
 */
#include "text/c_locale.h"
#include "text/number_text.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace vordane {
namespace {

locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

std::string FormatC(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list copy;
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_copy(copy, args);
  const locale_t previous = uselocale(CLocale());
  char small[128];
  const int size = std::vsnprintf(small, sizeof small, format, args);
  std::string result;
  // Up to 127 characters fit beside the terminator; longer text is formatted again at its exact
  // size, and an error leaves the result empty.
  if (size >= 0 && static_cast<std::size_t>(size) < sizeof small) {
    result.assign(small, static_cast<std::size_t>(size));
  } else if (size > 0) {
    result.resize(static_cast<std::size_t>(size));
    std::vsnprintf(result.data(), result.size() + 1, format, copy);
  }
  uselocale(previous);
  va_end(copy);
  va_end(args);
  return result;
}

double StrtodInCLocale(const char* number) {
  const locale_t previous = uselocale(CLocale());
  const double value = std::strtod(number, nullptr);
  uselocale(previous);
  return value;
}

}  // namespace vordane
