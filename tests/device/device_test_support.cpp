#include "tests/device/device_test_support.h"

#include <gtest/gtest.h>

#include "device/serial_port_transport.h"

namespace vordane::test {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (const int value : values) bytes.push_back(static_cast<std::uint8_t>(value));
  return bytes;
}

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
  for (const auto& request : transport.writes()) commands.push_back(request.empty() ? -1 : request[0]);
  return commands;
}

void AttachPty(DeviceLink& link, const sim::PtySimulator& simulator) {
  OpenedPort opened = SerialPortTransport::Open(simulator.path());
  ASSERT_TRUE(opened.transport) << OpenFailureMessage(opened, simulator.path());
  link.Attach(std::move(opened.transport), simulator.path());
  link.setTimeout(kTestTimeout);
  link.setWriteTimeout(kTestTimeout);
}

}  // namespace vordane::test
