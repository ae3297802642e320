#include "sim/sim_device.h"

#include <algorithm>
#include <charconv>

#include "device/protocol.h"
#include "sim/default_models.h"
#include "spec/little_endian.h"

namespace vordane::sim {

std::optional<SimFault> ParseSimFault(std::string_view text) {
  if (text == "silent") return SimFault{SimFault::Kind::Silent, 0};
  if (text == "short-ack") return SimFault{SimFault::Kind::ShortAck, 0};
  if (text == "extra-bytes") return SimFault{SimFault::Kind::ExtraBytes, 0};
  constexpr std::string_view kDropAfter = "drop-after=";
  if (text.starts_with(kDropAfter)) {
    const std::string_view number = text.substr(kDropAfter.size());
    int count = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), count);
    if (error == std::errc() && end == number.data() + number.size() && count >= 0 && !number.empty()) {
      return SimFault{SimFault::Kind::DropAfter, count};
    }
  }
  return std::nullopt;
}

SimDevice::SimDevice() {
  SetIdentity(DefaultDeviceName(), "2.0");
  SetModels(DefaultModels());
  options_ = EncodeDeviceOptions(DefaultOptions());
}

void SimDevice::SetIdentity(std::string nameShiftJis, std::string versionText) {
  name_ = std::move(nameShiftJis);
  version_ = std::move(versionText);
}

void SimDevice::SetModels(const SpecSet& models) {
  for (int i = 0; i < ClampCount(models.modelCount, kMaxModels); ++i) {
    models_[static_cast<std::size_t>(i)] = EncodeModelRecord(models.models[static_cast<std::size_t>(i)]);
  }
}

void SimDevice::SetLog(std::span<const LogRecord> records) {
  log_.clear();
  log_.reserve(records.size() * kLogRecordBytes);
  for (const LogRecord& record : records) {
    const LogRecordBytes bytes = EncodeLogRecord(record);
    log_.insert(log_.end(), bytes.begin(), bytes.end());
  }
  logPosition_ = 0;
}

void SimDevice::Feed(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  std::size_t offset = 0;
  while (pending_.size() - offset >= kRequestHeaderBytes) {
    const std::uint8_t* header = pending_.data() + offset;
    const std::uint8_t command = header[0];
    const std::size_t length = GetLE<std::uint16_t>(header + 2);
    const std::size_t payloadBytes = IsWriteCommand(command) ? length : 0;
    if (pending_.size() - offset < kRequestHeaderBytes + payloadBytes) break;
    Handle(command, length, {header + kRequestHeaderBytes, payloadBytes}, out);
    offset += kRequestHeaderBytes + payloadBytes;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(offset));
}

void SimDevice::Reply(std::span<const std::uint8_t> content, std::size_t length,
                      std::vector<std::uint8_t>& out) const {
  const std::size_t start = out.size();
  out.resize(start + length, 0);  // the device answers with exactly `length` bytes
  std::copy_n(content.begin(), std::min(length, content.size()), out.begin() + static_cast<std::ptrdiff_t>(start));
  if (fault_.kind == SimFault::Kind::ExtraBytes) out.insert(out.end(), kJunkBytes.begin(), kJunkBytes.end());
}

void SimDevice::Handle(std::uint8_t command, std::size_t length, std::span<const std::uint8_t> payload,
                       std::vector<std::uint8_t>& out) {
  ++transactions_;
  std::vector<std::uint8_t> scratch;
  auto text = [&](const std::string& value) {
    scratch.assign(value.begin(), value.end());
    scratch.resize(kDeviceTextBytes, 0);
    return std::span<const std::uint8_t>(scratch);
  };
  auto number = [&](std::int32_t value) {
    scratch.resize(4);
    PutLE(scratch.data(), value);
    return std::span<const std::uint8_t>(scratch);
  };
  const bool fullPayload = payload.size() >= 4;
  const std::int32_t argument = fullPayload ? GetLE<std::int32_t>(payload.data()) : 0;

  // The state changes even when a fault keeps the answer from going out.
  std::span<const std::uint8_t> content;
  switch (static_cast<Command>(command)) {
    case Command::ReadDeviceName: content = text(name_); break;
    case Command::ReadVersionText: content = text(version_); break;
    case Command::ReadCurrentModel: content = number(selected_); break;
    case Command::ReadModelRecord:
      if (ValidSlot()) content = models_[static_cast<std::size_t>(selected_)];
      break;
    case Command::GetLogCount: content = number(static_cast<std::int32_t>(log_.size() / kLogRecordBytes)); break;
    case Command::ReadLogRecord: {
      const std::size_t offset = static_cast<std::size_t>(logPosition_) * kLogRecordBytes;
      if (logPosition_ >= 0 && offset < log_.size()) content = std::span(log_).subspan(offset, kLogRecordBytes);
      ++logPosition_;
      break;
    }
    case Command::ReadDeviceOptions: content = options_; break;
    case Command::SelectModel:
      if (fullPayload) selected_ = argument;
      break;
    case Command::WriteModelRecord:
      if (ValidSlot() && payload.size() == kModelRecordBytes) {
        std::copy(payload.begin(), payload.end(), models_[static_cast<std::size_t>(selected_)].begin());
      }
      break;
    case Command::SetLogReadIndex:
      if (fullPayload) logPosition_ = argument;
      break;
    case Command::WriteDeviceOptions:
      if (payload.size() == kDeviceOptionsBytes) std::copy(payload.begin(), payload.end(), options_.begin());
      break;
  }

  if (fault_.kind == SimFault::Kind::Silent) return;
  if (fault_.kind == SimFault::Kind::DropAfter && transactions_ > fault_.dropAfter) return;
  if (IsWriteCommand(command)) {
    constexpr std::array<std::uint8_t, kAckBytes> kAck = {0x00, 0x00};
    Reply(kAck, fault_.kind == SimFault::Kind::ShortAck ? 1 : kAckBytes, out);
  } else {
    Reply(content, length, out);
  }
}

}  // namespace vordane::sim
