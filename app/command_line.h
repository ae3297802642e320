#pragma once
// The program's command line: set_vordane2022 [FILE.vrx2022]

#include <QCoreApplication>
#include <QString>

namespace vordane {

struct StartOptions {
  QString file;  // the spec file to open at start-up, or empty
};

// Reads the command line; --help, and a command line that is not understood, print and end the program.
StartOptions ParseCommandLine(const QCoreApplication& application);

}  // namespace vordane
