// vordane-devsim itself: its fault list in the usage text, and the signals that unplug the simulated
// device and plug it back in on a new path.
#include <poll.h>

#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

#include "tests/sim/raw_port.h"

namespace vordane::test {
namespace {

// The next line the running program prints, without its line end; empty if none comes.
std::string NextLine(QProcess& process) {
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
  for (const char* fault :
       {"silent", "short-ack", "extra-bytes", "drop-after=N", "hangup=N", "noise", "slow-ack=MS", "fragment", "reset=N",
        "short=N", "late=N:MS", "junk=N", "forget=N", "SIGUSR1", "SIGUSR2"}) {
    EXPECT_NE(usage.find(fault), std::string::npos) << fault;
  }

  QProcess refused;
  refused.start(QStringLiteral(VORDANE_DEVSIM), {QStringLiteral("--fault"), QStringLiteral("hangup")});
  ASSERT_TRUE(refused.waitForFinished(static_cast<int>(kGenerous.count())));
  EXPECT_EQ(refused.exitCode(), 2);
  EXPECT_NE(refused.readAllStandardError().toStdString().find("unknown fault"), std::string::npos);
}

TEST(DevsimProgram, FaultAndSignalsUnplugTheDeviceAndPlugItBackOnANewPath) {
  QProcess devsim;
  devsim.start(QStringLiteral(VORDANE_DEVSIM), {QStringLiteral("--fault"), QStringLiteral("hangup=1")});
  ASSERT_TRUE(devsim.waitForStarted());
  const std::string first = NextLine(devsim);
  ASSERT_FALSE(first.empty());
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
  const std::string second = NextLine(devsim);
  ASSERT_FALSE(second.empty());
  EXPECT_NE(second, first);
  RawPort port(second);
  ASSERT_TRUE(port.open());
  ASSERT_EQ(port.Write({0x82, 0, 4, 0, 3, 0, 0, 0}), 8);
  EXPECT_EQ(port.Read(2), std::vector<std::uint8_t>({0, 0}));
  ::kill(static_cast<pid_t>(devsim.processId()), SIGUSR1);
  EXPECT_TRUE(port.Poll(kGenerous) & POLLHUP) << "unplugged on demand";

  devsim.terminate();
  ASSERT_TRUE(devsim.waitForFinished(static_cast<int>(kGenerous.count())));
  EXPECT_EQ(devsim.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(devsim.exitCode(), 0);
}

}  // namespace
}  // namespace vordane::test
