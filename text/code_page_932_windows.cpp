#include <windows.h>

#include "text/code_page_932.h"
#include "text/shift_jis.h"

namespace vordane {

bool EncodeCodePage932(std::u16string_view text, std::string& out, const RefusedCharacter& onRefused) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t units = (QChar::isHighSurrogate(text[i]) && i + 1 < text.size()) ? 2 : 1;
    BOOL usedDefault = FALSE;
    char buffer[8];
    const int n = WideCharToMultiByte(932, 0, reinterpret_cast<LPCWCH>(text.data() + i), static_cast<int>(units),
                                      buffer, sizeof buffer, nullptr, &usedDefault);
    if (n <= 0 || usedDefault) {
      if (!onRefused(text.substr(i, units))) return false;
    } else {
      out.append(buffer, static_cast<std::size_t>(n));
    }
    i += units;
  }
  return true;
}

void DecodeCodePage932(std::string_view bytes, QString& result) {
  constexpr char16_t kReplacement = u'\uFFFD';
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t width =
        (IsShiftJisLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size()) ? 2 : 1;
    wchar_t wide[2];
    const int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data() + i, static_cast<int>(width), wide, 2);
    if (n > 0) {
      result.append(QString::fromWCharArray(wide, n));
      i += width;
    } else {
      result.append(QChar(kReplacement));
      i += 1;
    }
  }
}

}  // namespace vordane
