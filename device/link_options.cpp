/*
 * Turns option names and values into link settings, stopping at the first argument it cannot
 * accept. The options come in a map, so they are checked in the order of their names, not as
 * typed. Settings filled in before the stop stay in the result, so a caller has to look at `wrong`
 * before using them.
 */
#include "device/link_options.h"

namespace vordane {
namespace {

std::optional<std::chrono::milliseconds> Milliseconds(const QString& text) {
  bool ok = false;
  const int ms = text.toInt(&ok);
  // Text that is no whole number, or one beyond int's range, clears `ok`; "0" and "-5" parse but
  // are refused here.
  if (!ok || ms <= 0) return std::nullopt;
  return std::chrono::milliseconds(ms);
}

}  // namespace

bool IsLinkOption(const QString& name) {
  for (const LinkOption& option : kLinkOptions) {
    if (name == QLatin1String(option.name)) return true;
  }
  return false;
}

LinkSettingsRead ReadLinkSettings(const std::map<QString, QString>& given, bool demo) {
  LinkSettingsRead read;
  LinkSettings& settings = read.settings;
  settings.demo = demo;
  for (const auto& [name, value] : given) {
    const QString argument = name + QLatin1Char(' ') + value;
    if (name == QLatin1String("--port")) {
      if (demo) {
        read.wrong = argument;
        return read;
      }
      settings.port = value;
    } else if (name == QLatin1String("--timeout") || name == QLatin1String("--write-timeout")) {
      const std::optional<std::chrono::milliseconds> ms = Milliseconds(value);
      if (!ms) {
        read.wrong = argument;
        return read;
      }
      (name == QLatin1String("--timeout") ? settings.timeout : settings.writeTimeout) = ms;
    } else if (name == QLatin1String("--trace")) {
      settings.trace = value;
    } else if (name == QLatin1String("--archive")) {
      settings.archive = value;
    } else {
      read.wrong = name;
      return read;
    }
  }
  return read;
}

}  // namespace vordane
