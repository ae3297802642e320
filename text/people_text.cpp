/*
 * Writes the bytes of control characters as \xNN and copies the others unchanged. ForPeople walks
 * the UTF-8 bytes and asks ControlBytesAt at each step how many belong to a control; the QString
 * forms convert to UTF-8 and take the same walk.
 */
#include "text/people_text.h"

#include "text/number_text.h"

namespace vordane {

namespace {

// Whether `utf8` holds at `i` a bidirectional control: the embeddings and overrides U+202A..U+202E
// (E2 80 AA..AE) and the isolates U+2066..U+2069 (E2 81 A6..A9), which reorder what follows them.
bool BidiControlAt(std::string_view utf8, std::size_t i) {
  // A sequence cut off by the end of the text counts as no control.
  if (i + 2 >= utf8.size() || static_cast<unsigned char>(utf8[i]) != 0xE2) return false;
  const auto second = static_cast<unsigned char>(utf8[i + 1]);
  const auto third = static_cast<unsigned char>(utf8[i + 2]);
  return (second == 0x80 && third >= 0xAA && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

}  // namespace

std::size_t ControlBytesAt(std::string_view utf8, std::size_t i) {
  // `i` must lie inside `utf8`; it is not checked here.
  const auto byte = static_cast<unsigned char>(utf8[i]);
  if (byte < 0x20 || byte == 0x7F) return 1;
  if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
      static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
    return 2;
  }
  return BidiControlAt(utf8, i) ? 3 : 0;
}

std::string ForPeople(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const std::size_t control = ControlBytesAt(utf8, i);
    if (control == 0) {
      shown += utf8[i];
      continue;
    }
    for (std::size_t k = 0; k < control; ++k) shown += FormatC("\\x%02X", static_cast<unsigned char>(utf8[i + k]));
    // The loop's own step takes the last byte: U+202E is three bytes, so `i` moves by 2 here.
    i += control - 1;
  }
  return shown;
}

std::string ForPeople(const QString& text) { return ForPeople(text.toStdString()); }

QString PeopleText(const QString& text) { return QString::fromStdString(ForPeople(text)); }

}  // namespace vordane
