// The window's command line reads the device's options as vordanectl reads them.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "tests/support/link_option_cases.h"

namespace vordane {
namespace {

TEST(CommandLine, TheDeviceOptionsReadAsVordanectlReadsThem) {
  for (const test::LinkOptionCase& c : test::LinkOptionCases()) {
    SCOPED_TRACE(c.words.join(QLatin1Char(' ')).toStdString());
    // The first word stands for the program name and a file name follows the options. An option
    // that took one word too many or too few would thus show in options.file as well.
    const StartOptions options = ParseCommandLine(QStringList{QStringLiteral("set_vordane2022")} + c.words +
                                                  QStringList{QStringLiteral("a.vrx2022")});
    EXPECT_EQ(options.port, c.settings.port);
    // Where a case sets no timeout the default is expected, so an absent option must not yield
    // zero.
    EXPECT_EQ(options.timeout, c.settings.timeout.value_or(kDefaultDeviceTimeout));
    EXPECT_EQ(options.writeTimeout, c.settings.writeTimeout.value_or(kDefaultWriteTimeout));
    EXPECT_EQ(options.trace, c.settings.trace);
    EXPECT_EQ(options.archive, c.settings.archive);
    EXPECT_EQ(options.demo, c.settings.demo);
    EXPECT_EQ(options.file, QStringLiteral("a.vrx2022"));
  }
}

}  // namespace
}  // namespace vordane
