#include "cli/json_text.h"

#include <QString>
#include <bit>
#include <cmath>
#include <cstdint>

#include "text/number_text.h"
#include "text/people_text.h"

namespace vordane::cli {

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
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
        // The other controls, DEL, C1's and the bidirectional ones as \uXXXX too: the same text to a
        // program, and nothing a terminal acts on.
        if (const std::size_t control = ControlBytesAt(utf8, i); control > 0) {
          out += FormatC("\\u%04X", QString::fromUtf8(utf8.data() + i, static_cast<qsizetype>(control)).at(0).unicode());
          i += control - 1;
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
