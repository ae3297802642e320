// The Windows build's code page 932 tables hold exactly what glibc's iconv "CP932" does, for every
// byte, every two-byte code and every character: the two builds write the same bytes.
#include <iconv.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "text/code_page_932_table.h"

namespace vordane {
namespace {

// Owns one conversion descriptor, hence no copying: a copy would close it twice. Check valid()
// before calling Convert.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // All of `in` converted, or nullopt when iconv stops anywhere.
  std::optional<std::string> Convert(std::string in) {
    // Returns the descriptor to its initial state, so that a conversion that stopped midway cannot
    // affect the next one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::array<char, 16> buffer{};
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    // A lone lead byte such as 0x82 is incomplete input, which iconv reports as -1, so it ends up
    // as nullopt just like an invalid byte.
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
      return std::nullopt;
    }
    return std::string(buffer.data(), buffer.size() - outLeft);
  }

 private:
  iconv_t cd_;
};

// Accepts exactly one UTF-16LE code unit: the bytes 42 30 give U+3042. Two single-byte characters
// in a row convert to four bytes and give nullopt, so they don't pass for one two-byte code.
std::optional<char16_t> OneCharacter(const std::optional<std::string>& utf16) {
  if (!utf16 || utf16->size() != 2) return std::nullopt;
  return static_cast<char16_t>(static_cast<unsigned char>((*utf16)[0]) | static_cast<unsigned char>((*utf16)[1]) << 8);
}

TEST(CodePage932Table, DecodesEveryByteAndPairAsIconv) {
  // Naming the byte order keeps iconv from putting a byte order mark before the character, which
  // would break the two-byte size check.
  Iconv decoder("UTF-16LE", "CP932");
  ASSERT_TRUE(decoder.valid());
  for (int byte = 0; byte < 256; ++byte) {
    const auto expected = OneCharacter(decoder.Convert(std::string(1, static_cast<char>(byte))));
    EXPECT_EQ(cp932::CharacterOfByte(static_cast<std::uint8_t>(byte)), expected) << "byte " << byte;
    for (int trail = 0; trail < 256; ++trail) {
      const std::string pair{static_cast<char>(byte), static_cast<char>(trail)};
      // A byte that is a character by itself cannot lead a pair, so the table must have nothing
      // for it with any trail. For 0x82, which is none alone, iconv decides: trail 0xA0 gives
      // U+3042.
      const auto two = expected ? std::nullopt : OneCharacter(decoder.Convert(pair));
      ASSERT_EQ(cp932::CharacterOfPair(static_cast<std::uint8_t>(byte), static_cast<std::uint8_t>(trail)), two)
          << "code " << byte << " " << trail;
    }
  }
}

TEST(CodePage932Table, EncodesEveryCharacterAsIconv) {
  Iconv encoder("CP932", "UTF-16LE");
  ASSERT_TRUE(encoder.valid());
  for (int character = 0; character < 0x10000; ++character) {
    // Surrogates are halves of a pair and no characters by themselves.
    if (character >= 0xD800 && character <= 0xDFFF) continue;
    // Low byte first, as UTF-16LE wants. The braces build a string of exactly two chars, so the
    // zero byte in U+0041 (41 00) is kept.
    const std::string utf16{static_cast<char>(character & 0xFF), static_cast<char>(character >> 8)};
    const std::optional<std::string> bytes = encoder.Convert(utf16);
    std::optional<std::uint16_t> expected;
    if (bytes && bytes->size() == 1) expected = static_cast<unsigned char>((*bytes)[0]);
    if (bytes && bytes->size() == 2) {
      // The lead byte goes on top: 82 A0 becomes 0x82A0. Without the unsigned casts a negative
      // char would be sign-extended and its high bits would overwrite the lead.
      expected = static_cast<std::uint16_t>(static_cast<unsigned char>((*bytes)[0]) << 8 |
                                            static_cast<unsigned char>((*bytes)[1]));
    }
    ASSERT_EQ(cp932::CodeOf(static_cast<char16_t>(character)), expected) << "U+" << std::hex << character;
  }
}

}  // namespace
}  // namespace vordane
