#pragma once
// The device's options (device/link_options.h) may stand before the command as well as after it:
// `vordanectl --port P info` is `vordanectl info --port P`.

#include <QStringList>

namespace vordane::cli {

// `args` with the command first and every option that stood before it moved behind it, in order. The
// command is the first word that is neither an option nor an option's value; without one, `args` is
// returned unchanged.
QStringList CommandFirst(const QStringList& args);

}  // namespace vordane::cli
