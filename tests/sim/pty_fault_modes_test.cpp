// The simulator's line faults over a real pseudo-terminal, seen from a bare POSIX client on the slave:
// which bytes arrive, in how many pieces, and how the line ends. Pauses are held by the test where their
// order matters, so nothing here depends on the machine's speed.
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "sim/pty_simulator.h"
#include "tests/device/device_test_support.h"
#include "tests/sim/raw_port.h"

namespace vordane::test {
namespace {

using std::chrono::milliseconds;

// The last two bytes, low byte first, match the reply length the tests read: 4 here, 0x02BC = 700
// for the log record and 0x0430 = 1072 for the model record.
const std::vector<std::uint8_t> kReadCurrentModel = {0x04, 0, 4, 0};
const std::vector<std::uint8_t> kReadLogRecord = {0x09, 0, 0xBC, 0x02};
const std::vector<std::uint8_t> kReadModelRecord = {0x07, 0, 0x30, 0x04};
const std::vector<std::uint8_t> kAck = {0, 0};

std::vector<std::uint8_t> SelectModel(std::uint8_t model) { return {0x82, 0, 4, 0, model, 0, 0, 0}; }

// The text must be one that ParseSimFault accepts, since its result is dereferenced unchecked.
// Model 7 is selected so that an answer of 7 can be told from the 0 a restarted device gives.
sim::SimDevice DeviceWith(const char* fault) {
  sim::SimDevice device;
  device.SetSelectedModel(7);
  device.SetFault(*sim::ParseSimFault(fault));
  return device;
}

// Holds each of the simulator's pauses until the test lets it go, and records how long each was to be.
class PauseGate {
 public:
  // The returned function holds its own reference to the shared state, so it stays valid even if
  // the simulator's thread outlives this object.
  sim::PtySimulator::Pause Hook() {
    return [state = state_](milliseconds length) {
      std::unique_lock lock(state->mutex);
      state->asked.push_back(length);
      state->changed.notify_all();
      // Read under the same lock as the push, so it is this pause's own number, counted from 1.
      const std::size_t mine = state->asked.size();
      // Pause n ends once Release() has been called n times in all, or after Open(). The count is
      // kept, so a Release() that comes early is not lost.
      state->changed.wait(lock, [&] { return state->open || state->released >= mine; });
    };
  }
  // The length of the n-th pause (from 1) once the simulator is held in it; nullopt if it never comes.
  std::optional<milliseconds> WaitForPause(std::size_t n) {
    std::unique_lock lock(state_->mutex);
    // The bound turns a pause that never comes into a failed comparison instead of a hung test.
    // Entries are never removed, so asking for a pause already over returns at once.
    if (!state_->changed.wait_for(lock, kGenerous, [&] { return state_->asked.size() >= n; })) return std::nullopt;
    return state_->asked[n - 1];
  }
  void Release() {
    std::lock_guard lock(state_->mutex);
    ++state_->released;
    state_->changed.notify_all();
  }
  // Unlike Release(), this also lets every later pause through, so a simulator being stopped
  // cannot get stuck in a new one.
  void Open() {
    std::lock_guard lock(state_->mutex);
    state_->open = true;
    state_->changed.notify_all();
  }
  std::size_t pauses() const {
    std::lock_guard lock(state_->mutex);
    return state_->asked.size();
  }

 private:
  // The mutex guards all the other fields, which the simulator's pauses and the test both use.
  struct State {
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<milliseconds> asked;
    std::size_t released = 0;
    bool open = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A simulator whose pauses the test holds; every pause is let go before the simulator stops.
struct GatedLine {
  explicit GatedLine(sim::SimDevice device) : simulator(sim::PtySimulator::Start(std::move(device), gate.Hook())) {}
  ~GatedLine() {
    // Must come before the reset: a simulator still held in a pause could otherwise keep its own
    // shutdown waiting.
    gate.Open();
    simulator.reset();
  }
  // Declared before `simulator` because members are initialised in this order and the constructor
  // calls gate.Hook() to start the simulator.
  PauseGate gate;
  std::unique_ptr<sim::PtySimulator> simulator;
};

TEST(SimLineFaults, HangUpAfterNExchangesEndsTheLineAsAnUnplugDoes) {
  const auto simulator = sim::PtySimulator::Start(DeviceWith("hangup=2"));
  ASSERT_TRUE(simulator);
  // A copy, used after the hang-up to check that this very path no longer exists.
  const std::string path = simulator->path();
  RawPort port(path);
  ASSERT_TRUE(port.open());
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(port.Write(kReadCurrentModel), 4);
    EXPECT_EQ(port.Read(4), Bytes({7, 0, 0, 0}));
  }
  // Asks for model 9 while 7 is selected, so the check at the end can tell a dropped request from
  // one carried out.
  ASSERT_EQ(port.Write(SelectModel(9)), 8) << "the third request goes out, and the line goes down under it";
  EXPECT_TRUE(port.Poll(kGenerous) & POLLHUP);
  EXPECT_EQ(port.ReadOnce(16), 0) << "end of file, as on an unplugged USB port";
  // Cleared so that the EIO below can only come from this write.
  errno = 0;
  EXPECT_EQ(port.Write(kReadCurrentModel), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_TRUE(simulator->hungUp());
  EXPECT_NE(::access(path.c_str(), F_OK), 0) << "the port's file has gone";
  EXPECT_EQ(simulator->WithDevice([](sim::SimDevice& d) { return d.selectedModel(); }), 7)
      << "the lost request did nothing";
}

TEST(SimLineFaults, HangUpOnDemandThenReplugOnANewPath) {
  sim::SimDevice device;
  device.SetSelectedModel(7);
  const auto simulator = sim::PtySimulator::Start(std::move(device));
  ASSERT_TRUE(simulator);
  const std::string first = simulator->path();
  {
    RawPort port(first);
    ASSERT_TRUE(port.open());
    // Moves the selection from the initial 7 to 4, so the 4 read after the replug must come from
    // state kept across it.
    ASSERT_EQ(port.Write(SelectModel(4)), 8);
    EXPECT_EQ(port.Read(2), kAck);
    simulator->HangUp();
    EXPECT_TRUE(simulator->hungUp());
    EXPECT_TRUE(port.Poll(kGenerous) & POLLHUP);
    EXPECT_EQ(port.ReadOnce(16), 0);
  }
  // The inner block has closed the old slave by now, so its name could be handed out again; the
  // path must differ all the same.
  ASSERT_TRUE(simulator->Replug());
  EXPECT_FALSE(simulator->hungUp());
  EXPECT_NE(simulator->path(), first) << "even with the old port closed by everyone";
  RawPort port(simulator->path());
  ASSERT_TRUE(port.open());
  ASSERT_EQ(port.Write(kReadCurrentModel), 4);
  EXPECT_EQ(port.Read(4), Bytes({4, 0, 0, 0})) << "the device kept its state across the unplug";
}

TEST(SimLineFaults, NoiseArrivesUnaskedBeforeTheFirstRequestOnly) {
  const auto simulator = sim::PtySimulator::Start(DeviceWith("noise"));
  ASSERT_TRUE(simulator);
  sim::SimDevice twin = DeviceWith("noise");  // the same junk, byte for byte
  RawPort port(simulator->path());
  ASSERT_TRUE(port.open());
  const std::vector<std::uint8_t> burst = twin.PowerUp();
  ASSERT_EQ(burst.size(), sim::kPowerUpNoiseBytes);
  EXPECT_EQ(port.Read(burst.size()), burst) << "before anything was asked";
  // A poll of zero length only looks at what has already arrived, here to show that the burst has
  // no extra bytes.
  EXPECT_EQ(port.Poll(milliseconds(0)), 0);
  ASSERT_EQ(port.Write(kReadCurrentModel), 4);
  EXPECT_EQ(port.Read(4), Bytes({7, 0, 0, 0}));
  EXPECT_EQ(port.Poll(milliseconds(0)), 0) << "nothing follows a reply";
}

// The faults that strike one request: the requests before and after it are answered as usual.
TEST(SimLineFaults, AFaultAtOneRequestShapesThatReplyOnly) {
  struct Case {
    const char* fault;
    std::vector<std::uint8_t> request;
    std::vector<std::uint8_t> struckReply;
  };
  // The 2 is the number of the request struck. A short reply keeps its first half, 2 of 4 bytes or
  // 1 of 2; junk puts three 0xEE bytes before a complete reply.
  const Case cases[] = {
      {"short=2", kReadCurrentModel, {7, 0}},
      {"short=2", SelectModel(7), {0}},
      {"junk=2", kReadCurrentModel, {0xEE, 0xEE, 0xEE, 7, 0, 0, 0}},
      {"junk=2", SelectModel(7), {0xEE, 0xEE, 0xEE, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const auto simulator = sim::PtySimulator::Start(DeviceWith(c.fault));
    ASSERT_TRUE(simulator);
    RawPort port(simulator->path());
    ASSERT_TRUE(port.open());
    // Three rounds give one request before the fault, the struck one and one after it.
    for (int request = 1; request <= 3; ++request) {
      SCOPED_TRACE(request);
      ASSERT_EQ(port.Write(c.request), static_cast<int>(c.request.size()));
      const std::vector<std::uint8_t> plain = c.request == kReadCurrentModel ? Bytes({7, 0, 0, 0}) : kAck;
      const std::vector<std::uint8_t>& expected = request == 2 ? c.struckReply : plain;
      EXPECT_EQ(port.Read(expected.size()), expected);
      // The read above stops at the expected length, so surplus bytes would show up only here.
      EXPECT_EQ(port.Poll(milliseconds(0)), 0);
    }
  }
}

TEST(SimLineFaults, ALateReplyIsHeldForItsDelayAndTheNextOneComesAtOnce) {
  GatedLine line(DeviceWith("late=1:900"));
  ASSERT_TRUE(line.simulator);
  RawPort port(line.simulator->path());
  ASSERT_TRUE(port.open());
  ASSERT_EQ(port.Write(kReadCurrentModel), 4);
  // Waiting for the pause first gives the silence checked next its meaning: the simulator is known
  // to have taken the request. The 900 ms are only recorded, not spent.
  EXPECT_EQ(line.gate.WaitForPause(1), milliseconds(900));
  EXPECT_EQ(port.Poll(milliseconds(0)), 0) << "nothing before the delay is over";
  line.gate.Release();
  EXPECT_EQ(port.Read(4), Bytes({7, 0, 0, 0}));
  ASSERT_EQ(port.Write(SelectModel(3)), 8);
  EXPECT_EQ(port.Read(2), kAck);
  // Counted after the second reply has arrived, so a pause before that reply would be included.
  EXPECT_EQ(line.gate.pauses(), 1u);
}

TEST(SimLineFaults, SlowAckHoldsOnlyTheWriteAcknowledgement) {
  GatedLine line(DeviceWith("slow-ack=700"));
  ASSERT_TRUE(line.simulator);
  RawPort port(line.simulator->path());
  ASSERT_TRUE(port.open());
  ASSERT_EQ(port.Write(SelectModel(5)), 8);
  EXPECT_EQ(line.gate.WaitForPause(1), milliseconds(700));
  EXPECT_EQ(port.Poll(milliseconds(0)), 0) << "no acknowledgement while the device stores";
  // The new selection is visible while the acknowledgement is still held, so the write takes
  // effect before the pause. It also shows that the pause does not block WithDevice.
  EXPECT_EQ(line.simulator->WithDevice([](sim::SimDevice& d) { return d.selectedModel(); }), 5);
  line.gate.Release();
  EXPECT_EQ(port.Read(2), kAck);
  ASSERT_EQ(port.Write(kReadCurrentModel), 4);
  EXPECT_EQ(port.Read(4), Bytes({5, 0, 0, 0}));
  EXPECT_EQ(line.gate.pauses(), 1u) << "queries are answered at once";
}

TEST(SimLineFaults, SlowAckMissesADeadlineShorterThanItsDelay) {
  // Started without a gate, so this delay runs in real time.
  const auto simulator = sim::PtySimulator::Start(DeviceWith("slow-ack=1000"));
  ASSERT_TRUE(simulator);
  RawPort port(simulator->path());
  ASSERT_TRUE(port.open());
  ASSERT_EQ(port.Write(SelectModel(5)), 8);
  // Relies on kTestTimeout being clearly below the 1000 ms delay; a longer one would let the
  // acknowledgement arrive within the poll.
  EXPECT_EQ(port.Poll(kTestTimeout), 0);
  EXPECT_EQ(port.Read(2), kAck);
}

TEST(SimLineFaults, FragmentSendsEachReplyInPiecesWithPausesBetween) {
  sim::SimDevice whole;  // the same device without the fault
  std::vector<std::uint8_t> expected;
  // Gives the reference reply straight from a device, with no line in between.
  whole.Feed(kReadModelRecord, expected);
  ASSERT_EQ(expected.size(), 1072u);

  GatedLine line(DeviceWith("fragment"));
  ASSERT_TRUE(line.simulator);
  // DeviceWith selected model 7; this puts the selection back to 0 so the record can be compared
  // with that of `whole`, where none was set.
  line.simulator->WithDevice([](sim::SimDevice& d) { d.SetSelectedModel(0); });
  RawPort port(line.simulator->path());
  ASSERT_TRUE(port.open());
  ASSERT_EQ(port.Write(kReadModelRecord), 4);
  std::vector<std::uint8_t> received;
  // The 1072 bytes come in three pieces, 357 + 357 + 358, with a pause after each of the first
  // two.
  for (std::size_t pause = 1; pause <= 2; ++pause) {
    EXPECT_EQ(line.gate.WaitForPause(pause), sim::kFragmentPause);
    const std::vector<std::uint8_t> got = port.Read(357);
    EXPECT_EQ(got.size(), 357u);
    EXPECT_EQ(port.Poll(milliseconds(0)), 0) << "the rest is held back";
    received.insert(received.end(), got.begin(), got.end());
    // Released only after the poll, as the next piece could otherwise arrive and spoil the check
    // for silence.
    line.gate.Release();
  }
  const std::vector<std::uint8_t> last = port.Read(358);
  received.insert(received.end(), last.begin(), last.end());
  EXPECT_EQ(received, expected);
  EXPECT_EQ(line.gate.pauses(), 2u);

  // A two-byte acknowledgement comes one byte at a time.
  ASSERT_EQ(port.Write(SelectModel(2)), 8);
  // Pause numbers run on over the whole line: the model record used 1 and 2, so this one is 3.
  EXPECT_EQ(line.gate.WaitForPause(3), sim::kFragmentPause);
  EXPECT_EQ(port.Read(1), Bytes({0}));
  EXPECT_EQ(port.Poll(milliseconds(0)), 0);
  line.gate.Release();
  EXPECT_EQ(port.Read(1), Bytes({0}));
}

TEST(SimLineFaults, ResetForgetsTheSelectionAndLogPositionOnceAfterNExchanges) {
  std::vector<LogRecord> log(3);
  // Numbers 100 to 102 tell the records apart and each fits in the single byte that recordNo
  // reads.
  for (int i = 0; i < 3; ++i) log[static_cast<std::size_t>(i)].no = 100 + i;
  sim::SimDevice device = DeviceWith("reset=3");
  device.SetLog(log);
  const auto simulator = sim::PtySimulator::Start(std::move(device));
  ASSERT_TRUE(simulator);
  RawPort port(simulator->path());
  ASSERT_TRUE(port.open());
  // Uses EXPECT because gtest's ASSERT macros return without a value, which a lambda returning the
  // reply does not allow.
  auto exchange = [&](const std::vector<std::uint8_t>& request, std::size_t replyBytes) {
    EXPECT_EQ(port.Write(request), static_cast<long>(request.size()));
    return port.Read(replyBytes);
  };
  // A reply of the wrong length gives -1, which matches no record number, and avoids indexing past
  // its end.
  auto recordNo = [](const std::vector<std::uint8_t>& record) { return record.size() == 700 ? record[660] : -1; };

  EXPECT_EQ(exchange(SelectModel(5), 2), kAck);
  EXPECT_EQ(recordNo(exchange(kReadLogRecord, 700)), 100);
  EXPECT_EQ(exchange(kReadCurrentModel, 4), Bytes({5, 0, 0, 0})) << "the third exchange is still answered";
  EXPECT_EQ(exchange(kReadCurrentModel, 4), Bytes({0, 0, 0, 0})) << "then the device has restarted";
  EXPECT_EQ(recordNo(exchange(kReadLogRecord, 700)), 100) << "the log is read from the start again";
  EXPECT_EQ(exchange(SelectModel(6), 2), kAck);
  // Exchange 7 overall. A reset that came back every three exchanges would have struck after the
  // sixth, and this would read 0.
  EXPECT_EQ(exchange(kReadCurrentModel, 4), Bytes({6, 0, 0, 0})) << "only once";
  // Follows the 100 read after the restart, so the log position has moved on and was not reset
  // again.
  EXPECT_EQ(recordNo(exchange(kReadLogRecord, 700)), 101);
}

}  // namespace
}  // namespace vordane::test
