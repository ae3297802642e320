#pragma once
// Shift_JIS (Windows code page 932) text: names and comments are held as these bytes everywhere;
// conversion to and from UTF-16/UTF-8 happens only at the widget and JSON boundaries.

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vordane {

// True for a byte that opens a double-byte character.
bool IsShiftJisLeadByte(unsigned char byte);

// The longest prefix of `text` of at most `maxBytes` bytes that does not split a double-byte character.
std::size_t ShiftJisPrefixLength(std::string_view text, std::size_t maxBytes);

// Decodes code page 932; an invalid byte or pair becomes U+FFFD and decoding goes on.
QString FromShiftJis(std::string_view bytes);

// Encodes to code page 932 with Windows' best-fit forms (U+2212 -> 81 7C, U+00A5 -> 5C).
// A character with no code page 932 form refuses the whole text; `refused` then names it.
std::optional<std::string> ToShiftJis(const QString& text, QString* refused = nullptr);

// Encodes UTF-16 text read from a file; a character without a code page 932 form becomes '?'.
std::string ToShiftJisLossy(std::u16string_view text);

}  // namespace vordane
