/*
 * Both finders hand a Qt port catalog and a serial port opener to the discovery functions, which
 * do the search; the editor polls PresentPorts while disconnected and calls Connect again once the
 * list differs.
 */
#include "editor/device_finder.h"

#include <QFileInfo>

#include "device/qt_port_catalog.h"
#include "device/serial_port_transport.h"

namespace vordane {

CatalogDeviceFinder::CatalogDeviceFinder()
    : catalog_(std::make_unique<QtPortCatalog>()), opener_(std::make_unique<SerialPortOpener>()) {}

CatalogDeviceFinder::~CatalogDeviceFinder() = default;

bool CatalogDeviceFinder::Connect(DeviceLink& link) { return ConnectDevice(link, *catalog_, *opener_); }

std::vector<std::string> CatalogDeviceFinder::PresentPorts() const {
  std::vector<std::string> ports;
  // The editor compares whole lists, so a changed order counts as a change too.
  for (const CandidatePort& port : catalog_->Ports()) ports.push_back(port.path);
  return ports;
}

NamedPortFinder::NamedPortFinder(std::string path)
    : path_(std::move(path)),
      catalog_(std::make_unique<QtPortCatalog>()),
      opener_(std::make_unique<SerialPortOpener>()) {}

NamedPortFinder::~NamedPortFinder() = default;

bool NamedPortFinder::Connect(DeviceLink& link) {
  // The port is held exclusively once found: a later initialisation does not find it again.
  if (link.hasPort() && link.portPath() == path_) return false;
  return ConnectDeviceAt(link, *catalog_, *opener_, path_);
}

std::vector<std::string> NamedPortFinder::PresentPorts() const {
  // Asks the file system, not the catalog, so a path the catalog lacks still counts; its
  // appearance turns an empty list into one entry.
  if (!QFileInfo::exists(QString::fromStdString(path_))) return {};
  return {path_};
}

}  // namespace vordane
