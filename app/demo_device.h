#pragma once
// The built-in device for trying the program without hardware: the simulator on a pseudo-terminal with
// firmware 2.0, its own Japanese models and a log of a few thousand inspections.

#include <QString>
#include <memory>

#include "sim/pty_simulator.h"

namespace vordane {

inline constexpr int kDemoLogRecords = 3000;

// Null, with `error` set, when no pseudo-terminal could be had.
std::unique_ptr<sim::PtySimulator> StartDemoDevice(QString* error);

}  // namespace vordane
