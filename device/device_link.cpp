#include "device/device_link.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "device/firmware.h"
#include "device/transaction.h"
#include "device/wire_trace.h"
#include "text/little_endian.h"
#include "text/number_text.h"

namespace vordane {

namespace {

// Holds the one message a write transaction reports, so that a hang-up can be told instead.
class HeldReport : public Reporter {
 public:
  void Warn(const std::string& message) override { message_ = message; }
  bool ConfirmOkCancel(const std::string&) override { return false; }
  const std::optional<std::string>& message() const { return message_; }

 private:
  std::optional<std::string> message_;
};

}  // namespace

DeviceLink::~DeviceLink() { ClosePort(); }

void DeviceLink::Attach(std::unique_ptr<Transport> port, std::string path, std::string serialNumber) {
  ClosePort();
  port_ = trace_ ? std::make_unique<TracingTransport>(std::move(port), trace_) : std::move(port);
  portPath_ = std::move(path);
  serialNumber_ = std::move(serialNumber);
  hungUp_ = false;
  goneReported_ = false;
  port_->SetHangUpHandler([this] { OnHangUp(); });
  TraceEvent("opened " + portPath_ + (serialNumber_.empty() ? "" : " (serial number " + serialNumber_ + ")"));
}

void DeviceLink::ClosePort() {
  if (!port_) return;
  port_.reset();
  if (!hungUp_) TraceEvent("closed " + portPath_);
}

void DeviceLink::OnHangUp() {
  if (hungUp_) return;
  hungUp_ = true;
  connected = false;
  TraceEvent("hang-up on " + portPath_ + ": the port is closed");
  if (onHangUp_) onHangUp_();
}

bool DeviceLink::FailGone() {
  if (!goneReported_ && !quiet_) {
    goneReported_ = true;
    reporter_->Warn("装置との接続が切れました (" + portPath_ + ")。装置を接続し直してください。");
  }
  return false;
}

bool DeviceLink::StartTrace(const std::string& path, int& error) {
  errno = 0;
  std::shared_ptr<WireTrace> trace = WireTrace::Create(path);
  error = trace ? 0 : errno;
  trace_ = std::move(trace);
  return trace_ != nullptr;
}

void DeviceLink::TraceEvent(const std::string& event) {
  if (trace_) trace_->Event(event);
}

bool DeviceLink::Identify() {
  // A device that misses one answer is not identified; asking on would only add time-outs to the wait.
  const std::optional<std::string> version = ReadVersionText();
  const std::optional<std::string> name = version ? ReadDeviceName() : std::nullopt;
  name_ = name.value_or("");
  label_ = name_ + " ver" + version.value_or("");
  const std::optional<std::string> versionAgain = name ? ReadVersionText() : std::nullopt;
  identified_ =
      version && name && versionAgain && !name->empty() && IsVersionNumber(*version) && IsVersionNumber(*versionAgain);
  FirmwareVersion = identified_ ? FirmwareVersionFromText(*versionAgain) : 0.0f;
  return identified_;
}

void DeviceLink::SettleLine() {
  unsettled_ = false;
  // A device that never stops sending is given up on after a few quiet periods' time; the next reply
  // then fails on the bytes behind it.
  constexpr int kMostPeriods = 4;
  TraceEvent(FormatC("after a failed exchange: waiting until the line has been quiet for %lld ms",
                     static_cast<long long>(writeTimeout_.count())));
  const auto giveUp = clock_() + kMostPeriods * writeTimeout_;
  std::size_t dropped = 0;
  while (port_ && !hungUp_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - clock_());
    if (left <= std::chrono::milliseconds(0)) break;
    std::array<std::uint8_t, 1> byte;
    if (port_->ReadExactly(byte, std::min(writeTimeout_, left)) == 0) {
      if (left < writeTimeout_) break;  // quiet only for what was left
      TraceEvent(FormatC("the line is quiet; %zu late bytes dropped", dropped));
      return;
    }
    dropped += 1 + port_->DiscardInput();
  }
  TraceEvent(FormatC("the line did not go quiet; %zu late bytes dropped", dropped));
}

bool DeviceLink::LineClearBeforeRequest() {
  lastReplyDoubted_ = false;
  const std::size_t stale = port_->DiscardInput();
  if (stale == 0 || clock_() - lastReply_ > writeTimeout_) return true;
  TraceEvent(FormatC("%zu bytes came after the last reply: it may have been shifted, the request is not sent", stale));
  lastReplyDoubted_ = true;
  unsettled_ = true;
  return false;
}

// A failed query is reported by its caller, which knows what was being read.
bool DeviceLink::Query(Command command, std::span<std::uint8_t> reply) {
  if (!port_ || hungUp_) return false;
  if (unsettled_) SettleLine();
  if (!hungUp_ && !LineClearBeforeRequest()) return false;
  const bool ok = !hungUp_ && GetUSBTool(*port_, timeout_, static_cast<std::uint8_t>(command), 0, reply);
  unsettled_ = !ok && !hungUp_;
  if (ok) lastReply_ = clock_();
  return ok;
}

bool DeviceLink::Write(Command command, std::span<const std::uint8_t> payload) {
  if (hungUp_) return FailGone();
  Reporter* reporter = quiet_ ? nullptr : reporter_;
  if (!port_) {
    if (reporter) reporter->Warn("error SetUSBTool Tx");
    return false;
  }
  if (unsettled_) SettleLine();
  if (!hungUp_ && !LineClearBeforeRequest()) {
    if (reporter) reporter->Warn("error SetUSBTool Tx");
    return false;
  }
  HeldReport held;
  const bool ok = !hungUp_ && SetUSBTool(*port_, writeTimeout_, static_cast<std::uint8_t>(command), 0, payload, &held);
  if (hungUp_) return FailGone();
  unsettled_ = !ok;
  if (ok) lastReply_ = clock_();
  if (held.message() && reporter) reporter->Warn(*held.message());
  return ok;
}

std::optional<std::string> DeviceLink::QueryText(Command command) {
  std::array<std::uint8_t, kDeviceTextBytes> reply{};
  if (!Query(command, reply)) return std::nullopt;
  const auto end = std::find(reply.begin(), reply.end(), std::uint8_t{0});
  return std::string(reply.begin(), end);
}

std::optional<std::int32_t> DeviceLink::QueryNumber(Command command) {
  std::array<std::uint8_t, 4> reply{};
  if (!Query(command, reply)) return std::nullopt;
  return GetLE<std::int32_t>(reply.data());
}

bool DeviceLink::WriteNumber(Command command, std::int32_t value) {
  std::array<std::uint8_t, 4> payload;
  PutLE(payload.data(), value);
  return Write(command, payload);
}

std::optional<std::string> DeviceLink::ReadDeviceName() { return QueryText(Command::ReadDeviceName); }
std::optional<std::string> DeviceLink::ReadVersionText() { return QueryText(Command::ReadVersionText); }
std::optional<std::int32_t> DeviceLink::ReadCurrentModel() { return QueryNumber(Command::ReadCurrentModel); }
std::optional<std::int32_t> DeviceLink::GetLogCount() { return QueryNumber(Command::GetLogCount); }

bool DeviceLink::ReadModelRecord(std::span<std::uint8_t, kModelRecordBytes> record) {
  return Query(Command::ReadModelRecord, record);
}

bool DeviceLink::ReadLogRecord(std::span<std::uint8_t, kLogRecordBytes> record) {
  return Query(Command::ReadLogRecord, record);
}

bool DeviceLink::ReadDeviceOptions() {
  std::array<std::uint8_t, kDeviceOptionsBytes> block{};
  if (!Query(Command::ReadDeviceOptions, block)) return false;
  options = DecodeDeviceOptions(block);
  return true;
}

std::optional<std::int32_t> DeviceLink::SelectionBeforeRecord(std::int32_t slot) {
  TraceEvent(FormatC("has the device selected model #%02d? (an acknowledgement is no proof)", slot + 1));
  return ReadCurrentModel();
}

std::optional<std::int32_t> DeviceLink::SelectionAfterRecord(std::int32_t slot) {
  TraceEvent(FormatC("is model #%02d still selected? (a device that restarted has model #01)", slot + 1));
  return ReadCurrentModel();
}

bool DeviceLink::SelectModel(std::int32_t model) { return WriteNumber(Command::SelectModel, model); }

bool DeviceLink::WriteModelRecord(std::span<const std::uint8_t, kModelRecordBytes> record) {
  return Write(Command::WriteModelRecord, record);
}

bool DeviceLink::SetLogReadIndex(std::int32_t index) { return WriteNumber(Command::SetLogReadIndex, index); }

bool DeviceLink::WriteDeviceOptions() { return Write(Command::WriteDeviceOptions, EncodeDeviceOptions(options)); }

}  // namespace vordane
