#pragma once
// Numbers typed into the editor's fields: what the user types must be wholly a number, or it is no
// number at all. (What a box shows is FormatFloatExact's, which reads back as the stored value.)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vordane {

// A whole integer as typed (UTF-8): blanks around it allowed, the full-width forms an input method types
// read as ASCII; nothing else may stand beside the digits. nullopt for any other text, and for a value
// outside the int32 range, which sets `outOfRange` when given.
std::optional<std::int32_t> ParseFormInt(std::string_view utf8, bool* outOfRange = nullptr);

// A whole decimal real as typed, the same way: [sign] digits [. digits] [e [sign] digits]. The result is
// the float nearest to the text; one too small for a float is a zero of its sign. nullopt for any other
// text and for a value beyond the float range (+/-FLT_MAX), which sets `outOfRange` when given. No
// hexadecimal, "inf" or "nan" forms.
std::optional<float> ParseFormFloat(std::string_view utf8, bool* outOfRange = nullptr);

}  // namespace vordane
