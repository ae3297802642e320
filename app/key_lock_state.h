#pragma once
// Whether Caps Lock, Num Lock and Scroll Lock are on, where the platform tells: on Linux the keyboard
// LEDs in sysfs, on Windows the key state. nullopt where it cannot be known (a virtual display).

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace vordane {

enum class LockKey { Caps, Num, Scroll };

class KeyLockState {
 public:
  // `ledFolder` holds one folder per LED ("input3::capslock"), each with its "brightness".
  explicit KeyLockState(QString ledFolder = QStringLiteral("/sys/class/leds"));

  // Looks for the keyboards' LEDs again (a keyboard may have been plugged in). Reading a state reads
  // only the LEDs found here, which keeps it cheap enough for every key press.
  void Rescan();
  std::optional<bool> IsOn(LockKey key) const;

 private:
  QString ledFolder_;
  std::array<QStringList, 3> brightnessFiles_;  // by LockKey
};

}  // namespace vordane
