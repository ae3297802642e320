#pragma once
// The spec file type in Windows' registry, below Software\Classes: the installer writes it for the
// machine (HKLM), the program for its user (HKCU) at every start, so that a program unpacked from the
// zip opens its files too. The user's entries are written only where they differ from what they should
// be, and not at all while the machine's serve: a copy of the user's own would hide them and stay behind
// when the program is uninstalled.

#include <QSettings>
#include <QString>
#include <vector>

namespace vordane {

// A key below Software\Classes ('/' between its parts, as QSettings takes it) and its default value.
struct ClassesEntry {
  QString key;
  QString value;
};

// What makes `program` (its full path) the one that opens spec files, with its spec file icon (129).
std::vector<ClassesEntry> SpecFileTypeEntries(const QString& program);

struct ClassesChange {
  int written = 0;  // values written for the user
  int removed = 0;  // keys or values of the user's removed because the machine's serve
};

// `machine` and `user` are QSettings on a Software\Classes key each; `entries` as SpecFileTypeEntries
// gives them: the extension's first, naming the type, whose own key holds the others. When the
// machine's hold every entry, the user's copies go: the type's key whole, whatever it holds (a copy for
// a program unpacked elsewhere too), and the extension's value while it names the type (another
// program's claim stays). Otherwise each entry that the user's do not hold is written.
ClassesChange RegisterClasses(const QSettings& machine, QSettings& user, const std::vector<ClassesEntry>& entries);

}  // namespace vordane
