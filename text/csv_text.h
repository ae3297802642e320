#pragma once
// Shared rules of the program's CSV files: a field that holds a comma, a double quote, CR or LF is
// enclosed in double quotes with inner quotes doubled; every other field goes out byte for byte.

#include <string>
#include <string_view>

namespace vordane {

void AppendCsvField(std::string& out, std::string_view field);

// Text-mode line ends: every LF that is not already preceded by CR becomes CR LF, so lines end with
// CR LF and a comment's own CR LF is not doubled.
std::string ToCrLf(std::string_view text);

}  // namespace vordane
