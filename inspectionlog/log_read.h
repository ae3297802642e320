#pragma once
// Reading the whole device log: the record count, the read position set to the first record, then one
// record query per record. Only records that arrive whole are kept, and they are kept when the read
// stops early. The records held before are replaced only once the first new record has arrived whole
// (or the device reports an empty log): a read that brings nothing leaves them as they were.
// A device that restarts mid-way starts again at its first record and has model 0 selected: the read
// notices the first record coming round again and puts the device back at the record due, and the
// device's selected model, asked before and after, shows a restart wherever it was another model; the
// records of such a read are not kept.

#include <functional>
#include <vector>

#include "device/device_link.h"
#include "device/log_record.h"

namespace vordane {

inline constexpr int kMaxLogRecords = 50000;

enum class LogReadResult {
  Done,       // every record the device has (up to kMaxLogRecords) was read
  Cancelled,  // stopped by the progress callback
  Failed,     // the device stopped answering; the user has been told how many records were read
};

struct LogReadOutcome {
  LogReadResult result = LogReadResult::Done;
  int deviceCount = 0;  // the count the device reported (0 when it did not answer)
};

// Called after each record with the number read so far and the number to read; false stops the read.
using LogProgress = std::function<bool(int read, int total)>;

// Replaces `records` with the device's log, in the order the device sends it. Storage for
// kMaxLogRecords records is reserved first, so the read itself does not allocate. A device count above
// kMaxLogRecords reads the first kMaxLogRecords and says so through the link's reporter.
// `beforeReplace` runs just before `records` is first changed, so that a view of them can let go.
LogReadOutcome ReadDeviceLog(DeviceLink& link, std::vector<LogRecord>& records, const LogProgress& progress = {},
                             const std::function<void()>& beforeReplace = {});

}  // namespace vordane
