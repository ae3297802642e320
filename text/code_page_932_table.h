#pragma once
// Code page 932 as glibc's iconv converts it ("CP932"), as tables, for a system without that converter:
// Windows' own code page 932 differs from it in best-fit forms, in the bytes 0x80, 0xA0 and 0xFD-0xFF,
// and in which of two codes some characters take. Converting with these tables there gives the bytes
// of the Linux build. The tables are made by scripts/generate-code-page-932-table.

#include <cstdint>
#include <optional>

namespace vordane::cp932 {

// The character of the single byte `byte`, if it is one.
std::optional<char16_t> CharacterOfByte(std::uint8_t byte);
// The character of the two-byte code `lead` `trail`, if it is one.
std::optional<char16_t> CharacterOfPair(std::uint8_t lead, std::uint8_t trail);
// The code of `character`: up to 0xFF a single byte, above it a lead byte (high) and a trail byte (low).
std::optional<std::uint16_t> CodeOf(char16_t character);

}  // namespace vordane::cp932
