#include "text/people_text.h"

#include "text/number_text.h"

namespace vordane {

std::string ForPeople(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const bool c1 = byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F &&
                    static_cast<unsigned char>(utf8[i + 1]) >= 0x80;
    if (byte < 0x20 || byte == 0x7F) {
      shown += FormatC("\\x%02X", byte);
    } else if (c1) {
      shown += FormatC("\\xC2\\x%02X", static_cast<unsigned char>(utf8[++i]));
    } else {
      shown += utf8[i];
    }
  }
  return shown;
}

std::string ForPeople(const QString& text) { return ForPeople(text.toStdString()); }

}  // namespace vordane
