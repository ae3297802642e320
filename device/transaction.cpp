#include "device/transaction.h"

#include <array>
#include <cstring>

#include "device/protocol.h"
#include "text/little_endian.h"

namespace vordane {
namespace {

void FillHeader(std::uint8_t* header, std::uint8_t command, std::uint8_t parameter, std::size_t length) {
  header[0] = command;
  header[1] = parameter;
  PutLE(header + 2, static_cast<std::uint16_t>(length));
}

// The device answers with exactly the bytes asked for. Bytes already waiting behind a reply mean that
// something came before it or after it on the line, and which it was cannot be told: the reply read
// may be shifted, so it is not trusted.
bool NothingFollows(Transport& port) { return port.DiscardInput() == 0; }

}  // namespace

bool GetUSBTool(Transport& port, std::chrono::milliseconds timeout, std::uint8_t command, std::uint8_t parameter,
                std::span<std::uint8_t> reply) {
  std::array<std::uint8_t, kRequestHeaderBytes> header;
  FillHeader(header.data(), command, parameter, reply.size());
  port.DiscardInput();
  if (!port.WriteAll(header)) return false;
  return port.ReadExactly(reply, timeout) == reply.size() && NothingFollows(port);
}

bool SetUSBTool(Transport& port, std::chrono::milliseconds timeout, std::uint8_t command, std::uint8_t parameter,
                std::span<const std::uint8_t> payload, Reporter* reporter) {
  if (payload.size() > kMaxPayloadBytes) {  // the request buffer holds no more; nothing is sent
    if (reporter) reporter->Warn("error SetUSBTool Tx");
    return false;
  }
  std::array<std::uint8_t, kRequestHeaderBytes + kMaxPayloadBytes> request;
  FillHeader(request.data(), command, parameter, payload.size());
  if (!payload.empty()) std::memcpy(request.data() + kRequestHeaderBytes, payload.data(), payload.size());
  port.DiscardInput();
  if (!port.WriteAll(std::span(request).first(kRequestHeaderBytes + payload.size()))) {
    if (reporter) reporter->Warn("error SetUSBTool Tx");
    return false;
  }
  std::array<std::uint8_t, kAckBytes> ack;
  if (port.ReadExactly(ack, timeout) != ack.size() || !NothingFollows(port)) {
    if (reporter) reporter->Warn("error SetUSBTool Rx");
    return false;
  }
  return true;
}

}  // namespace vordane
