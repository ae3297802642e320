// The port scan against a fake table of COM ports: which port is taken, which never tried, which
// closed again, and how refused ports are reported.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

#include "device/discovery.h"
#include "device/port_listing.h"
#include "device/qt_port_catalog.h"
#include "tests/device/device_test_support.h"

namespace vordane::test {
namespace {

// Unescaped, the literal is \\.\COM, so 5 gives \\.\COM5, the Win32 device path form that also
// reaches ports above COM9.
std::string ComPath(int n) { return "\\\\.\\COM" + std::to_string(n); }

// A catalog held in plain fields that a test fills before the scan. The port list and the device
// list are independent: COM1 to COM250 are listed even when no device is named for them.
class FakeCatalog : public PortCatalog {
 public:
  std::vector<CandidatePort> Ports() const override {
    std::vector<CandidatePort> ports;
    // COM n lands at index n - 1, which the ListPorts test uses to look entries up. The range goes
    // past 199, the highest port a scan tries.
    for (int n = 1; n <= 250; ++n) {
      // Serial numbers are keyed by the full path, not by the COM name; a port without an entry
      // gets an empty one.
      const auto serial = serialNumbers.find(ComPath(n));
      ports.push_back({"COM" + std::to_string(n), ComPath(n), serial == serialNumbers.end() ? "" : serial->second});
    }
    ports.insert(ports.end(), extraPorts.begin(), extraPorts.end());
    return ports;
  }
  std::optional<std::vector<SerialDevice>> Devices() const override {
    // No list at all is a different answer from an empty list, and `devices` is ignored when it is
    // given.
    if (!listAvailable) return std::nullopt;
    return devices;
  }
  std::vector<SerialDevice> devices;
  bool listAvailable = true;
  std::map<std::string, std::string> serialNumbers;  // by path
  std::vector<CandidatePort> extraPorts;             // listed after COM1..COM250
};

// Opens the paths it has a device for; each opened port answers as a simulated device and counts as
// open until the scan lets go of it.
class FakeOpener : public PortOpener {
 public:
  // The attempt is recorded before the outcome is known, so refused and absent paths show in
  // `attempts` too. A path in `failures` is refused even if it is also in `present`; a path in
  // neither is Absent.
  OpenedPort OpenPort(const std::string& path) override {
    attempts.push_back(path);
    const auto failure = failures.find(path);
    if (failure != failures.end()) return {nullptr, failure->second, {}};
    if (!present.count(path)) return {nullptr, OpenFailure::Absent, {}};
    // Goes up here and down in the destructor of the transport, so the count is the number of
    // opened ports that something still holds.
    ++openPorts;
    return {std::make_unique<Counted>(device, openPorts), OpenFailure::None, {}};
  }

  std::set<std::string> present;
  std::map<std::string, OpenFailure> failures;
  std::vector<std::string> attempts;
  int openPorts = 0;
  // One device answers behind every path, so its transaction count runs on across ports and
  // repeated scans, and an identity set before the scan holds for whichever port is opened.
  sim::SimDevice device;

 private:
  class Counted : public MemoryTransport {
   public:
    Counted(sim::SimDevice& device, int& open)
        : MemoryTransport([&device](std::span<const std::uint8_t> request) {
            std::vector<std::uint8_t> reply;
            device.Feed(request, reply);
            return reply;
          }),
          open_(open) {}
    ~Counted() override { --open_; }

   private:
    int& open_;
  };
};

// The id carries a revision behind vendor and product, and ids without one match as well, so the
// rule cannot be equality with the whole id. The friendly name matters for its "(COM3)" part.
const SerialDevice kDeviceOn3{"USB シリアル デバイス (COM3)", "USB\\VID_0C2B&PID_08A0&REV_0100"};

// `reporter` stands before `link` because members are initialised in order of declaration and the
// link is built from it.
struct Scan {
  RecordingReporter reporter;
  DeviceLink link{reporter};
  FakeCatalog catalog;
  FakeOpener opener;
  // True means that a matching port was opened, not that its device was identified. Calling it
  // again uses the same link, so a port it holds and refusals already reported carry over.
  bool Run() { return ConnectDevice(link, catalog, opener); }
};

TEST(ConnectDevice, LowestMatchingPortWinsAndOtherDevicesPortsAreNeverOpened) {
  Scan scan;
  // COM9 is listed before COM5, so the result shows that the lowest port number wins and not the
  // first entry in the list.
  scan.catalog.devices = {{"Modem (COM2)", "USB\\VID_1234&PID_0001"},
                          {"USB Serial (COM9)", "USB\\VID_0C2B&PID_08A0"},
                          {"Printer (COM4)", ""},
                          {"USB Serial (COM5)", "USB\\VID_0C2B&PID_08A0"}};
  // The modem's and the printer's ports would open if tried, so their absence from `attempts`
  // comes from the matching rule alone.
  scan.opener.present = {ComPath(2), ComPath(4), ComPath(5), ComPath(9)};
  ASSERT_TRUE(scan.Run());
  EXPECT_EQ(scan.link.portPath(), ComPath(5));
  EXPECT_EQ(scan.opener.attempts, std::vector<std::string>{ComPath(5)}) << "the modem and the printer stay untouched";
  EXPECT_EQ(scan.opener.openPorts, 1);
}

TEST(ConnectDevice, Port200AndAboveAreNeverTried) {
  Scan scan;
  // Every port matches but none is present, so each attempt ends as Absent and the scan moves on
  // to the next port. It makes 199 attempts, and the last being COM199 fits a scan in rising
  // order.
  for (int n = 1; n <= 250; ++n)
    scan.catalog.devices.push_back({"USB Serial (COM" + std::to_string(n) + ")", "USB\\VID_0C2B&PID_08A0"});
  EXPECT_FALSE(scan.Run());
  EXPECT_EQ(scan.opener.attempts.size(), 199u);
  EXPECT_EQ(scan.opener.attempts.back(), ComPath(199));
  EXPECT_FALSE(scan.link.hasPort());
}

// Each row after the first departs from a matching device on port 3 in one respect, so a failing
// row points at the part of the rule that broke.
TEST(ConnectDevice, MatchingRuleOfFriendlyNameAndHardwareId) {
  struct Case {
    const char* name;
    SerialDevice device;
    bool found;
  };
  // In the last row both the id and the port are right, but the name is 300 + 7 = 307 characters
  // long, and a device with such a name is passed over.
  const std::vector<Case> cases = {
      {"exact", kDeviceOn3, true},
      {"(COM31) is not port 3", {"USB Serial (COM31)", "USB\\VID_0C2B&PID_08A0"}, false},
      {"lower-case id", {"USB Serial (COM3)", "USB\\vid_0c2b&pid_08a0"}, false},
      {"product 08A1", {"USB Serial (COM3)", "USB\\VID_0C2B&PID_08A1"}, false},
      {"no hardware id", {"USB Serial (COM3)", ""}, false},
      {"friendly name too long to read", {std::string(300, 'x') + " (COM3)", "USB\\VID_0C2B&PID_08A0"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scan scan;
    scan.catalog.devices = {c.device};
    scan.opener.present = {ComPath(3)};  // port 31 is absent: only port 3 can match
    EXPECT_EQ(scan.Run(), c.found);
    // Counts attempts at COM3 only: the device in the (COM31) row does match port 31, so that path
    // may be tried.
    EXPECT_EQ(std::count(scan.opener.attempts.begin(), scan.opener.attempts.end(), ComPath(3)), c.found ? 1 : 0)
        << "a port of another device is never opened";
  }
}

TEST(ConnectDevice, NoDeviceListMeansNoDevice) {
  Scan scan;
  // The device is filled in and its port is present, so the scan's failure can only come from the
  // list being unavailable.
  scan.catalog.devices = {kDeviceOn3};
  scan.catalog.listAvailable = false;
  scan.opener.present = {ComPath(3)};
  EXPECT_FALSE(scan.Run());
  EXPECT_EQ(scan.opener.openPorts, 0);
}

TEST(ConnectDevice, IdentifiesWithThreeQueriesAndSetsTheLabel) {
  Scan scan;
  scan.catalog.devices = {kDeviceOn3};
  scan.opener.present = {ComPath(3)};
  scan.opener.device.SetIdentity("ABC", "1.8");
  ASSERT_TRUE(scan.Run());
  EXPECT_EQ(scan.link.label(), "ABC ver1.8");
  EXPECT_EQ(scan.link.FirmwareVersion, 1.8f);
  EXPECT_TRUE(scan.link.identified());
  // The three transactions are the version, the name and the version again; a query added to the
  // identification breaks this count.
  EXPECT_EQ(scan.opener.device.transactions(), 3);
  EXPECT_TRUE(scan.reporter.messages.empty());
}

TEST(ConnectDevice, IdentificationBytesOnTheWire) {
  RecordingReporter reporter;
  DeviceLink link(reporter);
  sim::SimDevice device;
  MemoryTransport& transport = AttachSimulated(link, device);
  link.Identify();
  // 0x03 asks for the version and 0x01 for the name, so the version is read both before and after
  // the name.
  const std::vector<std::vector<std::uint8_t>> expected = {Bytes({0x03, 0, 0x20, 0}), Bytes({0x01, 0, 0x20, 0}),
                                                           Bytes({0x03, 0, 0x20, 0})};
  EXPECT_EQ(transport.writes(), expected);
}

TEST(ConnectDevice, ASilentDeviceIsAskedOnceAndHasNoFeatures) {
  RecordingReporter reporter;
  DeviceLink link(reporter);
  // Built without a handler, this transport gives no reply to what is written.
  auto silent = std::make_unique<MemoryTransport>();
  // Reading the writes at the end relies on Identify leaving the transport attached when it fails;
  // otherwise this reference would dangle.
  MemoryTransport& transport = *silent;
  link.Attach(std::move(silent), "memory");
  EXPECT_FALSE(link.Identify());
  // The label is the name, " ver" and the version, so with both texts empty only the middle part
  // is left.
  EXPECT_EQ(link.label(), " ver");
  EXPECT_EQ(link.FirmwareVersion, 0.0f);
  // One time-out, not three: the name and the second version query are not asked.
  EXPECT_EQ(transport.writes().size(), 1u);
}

// A device that answers with nonsense is no device: it is not identified, gets no firmware version, and
// its port is let go at once so that a later scan or another program can open it.
TEST(ConnectDevice, AnIdentityThatMakesNoSenseIsNoDeviceAndItsPortIsClosed) {
  struct Case {
    const char* name;
    const char* version;
    bool identified;
  };
  // An accepted version is digits with at most one point, digits on both sides of that point, and
  // a value above zero: "3" and "0.5" pass, while "1.", ".5" and "0.00" do not. Signs, spaces,
  // letters and commas are refused, and an empty name fails even with a good version.
  const Case cases[] = {
      {"ABC", "2.0", true},   {"ABC", "1.79", true},   {"ABC", "3", true},     {"ABC", "0.5", true},
      {"", "2.0", false},     {"ABC", "", false},      {"ABC", "0", false},    {"ABC", "0.00", false},
      {"ABC", "-1.8", false}, {"ABC", "v2", false},    {"ABC", "2.0a", false}, {"ABC", "1.", false},
      {"ABC", ".5", false},   {"ABC", "1.2.3", false}, {"ABC", " 2.0", false}, {"ABC", "1,8", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("name \"") + c.name + "\" version \"" + c.version + "\"");
    Scan scan;
    scan.catalog.devices = {kDeviceOn3};
    scan.opener.present = {ComPath(3)};
    scan.opener.device.SetIdentity(c.name, c.version);
    EXPECT_TRUE(scan.Run()) << "a matching port was opened";
    EXPECT_EQ(scan.link.identified(), c.identified);
    EXPECT_EQ(scan.link.hasPort(), c.identified);
    EXPECT_EQ(scan.opener.openPorts, c.identified ? 1 : 0) << "the port of a device that is not identified is closed";
    EXPECT_EQ(scan.link.portPath(), ComPath(3)) << "the message can still name the port";
    if (!c.identified) {
      EXPECT_EQ(scan.link.FirmwareVersion, 0.0f);
      // Must be checked before the second scan below, which queries the same device again and
      // raises the count.
      EXPECT_EQ(scan.opener.device.transactions(), 3) << "nothing more is asked of it";
      scan.opener.attempts.clear();
      scan.Run();
      // A port that was let go is tried again, unlike a port the link still holds, which a scan
      // skips.
      EXPECT_EQ(scan.opener.attempts, std::vector<std::string>{ComPath(3)}) << "a later scan tries it again";
    }
  }
}

TEST(ConnectDeviceAt, ANamedPortWhoseDeviceIsSilentIsClosedAgain) {
  FakeOpener opener;
  opener.present = {"/dev/pts/7"};
  // The fault text is parsed into an optional that is dereferenced unchecked, so it must be one
  // the simulator knows.
  opener.device.SetFault(*sim::ParseSimFault("silent"));
  RecordingReporter reporter;
  DeviceLink link(reporter);
  // The call succeeds because the port opened; the silence shows only in the link's state
  // afterwards.
  EXPECT_TRUE(ConnectDeviceAt(link, FakeCatalog(), opener, "/dev/pts/7"));
  EXPECT_FALSE(link.identified());
  EXPECT_FALSE(link.hasPort());
  EXPECT_EQ(opener.openPorts, 0);
}

TEST(ConnectDevice, RefusedMatchingPortsAreReportedOnceWithTheirOwnReason) {
  Scan scan;
  scan.catalog.devices = {{"USB Serial (COM4)", "USB\\VID_0C2B&PID_08A0"},
                          {"USB Serial (COM6)", "USB\\VID_0C2B&PID_08A0"},
                          {"Other (COM8)", "USB\\VID_1111&PID_2222"}};
  // COM8 would be refused as well, but its device does not match, so its refusal must not turn
  // into a message.
  scan.opener.failures = {{ComPath(4), OpenFailure::PermissionDenied},
                          {ComPath(6), OpenFailure::Busy},
                          {ComPath(8), OpenFailure::PermissionDenied}};
  EXPECT_FALSE(scan.Run());
  // The second scan meets the same two refusals on the same link, and the message count below must
  // stay at 2 instead of reaching 4.
  EXPECT_FALSE(scan.Run());
  ASSERT_EQ(scan.reporter.messages.size(), 2u) << "once per port, and not for another device's port";
  EXPECT_NE(scan.reporter.messages[0].find(ComPath(4)), std::string::npos);
  // 権限 means permission and 使用中 means in use. Only these words and the path are looked for, so the
  // rest of each message may change.
  EXPECT_NE(scan.reporter.messages[0].find("権限"), std::string::npos);
  EXPECT_NE(scan.reporter.messages[1].find(ComPath(6)), std::string::npos);
  EXPECT_NE(scan.reporter.messages[1].find("使用中"), std::string::npos);
}

TEST(ConnectDevice, TheHeldPortIsNotOpenedAgainAndTheLinkStays) {
  Scan scan;
  scan.catalog.devices = {kDeviceOn3};
  scan.opener.present = {ComPath(3)};
  ASSERT_TRUE(scan.Run());
  scan.opener.attempts.clear();
  // False here means that no further port was opened: the only matching port is the one already
  // held, and the link keeps it.
  EXPECT_FALSE(scan.Run());
  EXPECT_EQ(std::count(scan.opener.attempts.begin(), scan.opener.attempts.end(), ComPath(3)), 0);
  EXPECT_EQ(scan.link.portPath(), ComPath(3));
  EXPECT_TRUE(scan.reporter.messages.empty());
}

TEST(ConnectDeviceAt, SkipsTheCatalogAndReportsAPortThatWillNotOpen) {
  FakeOpener opener;
  opener.present = {"/dev/pts/7"};
  RecordingReporter reporter;
  DeviceLink link(reporter);
  EXPECT_TRUE(ConnectDeviceAt(link, FakeCatalog(), opener, "/dev/pts/7"));
  EXPECT_EQ(link.portPath(), "/dev/pts/7");
  DeviceLink other(reporter);
  // This path is not in `present`, so the opener answers Absent, and for a port the user named
  // that is reported.
  EXPECT_FALSE(ConnectDeviceAt(other, FakeCatalog(), opener, "/dev/pts/8"));
  // Both links share one reporter, so a single message also proves that the first, successful
  // connection reported nothing.
  ASSERT_EQ(reporter.messages.size(), 1u);
  EXPECT_NE(reporter.messages[0].find("/dev/pts/8"), std::string::npos);
}

// Two devices may bear the same name: the link keeps the USB serial number that the system lists for
// the port it talks to, whether the scan found the port or the user named it (by its path, its name or a
// link to it); a port the system does not list (a pseudo-terminal) has none.
TEST(ConnectDevice, TheLinkKeepsTheSerialNumberOfThePortItTalksTo) {
  const QTemporaryDir dir;
  const std::string real = dir.filePath(QStringLiteral("ttyACM0")).toStdString();
  const std::string byId = dir.filePath(QStringLiteral("usb-Maker_Device_SN-42-if00")).toStdString();
  // The temporary QFile creates an empty file and closes it at the end of the statement; the file
  // only has to exist as the target of the link.
  ASSERT_TRUE(QFile(QString::fromStdString(real)).open(QIODevice::WriteOnly));
  ASSERT_TRUE(QFile::link(QString::fromStdString(real), QString::fromStdString(byId)));
  struct Case {
    const char* name;
    std::string named;  // empty: scan the catalog
    const char* serialNumber;
  };
  const Case cases[] = {
      {"found by the scan: COM5, not COM9", "", "SN-5"},
      {"named by its path", ComPath(9), "SN-9"},
      {"named by its name", "COM9", "SN-9"},
      {"named through a link", byId, "SN-42"},
      {"a port the system does not list", "/dev/pts/7", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scan scan;
    scan.catalog.devices = {{"USB Serial (COM5)", "USB\\VID_0C2B&PID_08A0"},
                            {"USB Serial (COM9)", "USB\\VID_0C2B&PID_08A0"}};
    scan.catalog.serialNumbers = {{ComPath(5), "SN-5"}, {ComPath(9), "SN-9"}};
    // The catalog knows this port by its real path only, so the link's path has to be resolved
    // before SN-42 can be found.
    scan.catalog.extraPorts = {{"ttyACM0", real, "SN-42"}};
    // The opener compares paths as plain text, so each spelling a case uses is listed. `real` is
    // not among them: the port must be opened by the name given, not by the resolved one.
    scan.opener.present = {ComPath(5), ComPath(9), "COM9", byId, "/dev/pts/7"};
    ASSERT_TRUE(c.named.empty() ? scan.Run() : ConnectDeviceAt(scan.link, scan.catalog, scan.opener, c.named));
    EXPECT_TRUE(scan.link.identified());
    EXPECT_EQ(scan.link.serialNumber(), c.serialNumber);
  }
}

// The listing shows every port, opens only the device's own, and judges the others by their access
// rights alone.
TEST(ListPorts, OpensOnlyTheDevicesPortsToTellBusyFromFree) {
  Scan scan;
  scan.catalog.devices = {{"USB Serial (COM3)", "USB\\VID_0C2B&PID_08A0&REV_0100"},
                          {"USB Serial (COM4)", "USB\\VID_0C2B&PID_08A0"},
                          {"USB Serial (COM5)", "USB\\VID_0C2B&PID_08A0"},
                          {"Modem (COM7)", "USB\\VID_1234&PID_0001"},
                          {"Locked modem (COM8)", "USB\\VID_1234&PID_0002"}};
  scan.opener.present = {ComPath(3), ComPath(7), ComPath(8)};
  scan.opener.failures = {{ComPath(4), OpenFailure::Busy}};
  // Only the access check uses this set; the opener does not know it. COM8 is present and would
  // open if tried, so "no permission" there has to come from the check.
  const std::set<std::string> forbidden = {ComPath(5), ComPath(8)};
  const std::vector<PortEntry> entries =
      ListPorts(scan.catalog, scan.opener, [&](const std::string& path) { return !forbidden.count(path); });
  ASSERT_EQ(entries.size(), 250u) << "every port of the catalog is listed";
  struct Expected {
    int port;
    const char* friendlyName;
    bool matches;
    const char* access;
  };
  // COM1 reads "ok" although the opener has nothing there: a port without a matching device is
  // judged by its access rights and not by opening it.
  const Expected expected[] = {
      {1, "", false, "ok"},
      {3, "USB Serial (COM3)", true, "ok"},
      {4, "USB Serial (COM4)", true, "busy"},
      {5, "USB Serial (COM5)", true, "no permission"},
      {7, "Modem (COM7)", false, "ok"},
      {8, "Locked modem (COM8)", false, "no permission"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.port);
    const PortEntry& entry = entries[static_cast<std::size_t>(e.port - 1)];
    EXPECT_EQ(entry.path, ComPath(e.port));
    EXPECT_EQ(entry.name, "COM" + std::to_string(e.port));
    EXPECT_EQ(entry.friendlyName, e.friendlyName);
    EXPECT_EQ(entry.matches, e.matches);
    EXPECT_STREQ(OpenFailureWord(entry.access), e.access);
  }
  EXPECT_EQ(entries[2].hardwareId, "USB\\VID_0C2B&PID_08A0&REV_0100");
  // COM5 matches but fails the access check, and COM7 and COM8 belong to other devices, so two of
  // the five listed devices' ports are tried.
  EXPECT_EQ(scan.opener.attempts, (std::vector<std::string>{ComPath(3), ComPath(4)}))
      << "only the device's ports the user may open are opened";
  EXPECT_EQ(scan.opener.openPorts, 0) << "and closed again";
}

TEST(PortNameOrder, NameThenNumber) {
  // Plain text order would put ttyACM10 before ttyACM2; the trailing number has to be compared as
  // a number, within equal names.
  std::vector<std::string> names = {"ttyUSB0", "ttyACM10", "ttyACM2", "ttyS1", "ttyACM0", "ttyUSB1"};
  std::sort(names.begin(), names.end(), PortNameLess);
  EXPECT_EQ(names, (std::vector<std::string>{"ttyACM0", "ttyACM2", "ttyACM10", "ttyS1", "ttyUSB0", "ttyUSB1"}));
}

}  // namespace
}  // namespace vordane::test
