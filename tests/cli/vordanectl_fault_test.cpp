// vordanectl's device commands against a device whose USB link misbehaves: unplugged mid-way, noise on
// the line, late write acknowledgements, replies in pieces, a device that restarts mid-way. Each command
// runs once on a well-behaved device and once on the faulty one, each on a pseudo-terminal of its own.
// A fault the protocol can ride out must leave everything as the well-behaved run did; a fault that
// ends the command must say so in one line and leave no file and no model half made.
//
// Every run gets a query time-out of ten minutes and is killed after half a minute: a run that waits
// for a reply the device can no longer send (after an unplug, say) fails the test instead of ending late.
// The fault-point sweep at the end runs the commands in process instead, on a line that keeps its own
// time, so that its many runs wait for no time-out.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive.h"
#include "cli/device_session.h"
#include "device/device_dump.h"
#include "device/device_options.h"
#include "device/log_record.h"
#include "device/model_record.h"
#include "sim/default_models.h"
#include "sim/log_generator.h"
#include "sim/pty_simulator.h"
#include "specset/spec_file.h"
#include "text/shift_jis.h"
#include "tests/cli/run_vordanectl.h"
#include "tests/support/fault_points.h"
#include "tests/support/simulated_line.h"

namespace vordane::cli {
namespace {

using namespace std::chrono_literals;
using sim::SimDevice;
using sim::SimFault;
using test::Bytes;
using test::Outcome;

constexpr int kLogRecords = 10;
constexpr int kUploadModels = 5;
constexpr std::int32_t kSelection = 7;    // the device's selected model before every run
constexpr std::int32_t kLogPosition = 3;  // and its log read position, where an earlier read stopped
const Bytes kOldFile = {'o', 'l', 'd'};   // what an output file holds before the run
constexpr const char* kPort = "PORT";     // the device's port as the runs' outputs name it

// Requests as the device counts them, from 1. Identification takes three. A pass over the models
// reads the selected model, moves each model (select, the selected model, its record, then the
// selected model again), selects the saved one again and asks whether the device took it.
constexpr int kIdentify = 3;
constexpr int kPerModel = 4;
// The record request of model `k` (from 1) in a pass that starts after `before` requests.
constexpr int RecordOf(int before, int k) { return before + 1 + (k - 1) * kPerModel + 3; }
constexpr int PassEnd(int before, int models) { return before + 1 + models * kPerModel + 2; }
constexpr int kUploadEnd = PassEnd(kIdentify, kUploadModels);
constexpr int LogRecordOf(int r) { return kIdentify + 3 + r; }  // after the selection, the count and the position
// The read of the new records builds on an earlier read of the first kEarlierRecords: after the
// selection, the count, the position kEarlierRecords - 2 and its two records come the new records.
constexpr int kEarlierRecords = 6;
constexpr int NewLogRecordOf(int r) { return kIdentify + 5 + (r - kEarlierRecords + 1); }

// The device's model images, option block and selection.
struct DeviceState {
  std::vector<ModelRecord> models;
  DeviceOptions options;
  std::int32_t selected = 0;
  friend bool operator==(const DeviceState&, const DeviceState&) = default;
};

DeviceState StateOf(const SimDevice& device) {
  DeviceState state;
  for (int i = 0; i < kMaxModels; ++i) state.models.push_back(device.modelImage(i));
  state.options = device.options();
  state.selected = device.selectedModel();
  return state;
}

const std::vector<LogRecord>& Records() {
  static const std::vector<LogRecord> records = sim::GenerateLog(sim::DefaultModels(), kLogRecords, 5);
  return records;
}

// The device every run starts with: default models, a short log (or `log`), model #08 selected, the
// log read position where an earlier read left it.
SimDevice StartingDevice(SimFault fault, const Bytes* log = nullptr) {
  SimDevice device;
  device.SetLog(Records());
  if (log) device.SetLogImages(*log);
  device.SetSelectedModel(kSelection);
  device.SetLogReadPosition(kLogPosition);
  device.SetFault(fault);
  return device;
}

// Holds the device's `held`-th pause (from 1; 0: none) until Open(), so a late acknowledgement stays
// late for as long as the test needs; every other pause waits its length, at most `longest`.
class PauseGate {
 public:
  PauseGate(int held, std::chrono::milliseconds longest) : held_(held), longest_(longest) {}

  void Wait(std::chrono::milliseconds length) {
    std::unique_lock lock(mutex_);
    if (++count_ == held_) {
      opened_.wait(lock, [this] { return open_; });
      return;
    }
    lock.unlock();
    std::this_thread::sleep_for(std::min(length, longest_));  // the device's own pace, not a wait for the test
  }

  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }

 private:
  const int held_;
  const std::chrono::milliseconds longest_;
  std::mutex mutex_;
  std::condition_variable opened_;
  int count_ = 0;
  bool open_ = false;
};

// One device command with where its faults land.
struct CommandCase {
  const char* label;
  QStringList args;     // the command's own words; "%out" and the inputs are filled in by the fixture
  const char* output;   // the file it writes, or null
  bool keepsSelection;  // puts the device's selected model back when done
  int hangUpAfter;      // hangup=N: the request after the N-th is lost as the line hangs up
                        // (all within the first pass over the models, or the verify's)
  int resetAfter;       // reset=N: the device restarts after answering the N-th request
                        // (for the model commands: right after it said it has model #03 selected)
  int heldWrite;        // the write (from 1) whose acknowledgement stays away; 0: the command writes nothing
  std::string hangUpMessage;
  std::string lateAckMessage;
};

// What one run left behind.
struct Observed {
  Outcome run;
  Bytes file;
  DeviceState device;
  Bytes log;            // the device's log images afterwards
  QByteArray lastRead;  // the device's last read in the run's archive, for the read of the new records
  int requests = 0;     // as the device counted them
};

class FaultyDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    SpecSet upload = sim::DefaultModels();
    upload.modelCount = kUploadModels;
    for (ModelSpec& model : upload.models) model.packCount += 1000;
    test::WriteBytes(Path("in.vrx2022"), StoreSpecFile(upload));
    test::WriteBytes(Path("device.vrx2022"), StoreSpecFile(sim::DefaultModels()));  // what the device holds

    DeviceImage image;
    SpecSet restored = sim::DefaultModels();
    for (int i = 0; i < kMaxModels; ++i) {
      restored.models[static_cast<std::size_t>(i)].packCount = 2000 + i;
      image.models[static_cast<std::size_t>(i)] = EncodeModelRecord(restored.models[static_cast<std::size_t>(i)]);
    }
    DeviceOptions options = sim::DefaultOptions();
    options.TargetRemovalNg = 1;
    options.deviceSettings[3] ^= 0xFF;
    image.options = EncodeDeviceOptions(options);
    const std::vector<std::uint8_t> dump = EncodeDeviceDump(image);
    test::WriteBytes(Path("in.vrxdump"), Bytes(dump.begin(), dump.end()));

    before_ = StateOf(StartingDevice({}));

    // The archive that "log new records" starts from in every run: an earlier read of the first records.
    QString error;
    const std::unique_ptr<Archive> earlier = Archive::Open(QStringLiteral("sqlite:") + Path("earlier.sqlite"), &error);
    ASSERT_TRUE(earlier) << error.toStdString();
    // A pseudo-terminal has no USB serial number.
    const StoreOutcome stored = earlier->StoreRead(ArchivedDevice(FromShiftJis(sim::DefaultDeviceName())),
                                                   std::span(Records()).first(kEarlierRecords));
    ASSERT_TRUE(stored.ok) << stored.error.toStdString();
    earlierRead_ = LastReadIn(QStringLiteral("sqlite:") + Path("earlier.sqlite"));
  }

  QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

  std::vector<CommandCase> Commands() const {
    const QString upload = Path("in.vrx2022");
    const std::string lost = "装置との接続が切れました (PORT)。装置を接続し直してください。";
    const std::string late = "error SetUSBTool Rx";
    const std::string notRead =
        "機種 #03 を装置から読み込めませんでした。読み込みを中止しました。機種は読み込む前のままです。";
    const std::string notWritten = "機種 #03 パイロット灯 黄 を書き込めませんでした。書き込みを中止しました。";
    const std::string uncertain = "書き込んだ機種: #01 #02。書き込まれたか分からない機種: #03。";
    const std::string allWritten = "書き込んだ機種: #01 #02 #03 #04 #05。";
    // Model #03 is where each pass over the models is broken: its record is lost, the device restarts
    // right after selecting it, its select or record write is acknowledged too late.
    const int third = RecordOf(kIdentify, 3);
    return {
        {"info", {QStringLiteral("info")}, nullptr, false, 1, 1, 0, lost, ""},
        {"download",
         {QStringLiteral("download"), Path("out.vrx2022")},
         "out.vrx2022",
         true,
         third - 1,
         third - 1,
         3,
         notRead + " " + lost,
         late + " " + notRead},
        {"upload --no-verify",
         {QStringLiteral("upload"), upload, QStringLiteral("--no-verify")},
         nullptr,
         true,
         third - 1,
         third - 1,
         6,
         lost + " " + notWritten + uncertain,
         late + " " + notWritten + uncertain},
        // Every model written is read back.
        {"upload",
         {QStringLiteral("upload"), upload},
         nullptr,
         true,
         RecordOf(kUploadEnd, 3) - 1,  // the unplug in the read-back
         third - 1,                    // the restart in the upload
         2 * kUploadModels + 1 + 3,
         "機種 #03 を読み返せませんでした。" + allWritten + " " + lost,
         late + " 機種 #03 を読み返せませんでした。" + allWritten},
        // Read the option block twice, then write it: the write is lost or acknowledged too late.
        {"options",
         {QStringLiteral("options"), QStringLiteral("--target-removal-ng"), QStringLiteral("on")},
         nullptr,
         false,
         kIdentify + 2,
         kIdentify + 1,
         1,
         lost + " 設定を書き込めませんでした。",
         late + " 設定を書き込めませんでした。"},
        // The sixth record is lost, or the device restarts after sending the fifth; the one write is the
        // read position.
        {"log",
         {QStringLiteral("log"), Path("out.csv"), QStringLiteral("--full")},
         "out.csv",
         false,
         LogRecordOf(5),
         LogRecordOf(5),
         1,
         "記録 10 件のうち 5 件を読み込みました。装置からの応答が途切れました。 " + lost,
         late},
        {"backup",
         {QStringLiteral("backup"), Path("out.vrxdump")},
         "out.vrxdump",
         true,
         third,  // the option block is read first
         third,
         3,
         "機種 #03 を読み込めませんでした。 " + lost,
         late + " 機種 #03 を読み込めませんでした。"},
        {"restore",
         {QStringLiteral("restore"), Path("in.vrxdump")},
         nullptr,
         true,
         third - 1,
         third - 1,
         6,
         lost + " 機種 #03 を書き込めませんでした。" + uncertain,
         late + " 機種 #03 を書き込めませんでした。" + uncertain},
        // With an earlier read of the first six records in the archive: the eighth record is lost, or the
        // device restarts after sending the seventh. The one write, the position, is refused quietly: the
        // full read's position 0 then fails.
        {"log new records",
         {QStringLiteral("log"), Path("out.csv"), QStringLiteral("--archive"),
          QStringLiteral("sqlite:") + Path("run.sqlite")},
         "out.csv",
         false,
         NewLogRecordOf(7),
         NewLogRecordOf(7),
         1,
         "記録 10 件のうち 8 件を読み込みました。装置からの応答が途切れました。 " + lost,
         late},
        // The device's models against a file that holds the same: the pass over the models is download's.
        {"diff --device",
         {QStringLiteral("diff"), Path("device.vrx2022"), QStringLiteral("--device")},
         nullptr,
         true,
         third - 1,
         third - 1,
         3,
         notRead + " " + lost,
         late + " " + notRead},
    };
  }

  // Runs `command` through the built tool on a fresh device with `fault` (and `log`, when given) on a
  // pseudo-terminal; `gate` shapes the device's pauses.
  Observed Observe(const CommandCase& command, SimFault fault, const std::shared_ptr<PauseGate>& gate = {},
                   const QStringList& extra = {}, const Bytes* log = nullptr) const {
    sim::PtySimulator::Pause pause;
    if (gate) pause = [gate](std::chrono::milliseconds length) { gate->Wait(length); };
    std::string error;
    const std::unique_ptr<sim::PtySimulator> simulator =
        sim::PtySimulator::Start(StartingDevice(fault, log), pause, &error);
    EXPECT_TRUE(simulator) << error;
    if (!simulator) return {};
    const bool archived = PrepareRun(command);
    Observed seen;
    seen.run = test::RunVordanectl(RunArgs(command, QString::fromStdString(simulator->path()), extra), 30s);
    // The port differs from run to run.
    for (std::string* text : {&seen.run.out, &seen.run.err}) {
      for (std::size_t at; (at = text->find(simulator->path())) != std::string::npos;) {
        text->replace(at, simulator->path().size(), kPort);
      }
    }
    // A held acknowledgement still holds the serving thread: the device is as the command left it.
    simulator->WithDevice([&seen](const SimDevice& device) { NoteDevice(device, seen); });
    if (gate) gate->Open();
    NoteFiles(command, archived, seen);
    return seen;
  }

  // The same run inside this process, on a line in memory that keeps its own time: what would wait for
  // a time-out or a late reply takes no time.
  Observed ObserveInProcess(const CommandCase& command, SimFault fault, const QStringList& extra = {},
                            const Bytes* log = nullptr) const {
    test::SimulatedLine line(StartingDevice(fault, log));
    DevicePorts ports{line, line, [&line] { return line.Now(); }};
    const bool archived = PrepareRun(command);
    Observed seen;
    seen.run = test::RunInProcess(RunArgs(command, QString::fromLatin1(kPort), extra), ports);
    NoteDevice(line.device(), seen);
    NoteFiles(command, archived, seen);
    return seen;
  }

  // The command's words with the port and a query time-out of ten minutes; `extra` comes last: an
  // option given twice takes its last value.
  static QStringList RunArgs(const CommandCase& command, const QString& port, const QStringList& extra) {
    return command.args +
           QStringList{QStringLiteral("--port"), port, QStringLiteral("--timeout"), QStringLiteral("600000")} + extra;
  }

  // Puts the old content into the command's output file and the earlier read into its archive; returns
  // whether it uses the archive.
  bool PrepareRun(const CommandCase& command) const {
    if (command.output) test::WriteBytes(Path(command.output), kOldFile);
    const bool archived = command.args.contains(QStringLiteral("sqlite:") + Path("run.sqlite"));
    if (archived) {
      QFile::remove(Path("run.sqlite"));
      EXPECT_TRUE(QFile::copy(Path("earlier.sqlite"), Path("run.sqlite")));
    }
    return archived;
  }

  static void NoteDevice(const SimDevice& device, Observed& seen) {
    seen.device = StateOf(device);
    seen.requests = device.transactions();
    const std::span<const std::uint8_t> images = device.logImages();
    seen.log = Bytes(images.begin(), images.end());
  }

  void NoteFiles(const CommandCase& command, bool archived, Observed& seen) const {
    if (command.output) seen.file = test::ReadBytes(Path(command.output));
    if (archived) seen.lastRead = LastReadIn(QStringLiteral("sqlite:") + Path("run.sqlite"));
  }

  static QByteArray LastReadIn(const QString& url) {
    QString error;
    const std::unique_ptr<Archive> archive = Archive::Open(url, &error);
    EXPECT_TRUE(archive) << error.toStdString();
    if (!archive) return {};
    return archive->LastRead(ArchivedDevice(FromShiftJis(sim::DefaultDeviceName()))).value_or(StoredRead{}).bytes;
  }

  // Runs `command` on a well-behaved device and on one with `fault`, and expects the same.
  // A device that restarted has model #01 selected unless the command puts its selection back.
  void ExpectHarmless(const CommandCase& command, SimFault fault, const std::shared_ptr<PauseGate>& gate = {},
                      const QStringList& extra = {}, bool restarts = false) const {
    const Observed reference = Observe(command, {});
    ASSERT_EQ(reference.run.exitCode, 0) << reference.run.err;
    const Observed seen = Observe(command, fault, gate, extra);
    EXPECT_EQ(seen.run.exitCode, 0);
    EXPECT_EQ(seen.run.out, reference.run.out);
    EXPECT_EQ(seen.run.err, reference.run.err);
    EXPECT_EQ(seen.file, reference.file);
    DeviceState expected = reference.device;
    if (restarts && !command.keepsSelection) expected.selected = 0;
    EXPECT_EQ(seen.device, expected);
  }

  // The same for every command.
  void ExpectHarmless(SimFault fault, const std::shared_ptr<PauseGate>& gate = {}) const {
    for (const CommandCase& command : Commands()) {
      SCOPED_TRACE(command.label);
      ExpectHarmless(command, fault, gate);
    }
  }

  // A command the fault ended: one line, nothing claimed on stdout, the output file as it was, and
  // every model image and the option block either as they were or as the well-behaved run left them,
  // never a mixture.
  void ExpectFailed(const CommandCase& command, const Observed& seen, const std::string& message) const {
    const Observed reference = Observe(command, {});
    EXPECT_EQ(seen.run.exitCode, 1);
    EXPECT_EQ(seen.run.out, "");
    EXPECT_EQ(seen.run.err, "vordanectl: " + message + "\n");
    if (command.output) {
      EXPECT_EQ(seen.file, kOldFile) << "a command that failed makes no file";
    }
    for (int i = 0; i < kMaxModels; ++i) {
      const ModelRecord& image = seen.device.models[static_cast<std::size_t>(i)];
      EXPECT_TRUE(image == before_.models[static_cast<std::size_t>(i)] ||
                  image == reference.device.models[static_cast<std::size_t>(i)])
          << "slot " << i << " holds neither its old nor its new image";
    }
    EXPECT_TRUE(seen.device.options == before_.options || seen.device.options == reference.device.options);
  }

  // The command of the table with this label.
  CommandCase Command(const std::string& label) const {
    for (const CommandCase& command : Commands()) {
      if (label == command.label) return command;
    }
    ADD_FAILURE() << "no command " << label;
    return {};
  }

  QTemporaryDir dir_;
  DeviceState before_;
  QByteArray earlierRead_;  // the last read in the archive the read of the new records starts from
};

TEST_F(FaultyDevice, NoiseOnTheLineChangesNothing) { ExpectHarmless(*sim::ParseSimFault("noise")); }

TEST_F(FaultyDevice, RepliesInPiecesChangeNothing) {
  // The pieces still come apart, only sooner than the device's own 30 ms.
  ExpectHarmless(*sim::ParseSimFault("fragment"), std::make_shared<PauseGate>(0, 5ms));
}

TEST_F(FaultyDevice, LateAcknowledgementsWithinTheWriteTimeOutChangeNothing) {
  ExpectHarmless(*sim::ParseSimFault("slow-ack=5"), std::make_shared<PauseGate>(0, 5ms));
}

// An acknowledgement is waited for as long as the write time-out says, even when that is longer than a
// query may take.
TEST_F(FaultyDevice, AnAcknowledgementLaterThanTheQueryTimeOutIsTakenWithinTheWriteTimeOut) {
  const CommandCase options = Commands()[4];
  ASSERT_STREQ(options.label, "options");
  ExpectHarmless(
      options, *sim::ParseSimFault("slow-ack=1500"), std::make_shared<PauseGate>(0, 1500ms),
      {QStringLiteral("--timeout"), QStringLiteral("1000"), QStringLiteral("--write-timeout"), QStringLiteral("4000")});
}

// A device that restarts forgets its selected model and its log read position. info and options hold
// no state a restart could upset; the log read sees the selection gone back to model #01, keeps none of
// the records it cannot vouch for, and leaves the file as it was.
TEST_F(FaultyDevice, ARestartMidWayIsHarmlessOrSeen) {
  for (const CommandCase& command : Commands()) {
    if (command.keepsSelection) continue;
    SCOPED_TRACE(command.label);
    const SimFault restart{SimFault::Kind::Reset, command.resetAfter};
    if (!std::string(command.label).starts_with("log")) {
      ExpectHarmless(command, restart, {}, {}, true);
      continue;
    }
    ExpectFailed(command, Observe(command, restart),
                 "装置が再起動した可能性があります。読み込んだ記録は使えません。もう一度読み込んでください。");
  }
}

// A model record read or written through the selected model names no slot: after a restart right
// after model #03 is selected, its record would be model #01's. The selected model asked after each
// record shows it: a read keeps nothing, a write says which models may have changed, and model #01,
// which the record may have gone to, is written again.
TEST_F(FaultyDevice, ARestartBetweenSelectAndRecordIsSeenAtThatRecord) {
  const std::string restarted = "装置が再起動した可能性があります。";
  const std::string uncertain = "書き込んだ機種: #01 #02。書き込まれたか分からない機種: #03。";
  const std::pair<const char*, std::string> expected[] = {
      {"download",
       restarted + "機種 #03 を装置から読み込めませんでした。読み込みを中止しました。機種は読み込む前のままです。"},
      {"upload", restarted + "機種 #03 パイロット灯 黄 を書き込めませんでした。書き込みを中止しました。" + uncertain},
      {"upload --no-verify",
       restarted + "機種 #03 パイロット灯 黄 を書き込めませんでした。書き込みを中止しました。" + uncertain},
      {"backup", restarted + "機種 #03 を読み込めませんでした。"},
      {"diff --device",
       restarted + "機種 #03 を装置から読み込めませんでした。読み込みを中止しました。機種は読み込む前のままです。"},
      {"restore", restarted + "機種 #03 を書き込めませんでした。" + uncertain},
  };
  for (const auto& [label, message] : expected) {
    SCOPED_TRACE(label);
    const CommandCase command = Command(label);
    const Observed seen = Observe(command, SimFault{SimFault::Kind::Reset, command.resetAfter});
    ExpectFailed(command, seen, message);
    const ModelRecord& first = seen.device.models[0];
    EXPECT_TRUE(first == before_.models[0] || first == Observe(command, {}).device.models[0]) << "model #01 whole";
  }
}

// The unplug is noticed at once: with a query time-out of ten minutes every run still ends within the
// deadline.
TEST_F(FaultyDevice, AnUnplugMidWayEndsTheCommandWithOneLine) {
  for (const CommandCase& command : Commands()) {
    SCOPED_TRACE(command.label);
    const Observed seen = Observe(command, SimFault{SimFault::Kind::HangUp, command.hangUpAfter});
    ExpectFailed(command, seen, command.hangUpMessage);
  }
}

TEST_F(FaultyDevice, AnAcknowledgementLaterThanTheWriteTimeOutEndsTheCommandWithOneLine) {
  for (const CommandCase& command : Commands()) {
    if (command.heldWrite == 0) continue;
    SCOPED_TRACE(command.label);
    const Observed seen =
        Observe(command, *sim::ParseSimFault("slow-ack=1"), std::make_shared<PauseGate>(command.heldWrite, 0ms),
                {QStringLiteral("--write-timeout"), QStringLiteral("300")});
    ExpectFailed(command, seen, command.lateAckMessage);
  }
}

// Waiting for an acknowledgement is spent blocked, not polling: a wait of three seconds costs far less
// than half of the run in processor time, however slow the machine (a busy machine only adds wall time).
TEST_F(FaultyDevice, WaitingForAnAcknowledgementCostsNoProcessorTime) {
  const CommandCase log = Commands()[5];
  ASSERT_STREQ(log.label, "log");
  const Observed seen = Observe(log, *sim::ParseSimFault("slow-ack=1"), std::make_shared<PauseGate>(1, 0ms),
                                {QStringLiteral("--write-timeout"), QStringLiteral("3000")});
  EXPECT_EQ(seen.run.exitCode, 1);
  EXPECT_GE(seen.run.wall, 3000ms);
  EXPECT_LT(seen.run.cpu * 2, seen.run.wall) << "cpu " << seen.run.cpu.count() << " ms";
}

// The fault-point sweep: each command runs once on a well-behaved device to count its requests R, then
// once for every k in 1..R with one fault striking request k. Whatever the fault, the command either
// succeeds with exactly the well-behaved run's result, or fails with one line, claims nothing on stdout,
// leaves its output file as it was (the log: the first records, whole), and leaves every model and the
// option block old or new, naming every model it changed. Time-outs are short, as a user can set them.
// The runs take place in this process on a line that keeps its own time, so that none waits for a
// time-out for real; a few of the same points also run through the built tool on a pseudo-terminal
// (SweepLine, below), where they must come out the same to the byte.
constexpr int kSweepTimeoutMs = 250;
constexpr int kLateByMs = 400;  // later than either time-out

const QStringList& SweepTimeouts() {
  static const QStringList timeouts = {QStringLiteral("--timeout"), QString::number(kSweepTimeoutMs),
                                       QStringLiteral("--write-timeout"), QString::number(kSweepTimeoutMs)};
  return timeouts;
}

struct SweepCase {
  const char* command;
  const char* fault;
};

void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.command << " " << c.fault; }

class FaultSweep : public FaultyDevice, public ::testing::WithParamInterface<SweepCase> {
 protected:
  // `changed`: for a fault that changes the device's log, the well-behaved run on the changed log; a
  // success must then give one of the two runs' results.
  void ExpectSound(const CommandCase& command, const Observed& reference, const Observed& seen, bool restarted,
                   const Observed* changed = nullptr) const {
    if (seen.run.exitCode == 0) {
      const Observed& like = changed && seen.file != reference.file ? *changed : reference;
      EXPECT_EQ(seen.run.out, like.run.out);
      EXPECT_EQ(seen.run.err, like.run.err);
      EXPECT_EQ(seen.file, like.file) << "success claimed for another file";
      EXPECT_EQ(seen.lastRead, like.lastRead) << "success claimed for another read";
      DeviceState expected = like.device;
      // A device that restarted chose model #01 itself; only a command that puts the selection back
      // chooses it again.
      if (restarted) expected.selected = seen.device.selected;
      EXPECT_EQ(seen.device, expected) << "success claimed for another device state";
      return;
    }
    EXPECT_EQ(seen.run.exitCode, 1);
    EXPECT_EQ(seen.run.out, "") << "a failure claims nothing";
    ASSERT_TRUE(seen.run.err.starts_with("vordanectl: ")) << seen.run.err;
    EXPECT_EQ(std::count(seen.run.err.begin(), seen.run.err.end(), '\n'), 1) << "one line: " << seen.run.err;
    if (command.output) {
      EXPECT_EQ(seen.file, kOldFile) << "a command that failed changed its file";
    }
    // The read of the new records builds on the earlier read: a read that failed leaves it as it was.
    if (!reference.lastRead.isEmpty()) {
      EXPECT_EQ(seen.lastRead, earlierRead_) << "a failed read replaced the device's last read";
    }
    for (int i = 0; i < kMaxModels; ++i) {
      const auto slot = static_cast<std::size_t>(i);
      const ModelRecord& image = seen.device.models[slot];
      EXPECT_TRUE(image == before_.models[slot] || image == reference.device.models[slot])
          << "slot " << i << " holds neither its old nor its new image";
      if (image != before_.models[slot]) {
        const std::string name = "#" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1);
        EXPECT_NE(seen.run.err.find(name), std::string::npos) << name << " changed unnamed: " << seen.run.err;
      }
    }
    EXPECT_TRUE(seen.device.options == before_.options || seen.device.options == reference.device.options);
    if (seen.device.options != before_.options) {
      EXPECT_NE(seen.run.err.find("設定"), std::string::npos) << "the option block changed unnamed";
    }
  }
};

TEST_P(FaultSweep, EveryRequest) {
  const CommandCase command = Command(GetParam().command);
  const Observed reference = ObserveInProcess(command, {}, SweepTimeouts());
  ASSERT_EQ(reference.run.exitCode, 0) << reference.run.err;
  ASSERT_GT(reference.requests, 3);
  const std::string kind = GetParam().fault;
  // The well-behaved run on the log as the fault leaves it, made once the fault has changed it.
  std::optional<Observed> changed;
  for (int k = 1; k <= reference.requests; ++k) {
    const std::string fault = test::FaultAt(kind, k, kLateByMs, kLogRecords);
    SCOPED_TRACE("vordanectl " + command.args.join(QLatin1Char(' ')).toStdString() +
                 " --timeout 250 --write-timeout 250 against vordane-devsim --log-position 3 --fault " + fault);
    const Observed seen = ObserveInProcess(command, *sim::ParseSimFault(fault), SweepTimeouts());
    if (test::ChangesTheLog(kind) && !changed && seen.log != reference.log) {
      changed = ObserveInProcess(command, {}, SweepTimeouts(), &seen.log);
      ASSERT_EQ(changed->run.exitCode, 0) << changed->run.err;
    }
    ExpectSound(command, reference, seen, kind == "reset", changed ? &*changed : nullptr);
    if (::testing::Test::HasFailure()) return;  // the first failing k says it all
  }
}

// The commands the sweep runs.
struct SweptCommand {
  const char* name;
  bool wrongAnswers;  // whether the wrong answers are swept (below)
  bool readsTheLog;
};
// An upload without its read-back cannot see a record acknowledged and not stored: that is what the
// read-back is for, so the unchecked upload is not swept with it.
constexpr SweptCommand kSweptCommands[] = {{"download", true, false},     {"upload --no-verify", false, false},
                                           {"upload", true, false},       {"options", true, false},
                                           {"log", true, true},           {"log new records", true, true},
                                           {"backup", true, false},       {"restore", true, false},
                                           {"diff --device", true, false}};

std::vector<SweepCase> SweepCases() {
  std::vector<SweepCase> cases;
  for (const SweptCommand& command : kSweptCommands) {
    for (const char* fault : test::kFaultKinds) cases.push_back({command.name, fault});
    for (const char* fault : test::kWrongAnswerKinds) {
      if (!command.wrongAnswers || (test::MeetsOnlyLogReads(fault) && !command.readsTheLog)) continue;
      cases.push_back({command.name, fault});
    }
  }
  return cases;
}

// A test name's form of a command's label or a fault.
std::string NameOf(std::string text) {
  for (char& c : text) {
    if (c == ' ' || c == '-') c = '_';
  }
  return text;
}

INSTANTIATE_TEST_SUITE_P(Cli, FaultSweep, ::testing::ValuesIn(SweepCases()),
                         [](const ::testing::TestParamInfo<SweepCase>& test) {
                           return NameOf(std::string(test.param.command) + "_" + test.param.fault);
                         });

// The sweep's line in memory against the real port: a command through the built tool on a
// pseudo-terminal and in process leaves the same outputs, files, archive and device, to the byte. Each
// command is run well-behaved and with two of the sweep's points halfway through its requests, a reply
// that comes late and a device that falls silent; an upload and a read of new records meet every other
// fault of the simulator once.
struct LinePoint {
  const char* command;
  const char* fault;  // none for the well-behaved run
  bool halfway;       // a fault of the sweep striking halfway, or a fault of the whole run
};

void PrintTo(const LinePoint& point, std::ostream* out) { *out << point.command << " " << point.fault; }

class SweepLine : public FaultyDevice, public ::testing::WithParamInterface<LinePoint> {};

TEST_P(SweepLine, GivesWhatAPseudoTerminalGives) {
  const CommandCase command = Command(GetParam().command);
  std::string fault = GetParam().fault;
  if (GetParam().halfway) {
    const Observed reference = ObserveInProcess(command, {}, SweepTimeouts());
    fault = test::FaultAt(fault, (reference.requests + 1) / 2, kLateByMs, kLogRecords);
  }
  SCOPED_TRACE(fault);
  const SimFault simFault = fault.empty() ? SimFault{} : *sim::ParseSimFault(fault);
  const Observed inProcess = ObserveInProcess(command, simFault, SweepTimeouts());
  const Observed onTerminal = Observe(command, simFault, {}, SweepTimeouts());
  EXPECT_EQ(inProcess.run.exitCode, onTerminal.run.exitCode);
  EXPECT_EQ(inProcess.run.out, onTerminal.run.out);
  EXPECT_EQ(inProcess.run.err, onTerminal.run.err);
  EXPECT_EQ(inProcess.file, onTerminal.file);
  EXPECT_EQ(inProcess.lastRead, onTerminal.lastRead);
  EXPECT_EQ(inProcess.device, onTerminal.device);
  EXPECT_EQ(inProcess.requests, onTerminal.requests);
  EXPECT_EQ(inProcess.log, onTerminal.log);
}

std::vector<LinePoint> LinePoints() {
  std::vector<LinePoint> points;
  for (const char* command : {"info", "download", "upload --no-verify", "upload", "options", "log", "backup", "restore",
                              "log new records", "diff --device"}) {
    points.push_back({command, "", false});
    points.push_back({command, "late", true});
    points.push_back({command, "silent", true});
  }
  for (const char* fault : {"hangup", "reset", "short", "junk", "forget"}) points.push_back({"upload", fault, true});
  for (const char* fault : {"noise", "fragment", "slow-ack=100", "short-ack", "extra-bytes"}) {
    points.push_back({"upload", fault, false});
  }
  for (const char* fault : {"count-high", "clear-log", "refill-log", "add-log"}) {
    points.push_back({"log new records", fault, true});
  }
  return points;
}

INSTANTIATE_TEST_SUITE_P(Cli, SweepLine, ::testing::ValuesIn(LinePoints()),
                         [](const ::testing::TestParamInfo<LinePoint>& test) {
                           const std::string fault = *test.param.fault ? test.param.fault : "well_behaved";
                           std::string name = NameOf(std::string(test.param.command) + "_" + fault);
                           std::erase(name, '=');
                           return name;
                         });

}  // namespace
}  // namespace vordane::cli
