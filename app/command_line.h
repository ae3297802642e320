#pragma once
// The program's command line: the device's options (device/link_options.h) and a spec file,
//   set_vordane2022 [--port PATH] [--timeout MS] [--write-timeout MS] [--trace FILE] [--archive URL] [--demo]
//   [FILE.vrx2022]

#include <QStringList>
#include <QString>
#include <chrono>

#include "device/device_link.h"

namespace vordane {

struct StartOptions {
  QString file;  // the spec file to open at start-up, or empty
  QString port;  // the device's port, opened without the hardware-identifier test; empty: scan
  std::chrono::milliseconds timeout = kDefaultDeviceTimeout;      // a query's reply
  std::chrono::milliseconds writeTimeout = kDefaultWriteTimeout;  // a write's acknowledgement
  QString trace;                                                  // file that records every request and reply, or empty
  QString archive;    // the inspection archive's URL for this run, or empty: the one in the settings
  bool demo = false;  // start the built-in device simulator and connect to it
};

// Reads the command line (the program's name first); --help, and a command line that is not understood,
// print and end the program.
StartOptions ParseCommandLine(const QStringList& arguments);

}  // namespace vordane
