// The device's options as both command lines read them: what each value gives, and the argument named
// when one is wrong.
#include "device/link_options.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vordane {
namespace {

using std::chrono::milliseconds;

// Each row gives options with their values and expects either the settings or the text naming the
// wrong argument.
TEST(LinkOptions, EveryOptionReadsItsValueAndAWrongOneIsNamed) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> given;
    bool demo;
    LinkSettings read;  // when nothing is wrong
    QString wrong;
  };
  // The settings are filled by position: port, time-out, write time-out, trace, archive, demo.
  // Time-outs must be whole numbers above zero, and 99999999999 is refused too, being beyond a
  // 32-bit integer (2147483647). A port together with demo is wrong, and an unknown option is
  // named without its value.
  const Case cases[] = {
      {{}, false, {}, {}},
      {{{"--port", "/dev/ttyACM3"}}, false, {QStringLiteral("/dev/ttyACM3"), {}, {}, {}, {}, false}, {}},
      {{{"--timeout", "250"}, {"--write-timeout", "9000"}},
       false,
       {{}, milliseconds(250), milliseconds(9000), {}, {}, false},
       {}},
      {{{"--trace", "t.log"}, {"--archive", "postgresql://h/db"}},
       true,
       {{}, {}, {}, QStringLiteral("t.log"), QStringLiteral("postgresql://h/db"), true},
       {}},
      {{{"--timeout", "0"}}, false, {}, QStringLiteral("--timeout 0")},
      {{{"--timeout", "-5"}}, false, {}, QStringLiteral("--timeout -5")},
      {{{"--write-timeout", "1.5"}}, false, {}, QStringLiteral("--write-timeout 1.5")},
      {{{"--timeout", "99999999999"}}, false, {}, QStringLiteral("--timeout 99999999999")},
      {{{"--port", "COM3"}}, true, {}, QStringLiteral("--port COM3")},
      {{{"--model", "3"}}, false, {}, QStringLiteral("--model")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wrong.toStdString());
    // A map holds one value per name and sorts the names, so the order within a row does not reach
    // the reader.
    std::map<QString, QString> given;
    for (const auto& [name, value] : c.given) given[QString::fromLatin1(name)] = QString::fromLatin1(value);
    const LinkSettingsRead read = ReadLinkSettings(given, c.demo);
    EXPECT_EQ(read.wrong, c.wrong);
    // With a wrong argument the settings are not compared, so nothing is promised about them.
    if (!c.wrong.isEmpty()) continue;
    EXPECT_TRUE(read.settings == c.read);
  }
  // Runs over the table itself, so an option added there is covered.
  for (const LinkOption& option : kLinkOptions) EXPECT_TRUE(IsLinkOption(QString::fromLatin1(option.name)));
  EXPECT_FALSE(IsLinkOption(QStringLiteral("--demo")));  // a flag, with no value to skip
  EXPECT_FALSE(IsLinkOption(QStringLiteral("--model")));
}

}  // namespace
}  // namespace vordane
