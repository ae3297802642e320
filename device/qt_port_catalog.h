#pragma once
// The catalog of real serial ports through QSerialPortInfo. The friendly name is built as
// "<description> (<port name>)" and the hardware identifier as "USB\VID_%04X&PID_%04X" in upper-case
// hex, so the matching rule reads the same on every platform.

#include "device/discovery.h"

namespace vordane {

class QtPortCatalog : public PortCatalog {
 public:
  std::vector<CandidatePort> Ports() const override;
  std::optional<std::vector<SerialDevice>> Devices() const override;
};

// Port names in ascending order of name and then number: ttyACM2 before ttyACM10, ttyACM before ttyUSB.
bool PortNameLess(const std::string& a, const std::string& b);

}  // namespace vordane
