// The Shift_JIS decoder and encoders on arbitrary bytes: decoding never stops (at most one character a
// byte, U+FFFD for what is not Shift_JIS), the characters decoded encode again and read back as the same
// text, a cut never splits a double-byte character, and the bytes read as UTF-16 encode without fault,
// the strict encoder giving what the lossy one does whenever it accepts the text.
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "text/shift_jis.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const QString text = vordane::FromShiftJis(bytes);
  if (static_cast<std::size_t>(text.size()) > size) std::abort();
  const QString decoded = QString(text).remove(QChar(0xFFFD));
  const std::optional<std::string> encoded = vordane::ToShiftJis(decoded);
  if (!encoded || vordane::FromShiftJis(*encoded) != decoded) std::abort();

  for (std::size_t most : {std::size_t{15}, std::size_t{16}, size / 2}) {
    const std::size_t cut = vordane::ShiftJisPrefixLength(bytes, most);
    if (cut > most || cut > size) std::abort();
    // What follows the cut starts a character: the cut walked whole characters from the start.
    std::size_t at = 0;
    while (at < cut) at += vordane::IsShiftJisLeadByte(static_cast<unsigned char>(bytes[at])) ? 2 : 1;
    if (at != cut) std::abort();
  }

  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  const std::string lossy = vordane::ToShiftJisLossy(units);
  // Not QString::fromUtf16, which takes a leading U+FEFF or U+FFFE for a byte order mark.
  const QString unitsText(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
  const std::optional<std::string> strict = vordane::ToShiftJis(unitsText);
  if (strict && *strict != lossy) std::abort();
  return 0;
}
