#pragma once
// The inspection device as the program relies on it, played over any byte stream: bytes in, reply
// bytes out. It keeps 20 model slots, a selected model, the option block and a log with its read
// position, and can misbehave in the ways a real device or cable does.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/device_options.h"
#include "device/log_record.h"
#include "device/model_record.h"
#include "spec/spec_set.h"

namespace vordane::sim {

struct SimFault {
  enum class Kind {
    None,
    Silent,      // reads every request, answers none
    ShortAck,    // answers writes with one byte instead of two
    ExtraBytes,  // appends junk to every reply
    DropAfter,   // stops answering after `dropAfter` transactions
  };
  Kind kind = Kind::None;
  int dropAfter = 0;
};

// "silent", "short-ack", "extra-bytes" or "drop-after=N"; nullopt for anything else.
std::optional<SimFault> ParseSimFault(std::string_view text);

inline constexpr std::array<std::uint8_t, 3> kJunkBytes = {0xEE, 0xEE, 0xEE};

class SimDevice {
 public:
  // The default device: Japanese models and steps, firmware 2.0, an empty log.
  SimDevice();

  void SetIdentity(std::string nameShiftJis, std::string versionText);
  void SetModels(const SpecSet& models);  // slots past modelCount keep their images
  void SetLog(std::span<const LogRecord> records);
  void SetFault(SimFault fault) { fault_ = fault; }
  void SetSelectedModel(std::int32_t model) { selected_ = model; }
  void SetOptions(const DeviceOptions& options) { options_ = EncodeDeviceOptions(options); }

  // Takes request bytes as they arrive (in any pieces) and appends the replies to `out`.
  void Feed(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out);

  std::int32_t selectedModel() const { return selected_; }
  const ModelRecord& modelImage(int slot) const { return models_[static_cast<std::size_t>(slot)]; }
  DeviceOptions options() const { return DecodeDeviceOptions(options_); }
  std::int32_t logReadPosition() const { return logPosition_; }
  int transactions() const { return transactions_; }

 private:
  // Handles one whole request and returns its reply as the device would send it.
  void Handle(std::uint8_t command, std::size_t length, std::span<const std::uint8_t> payload,
              std::vector<std::uint8_t>& out);
  void Reply(std::span<const std::uint8_t> content, std::size_t length, std::vector<std::uint8_t>& out) const;
  bool ValidSlot() const { return selected_ >= 0 && selected_ < kMaxModels; }

  std::string name_;
  std::string version_;
  std::array<ModelRecord, kMaxModels> models_{};
  std::int32_t selected_ = 0;
  std::array<std::uint8_t, kDeviceOptionsBytes> options_{};
  std::vector<std::uint8_t> log_;  // the records' wire images, back to back
  std::int32_t logPosition_ = 0;
  SimFault fault_;
  int transactions_ = 0;
  std::vector<std::uint8_t> pending_;  // request bytes not yet making a whole request
};

}  // namespace vordane::sim
