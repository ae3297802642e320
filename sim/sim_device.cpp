/*
 * Plays the device on byte level: request bytes go into Respond, and replies come out as pieces,
 * each with the pause to make before it; nothing here waits or does I/O. Respond cuts the stream
 * into whole requests, Serve counts each one and applies the fault, Answer reads or changes the
 * state, and Send shapes the reply. The numbered faults compare that running count, which Reset,
 * Unplug and PowerUp leave as it is. After Unplug nothing is answered until PowerUp. No lock is
 * taken here, so callers on several threads must take turns, as PtySimulator does with its mutex.
 */
#include "sim/sim_device.h"

#include <algorithm>
#include <charconv>

#include "sim/default_models.h"
#include "sim/image_numbers.h"
#include "sim/log_generator.h"

namespace vordane::sim {
namespace {

namespace command = layout::command;
namespace request = layout::request;

using Kind = SimFault::Kind;

// Stricter than strtol: from_chars takes no blanks, no plus sign and no 0x prefix, and reports
// overflow as an error. In base 16 "82" gives 130, while "0x82" stops at the x and is refused.
std::optional<int> ParseCount(std::string_view number, int base = 10) {
  int count = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), count, base);
  if (number.empty() || error != std::errc() || end != number.data() + number.size() || count < 0) return std::nullopt;
  return count;
}

using CountPair = std::pair<int, int>;

// "N:M", N in `firstBase`; nullopt without the colon or with anything else in it.
std::optional<CountPair> ParsePair(std::string_view text, int firstBase) {
  // The first colon splits; a second one lands in the second number and spoils it, so "1:2:3" is
  // refused.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<int> first = ParseCount(text.substr(0, colon), firstBase);
  const std::optional<int> second = ParseCount(text.substr(colon + 1));
  if (!first || !second) return std::nullopt;
  return CountPair{*first, *second};
}

// Records for a log changed by a fault: other than any log a test or vordane-devsim starts with.
constexpr std::uint32_t kChangedLogSeed = 0xC1EA2;

}  // namespace

// Tries exact names first, then "NAME=N", then "NAME=N:M". Once a prefix of the last two groups
// has matched, a bad number ends the search with nullopt.
std::optional<SimFault> ParseSimFault(std::string_view text) {
  struct Plain {
    std::string_view name;
    Kind kind;
  };
  for (const Plain& plain :
       {Plain{"silent", Kind::Silent}, Plain{"short-ack", Kind::ShortAck}, Plain{"extra-bytes", Kind::ExtraBytes},
        Plain{"noise", Kind::Noise}, Plain{"fragment", Kind::Fragment}, Plain{"keep-position", Kind::KeepPosition}}) {
    if (text == plain.name) return SimFault{plain.kind};
  }
  // "forget=CC:N": the N-th write of command CC (hex); "forget=N" is the N-th request, below.
  if (constexpr std::string_view kForget = "forget="; text.starts_with(kForget)) {
    // "forget=82:2" becomes command 0x82 with exchanges 2. Without a colon, as in "forget=5",
    // ParsePair gives nothing and the text falls through to the counted names below.
    if (const std::optional<CountPair> pair = ParsePair(text.substr(kForget.size()), 16)) {
      // The command must fit one byte and be a write, as a query has nothing to forget. An N of 0
      // could never strike, because Serve counts the request before comparing.
      if (pair->first > 0xFF || !(pair->first & layout::request::kWriteBit) || pair->second == 0) return std::nullopt;
      SimFault fault{Kind::Forget, pair->second};
      fault.command = static_cast<std::uint8_t>(pair->first);
      return fault;
    }
  }
  for (const Plain& counted :
       {Plain{"drop-after=", Kind::DropAfter}, Plain{"hangup=", Kind::HangUp}, Plain{"reset=", Kind::Reset},
        Plain{"slow-ack=", Kind::SlowAck}, Plain{"short=", Kind::ShortReply}, Plain{"junk=", Kind::Junk},
        Plain{"forget=", Kind::Forget}, Plain{"clear-log=", Kind::ClearLog}}) {
    if (!text.starts_with(counted.name)) continue;
    const std::optional<int> count = ParseCount(text.substr(counted.name.size()));
    if (!count) return std::nullopt;
    // The number is a time here, not a request: "slow-ack=200" delays every write by 200 ms, so it
    // goes into the delay and exchanges stays 0.
    if (counted.kind == Kind::SlowAck) return SimFault{Kind::SlowAck, 0, std::chrono::milliseconds(*count)};
    return SimFault{counted.kind, *count};
  }
  // "NAME=N:M": the N-th request, and what the fault does there.
  for (const Plain& paired : {Plain{"late=", Kind::LateReply}, Plain{"count-byte=", Kind::CountByte},
                              Plain{"refill-log=", Kind::RefillLog}, Plain{"add-log=", Kind::AddToLog}}) {
    if (!text.starts_with(paired.name)) continue;
    const std::optional<CountPair> pair = ParsePair(text.substr(paired.name.size()), 10);
    if (!pair) return std::nullopt;
    SimFault fault{paired.kind, pair->first};
    // The first number is the request in each case, the second depends on the fault: "late=3:500"
    // holds reply 3 back for 500 ms, "add-log=3:20" adds 20 records before request 3.
    switch (paired.kind) {
      case Kind::LateReply:
        fault.delay = std::chrono::milliseconds(pair->second);
        break;
      case Kind::CountByte:
        // The log count is a four-byte number, so its bytes are 0 to 3.
        if (pair->second > 3) return std::nullopt;
        fault.byte = pair->second;
        break;
      default:
        fault.records = pair->second;
        break;
    }
    return fault;
  }
  return std::nullopt;
}

std::optional<LogIndexMode> ParseLogIndexMode(std::string_view text) {
  if (text == "honour") return LogIndexMode::Honour;
  if (text == "ignore") return LogIndexMode::Ignore;
  if (text == "refuse") return LogIndexMode::Refuse;
  if (text == "repeat") return LogIndexMode::Repeat;
  if (text == "ahead") return LogIndexMode::Ahead;
  if (text == "back") return LogIndexMode::Back;
  return std::nullopt;
}

SimDevice::SimDevice() {
  SetIdentity(DefaultDeviceName(), "2.0");
  SetModels(DefaultModels());
  SetOptions(DefaultOptions());
}

void SimDevice::SetIdentity(std::string nameShiftJis, std::string versionText) {
  name_ = std::move(nameShiftJis);
  version_ = std::move(versionText);
}

// The count is clamped to the slots there are. Slots past the count keep their earlier image, so a
// set of two models replaces slots 0 and 1 only.
void SimDevice::SetModels(const SpecSet& models) {
  for (int i = 0; i < ClampCount(models.modelCount, kModelSlots); ++i) {
    models_[static_cast<std::size_t>(i)] = MakeModelImage(models.models[static_cast<std::size_t>(i)]);
  }
}

void SimDevice::SetLog(std::span<const LogRecord> records) {
  log_.clear();
  log_.reserve(records.size() * layout::log::kBytes);
  AppendLog(records);
  logPosition_ = 0;
}

// The log is one flat run of images of equal size, so record i begins at i times
// layout::log::kBytes. Reading and counting rely on the size staying a multiple of that.
void SimDevice::AppendLog(std::span<const LogRecord> records) {
  for (const LogRecord& record : records) {
    const LogImage image = MakeLogImage(record);
    log_.insert(log_.end(), image.begin(), image.end());
  }
}

void SimDevice::Reset() {
  selected_ = 0;
  logPosition_ = 0;
}

// A request received in part is dropped too; its bytes would otherwise run into the first request
// after the replug.
void SimDevice::Unplug() {
  pluggedIn_ = false;
  pending_.clear();
}

std::vector<std::uint8_t> SimDevice::PowerUp() {
  pluggedIn_ = true;
  return fault_.kind == Kind::Noise ? Noise(kPowerUpNoiseBytes) : std::vector<std::uint8_t>();
}

SimOutput SimDevice::Respond(std::span<const std::uint8_t> bytes) {
  SimOutput output;
  if (!pluggedIn_) return output;
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  std::size_t offset = 0;
  // pluggedIn_ has to be tested first: a hang-up inside Serve empties pending_ while offset still
  // grows, and the unsigned subtraction would then wrap to a huge number.
  while (pluggedIn_ && pending_.size() - offset >= request::kHeaderBytes) {
    const std::span<const std::uint8_t> rest = std::span(pending_).subspan(offset);
    const std::uint8_t code = rest[request::kCommand];
    const std::size_t length = GetUnsigned(rest, request::kLength, 2);
    // The length field means two things: for a write the payload that follows the header, for a
    // query the size of the wanted reply, with no payload behind it.
    const std::size_t payloadBytes = (code & request::kWriteBit) ? length : 0;
    // The rest of this write has not arrived yet; it stays in pending_ and is tried again on the
    // next call.
    if (rest.size() < request::kHeaderBytes + payloadBytes) break;
    Serve(code, length, rest.subspan(request::kHeaderBytes, payloadBytes), output);
    offset += request::kHeaderBytes + payloadBytes;
  }
  // Erased only after the loop, since the spans given to Serve point into pending_. After a
  // hang-up it is already empty and offset would lie past its end.
  if (pluggedIn_) pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(offset));
  return output;
}

// Joins the pieces into plain bytes; their pauses and the hang-up flag are dropped.
void SimDevice::Feed(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
  for (const SimPiece& piece : Respond(bytes).pieces) out.insert(out.end(), piece.bytes.begin(), piece.bytes.end());
}

void SimDevice::Serve(std::uint8_t code, std::size_t length, std::span<const std::uint8_t> payload, SimOutput& output) {
  ++transactions_;
  if (fault_.command && code == *fault_.command) ++commandRequests_;
  // Equality makes this strike once: with hangup=3 the fourth request unplugs the device, and as
  // the count runs on, requests after a replug are answered again.
  if (fault_.kind == Kind::HangUp && transactions_ == fault_.exchanges + 1) {
    Unplug();
    output.hangUp = true;
    return;
  }
  // A restart comes between two requests; the request after it is served by the restarted device.
  if (fault_.kind == Kind::Reset && transactions_ == fault_.exchanges + 1) Reset();
  const bool changesLog =
      fault_.kind == Kind::ClearLog || fault_.kind == Kind::RefillLog || fault_.kind == Kind::AddToLog;
  // Strikes at N itself, not N + 1 as a restart does: clear-log=5 empties the log before request 5
  // is answered, reset=5 restarts before request 6.
  if (changesLog && transactions_ == fault_.exchanges) ChangeLog();
  // The state changes even when a fault keeps the answer from going out.
  const bool forgets = fault_.kind == Kind::Forget && Struck(code);
  // A forgotten write is passed on with an empty payload. Each write command in Answer checks the
  // payload size before storing, so nothing changes, yet the acknowledgement is still made.
  std::vector<std::uint8_t> reply = Answer(code, length, forgets ? std::span<const std::uint8_t>() : payload);
  // Without effect when request N is not the log count. The size is checked because a query may
  // ask for fewer than four bytes.
  if (fault_.kind == Kind::CountByte && Struck(code) && code == command::kGetLogCount &&
      static_cast<std::size_t>(fault_.byte) < reply.size()) {
    reply[static_cast<std::size_t>(fault_.byte)] ^= kCountByteFlip;
  }
  if (fault_.kind == Kind::Silent) return;
  if (fault_.kind == Kind::DropAfter && transactions_ > fault_.exchanges) return;
  if (code == command::kSetLogReadIndex && logIndexMode_ == LogIndexMode::Refuse && payload.size() >= 4 &&
      GetInt32(payload, 0) != 0) {
    return;
  }
  const std::size_t first = output.pieces.size();
  Send(std::move(reply), (code & request::kWriteBit) != 0, output);
  // Only the first piece of this reply is delayed; output may already hold replies to earlier
  // requests of the same batch. The check is needed because a fragmented empty reply adds no
  // piece.
  if (output.pieces.size() > first) output.pieces[first].pause += replyDelay_;
}

// With a command set, N counts the requests of that command only, otherwise all requests.
bool SimDevice::Struck(std::uint8_t code) const {
  if (fault_.command) return code == *fault_.command && commandRequests_ == fault_.exchanges;
  return transactions_ == fault_.exchanges;
}

void SimDevice::ChangeLog() {
  // Uses resize and AppendLog rather than SetLog, which would put the read position back to 0.
  log_.resize(fault_.kind == Kind::AddToLog ? log_.size() : 0);
  if (fault_.kind != Kind::ClearLog) AppendLog(GenerateLog(DefaultModels(), fault_.records, kChangedLogSeed));
}

std::vector<std::uint8_t> SimDevice::Answer(std::uint8_t code, std::size_t length,
                                            std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> reply;
  auto text = [&](const std::string& value) {
    reply.assign(value.begin(), value.end());
    reply.resize(layout::kTextBytes, 0);
  };
  auto number = [&](std::int32_t value) {
    reply.resize(4);
    PutInt32(reply, 0, value);
  };
  auto copy = [&](std::span<const std::uint8_t> image) { reply.assign(image.begin(), image.end()); };
  const bool hasArgument = payload.size() >= 4;
  const std::int32_t argument = hasArgument ? GetInt32(payload, 0) : 0;

  switch (code) {
    case command::kReadDeviceName:
      text(name_);
      break;
    case command::kReadVersionText:
      text(version_);
      break;
    case command::kReadCurrentModel:
      number(selected_);
      break;
    case command::kReadModelRecord:
      if (ValidSlot()) copy(models_[static_cast<std::size_t>(selected_)]);
      break;
    case command::kGetLogCount:
      number(logCountAnswer_.value_or(static_cast<std::int32_t>(log_.size() / layout::log::kBytes)));
      break;
    case command::kReadLogRecord: {
      const std::size_t at = static_cast<std::size_t>(logPosition_) * layout::log::kBytes;
      // A position outside the log copies nothing, and the reply is filled with zero bytes at the
      // end. The sign is tested first because a negative position turns into a huge offset.
      if (logPosition_ >= 0 && at < log_.size()) copy(std::span(log_).subspan(at, layout::log::kBytes));
      if (!holdLogPosition_) ++logPosition_;
      holdLogPosition_ = false;
      // Has to follow the step above, which it overrides. After position 7 in Back mode the reads
      // give 7, 8, 7, 8, 9; in Repeat mode they give 7, 7, 8.
      if (readsBeforeBack_ > 0 && --readsBeforeBack_ == 0) logPosition_ = backPosition_;
      break;
    }
    case command::kReadDeviceOptions:
      copy(options_);
      break;
    case command::kSelectModel:
      // Kept as sent, even when no such slot exists; the model commands test ValidSlot before
      // using it as an index.
      if (hasArgument) selected_ = argument;
      break;
    case command::kWriteModelRecord:
      if (ValidSlot() && payload.size() == layout::model::kBytes) {
        std::copy(payload.begin(), payload.end(), models_[static_cast<std::size_t>(selected_)].begin());
      }
      break;
    case command::kSetLogReadIndex:
      // A refused position is not taken, nor any by a device that keeps its position; an ignored one is
      // read as the first record.
      if (!hasArgument || fault_.kind == Kind::KeepPosition ||
          (logIndexMode_ == LogIndexMode::Refuse && argument != 0)) {
        break;
      }
      logPosition_ = argument;
      if (argument != 0 && logIndexMode_ == LogIndexMode::Ignore) logPosition_ = 0;
      if (argument != 0 && logIndexMode_ == LogIndexMode::Ahead) logPosition_ = argument + 1;
      // This and the next two are set for every accepted position, so a repeat or a step back
      // still due from an earlier one is dropped.
      holdLogPosition_ = argument != 0 && logIndexMode_ == LogIndexMode::Repeat;
      readsBeforeBack_ = argument != 0 && logIndexMode_ == LogIndexMode::Back ? 2 : 0;
      backPosition_ = argument;
      break;
    case command::kWriteDeviceOptions:
      if (payload.size() == layout::options::kBytes) std::copy(payload.begin(), payload.end(), options_.begin());
      break;
    // An unknown command still gets a reply of the right size: zero bytes for a query, the
    // acknowledgement for a write.
    default:
      break;
  }
  // A query gets exactly `length` bytes whatever it asked for; a write gets its acknowledgement, 00 00.
  reply.resize((code & request::kWriteBit) ? layout::kAckBytes : length, 0);
  return reply;
}

void SimDevice::Send(std::vector<std::uint8_t> reply, bool isWrite, SimOutput& output) {
  const bool struck = transactions_ == fault_.exchanges;
  switch (fault_.kind) {
    case Kind::ShortReply:
      if (struck) reply.resize(isWrite ? 1 : reply.size() / 2);
      break;
    case Kind::LateReply:
      if (struck) {
        // Returns at once, as the reply has been moved away and must not be sent again at the end.
        output.pieces.push_back({fault_.delay, std::move(reply)});
        return;
      }
      break;
    case Kind::Junk:
      if (struck) reply.insert(reply.begin(), kJunkBytes.begin(), kJunkBytes.end());
      break;
    case Kind::ShortAck:
      if (isWrite) reply.resize(1);
      break;
    case Kind::ExtraBytes:
      reply.insert(reply.end(), kJunkBytes.begin(), kJunkBytes.end());
      break;
    case Kind::SlowAck:
      if (isWrite) {
        output.pieces.push_back({fault_.delay, std::move(reply)});
        return;
      }
      break;
    case Kind::Fragment: {
      // Never more pieces than bytes, so that none is empty: a two-byte acknowledgement goes out
      // as two single bytes.
      const std::size_t pieces = std::min<std::size_t>(kFragmentPieces, reply.size());
      std::size_t done = 0;
      for (std::size_t i = 0; i < pieces; ++i) {
        // Cuts in proportion, and the last cut is always the full size: 10 bytes in 3 pieces end
        // at 3, 6 and 10.
        const std::size_t end = reply.size() * (i + 1) / pieces;
        output.pieces.push_back(
            {i == 0 ? std::chrono::milliseconds(0) : kFragmentPause,
             {reply.begin() + static_cast<std::ptrdiff_t>(done), reply.begin() + static_cast<std::ptrdiff_t>(end)}});
        done = end;
      }
      return;
    }
    default:
      break;
  }
  output.pieces.push_back({std::chrono::milliseconds(0), std::move(reply)});
}

// A fixed xorshift sequence: the same junk on every run, with zero bytes and every other value in it.
std::vector<std::uint8_t> SimDevice::Noise(std::size_t count) {
  // noiseState_ runs on between calls, so a second PowerUp gives the next bytes of the sequence.
  // It must never be 0, as the shifts would then give zeros for ever.
  std::vector<std::uint8_t> junk(count);
  for (std::uint8_t& byte : junk) {
    noiseState_ ^= noiseState_ << 13;
    noiseState_ ^= noiseState_ >> 17;
    noiseState_ ^= noiseState_ << 5;
    byte = static_cast<std::uint8_t>(noiseState_ >> 24);
  }
  return junk;
}

}  // namespace vordane::sim
