#include "text/c_locale.h"
#include "text/number_text.h"

#include <cstdarg>
#include <cstdio>
#include <locale.h>
#include <stdlib.h>
#include <string>

namespace vordane {
namespace {

_locale_t CLocale() {
  static const _locale_t locale = _create_locale(LC_ALL, "C");
  return locale;
}

}  // namespace

// MinGW's own C99 printf, the same on every Windows and under Wine. Its decimal point is the C
// runtime's, which the program never moves from "C" on Windows (Qt sets the locale only on Unix).
std::string FormatC(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list copy;
  va_copy(copy, args);
  const int size = __mingw_vsnprintf(nullptr, 0, format, args);
  std::string result(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) __mingw_vsnprintf(result.data(), result.size() + 1, format, copy);
  va_end(copy);
  va_end(args);
  return result;
}

double StrtodInCLocale(const char* number) { return _strtod_l(number, nullptr, CLocale()); }

}  // namespace vordane
