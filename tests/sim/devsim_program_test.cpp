// vordane-devsim itself: its fault list in the usage text, the signals that unplug the simulated
// device and plug it back in on a new path, what it does with a log read position, and the commands on
// its standard input that change its log.
#include <poll.h>

#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

#include "tests/sim/raw_port.h"

namespace vordane::test {
namespace {

// The next line the running program prints, without its line end; empty if none comes.
std::string NextLine(QProcess& process) {
  // A read can end in the middle of a line, so the loop goes on until a whole line is buffered.
  // The wait starts afresh for each piece that arrives; it fails when the time runs out or the
  // program has ended, and both give the empty string.
  while (!process.canReadLine()) {
    if (!process.waitForReadyRead(static_cast<int>(kGenerous.count()))) return {};
  }
  return process.readLine().trimmed().toStdString();
}

TEST(DevsimProgram, UsageNamesEveryFaultAndAnUnknownOneIsRefused) {
  QProcess help;
  help.start(QStringLiteral(VORDANE_DEVSIM), {QStringLiteral("--help")});
  ASSERT_TRUE(help.waitForFinished(static_cast<int>(kGenerous.count())));
  EXPECT_EQ(help.exitCode(), 0);
  const std::string usage = help.readAllStandardOutput().toStdString();
  // The names are searched as substrings together with their placeholders, so "late=N:MS" must
  // stand in the usage text letter for letter. The list mixes faults with signals, options, log
  // index modes and commands for standard input.
  for (const char* fault :
       {"silent",      "short-ack",        "extra-bytes", "drop-after=N",     "hangup=N",    "noise",
        "slow-ack=MS", "fragment",         "reset=N",     "short=N",          "late=N:MS",   "junk=N",
        "forget=N",    "SIGUSR1",          "forget=CC:N", "count-byte=N:B",   "clear-log=N", "refill-log=N:R",
        "add-log=N:R", "--log-position N", "SIGUSR2",     "--log-index",      "honour",      "ignore",
        "refuse",      "repeat",           "ahead",       "--reply-delay MS", "clear",       "add N",
        "refill N",    "keep-position"}) {
    EXPECT_NE(usage.find(fault), std::string::npos) << fault;
  }

  QProcess refused;
  // The bare word is refused because this fault needs its count, as in "hangup=1".
  refused.start(QStringLiteral(VORDANE_DEVSIM), {QStringLiteral("--fault"), QStringLiteral("hangup")});
  ASSERT_TRUE(refused.waitForFinished(static_cast<int>(kGenerous.count())));
  EXPECT_EQ(refused.exitCode(), 2);
  EXPECT_NE(refused.readAllStandardError().toStdString().find("unknown fault"), std::string::npos);
}

TEST(DevsimProgram, FaultAndSignalsUnplugTheDeviceAndPlugItBackOnANewPath) {
  QProcess devsim;
  // With hangup=1 one exchange is answered and the next request pulls the line: the first read of
  // the current model gets its 4 bytes, the second a hang-up in place of a reply.
  devsim.start(QStringLiteral(VORDANE_DEVSIM), {QStringLiteral("--fault"), QStringLiteral("hangup=1")});
  ASSERT_TRUE(devsim.waitForStarted());
  const std::string first = NextLine(devsim);
  ASSERT_FALSE(first.empty());
  // The first byte is the command and the last two are a length, low byte first, here 4. In
  // kReadLogRecord below, 0xBC, 0x02 is 0x02BC, or 700 bytes.
  const std::vector<std::uint8_t> readCurrentModel = {0x04, 0, 4, 0};
  {
    RawPort port(first);
    ASSERT_TRUE(port.open());
    ASSERT_EQ(port.Write(readCurrentModel), 4);
    EXPECT_EQ(port.Read(4).size(), 4u);
    ASSERT_EQ(port.Write(readCurrentModel), 4);
    EXPECT_TRUE(port.Poll(kGenerous) & POLLHUP) << "the second request unplugs the device";
    EXPECT_EQ(port.ReadOnce(4), 0);
  }
  ::kill(static_cast<pid_t>(devsim.processId()), SIGUSR2);
  // The signal is handled in the other process at no fixed moment, so the test waits for the
  // printed path before it opens a port.
  const std::string second = NextLine(devsim);
  ASSERT_FALSE(second.empty());
  EXPECT_NE(second, first);
  RawPort port(second);
  ASSERT_TRUE(port.open());
  // The acknowledgement shows that the new path leads to a working device and that the hang-up
  // fault does not strike it again.
  ASSERT_EQ(port.Write({0x82, 0, 4, 0, 3, 0, 0, 0}), 8);
  EXPECT_EQ(port.Read(2), std::vector<std::uint8_t>({0, 0}));
  ::kill(static_cast<pid_t>(devsim.processId()), SIGUSR1);
  EXPECT_TRUE(port.Poll(kGenerous) & POLLHUP) << "unplugged on demand";

  // On Unix this sends SIGTERM, whose default action would be reported as CrashExit. A normal exit
  // with code 0 therefore shows that the program catches the signal and ends by itself.
  devsim.terminate();
  ASSERT_TRUE(devsim.waitForFinished(static_cast<int>(kGenerous.count())));
  EXPECT_EQ(devsim.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(devsim.exitCode(), 0);
}

const std::vector<std::uint8_t> kGetLogCount = {0x08, 0, 4, 0};
const std::vector<std::uint8_t> kReadLogRecord = {0x09, 0, 0xBC, 0x02};
// The position is the low byte of a four-byte little-endian value, so this helper reaches
// positions 0 to 255.
std::vector<std::uint8_t> SetLogReadIndex(std::uint8_t position) { return {0x86, 0, 4, 0, position, 0, 0, 0}; }

// The record at `position` as a device that honours the position sends it.
std::vector<std::uint8_t> RecordAt(RawPort& port, std::uint8_t position) {
  // The ASSERT_ macros return without a value and cannot be used in a function that returns one,
  // hence EXPECT_ here.
  EXPECT_EQ(port.Write(SetLogReadIndex(position)), 8);
  EXPECT_EQ(port.Read(2), std::vector<std::uint8_t>({0, 0}));
  EXPECT_EQ(port.Write(kReadLogRecord), 4);
  return port.Read(700);
}

// Five processes run one after the other. The first supplies the records that the others are
// measured against, which relies on the program building the same log whenever it starts with
// --log-records 5.
TEST(DevsimProgram, TheLogIndexModesTakeIgnoreOrRefuseAPositionAndTheLogChangesOnCommand) {
  QProcess honouring;
  honouring.start(QStringLiteral(VORDANE_DEVSIM), {QStringLiteral("--log-records"), QStringLiteral("5")});
  ASSERT_TRUE(honouring.waitForStarted());
  std::vector<std::vector<std::uint8_t>> records;
  {
    RawPort port(NextLine(honouring));
    ASSERT_TRUE(port.open());
    for (std::uint8_t i = 0; i < 5; ++i) records.push_back(RecordAt(port, i));
    // If these two were alike, the device that reads position 3 as 0 could not be told from one
    // that honours it.
    EXPECT_NE(records[0], records[3]);
    // Lines on standard input change the log: it grows, is emptied, is filled with other records.
    honouring.write("add 3\n");
    // Waiting for the printed count makes sure the log has changed before the next request goes
    // out, since standard input and the port are separate channels. Here 5 + 3 gives 8.
    EXPECT_EQ(NextLine(honouring), "log 8");
    ASSERT_EQ(port.Write(kGetLogCount), 4);
    EXPECT_EQ(port.Read(4), std::vector<std::uint8_t>({8, 0, 0, 0}));
    EXPECT_EQ(RecordAt(port, 3), records[3]) << "the old records stay";
    honouring.write("clear\n");
    EXPECT_EQ(NextLine(honouring), "log 0");
    honouring.write("refill 5\n");
    EXPECT_EQ(NextLine(honouring), "log 5");
    // The log has five records again, as at the start, so its count does not show the change; the
    // bytes do.
    EXPECT_NE(RecordAt(port, 0), records[0]) << "other records";
  }
  honouring.terminate();
  ASSERT_TRUE(honouring.waitForFinished(static_cast<int>(kGenerous.count())));

  QProcess ignoring;
  ignoring.start(QStringLiteral(VORDANE_DEVSIM), {QStringLiteral("--log-records"), QStringLiteral("5"),
                                                  QStringLiteral("--log-index"), QStringLiteral("ignore")});
  ASSERT_TRUE(ignoring.waitForStarted());
  {
    RawPort port(NextLine(ignoring));
    ASSERT_TRUE(port.open());
    EXPECT_EQ(RecordAt(port, 3), records[0]) << "position 3 read as 0";
  }
  ignoring.terminate();
  ASSERT_TRUE(ignoring.waitForFinished(static_cast<int>(kGenerous.count())));

  QProcess refusing;
  refusing.start(QStringLiteral(VORDANE_DEVSIM), {QStringLiteral("--log-records"), QStringLiteral("5"),
                                                  QStringLiteral("--log-index"), QStringLiteral("refuse")});
  ASSERT_TRUE(refusing.waitForStarted());
  {
    RawPort port(NextLine(refusing));
    ASSERT_TRUE(port.open());
    ASSERT_EQ(port.Write(SetLogReadIndex(3)), 8);
    // Silence shows only when the wait runs out, so this read has a short limit of its own.
    EXPECT_EQ(port.Read(2, std::chrono::milliseconds(300)), std::vector<std::uint8_t>()) << "no acknowledgement";
    EXPECT_EQ(RecordAt(port, 0), records[0]) << "position 0 is taken";
  }
  refusing.terminate();
  ASSERT_TRUE(refusing.waitForFinished(static_cast<int>(kGenerous.count())));

  // A device that sends the record at the position twice, and one that reads from the record after it;
  // both take position 0 as it is.
  const struct {
    const char* mode;
    // For position 2, "repeat" sends record 2 and then record 2 again, while "ahead" starts at
    // record 3 and goes on to record 4.
    std::vector<std::uint8_t> second;  // the record read after the one at position 2
    std::vector<std::uint8_t> atTwo;
    std::vector<std::uint8_t> atZero;
  } shifted[] = {{"repeat", records[2], records[2], records[0]}, {"ahead", records[4], records[3], records[0]}};
  for (const auto& device : shifted) {
    SCOPED_TRACE(device.mode);
    QProcess process;
    process.start(QStringLiteral(VORDANE_DEVSIM), {QStringLiteral("--log-records"), QStringLiteral("5"),
                                                   QStringLiteral("--log-index"), QString::fromUtf8(device.mode)});
    ASSERT_TRUE(process.waitForStarted());
    {
      RawPort port(NextLine(process));
      ASSERT_TRUE(port.open());
      EXPECT_EQ(RecordAt(port, 2), device.atTwo);
      ASSERT_EQ(port.Write(kReadLogRecord), 4);
      EXPECT_EQ(port.Read(700), device.second);
      EXPECT_EQ(RecordAt(port, 0), device.atZero);
      ASSERT_EQ(port.Write(kReadLogRecord), 4);
      // From position 0 both modes go on to record 1: "repeat" does not send record 0 twice and
      // "ahead" does not skip it.
      EXPECT_EQ(port.Read(700), records[1]);
    }
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(static_cast<int>(kGenerous.count())));
  }
}

}  // namespace
}  // namespace vordane::test
