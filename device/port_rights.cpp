#include "device/port_rights.h"

#include <QtGlobal>

#include "device/port_listing.h"

#ifndef Q_OS_WIN
#include <unistd.h>

#include <cerrno>
#endif

namespace vordane {

// A COM port has no access rights of its own: refused, it is in use.
#ifdef Q_OS_WIN
bool UserMayOpen(const std::string&) { return true; }

OpenFailure RefusalOf(const std::string&) { return OpenFailure::Busy; }
#else
bool UserMayOpen(const std::string& path) { return ::access(path.c_str(), R_OK | W_OK) == 0; }

OpenFailure RefusalOf(const std::string& path) {
  return ::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES ? OpenFailure::PermissionDenied
                                                                     : OpenFailure::Busy;
}
#endif

}  // namespace vordane
