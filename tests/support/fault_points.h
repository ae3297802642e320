#pragma once
// The faults of a fault-point sweep, each striking one request k (from 1) of an action, in the
// simulator's own words (vordane-devsim --fault), so that a failing case can be rerun by hand.

#include <array>
#include <string>

namespace vordane::test {

// Silence from k on, an unplug at k, a restart just before k, a short reply, a reply `lateByMs` late,
// junk just before the reply.
inline constexpr std::array<const char*, 6> kFaultKinds = {"silent", "hangup", "reset", "short", "late", "junk"};

inline std::string FaultAt(const std::string& kind, int k, int lateByMs) {
  if (kind == "silent") return "drop-after=" + std::to_string(k - 1);
  if (kind == "hangup") return "hangup=" + std::to_string(k - 1);
  if (kind == "reset") return "reset=" + std::to_string(k - 1);
  if (kind == "late") return "late=" + std::to_string(k) + ":" + std::to_string(lateByMs);
  return kind + "=" + std::to_string(k);  // short, junk
}

}  // namespace vordane::test
