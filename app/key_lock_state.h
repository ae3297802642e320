#pragma once
// Whether Caps Lock, Num Lock and Scroll Lock are on, where the platform tells: on Linux the keyboard
// LEDs in sysfs, on Windows the key state. nullopt where it cannot be known (a virtual display).

#include <optional>

namespace vordane {

enum class LockKey { Caps, Num, Scroll };

std::optional<bool> IsLockOn(LockKey key);

}  // namespace vordane
