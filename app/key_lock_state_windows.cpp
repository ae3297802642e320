#include <windows.h>

#include <utility>

#include "app/key_lock_state.h"

namespace vordane {

// Windows keeps the lock keys' state itself: there are no LED files to find.
KeyLockState::KeyLockState(QString ledFolder) : ledFolder_(std::move(ledFolder)) {}

void KeyLockState::Rescan() {}

std::optional<bool> KeyLockState::IsOn(LockKey key) const {
  const int virtualKey = key == LockKey::Caps ? VK_CAPITAL : key == LockKey::Num ? VK_NUMLOCK : VK_SCROLL;
  return (GetKeyState(virtualKey) & 1) != 0;
}

}  // namespace vordane
