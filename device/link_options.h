#pragma once
// The options that say how a program reaches the device and where it keeps what it reads, one table for
// the window's command line and vordanectl's:
//   [--port PATH | --demo] [--timeout MS] [--write-timeout MS] [--trace FILE] [--archive URL]

#include <QString>
#include <array>
#include <chrono>
#include <map>
#include <optional>

namespace vordane {

struct LinkOption {
  const char* name;       // "--port"
  const char* valueName;  // "PATH"
  const char* help;
};

inline constexpr std::array<LinkOption, 5> kLinkOptions = {{
    {"--port", "PATH", "the device's serial port (skips the scan)"},
    {"--timeout", "MS", "how long a device transaction may wait for its reply"},
    {"--write-timeout", "MS", "how long a device write may wait for its acknowledgement"},
    {"--trace", "FILE", "write every request and reply to FILE"},
    {"--archive", "URL", "the inspection archive"},
}};
// Stands alone, instead of --port.
inline constexpr LinkOption kDemoFlag = {"--demo", "", "start the built-in device simulator and connect to it"};

// Whether `name` ("--port") is one of the table's.
bool IsLinkOption(const QString& name);

// What the options gave; what was not given is empty.
struct LinkSettings {
  QString port;
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::chrono::milliseconds> writeTimeout;
  QString trace;
  QString archive;  // not yet checked: the archive's own parser reads it
  bool demo = false;

  friend bool operator==(const LinkSettings&, const LinkSettings&) = default;
};

// Reads the options given (name with its dashes -> value) and whether --demo was. The wrong argument
// when one is: a time-out that is not a positive whole number of milliseconds, --port beside --demo, a
// name that is none of the table's.
struct LinkSettingsRead {
  LinkSettings settings;
  QString wrong;
};
LinkSettingsRead ReadLinkSettings(const std::map<QString, QString>& given, bool demo);

}  // namespace vordane
