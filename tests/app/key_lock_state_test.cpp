// The lock keys' states from a keyboard LED folder laid out as sysfs lays it out.
#include "app/key_lock_state.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vordane::test {
namespace {

void SetLed(const QTemporaryDir& folder, const QString& led, const char* brightness) {
  ASSERT_TRUE(QDir(folder.path()).mkpath(led));
  QFile file(folder.filePath(led + QStringLiteral("/brightness")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(brightness);
}

TEST(KeyLockState, ReadsTheLedsFoundAndLooksForNewOnesOnlyWhenAsked) {
  QTemporaryDir leds;
  SetLed(leds, QStringLiteral("input3::capslock"), "1\n");
  SetLed(leds, QStringLiteral("input3::numlock"), "0\n");
  SetLed(leds, QStringLiteral("input3::kana"), "1\n");
  KeyLockState state(leds.path());
  EXPECT_EQ(state.IsOn(LockKey::Caps), std::optional<bool>(true));
  EXPECT_EQ(state.IsOn(LockKey::Num), std::optional<bool>(false));
  EXPECT_EQ(state.IsOn(LockKey::Scroll), std::nullopt);  // no such LED: unknown, not off

  // A key press changes what the LEDs say, which is read each time.
  SetLed(leds, QStringLiteral("input3::capslock"), "0\n");
  EXPECT_EQ(state.IsOn(LockKey::Caps), std::optional<bool>(false));

  // A second keyboard: any keyboard whose LED is lit counts, once the LEDs are looked for again.
  SetLed(leds, QStringLiteral("input9::numlock"), "1\n");
  SetLed(leds, QStringLiteral("input9::scrolllock"), "0\n");
  EXPECT_EQ(state.IsOn(LockKey::Num), std::optional<bool>(false));
  state.Rescan();
  EXPECT_EQ(state.IsOn(LockKey::Num), std::optional<bool>(true));
  EXPECT_EQ(state.IsOn(LockKey::Scroll), std::optional<bool>(false));
}

}  // namespace
}  // namespace vordane::test
