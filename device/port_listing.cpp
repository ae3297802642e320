#include "device/port_listing.h"

#include <algorithm>

namespace vordane {

std::vector<PortEntry> ListPorts(const PortCatalog& catalog, PortOpener& opener,
                                 const std::function<bool(const std::string& path)>& permitted) {
  const std::vector<SerialDevice> devices = catalog.Devices().value_or(std::vector<SerialDevice>{});
  std::vector<PortEntry> entries;
  for (const CandidatePort& port : catalog.Ports()) {
    PortEntry entry{port.name, port.path, {}, {}, false, OpenFailure::None};
    const std::string inName = "(" + port.name + ")";
    const auto device = std::find_if(devices.begin(), devices.end(), [&](const SerialDevice& candidate) {
      return candidate.friendlyName.find(inName) != std::string::npos;
    });
    if (device != devices.end()) {
      entry.friendlyName = device->friendlyName;
      entry.hardwareId = device->hardwareId;
    }
    entry.matches = IsDevicePort(catalog, kDeviceHardwareId, inName);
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

}  // namespace vordane
