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
PortStatus ReadReply(Transport& port, std::span<std::uint8_t> reply, std::chrono::milliseconds timeout) {
  const PortStatus status = port.ReadExactly(reply, timeout).status;
  if (status != PortStatus::Ok) return status;
  return port.DiscardInput() == 0 ? PortStatus::Ok : PortStatus::BytesBehind;
}

}  // namespace

PortStatus GetUSBTool(Transport& port, std::chrono::milliseconds timeout, std::uint8_t command, std::uint8_t parameter,
                      std::span<std::uint8_t> reply) {
  std::array<std::uint8_t, kRequestHeaderBytes> header;
  FillHeader(header.data(), command, parameter, reply.size());
  if (const PortStatus sent = port.WriteAll(header); sent != PortStatus::Ok) return sent;
  return ReadReply(port, reply, timeout);
}

PortStatus SetUSBTool(Transport& port, std::chrono::milliseconds timeout, std::uint8_t command, std::uint8_t parameter,
                      std::span<const std::uint8_t> payload) {
  if (payload.size() > kMaxPayloadBytes) return PortStatus::TooLong;  // the request buffer holds no more
  std::array<std::uint8_t, kRequestHeaderBytes + kMaxPayloadBytes> request;
  FillHeader(request.data(), command, parameter, payload.size());
  if (!payload.empty()) std::memcpy(request.data() + kRequestHeaderBytes, payload.data(), payload.size());
  const PortStatus sent = port.WriteAll(std::span(request).first(kRequestHeaderBytes + payload.size()));
  if (sent != PortStatus::Ok) return sent;
  std::array<std::uint8_t, kAckBytes> ack;
  return ReadReply(port, ack, timeout);
}

}  // namespace vordane
