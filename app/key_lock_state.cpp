#include "app/key_lock_state.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <QDir>
#include <QFile>
#endif

namespace vordane {

std::optional<bool> IsLockOn(LockKey key) {
#ifdef _WIN32
  const int virtualKey = key == LockKey::Caps ? VK_CAPITAL : key == LockKey::Num ? VK_NUMLOCK : VK_SCROLL;
  return (GetKeyState(virtualKey) & 1) != 0;
#else
  const char* suffix = key == LockKey::Caps ? "*::capslock" : key == LockKey::Num ? "*::numlock" : "*::scrolllock";
  const QDir leds(QStringLiteral("/sys/class/leds"));
  const QStringList entries = leds.entryList({QString::fromLatin1(suffix)}, QDir::Dirs | QDir::System);
  if (entries.isEmpty()) return std::nullopt;
  for (const QString& entry : entries) {
    QFile brightness(leds.filePath(entry + QStringLiteral("/brightness")));
    if (brightness.open(QIODevice::ReadOnly) && brightness.readAll().trimmed() != "0") return true;
  }
  return false;
#endif
}

}  // namespace vordane
