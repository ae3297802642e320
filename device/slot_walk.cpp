#include "device/slot_walk.h"

#include "text/number_text.h"

namespace vordane {
namespace {

using End = SlotWalk::End;

// Writes slot 0's own record there again after a write that a restarted device took as model 0's.
bool RepairSlotZero(DeviceLink& link, const std::function<bool(int slot)>& move) {
  link.TraceEvent("writing model #01 again: the device may have taken the last record as model #01's");
  return link.SelectModel(0) && link.SelectionBeforeRecord(0) == 0 && move(0) && link.SelectionAfterRecord(0) == 0;
}

// Puts the device's selection back, and asks for it once more: a device that acknowledged the write
// without storing it would go on running another model. After a failure that has been reported, a
// device that no longer answers is not reported a second time.
bool RestoreSelection(DeviceLink& link, std::int32_t selection, bool afterFailure) {
  const auto restore = [&] { return link.SelectModel(selection) && link.SelectionAfterRecord(selection) == selection; };
  if (!afterFailure) return restore();
  DeviceLink::QuietWrites quiet(link);
  return restore();
}

}  // namespace

SlotWalk WalkSlots(DeviceLink& link, int count, bool writes, const std::function<bool(int slot)>& move,
                   const SlotProgress& progress) {
  SlotWalk walk;
  const std::optional<std::int32_t> selection = link.ReadCurrentModel();
  if (!selection) {
    walk.end = End::Failed;
    return walk;
  }
  walk.answered = true;
  const auto fail = [&](int slot) {
    walk.end = End::Failed;
    walk.failedSlot = slot;
  };
  for (int slot = 0; slot < count; ++slot) {
    if (!link.SelectModel(slot)) {
      fail(slot);
      break;
    }
    // Nothing is moved until the device names the slot: this record, and the pass, stop here.
    if (const std::optional<std::int32_t> taken = link.SelectionBeforeRecord(slot); taken != slot) {
      fail(slot);
      walk.notSelected = true;
      if (taken) {
        // Model 0 where the device had another model selected before: it went back to model 0 itself.
        const std::int32_t previous = slot == 0 ? *selection : slot - 1;
        walk.restarted = *taken == 0 && previous != 0;
        walk.strayed = *taken;
      }
      if (writes) {
        for (int rest = slot; rest < count; ++rest) walk.untouched.insert(rest);
      }
      break;
    }
    const bool moved = move(slot);
    const std::optional<std::int32_t> selected = moved ? link.SelectionAfterRecord(slot) : std::nullopt;
    if (!selected) {
      if (writes) walk.uncertain.insert(slot);
      fail(slot);
      break;
    }
    if (*selected != slot) {
      walk.restarted = *selected == 0;
      walk.strayed = *selected;
      fail(slot);
      if (writes) {
        // The record went to the model the device had selected then: model 0 after a restart, which is
        // written again, or whatever model a device that loses its selection otherwise names; or to
        // this slot, when the change came just after it.
        walk.uncertain.insert(slot);
        if (*selected == 0) {
          walk.written.erase(0);
          (RepairSlotZero(link, move) ? walk.written : walk.uncertain).insert(0);
        } else if (*selected > 0 && *selected < kMaxModels) {
          walk.uncertain.insert(*selected);
        }
      }
      break;
    }
    if (writes) walk.written.insert(slot);
    if (progress && !progress(slot + 1, count)) {
      walk.end = End::Cancelled;
      break;
    }
  }
  walk.selectionKept = RestoreSelection(link, *selection, walk.end == End::Failed);
  if (!walk.selectionKept && walk.end == End::Done) walk.end = End::Failed;
  return walk;
}

std::string SlotNames(const std::set<int>& slots) {
  std::string names;
  for (const int slot : slots) names += (names.empty() ? "" : " ") + SlotLabel(slot);
  return names;
}

std::string WalkFailure(const SlotWalk& walk, const std::function<std::string(int slot)>& label,
                        messages::SlotMove move) {
  if (!walk.answered) return messages::kNoAnswer;
  std::string text;
  if (walk.restarted) {
    text = messages::kMayHaveRestarted;
  } else if (walk.notSelected && walk.strayed) {
    text = messages::SlotNotSelected(SlotLabel(walk.failedSlot), SlotLabel(*walk.strayed));
  } else if (walk.strayed) {
    text = messages::SelectionChanged(SlotLabel(*walk.strayed));
  }
  if (walk.failedSlot >= 0) text += messages::SlotNotMoved(move, label(walk.failedSlot));
  if (!walk.selectionKept && walk.failedSlot < 0) text += messages::kSelectionNotRestored;
  return text;
}

std::string RewrittenNote(const SlotWalk& walk, std::span<const int> notAsWritten) {
  std::set<int> written = walk.written;
  for (const int slot : walk.uncertain) written.erase(slot);
  for (const int slot : notAsWritten) written.erase(slot);
  if (written.empty() && walk.uncertain.empty()) return messages::kModelsNotRewritten;
  std::string note;
  if (!written.empty()) note += messages::ModelsWritten(SlotNames(written));
  if (!walk.uncertain.empty()) note += messages::ModelsMaybeWritten(SlotNames(walk.uncertain));
  if (!walk.untouched.empty()) note += messages::ModelsNotWritten(SlotNames(walk.untouched));
  return note;
}

}  // namespace vordane
