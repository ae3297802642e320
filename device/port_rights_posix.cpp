/*
 * Answers both questions about a port with access(2), which checks the real user's rights without
 * opening the port or touching its settings.
 */
#include <unistd.h>

#include <cerrno>

#include "device/port_listing.h"
#include "device/port_rights.h"

namespace vordane {

bool UserMayOpen(const std::string& path) { return ::access(path.c_str(), R_OK | W_OK) == 0; }

OpenFailure RefusalOf(const std::string& path) {
  return ::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES ? OpenFailure::PermissionDenied
                                                                     : OpenFailure::Busy;
}

}  // namespace vordane
