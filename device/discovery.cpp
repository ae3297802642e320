#include "device/discovery.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "device/port_listing.h"
#include "text/device_messages.h"

namespace vordane {
namespace {

// Strictly less: 255 characters pass, 256 do not.
bool Readable(std::string_view property) { return property.size() < kDevicePropertyBytes; }

// The parentheses make the match exact: "(COM1)" is not found inside "(COM10)", while a bare
// "COM1" would be.
std::string FriendlyNameText(const CandidatePort& port) { return "(" + port.name + ")"; }

// A port whose device does not identify itself is let go at once, for other programs and a later scan.
void Attach(DeviceLink& link, OpenedPort opened, const std::string& path, const std::string& serialNumber) {
  link.Attach(std::move(opened.transport), path, serialNumber);
  if (!link.Identify()) link.ClosePort();
}

// The serial number the catalog lists for the port at `path`, named by its path, its name or a link to
// it (such as /dev/serial/by-id/...).
std::string SerialNumberOf(const PortCatalog& catalog, const std::string& path) {
  for (const CandidatePort& port : catalog.Ports()) {
    std::error_code unknown;
    if (port.path == path || port.name == path || std::filesystem::equivalent(port.path, path, unknown)) {
      return port.serialNumber;
    }
  }
  return {};
}

OpenedPort OpenTraced(DeviceLink& link, PortOpener& opener, const std::string& path) {
  OpenedPort opened = opener.OpenPort(path);
  if (!opened.transport) {
    link.TraceEvent("open " + path + " failed: " + OpenFailureWord(opened.failure) +
                    (opened.detail.empty() ? "" : " (" + opened.detail + ")"));
  }
  return opened;
}

}  // namespace

bool IsDevicePort(const PortCatalog& catalog, std::string_view hardwareIdText, std::string_view friendlyNameText) {
  const std::optional<std::vector<SerialDevice>> devices = catalog.Devices();
  // Without a device list no port can be shown to be the device's, so the scan opens nothing.
  if (!devices) return false;
  return std::any_of(devices->begin(), devices->end(), [&](const SerialDevice& device) {
    return Readable(device.friendlyName) && Readable(device.hardwareId) &&
           device.friendlyName.find(friendlyNameText) != std::string::npos &&
           device.hardwareId.find(hardwareIdText) != std::string::npos;
  });
}

bool ConnectDevice(DeviceLink& link, const PortCatalog& catalog, PortOpener& opener) {
  std::vector<CandidatePort> ports = catalog.Ports();
  if (ports.size() > kMaxScannedPorts) ports.resize(kMaxScannedPorts);
  for (const CandidatePort& port : ports) {
    // Our own port cannot be opened a second time; it is not another program's port either.
    if (link.hasPort() && port.path == link.portPath()) continue;
    // Another device's port is never opened: opening a terminal takes its lock and raises its modem lines.
    if (!IsDevicePort(catalog, kDeviceHardwareId, FriendlyNameText(port))) continue;
    OpenedPort opened = OpenTraced(link, opener, port.path);
    if (!opened.transport) {
      const bool refused = opened.failure == OpenFailure::PermissionDenied || opened.failure == OpenFailure::Busy;
      if (refused && link.FirstReportFor(port.path)) link.reporter().Warn(OpenFailureMessage(opened, port.path));
      continue;
    }
    Attach(link, std::move(opened), port.path, port.serialNumber);
    return true;
  }
  return false;
}

bool ConnectDeviceAt(DeviceLink& link, const PortCatalog& catalog, PortOpener& opener, const std::string& path) {
  OpenedPort opened = OpenTraced(link, opener, path);
  if (!opened.transport) {
    link.reporter().Warn(OpenFailureMessage(opened, path));
    return false;
  }
  Attach(link, std::move(opened), path, SerialNumberOf(catalog, path));
  return true;
}

std::string OpenFailureMessage(const OpenedPort& opened, const std::string& path) {
  switch (opened.failure) {
    case OpenFailure::PermissionDenied:
      return messages::PortNotPermitted(path);
    case OpenFailure::Busy:
      return messages::PortBusy(path);
    case OpenFailure::Absent:
      return messages::PortAbsent(path);
    case OpenFailure::None:
    case OpenFailure::Other:
      break;
  }
  return messages::PortNotOpened(path, opened.detail);
}

}  // namespace vordane
