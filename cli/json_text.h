#pragma once
// Text as a JSON string, for the JSON forms vordanectl writes by hand.

#include <string>
#include <string_view>

namespace vordane::cli {

// Appends `utf8` in double quotes, with quotes, backslashes and control characters escaped; every other
// byte as it is.
void AppendJsonString(std::string& out, std::string_view utf8);

}  // namespace vordane::cli
