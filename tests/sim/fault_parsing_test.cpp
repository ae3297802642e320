// The fault names that vordane-devsim and tests pass to the simulator, and the device's hang-up when it
// is played in memory.
#include <gtest/gtest.h>

#include "sim/sim_device.h"
#include "tests/device/device_test_support.h"

namespace vordane::test {
namespace {

using Kind = sim::SimFault::Kind;
using std::chrono::milliseconds;

TEST(SimFaultNames, EachNameGivesItsFaultAndAnythingElseNone) {
  struct Case {
    const char* text;
    Kind kind;
    int exchanges;
    milliseconds delay;
  };
  const Case valid[] = {
      {"silent", Kind::Silent, 0, milliseconds(0)},
      {"short-ack", Kind::ShortAck, 0, milliseconds(0)},
      {"extra-bytes", Kind::ExtraBytes, 0, milliseconds(0)},
      {"drop-after=12", Kind::DropAfter, 12, milliseconds(0)},
      {"hangup=0", Kind::HangUp, 0, milliseconds(0)},
      {"hangup=41", Kind::HangUp, 41, milliseconds(0)},
      {"noise", Kind::Noise, 0, milliseconds(0)},
      {"slow-ack=1500", Kind::SlowAck, 0, milliseconds(1500)},
      {"fragment", Kind::Fragment, 0, milliseconds(0)},
      {"reset=7", Kind::Reset, 7, milliseconds(0)},
      {"short=3", Kind::ShortReply, 3, milliseconds(0)},
      {"late=9:400", Kind::LateReply, 9, milliseconds(400)},
      {"junk=1", Kind::Junk, 1, milliseconds(0)},
      {"forget=12", Kind::Forget, 12, milliseconds(0)},
  };
  for (const Case& c : valid) {
    SCOPED_TRACE(c.text);
    const std::optional<sim::SimFault> fault = sim::ParseSimFault(c.text);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, c.kind);
    EXPECT_EQ(fault->exchanges, c.exchanges);
    EXPECT_EQ(fault->delay, c.delay);
  }
  for (const char* text :
       {"", "hangup", "hangup=", "hangup=-1", "reset=3x", "slow-ack=fast", "noise=2", "fragments", "drop-after= 4",
        "SILENT", "late=3", "late=3:", "late=:5", "late=3:5x", "short", "junk=-2"}) {
    EXPECT_FALSE(sim::ParseSimFault(text)) << text;
  }
}

TEST(SimHangUp, InMemoryTheDeviceAnswersNothingAfterItUntilItComesBack) {
  sim::SimDevice device;
  device.SetFault(*sim::ParseSimFault("hangup=1"));
  const std::vector<std::uint8_t> select3 = {0x82, 0, 4, 0, 3, 0, 0, 0};
  EXPECT_EQ(device.Respond(select3).pieces.size(), 1u);
  // The second request and the half of a third that came with it are lost with the line.
  const sim::SimOutput lost = device.Respond(Bytes({0x82, 0, 4, 0, 9, 0, 0, 0, 0x04, 0}));
  EXPECT_TRUE(lost.hangUp);
  EXPECT_TRUE(lost.pieces.empty());
  EXPECT_FALSE(device.pluggedIn());
  EXPECT_TRUE(device.Respond(Bytes({0x04, 0, 4, 0})).pieces.empty());
  EXPECT_EQ(device.selectedModel(), 3);

  EXPECT_TRUE(device.PowerUp().empty()) << "only a noisy device says anything as it comes up";
  std::vector<std::uint8_t> reply;
  device.Feed(Bytes({0x04, 0, 4, 0}), reply);
  EXPECT_EQ(reply, Bytes({3, 0, 0, 0})) << "a whole new request, and the hang-up does not come again";
}

TEST(SimLogIndexModes, EachNameGivesItsModeAndAnythingElseNone) {
  EXPECT_EQ(sim::ParseLogIndexMode("honour"), sim::LogIndexMode::Honour);
  EXPECT_EQ(sim::ParseLogIndexMode("ignore"), sim::LogIndexMode::Ignore);
  EXPECT_EQ(sim::ParseLogIndexMode("refuse"), sim::LogIndexMode::Refuse);
  EXPECT_EQ(sim::ParseLogIndexMode("repeat"), sim::LogIndexMode::Repeat);
  EXPECT_EQ(sim::ParseLogIndexMode("ahead"), sim::LogIndexMode::Ahead);
  for (const char* text : {"", "honor", "Honour", "refuse "}) EXPECT_EQ(sim::ParseLogIndexMode(text), std::nullopt);
}

// A delay per reply, as over USB, holds every reply (the write acknowledgement's too) for its length.
TEST(SimReplyDelay, EveryReplyGoesOutItsDelayAfterTheRequest) {
  sim::SimDevice device;
  device.SetReplyDelay(milliseconds(1));
  for (const auto& request : {Bytes({0x04, 0, 4, 0}), Bytes({0x86, 0, 4, 0, 0, 0, 0, 0})}) {
    const sim::SimOutput output = device.Respond(request);
    ASSERT_EQ(output.pieces.size(), 1u);
    EXPECT_EQ(output.pieces[0].pause, milliseconds(1));
  }
}

}  // namespace
}  // namespace vordane::test
