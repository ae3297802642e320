#pragma once
// The two transactions every exchange with the device is made of: a query (header, then a reply of a
// known size) and a write (header and payload, then a 2-byte acknowledgement). Each gives one status.
// Input waiting before the request is the caller's to drop (DeviceLink does, once per exchange).

#include <chrono>
#include <cstdint>
#include <span>

#include "device/transport.h"

namespace vordane {

// Sends the query header with length = reply.size() and reads exactly that many bytes into `reply`.
// On a short read the bytes that arrived are in `reply` and the rest of it is unchanged. A reply with
// more bytes already behind it is BytesBehind: the bytes read may be shifted.
PortStatus GetUSBTool(Transport& port, std::chrono::milliseconds timeout, std::uint8_t command, std::uint8_t parameter,
                      std::span<std::uint8_t> reply);

// Sends header and payload (at most 2048 bytes, else TooLong and nothing is sent) in one write and waits
// for the acknowledgement, which is BytesBehind when more bytes are already behind it.
PortStatus SetUSBTool(Transport& port, std::chrono::milliseconds timeout, std::uint8_t command, std::uint8_t parameter,
                      std::span<const std::uint8_t> payload);

}  // namespace vordane
