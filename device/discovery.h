#pragma once
// Finding the device among the serial ports. The scan is written against an abstract catalog of ports
// and devices and an abstract opener, so its rules hold, and are tested, the same on every platform.
//
// A port is the device's port when a present serial device whose friendly name contains "(" + port
// name + ")" has a first hardware identifier containing "VID_0C2B&PID_08A0" (case-sensitive), and the
// port could be opened exclusively.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/device_link.h"
#include "device/transport.h"

namespace vordane {

inline constexpr std::string_view kDeviceHardwareId = "VID_0C2B&PID_08A0";
inline constexpr std::size_t kMaxScannedPorts = 199;
// A device property this long or longer cannot be read, as with a 256-byte property buffer.
inline constexpr std::size_t kDevicePropertyBytes = 256;

struct CandidatePort {
  std::string name;  // as in the friendly name, e.g. "COM3" or "ttyACM0"
  std::string path;  // what the opener opens
  // The USB serial number of the port's device; empty when it has none (a pseudo-terminal).
  std::string serialNumber = {};
};

struct SerialDevice {
  std::string friendlyName;
  std::string hardwareId;  // the first of the device's hardware identifiers
};

class PortCatalog {
 public:
  virtual ~PortCatalog() = default;
  // The ports to try, in scan order; the scan takes at most the first 199.
  virtual std::vector<CandidatePort> Ports() const = 0;
  // The present serial devices, or nullopt when the list cannot be had.
  virtual std::optional<std::vector<SerialDevice>> Devices() const = 0;
};

enum class OpenFailure { None, Absent, PermissionDenied, Busy, Other };

struct OpenedPort {
  std::unique_ptr<Transport> transport;  // null on failure
  OpenFailure failure = OpenFailure::None;
  std::string detail;  // the system's words for an Other failure
};

class PortOpener {
 public:
  virtual ~PortOpener() = default;
  // Opens the port exclusively, raw 8-bit, without flow control.
  virtual OpenedPort OpenPort(const std::string& path) = 0;
};

// Whether a present device matches both texts (friendly name and first hardware identifier).
bool IsDevicePort(const PortCatalog& catalog, std::string_view hardwareIdText, std::string_view friendlyNameText);

// Scans the catalog's ports in order. Only ports that match are opened; the first that opens is attached
// to `link` with its serial number and identified (queries 0x03, 0x01, 0x03). When identification fails
// the port is closed again at once (link.identified() is false, portPath() names it). The port the link
// already holds is skipped. A matching port that cannot be opened for lack of permission or because
// another program holds it is reported once per program run. Returns whether a device was found; on
// false the link is untouched.
bool ConnectDevice(DeviceLink& link, const PortCatalog& catalog, PortOpener& opener);

// Opens and identifies the port at `path` without the catalog test (a port named by the user); the
// serial number is the one the catalog lists for that port, if any. A port that cannot be opened is
// reported and false returned; one whose device fails identification is closed again, as in the scan.
bool ConnectDeviceAt(DeviceLink& link, const PortCatalog& catalog, PortOpener& opener, const std::string& path);

// The text that explains why `path` could not be opened.
std::string OpenFailureMessage(const OpenedPort& opened, const std::string& path);

}  // namespace vordane
