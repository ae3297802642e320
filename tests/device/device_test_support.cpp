/*
 * Gives the device tests their attached links, either over a MemoryTransport whose handler makes
 * the reply or over a simulator's pseudo-terminal. A helper that attaches hands the transport to
 * the link, so whatever still has to be done to a memory transport goes through a reference taken
 * before the move. WriteEndingIn also scripts the replies through a shared buffer, which lets one
 * query succeed and then spoils the write after it.
 */
#include "tests/device/device_test_support.h"

#include <gtest/gtest.h>

#include "device/serial_port_transport.h"

namespace vordane::test {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (const int value : values) bytes.push_back(static_cast<std::uint8_t>(value));
  return bytes;
}

// The handler holds `device` by reference, so the device must be alive whenever the link sends a
// request.
MemoryTransport& AttachSimulated(DeviceLink& link, sim::SimDevice& device) {
  auto transport = std::make_unique<MemoryTransport>([&device](std::span<const std::uint8_t> request) {
    std::vector<std::uint8_t> reply;
    device.Feed(request, reply);
    return reply;
  });
  MemoryTransport& kept = *transport;
  link.Attach(std::move(transport), "memory");
  return kept;
}

std::vector<int> CommandBytes(const MemoryTransport& transport) {
  std::vector<int> commands;
  // -1 marks an empty request; no first byte can equal it, as bytes give 0 to 255.
  for (const auto& request : transport.writes()) commands.push_back(request.empty() ? -1 : request[0]);
  return commands;
}

std::vector<PortStatus> WriteStatuses() {
  return {PortStatus::Ok,     PortStatus::TimedOut,     PortStatus::ShortReply, PortStatus::BytesBehind,
          PortStatus::LateBytes, PortStatus::HungUp, PortStatus::WriteRefused, PortStatus::NoPort};
}

bool WriteEndingIn(DeviceLink& link, PortStatus status) {
  if (status == PortStatus::NoPort) return link.SelectModel(1);
  // The handler copies this buffer at each call, so changing it after the query changes the reply
  // to the write: one byte left for ShortReply, three for BytesBehind.
  auto reply = std::make_shared<std::vector<std::uint8_t>>(Bytes({0, 0, 0, 0}));
  auto memory = std::make_unique<MemoryTransport>([reply](std::span<const std::uint8_t>) { return *reply; });
  MemoryTransport& transport = *memory;
  link.Attach(std::move(memory), "memory");
  EXPECT_EQ(link.ReadCurrentModel(), 0) << "a reply just before";
  *reply = Bytes({0, 0});
  switch (status) {
    case PortStatus::TimedOut:
      reply->clear();
      break;
    case PortStatus::ShortReply:
      reply->pop_back();
      break;
    case PortStatus::BytesBehind:
      reply->push_back(0);
      break;
    case PortStatus::LateBytes:  // within the write time-out of the reply
      transport.InjectInput(Bytes({0xEE}));
      break;
    case PortStatus::HungUp:
      transport.HangUpNow();
      break;
    case PortStatus::WriteRefused:
      transport.FailWrites(true);
      break;
    case PortStatus::Ok:
    case PortStatus::TooLong:
    case PortStatus::NoPort:
      break;
  }
  return link.SelectModel(1);
}

void AttachPty(DeviceLink& link, const sim::PtySimulator& simulator) {
  OpenedPort opened = SerialPortTransport::Open(simulator.path());
  // A failed ASSERT returns from this helper only; the calling test goes on without the port
  // attached.
  ASSERT_TRUE(opened.transport) << OpenFailureMessage(opened, simulator.path());
  link.Attach(std::move(opened.transport), simulator.path());
  link.setTimeout(kTestTimeout);
  link.setWriteTimeout(kTestTimeout);
}

}  // namespace vordane::test
