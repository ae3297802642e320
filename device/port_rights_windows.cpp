#include "device/port_listing.h"
#include "device/port_rights.h"

namespace vordane {

// A COM port has no access rights of its own: refused, it is in use.
bool UserMayOpen(const std::string&) { return true; }

OpenFailure RefusalOf(const std::string&) { return OpenFailure::Busy; }

}  // namespace vordane
