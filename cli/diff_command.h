#pragma once
// `vordanectl diff A B`: two spec sets compared field by field, each a spec file or the device's
// models (`--device`, read as `download` reads them and left as they are). One line per difference
// (DifferenceLine), or the JSON form with --json; exit code 0 when they are the same, 4 when they
// differ, 1 when a file or the device could not be read, 2 for a usage error.
//
// The device has all 20 slots in use: against a file of fewer models its other slots are "only in" the
// device. It holds no comments, so comments are compared only between two files.

#include <QStringList>

#include "cli/cli_command.h"

namespace vordane::cli {

int RunDiff(const Command& self, const QStringList& args, DevicePorts& ports);

}  // namespace vordane::cli
