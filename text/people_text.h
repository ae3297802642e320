#pragma once
// Text printed for people on a terminal (names, comments, paths, a device's answers, messages): control
// characters are shown as \xNN, so that text from a device or a file cannot move the cursor, retitle
// the terminal or hide what follows. CSV and JSON outputs keep their bytes and do not pass through here.

#include <QString>
#include <string>
#include <string_view>

namespace vordane {

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, two bytes in UTF-8) of `utf8` as \xNN.
std::string ForPeople(std::string_view utf8);
std::string ForPeople(const QString& text);

}  // namespace vordane
