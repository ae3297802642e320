// The transactions and the eleven commands against an in-memory device: the exact request bytes, one
// write per request, the acknowledgement rules and what a failure leaves behind.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>

#include "device/model_record.h"
#include "device/transaction.h"
#include "tests/device/device_test_support.h"

namespace vordane::test {
namespace {

// One row of the request table: how to issue a command and what must reach the wire. The row runs
// the command itself, so one loop can check commands with different arguments and return types.
struct CommandCase {
  const char* name;
  std::function<void(DeviceLink&)> run;
  // Compared as a prefix only. For the two commands with a four-byte index it covers the whole
  // request; for the model record and option writes it stops after the four header bytes, and the
  // payload is checked by size alone.
  std::vector<std::uint8_t> requestStart;
  std::size_t requestBytes;
};

TEST(CommandRequests, EachCommandSendsItsExactRequestInOneWrite) {
  // Bytes 2 and 3 of a request hold a length, low byte first: the size of the reply for a query,
  // of the payload for a write. For WriteModelRecord 0x30, 0x04 is 0x0430 = 1072, and with the 4
  // header bytes the request is 1076 long. A query sends the header alone, so it stays at 4 bytes
  // whatever it asks for.
  const std::vector<CommandCase> cases = {
      {"ReadDeviceName", [](DeviceLink& l) { EXPECT_TRUE(l.ReadDeviceName()); }, Bytes({0x01, 0, 0x20, 0}), 4},
      {"ReadVersionText", [](DeviceLink& l) { EXPECT_TRUE(l.ReadVersionText()); }, Bytes({0x03, 0, 0x20, 0}), 4},
      {"ReadCurrentModel", [](DeviceLink& l) { EXPECT_TRUE(l.ReadCurrentModel()); }, Bytes({0x04, 0, 4, 0}), 4},
      {"ReadModelRecord",
       [](DeviceLink& l) {
         ModelRecord r;
         EXPECT_TRUE(l.ReadModelRecord(r));
       },
       Bytes({0x07, 0, 0x30, 0x04}), 4},
      {"GetLogCount", [](DeviceLink& l) { EXPECT_TRUE(l.GetLogCount()); }, Bytes({0x08, 0, 4, 0}), 4},
      {"ReadLogRecord",
       [](DeviceLink& l) {
         LogRecordBytes r;
         EXPECT_TRUE(l.ReadLogRecord(r));
       },
       Bytes({0x09, 0, 0xBC, 0x02}), 4},
      {"ReadDeviceOptions", [](DeviceLink& l) { EXPECT_TRUE(l.ReadDeviceOptions()); }, Bytes({0x0A, 0, 0x30, 0}), 4},
      {"SelectModel", [](DeviceLink& l) { EXPECT_TRUE(l.SelectModel(3)); }, Bytes({0x82, 0, 4, 0, 3, 0, 0, 0}), 8},
      {"WriteModelRecord", [](DeviceLink& l) { EXPECT_TRUE(l.WriteModelRecord(ModelRecord{})); },
       Bytes({0x85, 0, 0x30, 0x04}), 1076},
      {"SetLogReadIndex", [](DeviceLink& l) { EXPECT_TRUE(l.SetLogReadIndex(0)); }, Bytes({0x86, 0, 4, 0, 0, 0, 0, 0}),
       8},
      {"WriteDeviceOptions", [](DeviceLink& l) { EXPECT_TRUE(l.WriteDeviceOptions()); }, Bytes({0x87, 0, 0x30, 0}), 52},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new link, device and transport for each row: a link remembers how its last exchange ended,
    // and a failure in one row would put a quiet wait into the next row's call log.
    RecordingReporter reporter;
    DeviceLink link(reporter);
    sim::SimDevice device;
    MemoryTransport& transport = AttachSimulated(link, device);
    c.run(link);
    // Stops the test on a mismatch, because the next line indexes the first write. Two writes
    // would mean that header and payload went out separately.
    ASSERT_EQ(transport.writes().size(), 1u);
    const std::vector<std::uint8_t>& request = transport.writes()[0];
    EXPECT_EQ(request.size(), c.requestBytes);
    EXPECT_TRUE(std::equal(c.requestStart.begin(), c.requestStart.end(), request.begin()));
    EXPECT_EQ(transport.pendingInput(), 0u) << "the whole reply was read";
    EXPECT_EQ(transport.calls(), "dwrd") << "stale input dropped once, the request, its reply, a look behind it";
    EXPECT_TRUE(reporter.messages.empty());
  }
}

TEST(CommandRequests, OptionWriteSendsTheBlockAsLastRead) {
  RecordingReporter reporter;
  DeviceLink link(reporter);
  sim::SimDevice device;
  MemoryTransport& transport = AttachSimulated(link, device);
  ASSERT_TRUE(link.ReadDeviceOptions());
  // Copied before the edit below, so the expected settings are those the device reported, not
  // whatever the link holds after the change.
  const DeviceOptions read = link.options;
  link.options.TargetRemovalNg = 0;
  ASSERT_TRUE(link.WriteDeviceOptions());
  // The option read above was a request too, so the write is the last entry, not the first.
  const std::vector<std::uint8_t>& request = transport.writes().back();
  ASSERT_EQ(request.size(), 52u);
  // Behind the 4 header bytes the edited field takes bytes 4 to 7 as a four-byte number; the
  // settings follow from byte 8 and must go back unchanged.
  EXPECT_EQ(Bytes({0, 0, 0, 0}), std::vector<std::uint8_t>(request.begin() + 4, request.begin() + 8));
  EXPECT_TRUE(std::equal(read.deviceSettings.begin(), read.deviceSettings.end(), request.begin() + 8));
}

// A write whose acknowledgement is anything of two bytes succeeds; fewer bytes is "Rx", a refused
// write "Tx", and a payload over 2048 bytes is never sent.
TEST(SetUSBTool, AcknowledgementAndWriteFailures) {
  // A null message marks a row that must succeed. An empty ack plays a device that says nothing.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> ack;
    bool failWrite;
    std::size_t payloadBytes;
    bool ok;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"zero ack", Bytes({0, 0}), false, 4, true, nullptr},
      {"any ack", Bytes({0xFF, 0x15}), false, 4, true, nullptr},
      {"one byte", Bytes({0x06}), false, 4, false, "error SetUSBTool Rx"},
      {"more than two", Bytes({0, 0, 0xEE}), false, 4, false, "error SetUSBTool Rx"},
      {"silence", {}, false, 4, false, "error SetUSBTool Rx"},
      {"port gone", Bytes({0, 0}), true, 4, false, "error SetUSBTool Tx"},
      {"largest payload", Bytes({0, 0}), false, 2048, true, nullptr},
      {"payload too large", Bytes({0, 0}), false, 2049, false, "error SetUSBTool Tx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stub ignores the request and returns the row's bytes. SetUSBTool is called without a
    // link here, so the outcome is the bare status, with no reporter and no state carried between
    // rows.
    MemoryTransport transport([&](std::span<const std::uint8_t>) { return c.ack; });
    transport.FailWrites(c.failWrite);
    const std::vector<std::uint8_t> payload(c.payloadBytes, 0x5A);
    const PortStatus status = SetUSBTool(transport, kTestTimeout, 0x82, 0, payload);
    EXPECT_EQ(status == PortStatus::Ok, c.ok);
    if (c.message) {
      // The port name is passed for the hang-up sentence, the one that quotes it; the sentences
      // expected here do not contain it.
      EXPECT_EQ(WriteFailureMessage(status, "memory"), c.message);
    } else {
      ASSERT_EQ(transport.writes().size(), 1u);
      EXPECT_EQ(transport.writes()[0].size(), c.payloadBytes + 4);
    }
    // The limit is inclusive and counts the payload without its header: 2048 goes out as 2052
    // bytes in one write, 2049 is turned down before anything reaches the port.
    if (c.payloadBytes > 2048) {
      EXPECT_TRUE(transport.writes().empty());
    }
  }
}

TEST(GetUSBTool, ShortReplyKeepsWhatArrivedAndLeavesTheRest) {
  MemoryTransport transport([](std::span<const std::uint8_t>) { return std::vector<std::uint8_t>(10, 0x11); });
  // Filled with a value the reply does not contain, so the bytes that arrived and the bytes left
  // alone can be counted apart.
  std::vector<std::uint8_t> buffer(kModelRecordBytes, 0xAA);
  EXPECT_EQ(GetUSBTool(transport, kTestTimeout, 0x07, 0, buffer), PortStatus::ShortReply);
  EXPECT_EQ(std::count(buffer.begin(), buffer.begin() + 10, 0x11), 10);
  EXPECT_EQ(static_cast<std::size_t>(std::count(buffer.begin() + 10, buffer.end(), 0xAA)), buffer.size() - 10);
}

// Junk before a reply and junk after it look the same from here: either way the bytes read may be
// shifted, so the reply fails and nothing of it is trusted.
TEST(GetUSBTool, AReplyWithMoreBytesBehindItFails) {
  // Five bytes answer a four-byte query. The first four, EE 07 00 00, would read as 2030 instead
  // of 7, and nothing in them shows the shift; only the fifth byte left waiting gives it away.
  MemoryTransport transport([](std::span<const std::uint8_t>) { return Bytes({0xEE, 7, 0, 0, 0}); });
  std::array<std::uint8_t, 4> reply{};
  EXPECT_EQ(GetUSBTool(transport, kTestTimeout, 0x04, 0, reply), PortStatus::BytesBehind);
  EXPECT_EQ(transport.pendingInput(), 0u) << "the rest is dropped, not left for the next reply";
}

// Input waiting before the first request (a device coming up) is dropped. Bytes that come right after
// a reply may be that reply's own tail, pushed back by junk inside it: the next request is not sent and
// fails, and the line is clear again after it.
TEST(GetUSBTool, InputLeftBeforeARequestIsDiscardedAndRightAfterAReplyDoubtsIt) {
  RecordingReporter reporter;
  DeviceLink link(reporter);
  sim::SimDevice device;
  device.SetSelectedModel(7);
  MemoryTransport& transport = AttachSimulated(link, device);
  transport.InjectInput(Bytes({0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(link.ReadCurrentModel(), 7);
  EXPECT_EQ(link.lastStatus(), PortStatus::Ok);
  transport.InjectInput(Bytes({0xEE}));
  // Both selects below ask for model 2, so reading 2 back at the end cannot tell which one took
  // effect. The unchanged write count is what shows that the first never went out.
  const std::size_t sent = transport.writes().size();
  EXPECT_FALSE(link.SelectModel(2));
  EXPECT_EQ(link.lastStatus(), PortStatus::LateBytes);
  EXPECT_EQ(transport.writes().size(), sent) << "not sent";
  EXPECT_EQ(reporter.messages, std::vector<std::string>{"error SetUSBTool Tx"});
  EXPECT_TRUE(link.SelectModel(2));
  EXPECT_EQ(link.ReadCurrentModel(), 2);
}

// After a failed exchange the line is first waited on until quiet; the exchange itself still drops
// stale input only once, and the one after that settles nothing.
TEST(CommandRequests, AfterAFailureTheLineIsSettledOnceThenDroppedOnce) {
  RecordingReporter reporter;
  DeviceLink link(reporter);
  bool answer = false;
  MemoryTransport* transport = nullptr;
  // Captures the flag by reference, so the test can switch the device from a one-byte reply, short
  // of the four asked for, to a whole one without attaching another transport.
  auto memory = std::make_unique<MemoryTransport>([&](std::span<const std::uint8_t>) {
    return answer ? Bytes({2, 0, 0, 0}) : Bytes({2});
  });
  // Taken before the move below, which leaves the unique_ptr null; the call log is read through
  // this pointer while the link holds the transport.
  transport = memory.get();
  link.Attach(std::move(memory), "memory");
  EXPECT_EQ(link.ReadCurrentModel(), std::nullopt);
  EXPECT_EQ(link.lastStatus(), PortStatus::ShortReply);
  answer = true;
  // The log keeps growing, so its length is noted and only the part after it is compared. The
  // leading "r" is the quiet wait; it is missing from the third exchange because the second
  // succeeded.
  const std::size_t before = transport->calls().size();
  EXPECT_EQ(link.ReadCurrentModel(), 2);
  EXPECT_EQ(transport->calls().substr(before), "rdwrd") << "one quiet wait, then the exchange";
  const std::size_t settled = transport->calls().size();
  EXPECT_EQ(link.ReadCurrentModel(), 2);
  EXPECT_EQ(transport->calls().substr(settled), "dwrd");
}

// Every status a write can end in, as the link keeps it and as the user is told it.
TEST(WriteStatus, EveryStatusHasItsSentence) {
  // Ok has no row on purpose: the lookup below then finds nothing and expects an empty message
  // list.
  const std::map<PortStatus, std::string> told = {
      {PortStatus::TimedOut, "error SetUSBTool Rx"},
      {PortStatus::ShortReply, "error SetUSBTool Rx"},
      {PortStatus::BytesBehind, "error SetUSBTool Rx"},
      {PortStatus::LateBytes, "error SetUSBTool Tx"},
      {PortStatus::HungUp, "装置との接続が切れました (memory)。装置を接続し直してください。"},
      {PortStatus::WriteRefused, "error SetUSBTool Tx"},
      {PortStatus::TooLong, "error SetUSBTool Tx"},
      {PortStatus::NoPort, "error SetUSBTool Tx"},
  };
  for (const PortStatus status : WriteStatuses()) {
    SCOPED_TRACE(static_cast<int>(status));
    RecordingReporter reporter;
    DeviceLink link(reporter);
    EXPECT_EQ(WriteEndingIn(link, status), status == PortStatus::Ok);
    if (status != PortStatus::NoPort) {
      EXPECT_EQ(link.lastStatus(), status);
    }
    const auto sentence = told.find(status);
    EXPECT_EQ(reporter.messages, sentence == told.end() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{sentence->second});
  }
  // Walks the enum by number, so a status added before NoPort without a row above fails here even
  // if WriteStatuses() does not list it. This relies on NoPort staying the last value and on the
  // numbers having no gaps.
  for (int value = 0; value <= static_cast<int>(PortStatus::NoPort); ++value) {
    const auto status = static_cast<PortStatus>(value);
    SCOPED_TRACE(value);
    if (status == PortStatus::Ok) continue;
    // Must come before at(), which throws on a missing key.
    ASSERT_TRUE(told.contains(status)) << "a status without its sentence";
    EXPECT_EQ(WriteFailureMessage(status, "memory"), told.at(status));
  }
}

TEST(TextQueries, TextEndsAtNulOrFillsAll32Bytes) {
  struct Case {
    std::string reply;
    std::optional<std::string> text;
  };
  // The first reply is built with an explicit length, since a string made from the literal alone
  // would end at the NUL and lose "junk". 8 bytes and 24 zeros make the full 32. An all-zero reply
  // gives an empty text, which is a success and differs from nullopt.
  const std::vector<Case> cases = {
      {std::string("ABC\0junk", 8) + std::string(24, '\0'), "ABC"},
      {std::string(32, 'X'), std::string(32, 'X')},
      {std::string(32, '\0'), ""},
      {"1.8", std::nullopt},  // fewer than 32 bytes: a failed query
  };
  for (const Case& c : cases) {
    RecordingReporter reporter;
    DeviceLink link(reporter);
    link.Attach(std::make_unique<MemoryTransport>([&](std::span<const std::uint8_t>) {
                  return std::vector<std::uint8_t>(c.reply.begin(), c.reply.end());
                }),
                "memory");
    EXPECT_EQ(link.ReadDeviceName(), c.text);
  }
}

TEST(Queries, FailedQueriesGiveNothingAndLeaveTheOptionBlock) {
  RecordingReporter reporter;
  DeviceLink link(reporter);
  link.Attach(std::make_unique<MemoryTransport>(), "memory");  // never answers
  // Recognisable values in both parts of the block, so a failed read that cleared or overwrote
  // either would show in the comparison.
  link.options.TargetRemovalNg = 1;
  link.options.deviceSettings[5] = 9;
  const DeviceOptions before = link.options;
  EXPECT_EQ(link.ReadCurrentModel(), std::nullopt);
  EXPECT_EQ(link.GetLogCount(), std::nullopt);
  EXPECT_EQ(link.ReadVersionText(), std::nullopt);
  EXPECT_FALSE(link.ReadDeviceOptions());
  EXPECT_EQ(link.options, before);
  EXPECT_TRUE(reporter.messages.empty()) << "a failed query shows nothing";
}

TEST(Writes, WithoutAPortAWriteFailsWithTheTxMessage) {
  RecordingReporter reporter;
  DeviceLink link(reporter);
  // No transport was ever attached. The write still has to tell the user, unlike a failed query,
  // and says Tx because nothing was sent.
  EXPECT_FALSE(link.SelectModel(0));
  EXPECT_EQ(reporter.messages, std::vector<std::string>{"error SetUSBTool Tx"});
}

}  // namespace
}  // namespace vordane::test
