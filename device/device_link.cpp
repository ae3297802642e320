/*
 * Runs each device command as one synchronous exchange over the attached port and remembers in
 * line_ how the last one ended. The typed operations go through Query or Write, and both through
 * Exchange, which settles a line that failed before, drops stale input, runs the transaction and
 * stores its status. A hang-up, told by the port's handler or returned by a transaction, sticks
 * until Attach; other failures cost the next exchange a wait for silence. Write reports its own
 * failures, Query leaves that to its caller. Attach clears the identification, so Identify has to
 * follow before connected() can hold.
 */
#include "device/device_link.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "device/firmware.h"
#include "device/transaction.h"
#include "device/wire_trace.h"
#include "text/device_messages.h"
#include "text/little_endian.h"
#include "text/number_text.h"

namespace vordane {

// Separates a request that may have reached the device, with only its acknowledgement in doubt,
// from one that was not sent. LateBytes is in the second group because DropStaleInput returns it
// before the transaction runs.
std::string WriteFailureMessage(PortStatus status, const std::string& portPath) {
  switch (status) {
    case PortStatus::HungUp:
      return messages::DeviceGone(portPath);
    case PortStatus::TimedOut:
    case PortStatus::ShortReply:
    case PortStatus::BytesBehind:
      return messages::kWriteNotAcknowledged;
    case PortStatus::Ok:
    case PortStatus::LateBytes:
    case PortStatus::WriteRefused:
    case PortStatus::TooLong:
    case PortStatus::NoPort:
      break;
  }
  return messages::kWriteNotSent;
}

DeviceLink::~DeviceLink() { ClosePort(); }

void DeviceLink::Attach(std::unique_ptr<Transport> port, std::string path, std::string serialNumber) {
  // Has to run before portPath_ changes, so that the trace names the port being closed.
  ClosePort();
  // The tracing wrapper is chosen here, once per port, so a trace started later would not record
  // this port's exchanges.
  port_ = trace_ ? std::make_unique<TracingTransport>(std::move(port), trace_) : std::move(port);
  portPath_ = std::move(path);
  serialNumber_ = std::move(serialNumber);
  // Only a hang-up is forgotten: after another failure the first exchange on the new port still
  // waits for a quiet line.
  if (line_ == PortStatus::HungUp) line_ = PortStatus::Ok;
  goneReported_ = false;
  identified_ = false;
  port_->SetHangUpHandler([this] { OnHangUp(); });
  TraceEvent("opened " + portPath_ + (serialNumber_.empty() ? "" : " (serial number " + serialNumber_ + ")"));
}

void DeviceLink::ClosePort() {
  if (!port_) return;
  port_.reset();
  if (line_ != PortStatus::HungUp) TraceEvent("closed " + portPath_);
}

void DeviceLink::OnHangUp() {
  // The port's handler and Exchange can both notice the same hang-up; only the first call traces
  // it and notifies.
  if (line_ == PortStatus::HungUp) return;
  line_ = PortStatus::HungUp;
  TraceEvent("hang-up on " + portPath_ + ": the port is closed");
  if (onHangUp_) onHangUp_();
}

void DeviceLink::ReportWriteFailure(PortStatus status) {
  if (quiet_ || status == PortStatus::Ok) return;
  if (status == PortStatus::HungUp) {
    if (goneReported_) return;
    goneReported_ = true;
  }
  reporter_->Warn(WriteFailureMessage(status, portPath_));
}

bool DeviceLink::StartTrace(const std::string& path, int& error) {
  // Cleared so that a failure which sets no errno does not pass on an older error.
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
  // Set even when identification fails: a version of 1.20 without a name gives " ver1.20".
  label_ = name_ + " ver" + version.value_or("");
  const std::optional<std::string> versionAgain = name ? ReadVersionText() : std::nullopt;
  identified_ =
      version && name && versionAgain && !name->empty() && IsVersionNumber(*version) && IsVersionNumber(*versionAgain);
  // The number comes from the second version answer; the first one supplied the label.
  FirmwareVersion = identified_ ? FirmwareVersionFromText(*versionAgain) : 0.0f;
  return identified_;
}

void DeviceLink::SettleLine() {
  line_ = PortStatus::Ok;
  // A device that never stops sending is given up on after a few quiet periods' time; the next reply
  // then fails on the bytes behind it.
  constexpr int kMostPeriods = 4;
  TraceEvent(FormatC("after a failed exchange: waiting until the line has been quiet for %lld ms",
                     static_cast<long long>(writeTimeout_.count())));
  // With the default 5000 ms the wait ends after about 20 s, however much keeps arriving.
  const auto giveUp = clock_() + kMostPeriods * writeTimeout_;
  std::size_t dropped = 0;
  while (port_ && line_ != PortStatus::HungUp) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - clock_());
    if (left <= std::chrono::milliseconds(0)) break;
    std::array<std::uint8_t, 1> byte;
    if (port_->ReadExactly(byte, std::min(writeTimeout_, left)).count == 0) {
      // If the last byte came 17 s into those 20, silence for the remaining 3 s is not the 5 s of
      // quiet asked for.
      if (left < writeTimeout_) break;  // quiet only for what was left
      TraceEvent(FormatC("the line is quiet; %zu late bytes dropped", dropped));
      return;
    }
    // Counts the byte just read and whatever was waiting behind it; the quiet period then starts
    // over.
    dropped += 1 + port_->DiscardInput();
  }
  TraceEvent(FormatC("the line did not go quiet; %zu late bytes dropped", dropped));
}

PortStatus DeviceLink::DropStaleInput() {
  const std::size_t stale = port_->DiscardInput();
  // With the default 5000 ms, bytes found 1 s after the last reply stop the request; found 6 s
  // after it, they are merely dropped.
  if (stale == 0 || clock_() - lastReply_ > writeTimeout_) return PortStatus::Ok;
  TraceEvent(FormatC("%zu bytes came after the last reply: it may have been shifted, the request is not sent", stale));
  return PortStatus::LateBytes;
}

PortStatus DeviceLink::Exchange(const std::function<PortStatus(Transport& port)>& transaction) {
  // Checked before the port, so that a link whose port was closed after a hang-up still answers
  // HungUp and not NoPort.
  if (line_ == PortStatus::HungUp) return PortStatus::HungUp;
  if (!port_) return PortStatus::NoPort;
  if (line_ != PortStatus::Ok) SettleLine();
  // SettleLine can itself meet a hang-up, hence the second look at line_.
  PortStatus status = line_ == PortStatus::HungUp ? PortStatus::HungUp : DropStaleInput();
  if (status == PortStatus::Ok) status = transaction(*port_);
  // The port may have told the link of a hang-up it met, which no later status replaces.
  if (line_ == PortStatus::HungUp || status == PortStatus::HungUp) {
    OnHangUp();
    return PortStatus::HungUp;
  }
  // A status other than Ok, LateBytes included, makes the next exchange settle the line first.
  line_ = status;
  if (status == PortStatus::Ok) lastReply_ = clock_();
  return status;
}

// A failed query is reported by its caller, which knows what was being read.
bool DeviceLink::Query(Command command, std::span<std::uint8_t> reply) {
  return Exchange([&](Transport& port) {
           return GetUSBTool(port, timeout_, static_cast<std::uint8_t>(command), 0, reply);
         }) == PortStatus::Ok;
}

bool DeviceLink::Write(Command command, std::span<const std::uint8_t> payload) {
  const PortStatus status = Exchange([&](Transport& port) {
    return SetUSBTool(port, writeTimeout_, static_cast<std::uint8_t>(command), 0, payload);
  });
  ReportWriteFailure(status);
  return status == PortStatus::Ok;
}

std::optional<std::string> DeviceLink::QueryText(Command command) {
  std::array<std::uint8_t, kDeviceTextBytes> reply{};
  if (!Query(command, reply)) return std::nullopt;
  // The text ends at the first zero byte; a reply without one is taken whole.
  const auto end = std::find(reply.begin(), reply.end(), std::uint8_t{0});
  return std::string(reply.begin(), end);
}

std::optional<std::int32_t> DeviceLink::QueryNumber(Command command) {
  std::array<std::uint8_t, 4> reply{};
  if (!Query(command, reply)) return std::nullopt;
  // Little-endian: the bytes 05 00 00 00 give 5.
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
  // Slots count from 0 but are traced from 1: slot 2 appears as #03.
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

// The encoded block is a temporary that lives until Write returns, which is long enough because
// the exchange is synchronous.
bool DeviceLink::WriteDeviceOptions() { return Write(Command::WriteDeviceOptions, EncodeDeviceOptions(options)); }

}  // namespace vordane
