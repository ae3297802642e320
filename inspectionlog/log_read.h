#pragma once
// Reading the device log: the record count, the read position set, then one record query per record.
// Only records that arrive whole are kept, and they are kept when the read stops early. The records
// held before are replaced only once the first new record has arrived whole (or the device reports an
// empty log): a read that brings nothing leaves them as they were.
// A device that restarts mid-way starts again at its first record and has model 0 selected. A read of
// every record in which the first record comes round again is made again from the first (three reads
// at most, each after the count is asked again and found the same), and taken once a read shows no
// first record again or sends the same records as an earlier one; when none does, its records are not
// kept. The device's selected model, asked before and after,
// shows a restart wherever it was another model; the records of such a read are not kept either.
//
// An acknowledgement is no proof that the read position was taken, and a log may be cleared, refilled
// or grow while it is read: after its last record every read asks the count again and reads record 0
// again, and both must be what the read began with (the count) and the first record it kept, which must
// be a record, not the zero bytes that a device which kept its position sends past its log's end. Otherwise
// the read is made again from the first record, with the count given now, within the same three reads;
// when none is proven, nothing is kept. A count above kMaxLogRecords is taken only when it comes twice.
//
// With an earlier read of the same device (M records from its first on), only the records that are new
// since are asked for, once the device has shown that it reads from the position it is sent: it checks
// the last two records it has, sending from position M - 2 exactly the earlier read's records M - 2 and
// M - 1. A device that ignores or refuses the position, a log that was cleared or has fewer records, an
// earlier read of fewer than two records, or last two records that are the same or follow each other
// elsewhere in the earlier read too (a device reading from elsewhere could then send them) makes it a
// read of every record from the first, as without an earlier read. Either way the records are the same,
// byte for byte.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "device/log_record.h"

namespace vordane {

enum class LogReadResult {
  Done,       // every record the device has (up to kMaxLogRecords) was read
  Cancelled,  // stopped by the progress callback
  Failed,     // the device stopped answering, restarted, or its log could not be proven; the user has
              // been told why and how many records were read
};

enum class LogReadKind {
  Full,         // every record from the first was asked for
  Incremental,  // the earlier read's records were taken, and only the new ones asked for
};

struct LogReadOutcome {
  LogReadResult result = LogReadResult::Done;
  int deviceCount = 0;  // the count the device reported (0 when it did not answer)
  LogReadKind kind = LogReadKind::Full;
  int fromEarlier = 0;  // records taken from the earlier read
  std::string how;      // which read was made and why, for the status line (UTF-8), and after a failure
                        // what happened; empty when the device did not answer before the choice
};

// The records of the device's last read, from its first on, in the order it sent them.
struct EarlierRead {
  std::span<const std::uint8_t> records;  // a whole number of kLogRecordBytes records; empty: none
  std::string absent;                     // when there is none: why (UTF-8), for the status line
};

// Called after each record with the number read so far and the number to read (the records asked
// of the device, not those taken from an earlier read); false stops the read.
using LogProgress = std::function<bool(int read, int total)>;

// Replaces `records` with the device's log, in the order the device sends it. Storage for
// kMaxLogRecords records is reserved first, so the read itself does not allocate. A device count above
// kMaxLogRecords reads the first kMaxLogRecords and says so through the link's reporter.
// `beforeReplace` runs just before `records` is first changed, so that a view of them can let go.
// The trace names which read was made and why.
LogReadOutcome ReadDeviceLog(DeviceLink& link, std::vector<LogRecord>& records, const LogProgress& progress = {},
                             const std::function<void()>& beforeReplace = {}, const EarlierRead& earlier = {});

}  // namespace vordane
