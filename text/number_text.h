#pragma once
// Numbers as text, independent of the user's locale: "2.5" is written and read as 2.5 under every
// LANG/LC_ALL, whatever the C library's locale was set to.

#include <cstdint>
#include <string>
#include <string_view>

namespace vordane {

// printf-style formatting with the "C" numeric conventions.
std::string FormatC(const char* format, ...) __attribute__((format(VORDANE_PRINTF_FORMAT, 1, 2)));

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

// A parsed value in single precision; values beyond the float range are held at +/-FLT_MAX, so that
// what is shown reads back as the same value.
float NarrowToFloat(double value);

}  // namespace vordane
