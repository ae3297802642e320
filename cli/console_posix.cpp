#include "cli/console.h"

namespace vordane::cli {

// POSIX streams are bytes already.
void PrepareConsole() {}

}  // namespace vordane::cli
