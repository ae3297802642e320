/*
 * Converts between UTF-16 and code page 932 bytes, and cuts such bytes between characters. The two
 * encoders differ in what their callback does with a character that has no form: ToShiftJis
 * reports it and returns false, ToShiftJisLossy adds '?' and returns true.
 */
#include "text/shift_jis.h"

#include <vector>

#include "text/code_page_932.h"

namespace vordane {
namespace {

// The view borrows the string's buffer, so `text` has to outlive it.
std::u16string_view AsUtf16(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

bool IsShiftJisLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

std::size_t ShiftJisPrefixLength(std::string_view text, std::size_t maxBytes) {
  std::size_t length = 0;
  while (length < text.size()) {
    const std::size_t width = IsShiftJisLeadByte(static_cast<unsigned char>(text[length])) ? 2 : 1;
    // Of 41 82 A0, a limit of 2 keeps only 41. A lead byte ending the text without its second byte
    // is left out too.
    if (length + width > maxBytes || length + width > text.size()) break;
    length += width;
  }
  return length;
}

QString FromShiftJis(std::string_view bytes) {
  QString result;
  result.reserve(static_cast<qsizetype>(bytes.size()));
  DecodeCodePage932(bytes, result);
  return result;
}

std::optional<std::string> ToShiftJis(const QString& text, QString* refused) {
  std::string out;
  const bool ok = EncodeCodePage932(AsUtf16(text), out, [&](std::u16string_view character) {
    if (refused) *refused = QString::fromUtf16(character.data(), static_cast<qsizetype>(character.size()));
    return false;
  });
  if (!ok) return std::nullopt;
  return out;
}

std::string ToShiftJisLossy(std::u16string_view text) {
  std::string out;
  EncodeCodePage932(text, out, [&](std::u16string_view) {
    out.push_back('?');
    return true;
  });
  return out;
}

}  // namespace vordane
