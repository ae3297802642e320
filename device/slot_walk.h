#pragma once
// Moving model records slot by slot through the device's selected model: select the slot, ask which
// model the device has selected, move its record, then ask again. A record names no slot: a device that
// acknowledges a selection without making it would take another model's record, which the question
// before the record shows; and a device that restarts goes back to model 0, so a record moved after a
// restart is model 0's, which the question after it shows. A pass puts the device's selection back as it
// found it, and is complete only when that worked too.

#include <functional>
#include <set>
#include <span>
#include <string>

#include "device/device_link.h"
#include "specset/spec_set.h"
#include "text/device_messages.h"

namespace vordane {

struct SlotWalk {
  enum class End { Done, Cancelled, Failed };
  End end = End::Done;
  bool answered = false;                // the device told which model it had selected
  int failedSlot = -1;                  // the slot whose move failed; -1 when the failure came before or after
  bool restarted = false;               // the device had model 0 selected where another slot was: it may have restarted
  std::optional<std::int32_t> strayed;  // the model the device had selected instead of the slot moved
  bool notSelected = false;             // the device did not have the failed slot selected before its record,
                                        // which was therefore not moved
  bool selectionKept = false;           // the device's own selection was read and put back
  // For writes: the slots written and confirmed, and those that may or may not hold what was sent (a
  // write without its acknowledgement, or model 0 after a restart when writing it again failed).
  std::set<int> written;
  std::set<int> uncertain;
  // For writes stopped because a selection was not made: the slots not written at all.
  std::set<int> untouched;
};

// Called after each slot with the number done and the number in all; false stops after this slot.
using SlotProgress = std::function<bool(int done, int total)>;

// Moves slots 0..count-1 with `move` (called with the slot selected; false when its exchange failed).
// `writes`: `move` writes the slot's record. A write that a restart sent to model 0 is repaired by
// writing model 0's own record there again, so that every slot ends with its old or its new record.
SlotWalk WalkSlots(DeviceLink& link, int count, bool writes, const std::function<bool(int slot)>& move,
                   const SlotProgress& progress = {});

// "#01 #02 #05"
std::string SlotNames(const std::set<int>& slots);

// What a failed pass says first: that the slot that failed was not moved, after that the device may
// have restarted, the model the device had selected instead, or that it did not select the slot, where
// that is why; or that the device did not answer, or did not get its selection back.
std::string WalkFailure(const SlotWalk& walk, const std::function<std::string(int slot)>& label,
                        messages::SlotMove move);

// For a pass that wrote: which of the device's models were rewritten, which may have been, and, when a
// selection was not made, which were not written. Slots in `notAsWritten` (read back otherwise) are
// left out of those rewritten: the caller names them.
std::string RewrittenNote(const SlotWalk& walk, std::span<const int> notAsWritten = {});

}  // namespace vordane
