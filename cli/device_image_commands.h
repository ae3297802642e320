#pragma once
// vordanectl's commands for the device's raw images and its ports: backup, restore, ports, and the
// read-back check of an upload.

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "cli/cli_command.h"

namespace vordane::cli {

int RunBackup(const Command& self, const QStringList& args, DevicePorts& ports);
int RunRestore(const Command& self, const QStringList& args, DevicePorts& ports);
int RunPorts(const Command& self, const QStringList& args, DevicePorts& ports);

// "読み返した内容が書き込んだものと違います: #01 #03。" with "options" for the option block (slot -1),
// then what else was rewritten.
QString DifferingMessage(const std::vector<int>& differing, const std::string& rewritten);

}  // namespace vordane::cli
