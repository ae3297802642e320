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
    // This field and the two after it have defaults, so a row that leaves them out also checks
    // that the parser does not set them. A row that needs a later one must spell out those before
    // it, as "count-byte=2:3" does with std::nullopt.
    std::optional<std::uint8_t> command = std::nullopt;
    int byte = 0;
    int records = 0;
  };
  // Where the numbers go depends on the fault: "late=9:400" gives exchange 9 and a delay of 400
  // ms, "slow-ack=1500" a delay alone. In "forget=86:1" the part before the colon is a command in
  // hexadecimal, 0x86, and the 1 is the count; "forget=12" is a count without a command.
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
      {"keep-position", Kind::KeepPosition, 0, milliseconds(0)},
      {"reset=7", Kind::Reset, 7, milliseconds(0)},
      {"short=3", Kind::ShortReply, 3, milliseconds(0)},
      {"late=9:400", Kind::LateReply, 9, milliseconds(400)},
      {"junk=1", Kind::Junk, 1, milliseconds(0)},
      {"forget=12", Kind::Forget, 12, milliseconds(0)},
      {"forget=86:1", Kind::Forget, 1, milliseconds(0), 0x86},
      {"forget=82:20", Kind::Forget, 20, milliseconds(0), 0x82},
      {"count-byte=2:3", Kind::CountByte, 2, milliseconds(0), std::nullopt, 3},
      {"clear-log=9", Kind::ClearLog, 9, milliseconds(0)},
      {"refill-log=9:10", Kind::RefillLog, 9, milliseconds(0), std::nullopt, 0, 10},
      {"add-log=4:2", Kind::AddToLog, 4, milliseconds(0), std::nullopt, 0, 2},
  };
  for (const Case& c : valid) {
    SCOPED_TRACE(c.text);
    const std::optional<sim::SimFault> fault = sim::ParseSimFault(c.text);
    // The checks below dereference the optional, so an empty one has to end the test here.
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, c.kind);
    EXPECT_EQ(fault->exchanges, c.exchanges);
    EXPECT_EQ(fault->delay, c.delay);
    EXPECT_EQ(fault->command, c.command);
    EXPECT_EQ(fault->byte, c.byte);
    EXPECT_EQ(fault->records, c.records);
  }
  // Near misses of the valid names: a number missing, negative, padded with a blank or followed by
  // a letter, a number given to a fault that takes none, wrong case, half of a pair left out.
  // "forget=09:1" names a read command, "forget=186:1" a command too large for a byte, and
  // "count-byte=2:4" a byte outside 0 to 3.
  for (const char* text : {"",
                           "hangup",
                           "hangup=",
                           "hangup=-1",
                           "reset=3x",
                           "slow-ack=fast",
                           "noise=2",
                           "fragments",
                           "drop-after= 4",
                           "SILENT",
                           "late=3",
                           "late=3:",
                           "late=:5",
                           "late=3:5x",
                           "short",
                           "junk=-2",
                           "forget=09:1",
                           "forget=86:0",
                           "forget=186:1",
                           "forget=86:",
                           "count-byte=2",
                           "count-byte=2:4",
                           "clear-log=",
                           "refill-log=3",
                           "add-log=:2"}) {
    EXPECT_FALSE(sim::ParseSimFault(text)) << text;
  }
}

// The faults of a device that answers and is wrong: a write acknowledged and not carried out, a count
// reply with a changed byte, a log that changes between two requests. Each strikes its request only,
// but for a device that takes no log read position at all.
class WrongAnswers {
 public:
  // The name must be one that ParseSimFault accepts, as its result is dereferenced without a
  // check.
  explicit WrongAnswers(const char* fault) {
    std::vector<LogRecord> log(4);
    // The numbers 100 to 103 tell the four records apart and fit in one byte, so RecordNo can read
    // just the lowest byte of the field.
    for (int i = 0; i < 4; ++i) log[static_cast<std::size_t>(i)].no = 100 + i;
    device.SetLog(log);
    device.SetFault(*sim::ParseSimFault(fault));
  }
  std::vector<std::uint8_t> Exchange(const std::vector<std::uint8_t>& request) {
    std::vector<std::uint8_t> reply;
    device.Feed(request, reply);
    return reply;
  }
  // Reading a record also moves the read position on by one, so two calls in a row give two
  // different records.
  std::vector<std::uint8_t> Record() { return Exchange(Bytes({0x09, 0, 0xBC, 0x02})); }
  // The `no` of the record at the read position.
  int RecordNo() { return Record()[660]; }
  std::vector<std::uint8_t> Count() { return Exchange(Bytes({0x08, 0, 4, 0})); }

  // Public, so that a test can set the read position directly. That is not a request and does not
  // count towards the fault's number.
  sim::SimDevice device;
};

const std::vector<std::uint8_t> kPosition0 = {0x86, 0, 4, 0, 0, 0, 0, 0};

// "forget=86:2" counts the 0x86 writes alone. Starting from position 3, the first write takes
// position 0 and the read gives 100; the second is dropped, so the read at position 1 gives 101;
// the third takes position 0 again and gives 100.
TEST(SimWrongAnswers, AWriteOfOneCommandIsAcknowledgedAndNotCarriedOut) {
  WrongAnswers wrong("forget=86:2");
  wrong.device.SetLogReadPosition(3);
  EXPECT_EQ(wrong.Exchange(Bytes({0x82, 0, 4, 0, 5, 0, 0, 0})), Bytes({0, 0})) << "other commands are not counted";
  EXPECT_EQ(wrong.device.selectedModel(), 5);
  EXPECT_EQ(wrong.Exchange(kPosition0), Bytes({0, 0}));
  EXPECT_EQ(wrong.RecordNo(), 100);
  EXPECT_EQ(wrong.Exchange(kPosition0), Bytes({0, 0})) << "acknowledged";
  EXPECT_EQ(wrong.RecordNo(), 101) << "the second position was not taken: the read went on";
  EXPECT_EQ(wrong.Exchange(kPosition0), Bytes({0, 0}));
  EXPECT_EQ(wrong.RecordNo(), 100) << "the third one is";
}

// The position is set to 2 directly, which this fault does not prevent. The three reads then
// happen at positions 2, 3 and 4 whatever the writes between them ask for, and position 4 lies
// past the four records.
TEST(SimWrongAnswers, EveryPositionIsAcknowledgedAndNoneTakenAndPastTheEndComeZeroBytes) {
  WrongAnswers wrong("keep-position");
  wrong.device.SetLogReadPosition(2);
  EXPECT_EQ(wrong.Exchange(kPosition0), Bytes({0, 0}));
  EXPECT_EQ(wrong.RecordNo(), 102) << "the read went on from where it was";
  EXPECT_EQ(wrong.Exchange(Bytes({0x86, 0, 4, 0, 1, 0, 0, 0})), Bytes({0, 0}));
  EXPECT_EQ(wrong.RecordNo(), 103);
  EXPECT_EQ(wrong.Exchange(kPosition0), Bytes({0, 0}));
  EXPECT_EQ(wrong.Record(), std::vector<std::uint8_t>(kLogRecordBytes, 0)) << "past the log's end";
  // Three reads from position 2 give 5: the read past the end returns a full-length record of
  // zeros and still moves the position.
  EXPECT_EQ(wrong.device.logReadPosition(), 5);
}

TEST(SimWrongAnswers, ACountReplyComesWithOneByteChanged) {
  WrongAnswers wrong("count-byte=2:3");
  EXPECT_EQ(wrong.Count(), Bytes({4, 0, 0, 0}));
  EXPECT_EQ(wrong.Count(), Bytes({4, 0, 0, sim::kCountByteFlip}));
  EXPECT_EQ(wrong.Count(), Bytes({4, 0, 0, 0}));
  // The number in this fault counts requests of all kinds, unlike that of "forget=86:2". The read
  // of the current model is request 1 and uses the fault up, so the count reply after it comes
  // unchanged.
  WrongAnswers other("count-byte=1:0");
  EXPECT_EQ(other.Exchange(Bytes({0x04, 0, 4, 0})), Bytes({0, 0, 0, 0})) << "only a count reply is changed";
  EXPECT_EQ(other.Count(), Bytes({4, 0, 0, 0}));
}

TEST(SimWrongAnswers, TheLogChangesJustBeforeItsRequestAndThePositionStays) {
  struct Case {
    const char* fault;
    int countAfter;
    bool oldRecordsStay;
  };
  // The change strikes at request 4. Of the four records, "clear-log=4" leaves 0, "refill-log=4:4"
  // puts 4 others in their place, so that the count alone does not show it, and "add-log=4:2"
  // makes 6 with the old ones still in front.
  for (const Case& c :
       {Case{"clear-log=4", 0, false}, Case{"refill-log=4:4", 4, false}, Case{"add-log=4:2", 6, true}}) {
    SCOPED_TRACE(c.fault);
    WrongAnswers wrong(c.fault);
    const std::vector<std::uint8_t> first = wrong.Record();
    std::vector<std::uint8_t> second;
    // Request 2 reads the record at position 1, kept for comparison after the change.
    wrong.device.Feed(Bytes({0x09, 0, 0xBC, 0x02}), second);
    // The two reads have moved the position to 2; it goes back to 1 so that the read after the
    // change falls on the same place as `second`.
    wrong.device.SetLogReadPosition(1);
    EXPECT_EQ(wrong.Count(), Bytes({4, 0, 0, 0})) << "request 3: the log is as it was";
    EXPECT_EQ(wrong.Count(), Bytes({static_cast<std::uint8_t>(c.countAfter), 0, 0, 0}));
    EXPECT_EQ(wrong.device.logReadPosition(), 1);
    EXPECT_EQ(wrong.Record() == second, c.oldRecordsStay) << "the read goes on from where it was";
    EXPECT_EQ(wrong.Exchange(kPosition0), Bytes({0, 0}));
    EXPECT_EQ(wrong.Record() == first, c.oldRecordsStay);
  }
}

TEST(SimHangUp, InMemoryTheDeviceAnswersNothingAfterItUntilItComesBack) {
  sim::SimDevice device;
  device.SetFault(*sim::ParseSimFault("hangup=1"));
  const std::vector<std::uint8_t> select3 = {0x82, 0, 4, 0, 3, 0, 0, 0};
  EXPECT_EQ(device.Respond(select3).pieces.size(), 1u);
  // The second request and the half of a third that came with it are lost with the line.
  const sim::SimOutput lost = device.Respond(Bytes({0x82, 0, 4, 0, 9, 0, 0, 0, 0x04, 0}));
  // A hang-up is reported in the output's flag and not as an empty reply alone, which a caller
  // could not tell from silence.
  EXPECT_TRUE(lost.hangUp);
  EXPECT_TRUE(lost.pieces.empty());
  EXPECT_FALSE(device.pluggedIn());
  EXPECT_TRUE(device.Respond(Bytes({0x04, 0, 4, 0})).pieces.empty());
  // Still the 3 from the first request: the request that selects 9 hung up the line and was not
  // carried out.
  EXPECT_EQ(device.selectedModel(), 3);

  // This call is what plugs the device back in; the selected model outlives it, as the reply below
  // shows.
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
  // Names match exactly: another spelling, a capital letter or a trailing blank gives no mode.
  for (const char* text : {"", "honor", "Honour", "refuse "}) EXPECT_EQ(sim::ParseLogIndexMode(text), std::nullopt);
}

// A delay per reply, as over USB, holds every reply (the write acknowledgement's too) for its length.
TEST(SimReplyDelay, EveryReplyGoesOutItsDelayAfterTheRequest) {
  sim::SimDevice device;
  device.SetReplyDelay(milliseconds(1));
  // One request that reads and one that writes, as their replies differ: four bytes of data and a
  // two-byte acknowledgement.
  for (const auto& request : {Bytes({0x04, 0, 4, 0}), Bytes({0x86, 0, 4, 0, 0, 0, 0, 0})}) {
    const sim::SimOutput output = device.Respond(request);
    ASSERT_EQ(output.pieces.size(), 1u);
    // The delay is read from the output as a number, so the test does not depend on a clock.
    EXPECT_EQ(output.pieces[0].pause, milliseconds(1));
  }
}

}  // namespace
}  // namespace vordane::test
