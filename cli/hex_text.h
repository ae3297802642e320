#pragma once
// Bytes as hexadecimal text, two digits a byte: how the JSON form keeps bytes that text cannot carry.

#include <optional>
#include <string>
#include <string_view>

namespace vordane::cli {

// Upper-case digits.
std::string HexText(std::string_view bytes);

// Either case; nothing for an odd number of digits or a character that is not a hex digit.
std::optional<std::string> BytesFromHex(std::string_view hex);

}  // namespace vordane::cli
