// The JSON form's hex reader on arbitrary text: it accepts exactly an even number of hex digits, what
// it reads is written back as the same digits in upper case, and any bytes written as hex read back.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "cli/hex_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> bytes = vordane::cli::BytesFromHex(text);
  const bool hex = size % 2 == 0 && std::all_of(text.begin(), text.end(), [](char c) {
                     return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
                   });
  if (bytes.has_value() != hex) std::abort();
  if (bytes) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    if (bytes->size() != size / 2 || vordane::cli::HexText(*bytes) != upper) std::abort();
  }
  if (vordane::cli::BytesFromHex(vordane::cli::HexText(text)) != std::string(text)) std::abort();
  return 0;
}
