#include <QChar>

#include "text/code_page_932.h"
#include "text/code_page_932_table.h"
#include "text/shift_jis.h"

namespace vordane {

// Windows' own converter (WideCharToMultiByte) gives other bytes than the Linux build for some
// characters: the tables of code_page_932_table.h give the same ones.
bool EncodeCodePage932(std::u16string_view text, std::string& out, const RefusedCharacter& onRefused) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t units = (QChar::isHighSurrogate(text[i]) && i + 1 < text.size()) ? 2 : 1;
    const std::optional<std::uint16_t> code =
        units == 1 && !QChar::isSurrogate(text[i]) ? cp932::CodeOf(text[i]) : std::nullopt;
    if (!code) {
      if (!onRefused(text.substr(i, units))) return false;
    } else if (*code > 0xFF) {
      out.push_back(static_cast<char>(*code >> 8));
      out.push_back(static_cast<char>(*code & 0xFF));
    } else {
      out.push_back(static_cast<char>(*code));
    }
    i += units;
  }
  return true;
}

// A byte that starts no character becomes U+FFFD, and the next byte is read on its own.
void DecodeCodePage932(std::string_view bytes, QString& result) {
  constexpr char16_t kReplacement = u'\uFFFD';
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (IsShiftJisLeadByte(byte) && i + 1 < bytes.size()) {
      if (const std::optional<char16_t> pair = cp932::CharacterOfPair(byte, static_cast<std::uint8_t>(bytes[i + 1]))) {
        result.append(QChar(*pair));
        i += 2;
        continue;
      }
    }
    result.append(QChar(cp932::CharacterOfByte(byte).value_or(kReplacement)));
    i += 1;
  }
}

}  // namespace vordane
