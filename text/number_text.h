#pragma once
// Numbers as text, independent of the user's locale: "2.5" is written and read as 2.5 under every
// LANG/LC_ALL, whatever the C library's locale was set to.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

// MinGW's C99 printf (which FormatC's vsnprintf is there) is checked as its own kind; elsewhere the
// C library's printf is the C99 one.
#ifdef __MINGW_PRINTF_FORMAT
#define VORDANE_PRINTF_FORMAT __MINGW_PRINTF_FORMAT
#else
#define VORDANE_PRINTF_FORMAT printf
#endif

namespace vordane {

// printf-style formatting of integers and text, which printf writes the same in every locale.
std::string FormatC(const char* format, ...) __attribute__((format(VORDANE_PRINTF_FORMAT, 1, 2)));
// printf's decimal point is the locale's, so a floating-point value goes through FormatFixed instead.
// clang-format off
template <typename... Args>
  requires(std::is_floating_point_v<Args> || ...)
std::string FormatC(const char* format, Args... args) = delete;
// clang-format on

// A real with `decimals` (0 or more) decimals, padded with spaces to `width`: the text printf's
// "%*.*f" gives in the "C" locale, rounded from the exact binary value ("inf", "-inf", "nan", "-nan"
// for the values without digits).
std::string FormatFixed(double value, int decimals, int width = 0);

// The parsers below take UTF-8 and read the full-width forms an input method types (digits, plus,
// minus, full stop, e/E and the ideographic space, U+2212 minus too) as their ASCII forms.
std::string FoldWideNumberForms(std::string_view utf8);

// Lenient decimal integer: leading white space skipped, optional sign, digits up to the first other
// character; 0 when there is no number. Held to the int32 range instead of overflowing.
std::int32_t ParseLenientInt(std::string_view text);

// Lenient decimal real: leading white space skipped, then the longest prefix made of an optional sign,
// digits, a full stop and digits, and an optional exponent; 0 when there is no number.
// No hexadecimal, "inf" or "nan" forms. A value too large for a double gives +/-infinity.
double ParseLenientDouble(std::string_view text);

// The shortest decimal that reads back to the same float ("0.1", "2.87", "1e-07"); "inf", "-inf",
// "nan" and "-0" for the values without a plain decimal form.
std::string ShortestFloatText(float value);

// A float as a form shows it, with `decimals` (0 or more) decimals as "%.1f" or "%.2f" would, when that
// text reads back to the same float bit for bit; otherwise the shortest decimal that does ("2.85" for
// 2.85f with one decimal, "1e-30"), so that what is shown is what the value holds. The infinities are
// "inf" and "-inf", a NaN "nan" or "-nan" (its payload is not shown).
// With a `width`, the decimal text is padded to it as "%4.1f" pads (" 2.5").
std::string FormatFloatExact(float value, int decimals, int width = 0);

// The power of ten of the leading significant digit of a plain decimal real without sign (digits
// [. digits] [e [sign] digits]), counted so that "5" is 1, "0.5" 0 and "0.05e3" 2; 0 for a zero. It
// tells a value beyond a type's range (above 0) from one below it.
long DecimalMagnitude(std::string_view plain);

// The float a decimal stands for, given the double it was read into (a JSON number, say). Narrowing that
// double would round twice; reading the double's shortest decimal as a float rounds once, so any decimal
// of up to 15 significant digits gives the float nearest to it. Nothing when the value lies beyond the
// float range.
std::optional<float> NearestFloat(double value);

// A parsed value in single precision; values beyond the float range are held at +/-FLT_MAX, so that
// what is shown reads back as the same value.
float NarrowToFloat(double value);

}  // namespace vordane
