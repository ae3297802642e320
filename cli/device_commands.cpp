// vordanectl's device commands.
#include "cli/cli_command.h"

namespace vordane::cli {

std::span<const Command> DeviceCommands() { return {}; }

}  // namespace vordane::cli
