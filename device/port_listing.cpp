/*
 * Builds one row for each catalog port by joining it with its device's texts, the match result and
 * an access result. The caller's callback judges the rights first, and the opener is used only for
 * a matching port that passed. The remaining functions turn an access result into a word and ask
 * the platform about rights.
 */
#include "device/port_listing.h"

#include <QtGlobal>
#include <algorithm>

#ifndef Q_OS_WIN
#include <unistd.h>

#include <cerrno>
#endif

namespace vordane {

std::vector<PortEntry> ListPorts(const PortCatalog& catalog, PortOpener& opener,
                                 const std::function<bool(const std::string& path)>& permitted) {
  // Without a device list the ports are still listed, with empty texts.
  const std::vector<SerialDevice> devices = catalog.Devices().value_or(std::vector<SerialDevice>{});
  std::vector<PortEntry> entries;
  for (const CandidatePort& port : catalog.Ports()) {
    PortEntry entry{port.name, port.path, {}, {}, false, OpenFailure::None};
    // The brackets keep ttyACM1 from being found in a name ending in "(ttyACM12)".
    const std::string inName = "(" + port.name + ")";
    const auto device = std::find_if(devices.begin(), devices.end(), [&](const SerialDevice& candidate) {
      return candidate.friendlyName.find(inName) != std::string::npos;
    });
    if (device != devices.end()) {
      entry.friendlyName = device->friendlyName;
      entry.hardwareId = device->hardwareId;
    }
    entry.matches = IsDevicePort(catalog, kDeviceHardwareId, inName);
    // A port that is permitted but does not match keeps None, so it reads "ok" without having been
    // opened.
    if (!permitted(port.path)) {
      entry.access = OpenFailure::PermissionDenied;
    } else if (entry.matches) {
      entry.access = opener.OpenPort(port.path).failure;  // closed again as the result goes
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

const char* OpenFailureWord(OpenFailure failure) {
  switch (failure) {
    case OpenFailure::None:
      break;
    case OpenFailure::Absent:
      return "absent";
    case OpenFailure::PermissionDenied:
      return "no permission";
    case OpenFailure::Busy:
      return "busy";
    case OpenFailure::Other:
      return "failed";
  }
  return "ok";
}

#ifdef Q_OS_WIN
bool UserMayOpen(const std::string&) { return true; }

OpenFailure RefusalOf(const std::string&) { return OpenFailure::Busy; }
#else
bool UserMayOpen(const std::string& path) { return ::access(path.c_str(), R_OK | W_OK) == 0; }

OpenFailure RefusalOf(const std::string& path) {
  // errno tells the reason only once access has failed, so it is tested second.
  return ::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES ? OpenFailure::PermissionDenied
                                                                     : OpenFailure::Busy;
}
#endif

}  // namespace vordane
