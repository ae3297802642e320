#pragma once
// What the operating system says about this user's right to a serial port.

#include <string>

#include "device/discovery.h"

namespace vordane {

// Why QSerialPort's refusal of `path` happened: no access rights, or another program holds the port
// (QSerialPort reports the two alike).
OpenFailure RefusalOf(const std::string& path);

}  // namespace vordane
