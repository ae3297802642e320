#pragma once
// ModemManager probes new serial ports by writing AT commands into them, which garbles the device's
// binary protocol. The device's udev rule marks its port to be left alone (ID_MM_DEVICE_IGNORE=1).
// These checks tell whether ModemManager runs and whether the device's port carries that mark, so that
// the tools can point the user to the rule. Linux only; elsewhere there is nothing to warn about.

#include <QtGlobal>
#include <optional>
#include <string>

namespace vordane {

inline constexpr const char* kDeviceUdevRuleFile = "res/udev/60-vordane-device.rules";

// Where the checks look; tests point them at folders of their own.
struct SystemFolders {
  std::string proc = "/proc";
  std::string udevData = "/run/udev/data";
};

#ifndef Q_OS_WIN
// Whether a process named ModemManager runs.
bool ModemManagerRunning(const SystemFolders& folders = {});

// Whether udev has marked the character device at `devicePath` with ID_MM_DEVICE_IGNORE=1.
bool PortIgnoredByModemManager(const std::string& devicePath, const SystemFolders& folders = {});
#endif

// The warning to show when ModemManager runs and the device's port at `devicePath` is not marked;
// nullopt when there is nothing to warn about.
std::optional<std::string> ModemManagerWarning(const std::string& devicePath, const SystemFolders& folders = {});

}  // namespace vordane
