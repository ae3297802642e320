#include "app/file_type_registration_windows.h"

#include <windows.h>
#include <shlobj.h>

#include <QCoreApplication>
#include <QDir>
#include <algorithm>

#include "app/file_type_registration.h"

namespace vordane {
namespace {

// A key's default value, as QSettings names it.
QString DefaultValueOf(const QString& key) { return key + QStringLiteral("/."); }

// Windows' paths and the registry's names know no case: the program started as "c:\program files\..."
// is the one the installer registered as "C:\Program Files\...".
bool Holds(const QSettings& classes, const ClassesEntry& entry) {
  const QVariant value = classes.value(DefaultValueOf(entry.key));
  return value.typeId() == QMetaType::QString && value.toString().compare(entry.value, Qt::CaseInsensitive) == 0;
}

// Whether `key` holds any value or key.
bool HasContent(QSettings& classes, const QString& key) {
  classes.beginGroup(key);
  const bool content = !classes.childKeys().isEmpty() || !classes.childGroups().isEmpty();
  classes.endGroup();
  return content;
}

}  // namespace

std::vector<ClassesEntry> SpecFileTypeEntries(const QString& program) {
  const QString path = QDir::toNativeSeparators(program);
  const QString id = QStringLiteral("setvordane2022.Document");
  return {
      {QStringLiteral(".vrx2022"), id},
      {id, QStringLiteral("set_vordane2022.Document")},
      {id + QStringLiteral("/DefaultIcon"), path + QStringLiteral(",-129")},
      {id + QStringLiteral("/shell/open/command"), QLatin1Char('"') + path + QStringLiteral("\" \"%1\"")},
  };
}

ClassesChange RegisterClasses(const QSettings& machine, QSettings& user, const std::vector<ClassesEntry>& entries) {
  ClassesChange change;
  const bool machineServes = std::all_of(entries.begin(), entries.end(),
                                         [&machine](const ClassesEntry& entry) { return Holds(machine, entry); });
  if (machineServes) {
    const ClassesEntry& extension = entries.front();
    if (Holds(user, extension)) {
      user.remove(DefaultValueOf(extension.key));
      if (!HasContent(user, extension.key)) user.remove(extension.key);
      ++change.removed;
    }
    if (HasContent(user, extension.value)) {
      user.remove(extension.value);
      ++change.removed;
    }
  } else {
    for (const ClassesEntry& entry : entries) {
      if (Holds(user, entry)) continue;
      user.setValue(DefaultValueOf(entry.key), entry.value);
      ++change.written;
    }
  }
  user.sync();
  return change;
}

void RegisterSpecFileType() {
  const QSettings machine(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Classes"), QSettings::NativeFormat);
  QSettings user(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes"), QSettings::NativeFormat);
  const ClassesChange change =
      RegisterClasses(machine, user, SpecFileTypeEntries(QCoreApplication::applicationFilePath()));
  // Explorer takes up a new icon or open command only when told.
  if (change.written + change.removed > 0) ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

}  // namespace vordane
