#pragma once
// Text printed for people on a terminal (names, comments, paths, a device's answers, messages): control
// characters are shown as \xNN, so that text from a device or a file cannot move the cursor, retitle
// the terminal, hide what follows or show it in another order. CSV and JSON outputs keep their bytes and do not pass through here.

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

namespace vordane {

// C0 controls, DEL, the C1 controls (U+0080 to U+009F, two bytes in UTF-8) and the bidirectional
// controls (U+202A to U+202E, U+2066 to U+2069, three bytes) of `utf8` as \xNN, each byte.
std::string ForPeople(std::string_view utf8);
// The bytes of such a control at `i` in `utf8` (1, 2 or 3), or 0 when there is none.
std::size_t ControlBytesAt(std::string_view utf8, std::size_t i);
std::string ForPeople(const QString& text);
// The same for a widget's text.
QString PeopleText(const QString& text);

}  // namespace vordane
