#pragma once
// How the editor looks for the device each time it initialises: among the serial ports by their
// hardware identifier, or at the one port the user named.

#include <memory>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "device/discovery.h"

namespace vordane {

class DeviceFinder {
 public:
  virtual ~DeviceFinder() = default;
  // True when a device was found now and attached to the link. A port the link holds already is not
  // found again.
  virtual bool Connect(DeviceLink& link) = 0;
  // The ports where the device may be now; a change is the moment to look for it again.
  virtual std::vector<std::string> PresentPorts() const = 0;
};

// Scans the serial ports of the system.
class CatalogDeviceFinder : public DeviceFinder {
 public:
  CatalogDeviceFinder();
  ~CatalogDeviceFinder() override;
  bool Connect(DeviceLink& link) override;
  std::vector<std::string> PresentPorts() const override;

 private:
  std::unique_ptr<PortCatalog> catalog_;
  std::unique_ptr<PortOpener> opener_;
};

// Opens the named port (a simulator's pseudo-terminal, an adapter with another identifier); the system's
// list of ports gives its serial number.
class NamedPortFinder : public DeviceFinder {
 public:
  explicit NamedPortFinder(std::string path);
  ~NamedPortFinder() override;
  bool Connect(DeviceLink& link) override;
  std::vector<std::string> PresentPorts() const override;

 private:
  std::string path_;
  std::unique_ptr<PortCatalog> catalog_;
  std::unique_ptr<PortOpener> opener_;
};

}  // namespace vordane
