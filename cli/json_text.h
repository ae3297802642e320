#pragma once
// Text as a JSON string, for the JSON forms vordanectl writes by hand.

#include <string>
#include <string_view>

namespace vordane::cli {

// Appends `utf8` in double quotes, with quotes, backslashes and control characters (also DEL, the C1 and
// the bidirectional controls of people_text.h) escaped; every other byte as it is.
void AppendJsonString(std::string& out, std::string_view utf8);

// A float as JSON, losslessly: the shortest decimal that reads back to it; infinity, NaN and negative
// zero, which a JSON number cannot carry through Qt's reader, as the string "0x" and the 8 hex digits
// of its IEEE bits.
std::string JsonFloat(float value);

}  // namespace vordane::cli
