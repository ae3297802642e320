#include "device/modem_manager_check.h"

namespace vordane {

// ModemManager is a Linux service: on Windows there is nothing to find or warn about.
bool ModemManagerRunning(const SystemFolders&) { return false; }

bool PortIgnoredByModemManager(const std::string&, const SystemFolders&) { return false; }

std::optional<std::string> ModemManagerWarning(const std::string&, const SystemFolders&) { return std::nullopt; }

}  // namespace vordane
