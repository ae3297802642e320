#include "cli/json_text.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "text/number_text.h"

namespace vordane::cli {

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (const char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += FormatC("\\u%04X", static_cast<unsigned>(c));
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

std::string JsonFloat(float value) {
  if (std::isfinite(value) && !(value == 0.0f && std::signbit(value))) return ShortestFloatText(value);
  return FormatC("\"0x%08X\"", std::bit_cast<std::uint32_t>(value));
}

}  // namespace vordane::cli
