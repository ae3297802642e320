#pragma once
// A record of every exchange with the device, for reporting a problem with a real device: one line per
// request and per reply, "HH:MM:SS.mmm > 03 00 20 00" for what was sent and "... < ..." for what came
// back, with a note when a reply fell short. Events of the port itself (opened, closed, hung up, an
// open that failed, input dropped before a request) are lines marked "*".

#include <cstdio>
#include <memory>
#include <string>

#include "device/transport.h"

namespace vordane {

class WireTrace {
 public:
  // Null when the file cannot be created.
  static std::shared_ptr<WireTrace> Create(const std::string& path);
  ~WireTrace();
  WireTrace(const WireTrace&) = delete;
  WireTrace& operator=(const WireTrace&) = delete;

  void Line(char direction, std::span<const std::uint8_t> bytes, const std::string& note = {});
  // "HH:MM:SS.mmm * <event>"
  void Event(const std::string& event);

 private:
  explicit WireTrace(std::FILE* file) : file_(file) {}
  void Put(const std::string& line);
  std::FILE* file_;
};

// Passes everything to the port underneath and writes it to the trace.
class TracingTransport : public Transport {
 public:
  TracingTransport(std::unique_ptr<Transport> inner, std::shared_ptr<WireTrace> trace)
      : inner_(std::move(inner)), trace_(std::move(trace)) {}

  PortStatus WriteAll(std::span<const std::uint8_t> bytes) override;
  Received ReadExactly(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;
  std::size_t DiscardInput() override;
  void SetHangUpHandler(std::function<void()> handler) override { inner_->SetHangUpHandler(std::move(handler)); }

 private:
  std::unique_ptr<Transport> inner_;
  std::shared_ptr<WireTrace> trace_;
};

}  // namespace vordane
