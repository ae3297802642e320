/*
 * Converts between code page 932 and UTF-16 units by table lookup. Decoding indexes the
 * single-byte and double-byte tables directly. Encoding uses a reverse table of 65536 entries,
 * derived from those two on the first call to CodeOf and kept from then on.
 */
#include "text/code_page_932_table.h"

#include <array>
#include <vector>

namespace vordane::cp932 {
namespace {

struct CodeOfCharacter {
  char16_t character;
  std::uint16_t code;
};

#include "text/code_page_932_table.inc"

constexpr char16_t kNone = 0xFFFF;
constexpr std::uint16_t kNoCode = 0xFFFF;  // no lead byte is 0xFF

// Lead bytes 0x81-0x9F and 0xE0-0xFC, in the table's order.
int LeadIndex(std::uint8_t lead) {
  if (lead >= 0x81 && lead <= 0x9F) return lead - 0x81;
  // The second lead range follows the first without a gap: 0x9F gives 30 and 0xE0 gives 31.
  if (lead >= 0xE0 && lead <= 0xFC) return lead - 0xE0 + (0x9F - 0x81 + 1);
  return -1;
}

// Every character's code: the lowest code that decodes to it, unless the exceptions say otherwise.
const std::vector<std::uint16_t>& Codes() {
  static const std::vector<std::uint16_t> codes = [] {
    std::vector<std::uint16_t> made(0x10000, kNoCode);
    // Counts down so that the lowest byte is written last and wins.
    for (int byte = 0xFF; byte >= 0; --byte) {
      if (kSingleByte[byte] != kNone) made[kSingleByte[byte]] = static_cast<std::uint16_t>(byte);
    }
    for (int lead = 0xFC; lead >= 0x81; --lead) {
      const int index = LeadIndex(static_cast<std::uint8_t>(lead));
      if (index < 0) continue;
      for (int trail = 0xFC; trail >= 0x40; --trail) {
        const char16_t character = kDoubleByte[index][trail - 0x40];
        if (character == kNone) continue;
        std::uint16_t& code = made[character];
        // A single-byte code is never replaced by a pair; among pairs the lowest wins, as both
        // loops count down.
        if (code == kNoCode || code > 0xFF) code = static_cast<std::uint16_t>((lead << 8) | trail);
      }
    }
    // Must come last, to override what the loops chose.
    for (const CodeOfCharacter& exception : kEncodingExceptions) made[exception.character] = exception.code;
    return made;
  }();
  return codes;
}

}  // namespace

std::optional<char16_t> CharacterOfByte(std::uint8_t byte) {
  if (kSingleByte[byte] == kNone) return std::nullopt;
  return kSingleByte[byte];
}

std::optional<char16_t> CharacterOfPair(std::uint8_t lead, std::uint8_t trail) {
  const int index = LeadIndex(lead);
  // The range checks stand before the lookup because they keep both table indexes in bounds.
  if (index < 0 || trail < 0x40 || trail > 0xFC || kDoubleByte[index][trail - 0x40] == kNone) return std::nullopt;
  return kDoubleByte[index][trail - 0x40];
}

std::optional<std::uint16_t> CodeOf(char16_t character) {
  const std::uint16_t code = Codes()[character];
  if (code == kNoCode) return std::nullopt;
  return code;
}

}  // namespace vordane::cp932
