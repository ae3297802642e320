#pragma once
// The connection to the device: the open port and what the program knows about the device there, and
// the eleven command operations. Every operation is one synchronous transaction with a time-out.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "device/device_options.h"
#include "device/protocol.h"
#include "device/reporter.h"
#include "device/transport.h"

namespace vordane {

inline constexpr std::chrono::milliseconds kDefaultDeviceTimeout{2000};
// A write is acknowledged once the device has stored it, which takes longer than answering a query.
inline constexpr std::chrono::milliseconds kDefaultWriteTimeout{5000};

// What the user is told when a write fails with `status` (not Ok) on the port at `portPath`.
std::string WriteFailureMessage(PortStatus status, const std::string& portPath);

class DeviceLink {
 public:
  // Write failures are reported to `reporter`, which must outlive the link.
  explicit DeviceLink(Reporter& reporter) : reporter_(&reporter) {}
  ~DeviceLink();
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // Takes over an open port (the earlier one, if any, is closed) with the USB serial number the
  // system reports for it (empty when it reports none, as for a pseudo-terminal).
  void Attach(std::unique_ptr<Transport> port, std::string path, std::string serialNumber = {});
  // Closes the port, so that other programs and a later scan can open it; portPath() and
  // serialNumber() stay.
  void ClosePort();
  // Whether a port is open and has not hung up.
  bool hasPort() const { return port_ != nullptr && line_ != PortStatus::HungUp; }
  // Whether the device on the port has identified itself and is still there.
  bool connected() const { return hasPort() && identified_; }
  const std::string& portPath() const { return portPath_; }
  // With the device's name, what tells two devices apart: two devices may bear the same name.
  const std::string& serialNumber() const { return serialNumber_; }

  // Whether the port hung up (the device was unplugged). The port is closed then, connected() is false,
  // and every transaction fails at once. The first write that fails on it says so
  // (messages::DeviceGone) in place of the write error; a failed query is reported by its caller as
  // always. Attaching a port again clears it.
  bool hungUp() const { return line_ == PortStatus::HungUp; }
  // Called once per hang-up, when it is noticed: during a transaction or, where an event loop runs,
  // while idle. It may run inside a transaction, so it should only note the change (e.g. queue an
  // update of the window), never start another transaction.
  void setHangUpHandler(std::function<void()> handler) { onHangUp_ = std::move(handler); }
  // Says that the device is gone, unless a failed write has said so already.
  void ReportGone() { ReportWriteFailure(PortStatus::HungUp); }

  // How long a query waits for its reply, and a write for its acknowledgement.
  std::chrono::milliseconds timeout() const { return timeout_; }
  void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
  std::chrono::milliseconds writeTimeout() const { return writeTimeout_; }
  void setWriteTimeout(std::chrono::milliseconds timeout) { writeTimeout_ = timeout; }

  // What the link measures time by (how long the line has been quiet, how old the last reply is): the
  // steady clock, or the time of a simulated line that does not wait for real.
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  void setClock(Clock clock) { clock_ = std::move(clock); }

  Reporter& reporter() const { return *reporter_; }

  // Queries 0x03, 0x01, 0x03; sets the label "<name> ver<version>" and FirmwareVersion. The first query
  // that fails ends it, the texts not had staying empty; returns false then. A device that answers with
  // an empty name or a version that is not a positive decimal number is not identified either: it is
  // not the device the program knows, and it gets no firmware version.
  bool Identify();
  const std::string& label() const { return label_; }  // Shift_JIS bytes as the device sent them
  const std::string& name() const { return name_; }    // the name alone, Shift_JIS
  // Whether the last identification of the port attached got all three answers and they made sense.
  bool identified() const { return identified_; }

  // Writes every exchange from now on to a trace file: one line per request and per reply. Call before
  // a port is attached. False when the file cannot be created; `error` then holds the C library error.
  bool StartTrace(const std::string& path, int& error);
  // Writes an event of the port (an open that failed, ...) to the trace, when there is one.
  void TraceEvent(const std::string& event);

  float FirmwareVersion = 0.0f;
  DeviceOptions options;  // the block last read whole from the device

  // Queries: nullopt when the reply did not arrive whole.
  std::optional<std::string> ReadDeviceName();
  std::optional<std::string> ReadVersionText();
  std::optional<std::int32_t> ReadCurrentModel();
  std::optional<std::int32_t> GetLogCount();
  // The record queries read straight into the buffer; on failure it holds the bytes that arrived.
  bool ReadModelRecord(std::span<std::uint8_t, kModelRecordBytes> record);
  bool ReadLogRecord(std::span<std::uint8_t, kLogRecordBytes> record);
  // Replaces `options` only when the whole block arrived, so a later write cannot send half a block.
  bool ReadDeviceOptions();

  // Writes: a failure is reported (WriteFailureMessage) unless quiet.
  bool SelectModel(std::int32_t model);
  bool WriteModelRecord(std::span<const std::uint8_t, kModelRecordBytes> record);
  bool SetLogReadIndex(std::int32_t index);
  bool WriteDeviceOptions();

  // While one lives, write failures are not reported: used when tidying up after a failure that has
  // already been reported once.
  class QuietWrites {
   public:
    explicit QuietWrites(DeviceLink& link) : link_(link), wasQuiet_(link.quiet_) { link.quiet_ = true; }
    ~QuietWrites() { link_.quiet_ = wasQuiet_; }
    QuietWrites(const QuietWrites&) = delete;
    QuietWrites& operator=(const QuietWrites&) = delete;

   private:
    DeviceLink& link_;
    bool wasQuiet_;
  };

  // While one lives, what the link and the work over it report goes to `reporter`: for a caller that
  // tells the user in its own words. An unplug said meanwhile is said again afterwards by ReportGone():
  // the user has not been told.
  class ReportsTo {
   public:
    ReportsTo(DeviceLink& link, Reporter& reporter)
        : link_(link), was_(link.reporter_), goneReported_(link.goneReported_) {
      link.reporter_ = &reporter;
    }
    ~ReportsTo() {
      link_.reporter_ = was_;
      link_.goneReported_ = goneReported_;
    }
    ReportsTo(const ReportsTo&) = delete;
    ReportsTo& operator=(const ReportsTo&) = delete;

   private:
    DeviceLink& link_;
    Reporter* was_;
    bool goneReported_;
  };

  // The model the device has selected (ReadCurrentModel), asked after SelectModel(slot) and before the
  // slot's record is read or written: a device may acknowledge a selection it did not make, and the
  // record would then be another model's. The trace says why it is asked. nullopt when it did not answer.
  std::optional<std::int32_t> SelectionBeforeRecord(std::int32_t slot);

  // The model the device has selected (ReadCurrentModel), asked to confirm that it is still `slot`: a
  // device that restarts goes back to model 0 and forgets the selection, and a model record names no
  // slot. The trace says why it is asked. nullopt when it did not answer.
  std::optional<std::int32_t> SelectionAfterRecord(std::int32_t slot);

  // What became of the last exchange. LateBytes: bytes came after the reply before it, which therefore
  // may have been shifted too (junk inside a reply whose tail came late).
  PortStatus lastStatus() const { return line_; }

  // Whether a port's open failure has been reported already; marks it reported.
  bool FirstReportFor(const std::string& path) { return reportedPorts_.insert(path).second; }

 private:
  // One exchange: settles the line after a failed one, drops the input waiting before the request once,
  // runs `transaction` and keeps its status.
  PortStatus Exchange(const std::function<PortStatus(Transport& port)>& transaction);
  bool Query(Command command, std::span<std::uint8_t> reply);
  bool Write(Command command, std::span<const std::uint8_t> payload);
  std::optional<std::string> QueryText(Command command);
  std::optional<std::int32_t> QueryNumber(Command command);
  bool WriteNumber(Command command, std::int32_t value);
  void OnHangUp();
  // After an exchange that failed without a hang-up its reply may still be on its way, and would be
  // read as the reply to the next request: waits until the line has been quiet for the write time-out,
  // dropping what comes meanwhile.
  void SettleLine();
  // Drops input waiting before a request. Bytes that came within the write time-out of the last reply
  // belong to it, and it may have been shifted: LateBytes, and the request is not sent.
  PortStatus DropStaleInput();
  // Says (unless quiet) why a write failed; that the device is gone only once per hang-up.
  void ReportWriteFailure(PortStatus status);

  Reporter* reporter_;
  std::unique_ptr<Transport> port_;
  std::string portPath_;
  std::string serialNumber_;
  std::chrono::milliseconds timeout_ = kDefaultDeviceTimeout;
  std::chrono::milliseconds writeTimeout_ = kDefaultWriteTimeout;
  Clock clock_ = [] { return std::chrono::steady_clock::now(); };
  // The line as the link knows it, written only by the link: the status of the last exchange. HungUp
  // stays until a port is attached again; after any other failure the line must go quiet before the
  // next request.
  PortStatus line_ = PortStatus::Ok;
  bool goneReported_ = false;
  std::chrono::steady_clock::time_point lastReply_{};  // when the last exchange that succeeded ended
  std::function<void()> onHangUp_;
  std::string label_;
  std::string name_;
  bool identified_ = false;
  std::shared_ptr<class WireTrace> trace_;
  bool quiet_ = false;
  std::set<std::string> reportedPorts_;
};

}  // namespace vordane
