#include "text/c_locale.h"
#include "text/number_text.h"

#include <clocale>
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
// runtime's locale's: this thread is held to "C" for the call, as uselocale() does on POSIX.
std::string FormatC(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list copy;
  va_copy(copy, args);
  const int threadMode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "C");
  const int size = __mingw_vsnprintf(nullptr, 0, format, args);
  std::string result(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) __mingw_vsnprintf(result.data(), result.size() + 1, format, copy);
  std::setlocale(LC_NUMERIC, previous.c_str());
  _configthreadlocale(threadMode);
  va_end(copy);
  va_end(args);
  return result;
}

double StrtodInCLocale(const char* number) { return _strtod_l(number, nullptr, CLocale()); }

}  // namespace vordane
