#pragma once
// vordanectl's command-line words: options that take a value ("--port PATH"), flags that stand alone
// ("--no-archive"), and positional words, among them the words that stand where a positional word would
// ("--device" in `diff --device FILE`); and the device's options (device/link_options.h) among them.

#include <QString>
#include <QStringList>
#include <map>
#include <set>

#include "device/link_options.h"

namespace vordane::cli {

struct ParsedArgs {
  std::map<QString, QString> options;  // "--port" -> value
  std::set<QString> flags;             // "--no-archive"
  QStringList positional;
  QString wrong;  // the word not understood: an unknown option, or an option without its value

  // Whether every word was understood and `count` positional words stood.
  bool Fits(qsizetype count) const { return wrong.isEmpty() && positional.size() == count; }
  // The word a usage error names when they do not: the one not understood, or the first positional
  // word too many; empty when words are missing.
  QString Misfit(qsizetype count) const { return !wrong.isEmpty() ? wrong : positional.value(count); }
};

// Reading stops at a word not understood. The words of `operandWords` are kept among the positional
// words, in their place.
ParsedArgs ParseArgs(const QStringList& args, const QStringList& valueOptions, const QStringList& flagOptions = {},
                     const QStringList& operandWords = {});

// The device's options may stand before the command as well as after it: `vordanectl --port P info` is
// `vordanectl info --port P`. `args` with the command first and every option that stood before it moved
// behind it, in order. The command is the first word that is neither an option nor an option's value;
// without one, `args` is returned unchanged.
QStringList CommandFirst(const QStringList& args);

// ParseArgs with the device's options (but --archive, which only some commands take, among
// `extraOptions`) and the flag --demo.
ParsedArgs ParseDeviceArgs(const QStringList& args, const QStringList& extraOptions = {},
                           const QStringList& extraFlags = {}, const QStringList& operandWords = {});
// Whether `args` holds any of the options and flags that say how the device is reached.
bool NamesDeviceOptions(const ParsedArgs& args);
// Whether the command works on the built-in demo device.
bool UsesDemoDevice(const ParsedArgs& args);
// The device's options among `args`, read as the window's command line reads them.
LinkSettingsRead DeviceSettingsOf(const ParsedArgs& args);

}  // namespace vordane::cli
