#pragma once
// What the scan sees, for a user looking for the device: every port of the catalog with its device's
// texts, whether it matches the device, and whether the current user may open it. Only a matching
// port is opened (and closed at once) to tell a port in use from a free one; every other port is
// judged by its access rights alone, so no other program's port is locked, reconfigured or has its
// modem lines moved.

#include <functional>
#include <string>
#include <vector>

#include "device/discovery.h"

namespace vordane {

struct PortEntry {
  std::string name;
  std::string path;
  std::string friendlyName;  // empty when the catalog has no device for the port
  std::string hardwareId;
  bool matches = false;
  OpenFailure access = OpenFailure::None;  // None: the user may open it
};

// `permitted` says whether the current user has read and write rights on a path (access(2)).
std::vector<PortEntry> ListPorts(const PortCatalog& catalog, PortOpener& opener,
                                 const std::function<bool(const std::string& path)>& permitted);

// Whether the current user may read and write `path`. A COM port has no access rights of its own.
bool UserMayOpen(const std::string& path);

// Why QSerialPort's refusal of `path` happened: no access rights, or another program holds the port
// (QSerialPort reports the two alike; on Windows a refused port is in use).
OpenFailure RefusalOf(const std::string& path);

// "ok", "no permission", "busy", "absent" or "failed".
const char* OpenFailureWord(OpenFailure failure);

}  // namespace vordane
