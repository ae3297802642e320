// vordanectl's words: the device's options read as the window reads them, and the word a usage error
// names.
#include "cli/parsed_args.h"

#include <gtest/gtest.h>

#include "tests/support/link_option_cases.h"

namespace vordane::cli {
namespace {

// Each shared case pairs a list of words with the settings they must give.
TEST(ParsedArgs, TheDeviceOptionsReadAsTheWindowReadsThem) {
  for (const test::LinkOptionCase& c : test::LinkOptionCases()) {
    SCOPED_TRACE(c.words.join(QLatin1Char(' ')).toStdString());
    const ParsedArgs parsed = ParseDeviceArgs(c.words, {QStringLiteral("--archive")});
    // The cases hold options only, so no positional word may be left over; `wrong` tells what was
    // not accepted.
    ASSERT_TRUE(parsed.Fits(0)) << parsed.wrong.toStdString();
    const LinkSettingsRead read = DeviceSettingsOf(parsed);
    EXPECT_EQ(read.wrong, QString());
    EXPECT_TRUE(read.settings == c.settings);
  }
}

// Fits() and Misfit() get the same count of expected positional words. A missing word gives false
// with an empty name, while a surplus one is named: with one expected, "a" fits and "b" is
// reported.
TEST(ParsedArgs, TheWordAUsageErrorNames) {
  const auto words = [](std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* word : list) out.append(QString::fromUtf8(word));
    return out;
  };
  struct Case {
    QStringList args;
    qsizetype positional;
    bool fits;
    const char* misfit;
  };
  const Case cases[] = {
      {words({"out.csv"}), 1, true, ""},
      {words({}), 1, false, ""},  // missing: nothing to name
      {words({"a", "b"}), 1, false, "b"},
      {words({"--speed", "9600", "out.csv"}), 1, false, "--speed"},
      {words({"out.csv", "--port"}), 1, false, "--port"},  // no value
      {words({"out.csv", "--model", "3"}), 1, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    // "--model 3" is taken because the list here names that option; "--speed" is not in it, and is
    // reported itself rather than its value.
    const ParsedArgs parsed = ParseDeviceArgs(c.args, {QStringLiteral("--model")});
    EXPECT_EQ(parsed.Fits(c.positional), c.fits);
    EXPECT_EQ(parsed.Misfit(c.positional), QString::fromUtf8(c.misfit));
  }
}

}  // namespace
}  // namespace vordane::cli
