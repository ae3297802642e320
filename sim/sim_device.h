#pragma once
// The inspection device as the program relies on it, played over any byte stream: bytes in, reply
// bytes out. It keeps 20 model slots, a selected model, the option block and a log with its read
// position, and can misbehave in the ways a real device, its USB link or its cable does. Every image
// it sends or stores is built from its own layout (sim/device_layout.h), never by the program's codecs.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/device_options.h"
#include "device/log_record.h"
#include "sim/device_images.h"
#include "specset/spec_set.h"

namespace vordane::sim {

// One way of misbehaving at a time. The counts are of requests since the device was made, so a test
// that breaks a device mid-way adds `transactions()` to them.
struct SimFault {
  enum class Kind {
    None,
    Silent,      // reads every request, answers none
    ShortAck,    // answers writes with one byte instead of two
    ExtraBytes,  // appends kJunkBytes to every reply
    DropAfter,   // answers the first `exchanges` requests, then none (the state still changes)
    HangUp,      // answers the first `exchanges` requests; the next one makes the port hang up as a USB
                 // unplug does (the request is lost). On a pseudo-terminal the program's reads then give 0
                 // with POLLHUP and its writes fail with EIO.
    Noise,       // sends a burst of bytes nobody asked for as it comes up, before any request
    SlowAck,     // sends each write acknowledgement `delay` after the request, as while storing to flash
    Fragment,    // sends every reply in kFragmentPieces pieces, kFragmentPause apart
    Reset,       // after answering the first `exchanges` requests restarts once: selected model and log
                 // read position back to 0
    // Acknowledges every log read position, 0 too, and takes none: the records come on from where the
    // last read left off, and past the log's end as zero bytes.
    KeepPosition,
    // Faults that strike one request only, the `exchanges`-th (from 1):
    ShortReply,  // its reply comes short: a write's acknowledgement one byte, a query's reply half
    LateReply,   // its reply comes `delay` late, after the program has stopped waiting for it
    Junk,        // kJunkBytes go out just before its reply, in the same burst
    Forget,      // a write is acknowledged but not stored, as when the device's own storing fails; with
                 // `command`, the `exchanges`-th write of that command (from 1) instead
    CountByte,   // when it is the log count, its reply has byte `byte` changed (as a bit error would)
    // The log changes just before the `exchanges`-th request is served, as when inspections go on or
    // someone clears the log while it is read; the read position stays where it was.
    ClearLog,   // emptied
    RefillLog,  // emptied and filled with `records` other records
    AddToLog,   // `records` new records at its end
  };
  Kind kind = Kind::None;
  int exchanges = 0;                   // DropAfter, HangUp, Reset, and the faults of one request
  std::chrono::milliseconds delay{0};  // SlowAck, LateReply
  std::optional<std::uint8_t> command{};  // Forget of one command's writes: its code
  int byte = 0;                           // CountByte: 0..3
  int records = 0;                        // RefillLog, AddToLog
};

// "silent", "short-ack", "extra-bytes", "drop-after=N", "hangup=N", "noise", "slow-ack=MS", "fragment",
// "keep-position", "reset=N", "short=N", "late=N:MS", "junk=N", "forget=N", "forget=CC:N" (CC the write's
// command code in hex), "count-byte=N:B", "clear-log=N", "refill-log=N:R" or "add-log=N:R"; nullopt for
// anything else.
std::optional<SimFault> ParseSimFault(std::string_view text);

// What a changed byte of a count reply is XORed with.
inline constexpr std::uint8_t kCountByteFlip = 0x5A;

inline constexpr std::array<std::uint8_t, 3> kJunkBytes = {0xEE, 0xEE, 0xEE};
inline constexpr int kFragmentPieces = 3;  // fewer for a reply shorter than this
inline constexpr std::chrono::milliseconds kFragmentPause{30};
inline constexpr std::size_t kPowerUpNoiseBytes = 16;

// What the device does with a log read position other than 0: sets it (honour), reads from the first
// record whatever it was sent (ignore), leaves the request unanswered (refuse), sends the record at the
// position twice, its first read after the position not moving on (repeat), reads from the record
// after it (ahead), or sends the two records from the position and then goes back to it (back).
enum class LogIndexMode { Honour, Ignore, Refuse, Repeat, Ahead, Back };

// "honour", "ignore", "refuse", "repeat", "ahead" or "back"; nullopt for anything else.
std::optional<LogIndexMode> ParseLogIndexMode(std::string_view text);

// A piece of what the device sends, after a pause counted from the previous piece (or the request).
struct SimPiece {
  std::chrono::milliseconds pause{0};
  std::vector<std::uint8_t> bytes;
};

// What the device does in answer to some request bytes: pieces to send in order, then perhaps hang up.
struct SimOutput {
  std::vector<SimPiece> pieces;
  bool hangUp = false;
};

class SimDevice {
 public:
  static constexpr int kModelSlots = 20;

  // The default device: Japanese models and steps, firmware 2.0, an empty log.
  SimDevice();

  void SetIdentity(std::string nameShiftJis, std::string versionText);
  void SetModels(const SpecSet& models);  // slots past modelCount keep their images
  void SetLog(std::span<const LogRecord> records);
  // The log as record images back to back, as logImages() gives them.
  void SetLogImages(std::span<const std::uint8_t> images) { log_.assign(images.begin(), images.end()); }
  // New inspections: `records` go at the end of the log.
  void AppendLog(std::span<const LogRecord> records);
  std::int32_t logRecords() const { return static_cast<std::int32_t>(log_.size() / layout::log::kBytes); }
  // The log's record images, back to back, as the device holds them now.
  std::span<const std::uint8_t> logImages() const { return log_; }
  // Where the next record read starts, as an earlier read that stopped there left it.
  void SetLogReadPosition(std::int32_t position) { logPosition_ = position; }
  void SetLogIndexMode(LogIndexMode mode) { logIndexMode_ = mode; }
  // Every reply goes out `delay` after its request, as over USB, where a request and its reply take a
  // millisecond or two.
  void SetReplyDelay(std::chrono::milliseconds delay) { replyDelay_ = delay; }
  // From now on answers the log count query with `count` whatever the log holds, as a device whose
  // counter is damaged.
  void SetLogCountAnswer(std::int32_t count) { logCountAnswer_ = count; }
  // A fault that names a command counts that command's requests from now on.
  void SetFault(SimFault fault) {
    fault_ = fault;
    commandRequests_ = 0;
  }
  void SetSelectedModel(std::int32_t model) { selected_ = model; }
  void SetOptions(const DeviceOptions& options) { options_ = MakeOptionImage(options); }

  // Takes request bytes as they arrive (in any pieces) and says what goes back, with its timing.
  SimOutput Respond(std::span<const std::uint8_t> bytes);
  // The same without timing: the replies are appended to `out` back to back.
  void Feed(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out);

  // The device restarts between two requests: selected model and log read position back to 0.
  void Reset();
  // Taken off the line: answers nothing until PowerUp, and a half-received request is lost.
  void Unplug();
  // Comes up (again) and answers from now on; returns what it sends unasked as it does (noise only).
  std::vector<std::uint8_t> PowerUp();
  bool pluggedIn() const { return pluggedIn_; }

  std::int32_t selectedModel() const { return selected_; }
  const ModelImage& modelImage(int slot) const { return models_[static_cast<std::size_t>(slot)]; }
  ModelSpec model(int slot) const { return ReadModelImage(models_[static_cast<std::size_t>(slot)]); }
  DeviceOptions options() const { return ReadOptionImage(options_); }
  std::int32_t logReadPosition() const { return logPosition_; }
  int transactions() const { return transactions_; }

 private:
  void Serve(std::uint8_t command, std::size_t length, std::span<const std::uint8_t> payload, SimOutput& output);
  // Carries out one request and returns its well-formed reply.
  std::vector<std::uint8_t> Answer(std::uint8_t command, std::size_t length, std::span<const std::uint8_t> payload);
  // Adds `reply` to `output` as the fault shapes it.
  void Send(std::vector<std::uint8_t> reply, bool isWrite, SimOutput& output);
  std::vector<std::uint8_t> Noise(std::size_t count);
  // Whether the fault strikes the request being served now (the `exchanges`-th, or of one command's).
  bool Struck(std::uint8_t command) const;
  void ChangeLog();
  bool ValidSlot() const { return selected_ >= 0 && selected_ < kModelSlots; }

  std::string name_;
  std::string version_;
  std::array<ModelImage, kModelSlots> models_{};
  std::int32_t selected_ = 0;
  OptionImage options_{};
  std::vector<std::uint8_t> log_;               // the records' images, back to back
  std::optional<std::int32_t> logCountAnswer_;  // none: the log's own count
  std::int32_t logPosition_ = 0;
  bool holdLogPosition_ = false;  // the next record read leaves the position where it is (repeat)
  int readsBeforeBack_ = 0;       // records still to read from the position before going back to it (back)
  std::int32_t backPosition_ = 0;
  LogIndexMode logIndexMode_ = LogIndexMode::Honour;
  std::chrono::milliseconds replyDelay_{0};
  SimFault fault_;
  int transactions_ = 0;
  int commandRequests_ = 0;  // requests of the fault's command, when it names one
  bool pluggedIn_ = true;
  std::uint32_t noiseState_ = 0x2545F491;
  std::vector<std::uint8_t> pending_;  // request bytes not yet making a whole request
};

}  // namespace vordane::sim
