#pragma once
// vordanectl's commands for the device's raw images and its ports: backup, restore, ports, and the
// read-back check of an upload.

#include <QString>
#include <QStringList>
#include <span>

#include "cli/cli_command.h"
#include "device/model_record.h"

namespace vordane::cli {

int RunBackup(const Command& self, const QStringList& args);
int RunRestore(const Command& self, const QStringList& args);
int RunPorts(const Command& self, const QStringList& args);

class DeviceSession;

// Reads slots 0..written.size()-1 back and compares them with what was sent; the exit code, with a
// failure line naming the models that differ.
int VerifyWritten(DeviceSession& session, std::span<const ModelRecord> written);

}  // namespace vordane::cli
