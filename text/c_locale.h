#pragma once
// The C library's number conversions in the "C" locale whatever locale the program runs in, one
// implementation per platform (number_text.h builds on them).

namespace vordane {

// strtod of a plain decimal number ("-12.5e3"): overflow gives infinity and underflow zero.
double StrtodInCLocale(const char* number);

}  // namespace vordane
