#pragma once
// The faults of a fault-point sweep, each striking one request k (from 1) of an action, in the
// simulator's own words (vordane-devsim --fault), so that a failing case can be rerun by hand.

#include <array>
#include <string>

namespace vordane::test {

// Silence from k on, an unplug at k, a restart just before k, a short reply, a reply `lateByMs` late,
// junk just before the reply.
inline constexpr std::array<const char*, 6> kFaultKinds = {"silent", "hangup", "reset", "short", "late", "junk"};

// A device that answers and is wrong at k: a write acknowledged and not carried out, the log count's
// reply with its top or its low byte changed, the log cleared, refilled with as many other records, or
// two records added just before k. Only the first meets every action; the others meet only a log read.
inline constexpr std::array<const char*, 6> kWrongAnswerKinds = {"forget",    "count-high", "count-low",
                                                                 "clear-log", "refill-log", "add-log"};
inline bool ChangesTheLog(const std::string& kind) { return kind.ends_with("-log"); }
inline bool MeetsOnlyLogReads(const std::string& kind) { return kind != "forget"; }

// `logRecords`: how many records the device's log holds, for the refill.
inline std::string FaultAt(const std::string& kind, int k, int lateByMs, int logRecords = 0) {
  const std::string at = std::to_string(k);
  if (kind == "silent") return "drop-after=" + std::to_string(k - 1);
  if (kind == "hangup") return "hangup=" + std::to_string(k - 1);
  if (kind == "reset") return "reset=" + std::to_string(k - 1);
  if (kind == "late") return "late=" + at + ":" + std::to_string(lateByMs);
  if (kind == "count-high") return "count-byte=" + at + ":3";
  if (kind == "count-low") return "count-byte=" + at + ":0";
  if (kind == "refill-log") return "refill-log=" + at + ":" + std::to_string(logRecords);
  if (kind == "add-log") return "add-log=" + at + ":2";
  return kind + "=" + at;  // short, junk, forget, clear-log
}

}  // namespace vordane::test
