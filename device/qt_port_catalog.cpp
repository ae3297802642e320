/*
 * Enumerates the system's serial ports twice over, once as sorted candidates and once as devices
 * with a friendly name and hardware identifier. Each call takes a fresh snapshot, so a port
 * plugged in between the two may appear in only one.
 */
#include "device/qt_port_catalog.h"

#include <QSerialPortInfo>
#include <algorithm>
#include <cctype>

#include "text/number_text.h"

namespace vordane {
namespace {

// Splits "ttyACM12" into "ttyACM" and 12; a name without trailing digits has number -1.
std::pair<std::string_view, long> SplitTrailingNumber(std::string_view name) {
  std::size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  // Nine digits at most keep std::stol in range even where long has 32 bits; a longer run of
  // digits is compared as plain text.
  if (digits == name.size() || name.size() - digits > 9) return {name, -1};
  return {name.substr(0, digits), std::stol(std::string(name.substr(digits)))};
}

}  // namespace

bool PortNameLess(const std::string& a, const std::string& b) {
  const auto [prefixA, numberA] = SplitTrailingNumber(a);
  const auto [prefixB, numberB] = SplitTrailingNumber(b);
  if (prefixA != prefixB) return prefixA < prefixB;
  if (numberA != numberB) return numberA < numberB;
  // Reached when only leading zeros differ: ttyS01 and ttyS1 both split into ttyS and 1, and the
  // text puts ttyS01 first.
  return a < b;
}

std::vector<CandidatePort> QtPortCatalog::Ports() const {
  std::vector<CandidatePort> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    ports.push_back(
        {info.portName().toStdString(), info.systemLocation().toStdString(), info.serialNumber().toStdString()});
  }
  std::sort(ports.begin(), ports.end(),
            [](const CandidatePort& a, const CandidatePort& b) { return PortNameLess(a.name, b.name); });
  return ports;
}

std::optional<std::vector<SerialDevice>> QtPortCatalog::Devices() const {
  std::vector<SerialDevice> devices;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    SerialDevice device;
    device.friendlyName =
        (info.description() + QStringLiteral(" (") + info.portName() + QStringLiteral(")")).toStdString();
    // A port lacking either number keeps an empty identifier. Padding makes vendor 0x1a read
    // VID_001A.
    if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
      device.hardwareId =
          FormatC("USB\\VID_%04X&PID_%04X", unsigned{info.vendorIdentifier()}, unsigned{info.productIdentifier()});
    }
    devices.push_back(std::move(device));
  }
  return devices;
}

}  // namespace vordane
