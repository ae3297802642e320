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
// outside the int32 range.
std::optional<std::int32_t> ParseFormInt(std::string_view utf8);

// A whole decimal real as typed, the same way: [sign] digits [. digits] [e [sign] digits]. The result is
// the float nearest to the text; a value beyond the float range is held at +/-FLT_MAX, one too small for
// it is a zero of its sign. No hexadecimal, "inf" or "nan" forms.
std::optional<float> ParseFormFloat(std::string_view utf8);

}  // namespace vordane
