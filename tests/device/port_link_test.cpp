// The serial transport over a real pseudo-terminal whose other side the test plays: the port hangs up
// (the master is closed, as an unplugged USB device hangs its terminal up), or the other side sends
// without pause while nobody asks. And the two time-outs of the link, over an in-memory device.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "device/serial_port_transport.h"
#include "tests/device/device_test_support.h"

namespace vordane::test {
namespace {

constexpr auto kLongTimeout = std::chrono::seconds(60);
// Far below kLongTimeout: a transaction that waited for its time-out would take longer.
constexpr auto kAtOnce = std::chrono::seconds(30);

// The device's side of a pseudo-terminal, played by the test.
class PtyPeer {
 public:
  PtyPeer() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(::grantpt(master_), 0);
    EXPECT_EQ(::unlockpt(master_), 0);
    path_ = ::ptsname(master_);
  }
  ~PtyPeer() { Close(); }
  const std::string& path() const { return path_; }
  int master() const { return master_; }

  // Reads one request of `requestBytes` and sends `reply`.
  void Answer(std::size_t requestBytes, const std::vector<std::uint8_t>& reply) const {
    std::vector<std::uint8_t> request(requestBytes);
    for (std::size_t got = 0; got < request.size();) {
      const ssize_t n = ::read(master_, request.data() + got, request.size() - got);
      ASSERT_GT(n, 0);
      got += static_cast<std::size_t>(n);
    }
    ASSERT_EQ(::write(master_, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
  }
  // The device goes away: the kernel hangs the terminal up.
  void Close() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string path_;
};

struct PtyLink {
  explicit PtyLink(const PtyPeer& peer) {
    OpenedPort opened = SerialPortTransport::Open(peer.path());
    if (!opened.transport) {
      ADD_FAILURE() << OpenFailureMessage(opened, peer.path());
      return;
    }
    link.Attach(std::move(opened.transport), peer.path());
    link.setTimeout(kLongTimeout);
    link.setWriteTimeout(kLongTimeout);
    link.setHangUpHandler([this] { ++hangUps; });
  }
  RecordingReporter reporter;
  DeviceLink link{reporter};
  int hangUps = 0;
};

const char* const kGone = "装置との接続が切れました";

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

TEST(PortHangUp, TransactionsAfterAnUnplugFailAtOnceWithOneMessage) {
  PtyPeer peer;
  PtyLink rig(peer);
  std::vector<std::uint8_t> name(kDeviceTextBytes, 0);
  name[0] = 'A';
  std::thread device([&] { peer.Answer(kRequestHeaderBytes, name); });
  EXPECT_EQ(rig.link.ReadDeviceName(), "A");
  device.join();

  peer.Close();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(rig.link.ReadDeviceName());
  EXPECT_FALSE(rig.link.SelectModel(3));
  EXPECT_FALSE(rig.link.GetLogCount());
  EXPECT_LT(std::chrono::steady_clock::now() - start, kAtOnce) << "no transaction waited for its time-out";

  EXPECT_TRUE(rig.link.hungUp());
  EXPECT_FALSE(rig.link.connected());
  EXPECT_FALSE(rig.link.hasPort()) << "a scan may open the port's name again";
  EXPECT_EQ(rig.hangUps, 1);
  ASSERT_EQ(rig.reporter.messages.size(), 1u) << "one clear message, no write errors after it";
  EXPECT_TRUE(StartsWith(rig.reporter.messages[0], kGone)) << rig.reporter.messages[0];
  EXPECT_NE(rig.reporter.messages[0].find(peer.path()), std::string::npos);
}

TEST(PortHangUp, AWriteThatMeetsTheHangUpReportsItInsteadOfAWriteError) {
  PtyPeer peer;
  PtyLink rig(peer);
  peer.Close();
  EXPECT_FALSE(rig.link.WriteDeviceOptions());
  EXPECT_EQ(rig.hangUps, 1);
  ASSERT_EQ(rig.reporter.messages.size(), 1u);
  EXPECT_TRUE(StartsWith(rig.reporter.messages[0], kGone)) << rig.reporter.messages[0];
}

// While the program waits for the user, the event loop meets the hang-up: the port is closed and the
// link told, without any transaction.
TEST(PortHangUp, NoticedWhileIdleInTheEventLoop) {
  PtyPeer peer;
  PtyLink rig(peer);
  QEventLoop loop;
  rig.link.setHangUpHandler([&] {
    ++rig.hangUps;
    loop.quit();
  });
  peer.Close();
  QTimer::singleShot(std::chrono::seconds(20), &loop, &QEventLoop::quit);  // a failure, not a hang
  loop.exec();
  EXPECT_EQ(rig.hangUps, 1);
  EXPECT_TRUE(rig.link.hungUp());
  EXPECT_FALSE(rig.link.connected());
  EXPECT_TRUE(rig.reporter.messages.empty()) << "nothing is said until a transaction is tried";
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.hangUps, 1);
}

// A peer that sends a mebibyte while nobody asks: the port never holds more than its cap, and what
// was dropped is counted by the next request's discard.
TEST(PortInput, AFloodWhileIdleCostsBoundedMemory) {
  PtyPeer peer;
  OpenedPort opened = SerialPortTransport::Open(peer.path());
  ASSERT_TRUE(opened.transport);
  auto& port = static_cast<SerialPortTransport&>(*opened.transport);
  constexpr std::size_t kFlood = 1 << 20;
  QEventLoop loop;
  std::atomic<bool> stop = false;
  std::atomic<std::size_t> sent = 0;
  ::fcntl(peer.master(), F_SETFL, ::fcntl(peer.master(), F_GETFL) | O_NONBLOCK);
  std::thread flooder([&] {
    const std::vector<std::uint8_t> chunk(4096, 0x5A);
    while (sent < kFlood && !stop) {
      pollfd ready{peer.master(), POLLOUT, 0};
      if (::poll(&ready, 1, 100) != 1) continue;
      const ssize_t n = ::write(peer.master(), chunk.data(), std::min(chunk.size(), kFlood - sent));
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  qint64 mostBuffered = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] { mostBuffered = std::max(mostBuffered, port.bufferedBytes()); });
  watch.start(0);
  QTimer::singleShot(std::chrono::seconds(60), &loop, &QEventLoop::quit);  // a failure, not a hang
  loop.exec();
  stop = true;
  flooder.join();
  EXPECT_EQ(sent, kFlood) << "the idle port kept reading and dropping";
  EXPECT_LE(mostBuffered, SerialPortTransport::kReadBufferBytes);
  EXPECT_LE(port.bufferedBytes(), SerialPortTransport::kReadBufferBytes);
  EXPECT_EQ(port.DiscardInput(), kFlood) << "every byte nobody asked for is counted once";
  EXPECT_EQ(port.DiscardInput(), 0u);
}

// A write's acknowledgement may take longer than a query's reply: a device that answers after 3 s
// fails a query (2 s) and passes a write (5 s).
TEST(LinkTimeouts, WritesWaitLongerThanQueries) {
  RecordingReporter reporter;
  DeviceLink link(reporter);
  sim::SimDevice device;
  MemoryTransport& transport = AttachSimulated(link, device);
  transport.SetReplyDelay(std::chrono::milliseconds(3000));
  EXPECT_FALSE(link.ReadCurrentModel());
  EXPECT_TRUE(link.SelectModel(4));
  EXPECT_EQ(device.selectedModel(), 4);
  // The query's reply comes within the write time-out the link then waits for a quiet line: it is
  // read off (one byte, the rest dropped) until the line stays quiet, before the select goes out.
  const std::chrono::milliseconds query(2000), write(5000);
  EXPECT_EQ(transport.readTimeouts(), (std::vector<std::chrono::milliseconds>{query, write, write, write}));
  EXPECT_TRUE(reporter.messages.empty());

  link.setWriteTimeout(std::chrono::milliseconds(2500));
  EXPECT_FALSE(link.SelectModel(5));
  EXPECT_EQ(reporter.messages, std::vector<std::string>{"error SetUSBTool Rx"});
}

}  // namespace
}  // namespace vordane::test
