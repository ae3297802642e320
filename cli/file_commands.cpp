// vordanectl's spec-file commands.
#include "cli/cli_command.h"

namespace vordane::cli {

std::span<const Command> FileCommands() { return {}; }

}  // namespace vordane::cli
