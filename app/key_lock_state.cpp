#include "app/key_lock_state.h"

#include <QDir>
#include <QFile>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace vordane {

KeyLockState::KeyLockState(QString ledFolder) : ledFolder_(std::move(ledFolder)) { Rescan(); }

void KeyLockState::Rescan() {
  for (QStringList& files : brightnessFiles_) files.clear();
#ifndef Q_OS_WIN
  const QDir leds(ledFolder_);
  const QLatin1String suffixes[] = {QLatin1String("::capslock"), QLatin1String("::numlock"),
                                    QLatin1String("::scrolllock")};
  // One listing, matched by hand: name filters would compile a pattern for each key.
  for (const QString& entry : leds.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot)) {
    for (std::size_t key = 0; key < brightnessFiles_.size(); ++key) {
      if (!entry.endsWith(suffixes[key])) continue;
      brightnessFiles_[key].append(leds.filePath(entry + QStringLiteral("/brightness")));
    }
  }
#endif
}

std::optional<bool> KeyLockState::IsOn(LockKey key) const {
#ifdef Q_OS_WIN
  // Windows keeps the lock keys' state itself: there are no LED files to find.
  const int virtualKey = key == LockKey::Caps ? VK_CAPITAL : key == LockKey::Num ? VK_NUMLOCK : VK_SCROLL;
  return (GetKeyState(virtualKey) & 1) != 0;
#else
  const QStringList& files = brightnessFiles_[static_cast<std::size_t>(key)];
  if (files.isEmpty()) return std::nullopt;
  for (const QString& path : files) {
    QFile brightness(path);
    if (brightness.open(QIODevice::ReadOnly) && brightness.readAll().trimmed() != "0") return true;
  }
  return false;
#endif
}

}  // namespace vordane
