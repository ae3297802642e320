// Runs vordanectl's device commands as a script would, with --port naming the simulator's
// pseudo-terminal, and checks what they print, the files they write and what they leave on the device.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "device/device_dump.h"
#include "device/device_options.h"
#include "device/log_record.h"
#include "device/model_record.h"
#include "inspectionlog/log_csv.h"
#include "sim/default_models.h"
#include "sim/demo_device.h"
#include "sim/log_generator.h"
#include "sim/pty_simulator.h"
#include "text/number_text.h"
#include "specset/spec_file.h"
#include "tests/cli/run_vordanectl.h"
#include "tests/specset/spec_fixtures.h"

namespace vordane::cli {
namespace {

using sim::SimDevice;
using test::Bytes;
using test::Outcome;
using test::ReadBytes;

const QString kPort = QStringLiteral("--port");
const std::string kDeviceOptionsUsage = " [--port PATH | --demo] [--timeout MS] [--write-timeout MS] [--trace FILE]\n";
const std::string kInfoUsage = "usage: vordanectl info" + kDeviceOptionsUsage;
const std::string kLogUsage =
    "usage: vordanectl log OUT.csv [--model N] [--date YYYY/MM/DD|YYYY-MM-DD] [--archive URL | --no-archive] [--full]" +
    kDeviceOptionsUsage;

// "vordanectl: <message>" as the one line a failed command leaves on stderr.
std::string FailureLine(const std::string& message) { return "vordanectl: " + message + "\n"; }

class VordanectlDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    simulator_ = sim::PtySimulator::Start(SimDevice(), &error);
    ASSERT_TRUE(simulator_) << error;
  }

  // Changes or inspects the simulated device between two runs.
  template <typename Action>
  auto Device(Action&& action) {
    return simulator_->WithDevice(std::forward<Action>(action));
  }

  // Runs the tool with `args` on the simulator's port.
  Outcome Run(QStringList args) const {
    args << kPort << Port();
    return test::RunVordanectl(args);
  }

  QString Port() const { return QString::fromStdString(simulator_->path()); }
  QString Temp(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

  QTemporaryDir dir_;
  std::unique_ptr<sim::PtySimulator> simulator_;
};

// Refused before any port is opened: usage errors, a trace file that cannot be made, a missing input.
TEST(VordanectlDeviceArguments, RefusedBeforeTheDeviceIsSought) {
  const QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("out.csv"));
  const QString trace = dir.filePath(QStringLiteral("no/such/trace.txt"));
  const QString missing = dir.filePath(QStringLiteral("missing.vrx2022"));
  // A FIFO under the trace's name would hold the program until someone reads it.
  const QString fifo = dir.filePath(QStringLiteral("fifo"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const std::string& options = kDeviceOptionsUsage;
  const std::string& info = kInfoUsage;
  const std::string& log = kLogUsage;
  struct Case {
    QStringList args;
    int exitCode;
    std::string err;
  };
  const Case cases[] = {
      {{QStringLiteral("info"), QStringLiteral("extra")}, 2, "vordanectl info: extra is wrong here; " + info},
      {{QStringLiteral("info"), QStringLiteral("--port")}, 2, "vordanectl info: --port is wrong here; " + info},
      {{QStringLiteral("info"), QStringLiteral("--speed"), QStringLiteral("9600")},
       2,
       "vordanectl info: --speed is wrong here; " + info},
      {{QStringLiteral("info"), QStringLiteral("--timeout"), QStringLiteral("0")},
       2,
       "vordanectl info: --timeout 0 is wrong here; " + info},
      {{QStringLiteral("info"), QStringLiteral("--timeout"), QStringLiteral("1s")},
       2,
       "vordanectl info: --timeout 1s is wrong here; " + info},
      {{QStringLiteral("info"), QStringLiteral("--write-timeout"), QStringLiteral("0")},
       2,
       "vordanectl info: --write-timeout 0 is wrong here; " + info},
      {{QStringLiteral("info"), QStringLiteral("--verify")}, 2, "vordanectl info: --verify is wrong here; " + info},
      {{QStringLiteral("ports"), QStringLiteral("--port"), csv},
       2,
       "vordanectl ports: --port is wrong here; usage: vordanectl ports \n"},
      {{QStringLiteral("backup")}, 2, "usage: vordanectl backup OUT.vrxdump" + options},
      {{QStringLiteral("download")}, 2, "usage: vordanectl download OUT.vrx2022" + options},
      {{QStringLiteral("upload"), csv, csv},
       2,
       "vordanectl upload: " + csv.toStdString() +
           " is wrong here; usage: vordanectl upload FILE.vrx2022 [--no-verify]" + options},
      {{QStringLiteral("upload"), csv, QStringLiteral("--verify"), QStringLiteral("--no-verify")},
       2,
       "vordanectl upload: --verify --no-verify is wrong here; usage: vordanectl upload FILE.vrx2022 [--no-verify]" +
           options},
      {{QStringLiteral("options"), QStringLiteral("--target-removal-ng"), QStringLiteral("yes")},
       2,
       "vordanectl options: --target-removal-ng yes is wrong here; usage: vordanectl options [--target-removal-ng "
       "on|off]" +
           options},
      {{QStringLiteral("log"), csv, QStringLiteral("--model"), QStringLiteral("0")},
       2,
       "vordanectl log: --model 0 is wrong here; " + log},
      {{QStringLiteral("log"), csv, QStringLiteral("--model"), QStringLiteral("21")},
       2,
       "vordanectl log: --model 21 is wrong here; " + log},
      {{QStringLiteral("log"), csv, QStringLiteral("--date"), QStringLiteral("2024.01.05")},
       2,
       "vordanectl log: --date 2024.01.05 is wrong here; " + log},
      {{QStringLiteral("log"), csv, QStringLiteral("--date"), QStringLiteral("2024-1-5")},
       2,
       "vordanectl log: --date 2024-1-5 is wrong here; " + log},
      // The archive's form is a real date, from the device's first year on.
      {{QStringLiteral("log"), csv, QStringLiteral("--date"), QStringLiteral("2023-13-01")},
       2,
       "vordanectl log: --date 2023-13-01 is wrong here; " + log},
      {{QStringLiteral("log"), csv, QStringLiteral("--date"), QStringLiteral("2023-02-29")},
       2,
       "vordanectl log: --date 2023-02-29 is wrong here; " + log},
      {{QStringLiteral("log"), csv, QStringLiteral("--date"), QStringLiteral("1979-12-31")},
       2,
       "vordanectl log: --date 1979-12-31 is wrong here; " + log},
      {{QStringLiteral("log"), csv, QStringLiteral("--no-archive"), QStringLiteral("--archive"),
        QStringLiteral("sqlite:a")},
       2,
       log},
      {{QStringLiteral("log"), csv, QStringLiteral("--archive"), QStringLiteral("postgresql://qc:secret@plant/db")},
       2,
       FailureLine("パスワードは URL に書かず、PGPASSWORD か ~/.pgpass で渡してください。") + log},
      {{QStringLiteral("info"), QStringLiteral("--trace"), trace},
       1,
       FailureLine(trace.toStdString() + " が見つかりませんでした。")},
      {{QStringLiteral("info"), QStringLiteral("--trace"), fifo},
       1,
       FailureLine(fifo.toStdString() + " は通常のファイルではないため、書き込めません。")},
      {{QStringLiteral("info"), QStringLiteral("--trace"), dir.path()},
       1,
       FailureLine(dir.path().toStdString() + " へのアクセスは拒否されました。")},
      {{QStringLiteral("upload"), missing}, 1, FailureLine(missing.toStdString() + " が見つかりませんでした。")},
      // The output is checked before minutes of reading: no device is sought for a file that cannot be made.
      {{QStringLiteral("log"), trace}, 1, FailureLine(trace.toStdString() + " が見つかりませんでした。")},
      {{QStringLiteral("log"), dir.path()},
       1,
       FailureLine(dir.path().toStdString() + " へのアクセスは拒否されました。")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const Outcome run = test::RunVordanectl(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_FALSE(QFile::exists(csv));
}

TEST_F(VordanectlDevice, InfoNamesTheDeviceAndWhatItsFirmwareOffers) {
  struct Case {
    const char* version;
    const char* logViewer;
    const char* targetRemoval;
    const char* swWait;
  };
  // "1.79" is held as 1.7899999..., below the target-removal threshold.
  const Case cases[] = {
      {"2.0", "yes", "yes", "yes"}, {"1.8", "yes", "yes", "no"}, {"1.79", "yes", "no", "no"},
      {"1.5", "yes", "no", "no"},   {"1.4", "no", "no", "no"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Device([&](SimDevice& device) { device.SetIdentity("\x8c\x9f\x8d\xb8 A1", c.version); });  // 検査 A1
    const Outcome run = Run({QStringLiteral("info")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "検査 A1 ver" + std::string(c.version) + "\nport: " + simulator_->path() +
                           "\ndevice log viewer (firmware 1.5 or later): " + c.logViewer +
                           "\ntarget-removal option (firmware above 1.79): " + c.targetRemoval +
                           "\nSW WAIT method (firmware 2.0 or later): " + c.swWait + "\n");
  }
}

// A device's name reaches the terminal as text: its control characters are shown, not acted on.
TEST_F(VordanectlDevice, InfoShowsTheControlCharactersOfTheDevicesName) {
  Device([](SimDevice& device) { device.SetIdentity("\x1B]0;owned\x07LC", "2.0"); });
  const Outcome run = Run({QStringLiteral("info")});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "\\x1B]0;owned\\x07LC ver2.0");
  EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
}

TEST_F(VordanectlDevice, OptionsStandBeforeOrAfterTheCommand) {
  const Outcome after = Run({QStringLiteral("info")});
  const Outcome before =
      test::RunVordanectl({kPort, Port(), QStringLiteral("--timeout"), QStringLiteral("900"), QStringLiteral("info")});
  EXPECT_EQ(before.exitCode, 0);
  EXPECT_EQ(before.err, "");
  EXPECT_EQ(before.out, after.out);
  // A value that looks like a command stays the option's value.
  const Outcome trace =
      test::RunVordanectl({QStringLiteral("--trace"), Temp("info"), kPort, Port(), QStringLiteral("info")});
  EXPECT_EQ(trace.exitCode, 0);
  EXPECT_TRUE(QFile::exists(Temp("info")));

  // The standard output is taken as such: the trace and the answer both come out there.
  const Outcome toOutput = Run({QStringLiteral("info"), QStringLiteral("--trace"), QStringLiteral("/dev/stdout")});
  EXPECT_EQ(toOutput.exitCode, 0);
  EXPECT_NE(toOutput.out.find(" > 03 00 20 00\n"), std::string::npos) << toOutput.out;
  EXPECT_NE(toOutput.out.find(before.out), std::string::npos) << toOutput.out;

  const Outcome version = test::RunVordanectl({QStringLiteral("--version")});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "vordanectl 1.9.1\n");
}

TEST_F(VordanectlDevice, TraceRecordsEveryRequestAndReply) {
  Device([](SimDevice& device) { device.SetIdentity("LC", "2.0"); });
  const QString trace = Temp("trace.txt");
  ASSERT_EQ(Run({QStringLiteral("info"), QStringLiteral("--trace"), trace}).exitCode, 0);

  auto text = [](std::string value) {  // a 32-byte text reply
    value.resize(32, '\0');
    std::string line = " <";
    for (const char byte : value) line += FormatC(" %02X", static_cast<unsigned>(static_cast<unsigned char>(byte)));
    return line;
  };
  // The identification: version, name, version again; each line after its "HH:MM:SS.mmm" stamp.
  const std::string opened = " * opened " + simulator_->path();
  const std::string closed = " * closed " + simulator_->path();
  const std::vector<std::string> expected = {opened,     " > 03 00 20 00", text("2.0"), " > 01 00 20 00",
                                             text("LC"), " > 03 00 20 00", text("2.0"), closed};
  QFile file(trace);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<std::string> lines;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.isEmpty()) continue;
    EXPECT_EQ(line.at(2), ':') << line.toStdString();
    EXPECT_EQ(line.at(8), '.') << line.toStdString();
    lines.push_back(line.mid(12).toStdString());
  }
  EXPECT_EQ(lines, expected);
}

TEST_F(VordanectlDevice, DownloadWritesTheDevicesModelsAsASpecFile) {
  SpecSet models = sim::DefaultModels();
  ModelSpec& odd = models.models[4];
  odd.name = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'};  // no NUL
  odd.packCount = -5;
  odd.stepCount = kMaxSteps;
  for (int s = 0; s < kMaxSteps; ++s) {
    StepSpec& step = odd.steps[static_cast<std::size_t>(s)];
    step.method = s % 6;
    step.delayMs = 1000 + s;
    step.currentLow = 0.1f * static_cast<float>(s);
    step.voltageHigh = -2.5f;
    step.switchInputs[static_cast<std::size_t>(s % 9)] = 1;
  }
  models.models[19].stepCount = 0;
  Device([&](SimDevice& device) {
    device.SetModels(models);
    device.SetSelectedModel(7);
  });

  const QString out = Temp("device.vrx2022");
  const Outcome run = Run({QStringLiteral("download"), out});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // The device holds no comments: the file has all 20 models, each with an empty comment.
  EXPECT_EQ(ReadBytes(out), StoreSpecFile(models));
  EXPECT_EQ(Device([](SimDevice& device) { return device.selectedModel(); }), 7);
}

TEST_F(VordanectlDevice, UploadWritesEachModelOfTheFileIntoItsSlot) {
  SpecSet file;
  file.modelCount = 2;
  file.models[0] = test::WorkedExampleSet().models[0];
  file.models[1].SetNameText("Z9");
  file.models[1].packCount = 12;
  file.models[1].stepCount = 3;
  file.models[1].steps[2].delayMs = 321;
  file.models[1].steps[2].voltageLow = 4.75f;
  file.models[1].comment = "not for the device";
  const QString path = Temp("upload.vrx2022");
  test::WriteBytes(path, StoreSpecFile(file));
  const ModelRecord untouched = Device([](SimDevice& device) {
    device.SetSelectedModel(5);
    return device.modelImage(2);
  });

  const Outcome run = Run({QStringLiteral("upload"), path});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  Device([&](SimDevice& device) {
    EXPECT_EQ(device.modelImage(0), EncodeModelRecord(file.models[0]));
    EXPECT_EQ(device.modelImage(1), EncodeModelRecord(file.models[1]));  // the comment never travels
    EXPECT_EQ(device.modelImage(2), untouched);
    EXPECT_EQ(device.selectedModel(), 5);
  });
}

TEST_F(VordanectlDevice, OptionsShowsAndSetsTargetRemoval) {
  const DeviceOptions initial = Device([](SimDevice& device) { return device.options(); });
  struct Case {
    QStringList args;
    std::int32_t stored;  // TargetRemovalNg on the device afterwards
    std::string out;
  };
  const Case cases[] = {
      {{}, 0, "target-removal-ng: off\n"},
      {{QStringLiteral("--target-removal-ng"), QStringLiteral("on")}, 1, "target-removal-ng: on\n"},
      {{}, 1, "target-removal-ng: on\n"},
      {{QStringLiteral("--target-removal-ng"), QStringLiteral("off")}, 0, "target-removal-ng: off\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out + c.args.join(QLatin1Char(' ')).toStdString());
    const Outcome run = Run(QStringList{QStringLiteral("options")} + c.args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.out);
    DeviceOptions expected = initial;
    expected.TargetRemovalNg = c.stored;
    EXPECT_EQ(Device([](SimDevice& device) { return device.options(); }), expected);  // the device's own bytes kept
  }

  DeviceOptions unknown = initial;
  unknown.TargetRemovalNg = 7;
  Device([&](SimDevice& device) { device.SetOptions(unknown); });
  EXPECT_EQ(Run({QStringLiteral("options")}).out, "target-removal-ng: unknown value 7\n");
}

// The block is read back after the write: a device that acknowledged it and kept its own setting is a
// failure that says what the device holds now.
TEST_F(VordanectlDevice, AnOptionWriteTheDeviceDidNotStoreIsAFailure) {
  const DeviceOptions initial = Device([](SimDevice& device) {
    device.SetFault(*sim::ParseSimFault("forget=87:1"));
    return device.options();
  });
  const Outcome run = Run({QStringLiteral("options"), QStringLiteral("--target-removal-ng"), QStringLiteral("on")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, FailureLine("設定を書き込めませんでした。装置の今の設定は target-removal-ng: off です。"));
  EXPECT_EQ(Device([](SimDevice& device) { return device.options(); }), initial);
}

TEST_F(VordanectlDevice, FirmwareWithoutTheFeatureIsRefused) {
  struct Case {
    const char* version;
    QStringList args;
    std::string message;
  };
  const QString csv = Temp("log.csv");
  const Case cases[] = {
      {"1.79",
       {QStringLiteral("options"), QStringLiteral("--target-removal-ng"), QStringLiteral("on")},
       "この装置のファームウェアには、ターゲットを抜くとNG の設定がありません。"},
      {"1.4", {QStringLiteral("log"), csv}, "この装置のファームウェアは記録の読み出しに対応していません。"},
  };
  const DeviceOptions initial = Device([](SimDevice& device) { return device.options(); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Device([&](SimDevice& device) { device.SetIdentity("LC", c.version); });
    const Outcome run = Run(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, FailureLine(c.message));
  }
  EXPECT_EQ(Device([](SimDevice& device) { return device.options(); }), initial);
  EXPECT_FALSE(QFile::exists(csv));
}

// The devices of the report: one that acknowledged the read position 0 and kept its position 12, one
// whose count reply came with its top byte changed, one whose log was cleared and refilled while it was
// read. Each read is made again and the file holds the device's log, never a shifted or padded one.
TEST_F(VordanectlDevice, ALogReadThatIsNotProvenIsMadeAgainAndWritesTheDevicesLog) {
  const std::vector<LogRecord> records = sim::GenerateLog(sim::DefaultModels(), 30, 12);
  // Identification takes three requests, then the selection, the count, the position 0, the records.
  const char* const faults[] = {"forget=86:1", "count-byte=5:3", "refill-log=20:30"};
  for (const char* fault : faults) {
    SCOPED_TRACE(fault);
    std::vector<LogRecord> now;
    Device([&](SimDevice& device) {
      device = SimDevice();
      device.SetLog(records);
      device.SetLogReadPosition(12);
      device.SetFault(*sim::ParseSimFault(fault));
    });
    const QString csv = Temp("log.csv");
    const Outcome run = Run({QStringLiteral("log"), csv, QStringLiteral("--no-archive")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    Device([&](SimDevice& device) {
      const std::span<const std::uint8_t> images = device.logImages();
      for (std::size_t at = 0; at < images.size(); at += kLogRecordBytes) {
        now.push_back(DecodeLogRecord(images.subspan(at).first<kLogRecordBytes>()));
      }
    });
    std::vector<int> rows(now.size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
    const std::string text = LogCsvText(now, rows);
    EXPECT_EQ(ReadBytes(csv), Bytes(text.begin(), text.end()));
  }
}

TEST_F(VordanectlDevice, LogWritesTheChosenRecordsAsCsv) {
  const std::vector<LogRecord> records = sim::GenerateLog(sim::DefaultModels(), 60, 11);
  Device([&](SimDevice& device) { device.SetLog(records); });
  const LogRecord& sample = records[5];
  const QString model = QString::number(sample.modelIndex + 1);  // "--model N" is slot N-1
  const QString date = QString::fromStdString(
      FormatC("%04d/%d/%d", sample.year + 1980, static_cast<int>(sample.month), static_cast<int>(sample.day)));
  struct Case {
    QStringList filter;
    std::function<bool(const LogRecord&)> passes;
  };
  const Case cases[] = {
      {{}, [](const LogRecord&) { return true; }},
      {{QStringLiteral("--model"), model}, [&](const LogRecord& r) { return r.modelIndex == sample.modelIndex; }},
      {{QStringLiteral("--date"), date},
       [&](const LogRecord& r) { return r.year == sample.year && r.month == sample.month && r.day == sample.day; }},
      {{QStringLiteral("--model"), model, QStringLiteral("--date"), date},
       [&](const LogRecord& r) {
         return r.modelIndex == sample.modelIndex && r.year == sample.year && r.month == sample.month &&
                r.day == sample.day;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter.join(QLatin1Char(' ')).toStdString());
    std::vector<int> rows;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (c.passes(records[i])) rows.push_back(static_cast<int>(i));
    }
    ASSERT_FALSE(rows.empty());
    if (!c.filter.isEmpty()) {
      ASSERT_LT(rows.size(), records.size());  // the filter has something to leave out
    }
    const QString csv = Temp("log.csv");
    QFile::remove(csv);
    const Outcome run = Run(QStringList{QStringLiteral("log"), csv} + c.filter);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const std::string text = LogCsvText(records, rows);
    EXPECT_EQ(ReadBytes(csv), Bytes(text.begin(), text.end()));
  }
}

// Every device command with its file argument (null: none) and whether it writes that file.
struct DeviceCommand {
  const char* name;
  const char* fileArgument;
  bool writesFile;
};
const DeviceCommand kDeviceCommands[] = {
    {"info", nullptr, false},    {"download", "out.vrx2022", true}, {"upload", "in.vrx2022", false},
    {"options", nullptr, false}, {"log", "out.csv", true},          {"backup", "out.vrxdump", true},
};

TEST_F(VordanectlDevice, NoDeviceOrASilentOneFailsWithOneLine) {
  test::WriteBytes(Temp("in.vrx2022"), test::WorkedExampleBytes());
  const QString absent = Temp("ttyNONE");
  const ModelRecord model0 = Device([](SimDevice& device) {
    device.SetFault(sim::SimFault{sim::SimFault::Kind::Silent, 0});
    return device.modelImage(0);
  });
  struct Where {
    const char* what;
    QString port;
    std::string message;
  };
  const Where places[] = {
      {"absent port", absent, "ポート " + absent.toStdString() + " が見つかりません。"},
      {"silent device", Port(), "装置が応答しません。"},
  };
  for (const Where& where : places) {
    for (const DeviceCommand& command : kDeviceCommands) {
      SCOPED_TRACE(std::string(where.what) + ": " + command.name);
      QStringList args = {QString::fromLatin1(command.name)};
      if (command.fileArgument) args << Temp(command.fileArgument);
      args << kPort << where.port << QStringLiteral("--timeout") << QStringLiteral("100");
      const Outcome run = test::RunVordanectl(args);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, FailureLine(where.message));
      if (command.writesFile) {
        EXPECT_FALSE(QFile::exists(Temp(command.fileArgument)));
      }
    }
  }
  EXPECT_EQ(Device([](SimDevice& device) { return device.modelImage(0); }), model0);
}

TEST_F(VordanectlDevice, ADeviceThatStopsAnsweringIsNeverASuccess) {
  test::WriteBytes(Temp("in.vrx2022"), StoreSpecFile(sim::DefaultModels()));
  const std::vector<LogRecord> records = sim::GenerateLog(sim::DefaultModels(), 10, 3);
  // The identification takes three transactions; each case lets a few more through.
  struct Case {
    const char* name;
    int answered;
    std::string message;
    int csvRecords;  // the log's CSV is written with the records that arrived; -1: no file
  };
  const Case cases[] = {
      {"download", 3, "装置が応答しません。読み込みを中止しました。機種は読み込む前のままです。", -1},
      // Current model, then select, check, read and check models 1 and 2: the select of model 3 is not
      // acknowledged.
      {"download", 12,
       "error SetUSBTool Rx 機種 #03 "
       "を装置から読み込めませんでした。読み込みを中止しました。機種は読み込む前のままです。",
       -1},
      {"upload", 3, "装置が応答しません。装置の機種は書き換えていません。", -1},
      {"upload", 12,
       "error SetUSBTool Rx 機種 #03 パイロット灯 黄 を書き込めませんでした。書き込みを中止しました。書き込んだ機種: "
       "#01 #02。",
       -1},
      {"options", 3, "装置から設定を読めませんでした。", -1},
      // The block is read twice (it must come the same), then written.
      {"options", 4, "装置から設定を読めませんでした。", -1},
      {"options", 5, "error SetUSBTool Rx 設定を書き込めませんでした。", -1},
      // The write is acknowledged; the block read back does not come.
      {"options", 6, "設定を書き込めませんでした。装置から設定を読み返せませんでした。", -1},
      {"log", 3, "装置が応答しません。記録を読み込めませんでした。", -1},
      {"log", 4, "装置から記録の件数を読めませんでした。", -1},
      // Selection, count, read index, then four records: the fifth does not arrive, and the file is not
      // made from a read that failed.
      {"log", 10, "記録 10 件のうち 4 件を読み込みました。装置からの応答が途切れました。", -1},
  };
  for (const Case& c : cases) {
    const std::string name = c.name;
    SCOPED_TRACE(name + " after " + std::to_string(c.answered));
    Device([&](SimDevice& device) {
      device = SimDevice();
      device.SetLog(records);
      device.SetFault(sim::SimFault{sim::SimFault::Kind::DropAfter, c.answered});
    });
    const QString out = Temp(name == "log" ? "out.csv" : "out.vrx2022");
    // A file already there is replaced only by what the device sent, never by an empty read.
    test::WriteBytes(out, {'o', 'l', 'd'});
    QStringList args = {QString::fromStdString(name)};
    if (name == "upload") args << Temp("in.vrx2022");
    if (name == "download" || name == "log") args << out;
    if (name == "options") args << QStringLiteral("--target-removal-ng") << QStringLiteral("on");
    args << QStringLiteral("--timeout") << QStringLiteral("100") << QStringLiteral("--write-timeout")
         << QStringLiteral("100");
    const Outcome run = Run(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, FailureLine(c.message));
    if (c.csvRecords >= 0) {
      std::vector<int> rows(static_cast<std::size_t>(c.csvRecords));
      for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
      const std::string text = LogCsvText(records, rows);
      EXPECT_EQ(ReadBytes(out), Bytes(text.begin(), text.end()));
    } else {
      EXPECT_EQ(ReadBytes(out), Bytes({'o', 'l', 'd'}));
    }
  }
}

// The trace's lines after their time stamps.
std::vector<std::string> TraceLines(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<std::string> lines;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.isEmpty()) lines.push_back(line.mid(12).toStdString());
  }
  return lines;
}

std::size_t CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

TEST_F(VordanectlDevice, TraceRecordsFailedOpensAndDroppedInput) {
  const QString trace = Temp("trace.txt");
  const QString absent = Temp("ttyNONE");
  EXPECT_EQ(test::RunVordanectl({QStringLiteral("info"), kPort, absent, QStringLiteral("--trace"), trace}).exitCode, 1);
  EXPECT_EQ(TraceLines(trace), std::vector<std::string>{" * open " + absent.toStdString() + " failed: absent"});

  // Plugged in again, the device sends its junk as it comes up.
  Device([](SimDevice& device) { device.SetFault(*sim::ParseSimFault("noise")); });
  std::string error;
  ASSERT_TRUE(simulator_->Replug(&error)) << error;
  ASSERT_EQ(Run({QStringLiteral("info"), QStringLiteral("--trace"), trace}).exitCode, 0);
  // The first identification query finds the junk the device sent as it came up.
  const std::string dropped =
      " * discarded " + std::to_string(sim::kPowerUpNoiseBytes) + " bytes of input nobody asked for";
  const std::vector<std::string> lines = TraceLines(trace);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), dropped), 1) << ::testing::PrintToString(lines);
}

TEST_F(VordanectlDevice, ANonsensicalIdentityIsNoDevice) {
  for (const char* version : {"", "0", "V2", "2.0.1"}) {
    SCOPED_TRACE(version);
    Device([&](SimDevice& device) { device.SetIdentity("LC", version); });
    const QString out = Temp("out.vrx2022");
    const Outcome run = Run({QStringLiteral("download"), out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, FailureLine("装置が応答しません。"));
    EXPECT_FALSE(QFile::exists(out)) << "nothing is downloaded";
  }
}

// A backup holds the device's model images and option block as they are; written back after the
// device has been changed, it leaves the device byte for byte as it was.
TEST_F(VordanectlDevice, BackupThenRestoreLeavesTheDeviceAsItWas) {
  SpecSet odd = sim::DefaultModels();
  odd.models[3].packCount = 77;
  const DeviceOptions options = Device([&](SimDevice& device) {
    device.SetModels(odd);
    DeviceOptions o = device.options();
    o.deviceSettings[10] = 0xA5;
    device.SetOptions(o);
    device.SetSelectedModel(6);
    return o;
  });
  // Bytes the editor never touches: the reserved field of slot 8 and an unused step slot of slot 2.
  const QString in = Temp("reserved.vrx2022");
  {
    std::array<ModelRecord, kMaxModels> images = Device([](SimDevice& device) {
      std::array<ModelRecord, kMaxModels> all;
      for (int i = 0; i < kMaxModels; ++i) all[static_cast<std::size_t>(i)] = device.modelImage(i);
      return all;
    });
    images[8][1068] = 0x5A;
    images[2][16 + 52 * 19 + 10] = 0x33;
    // The only way to put such bytes on the device is to write them through the protocol itself.
    const QString dump = Temp("seed.vrxdump");
    DeviceImage seed;
    seed.models = images;
    seed.options = EncodeDeviceOptions(options);
    const std::vector<std::uint8_t> bytes = EncodeDeviceDump(seed);
    test::WriteBytes(dump, Bytes(bytes.begin(), bytes.end()));
    ASSERT_EQ(Run({QStringLiteral("restore"), dump}).exitCode, 0);
  }
  const auto snapshot = [this] {
    return Device([](SimDevice& device) {
      std::pair<std::vector<ModelRecord>, DeviceOptions> state;
      for (int i = 0; i < kMaxModels; ++i) state.first.push_back(device.modelImage(i));
      state.second = device.options();
      return state;
    });
  };
  const auto before = snapshot();
  EXPECT_EQ(before.first[8][1068], 0x5A);

  const QString backup = Temp("device.vrxdump");
  const Outcome saved = Run({QStringLiteral("backup"), backup});
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  EXPECT_EQ(saved.out + saved.err, "");
  const Bytes file = ReadBytes(backup);
  EXPECT_EQ(file.size(), 20u + 20 * 1072 + 48 + 4);
  const std::optional<DeviceImage> held = DecodeDeviceDump(file);
  ASSERT_TRUE(held);
  EXPECT_EQ(std::vector<ModelRecord>(held->models.begin(), held->models.end()), before.first);

  Device([](SimDevice& device) {
    device.SetModels(SpecSet{});
    DeviceOptions changed = device.options();
    changed.TargetRemovalNg = 1;
    changed.deviceSettings.fill(0x11);
    device.SetOptions(changed);
  });
  ASSERT_NE(snapshot(), before);

  const Outcome restored = Run({QStringLiteral("restore"), backup});
  EXPECT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_EQ(restored.out + restored.err, "");
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(Device([](SimDevice& device) { return device.selectedModel(); }), 6);
}

TEST_F(VordanectlDevice, RestoreRefusesADamagedBackupBeforeSendingAnything) {
  const QString backup = Temp("device.vrxdump");
  ASSERT_EQ(Run({QStringLiteral("backup"), backup}).exitCode, 0);
  const Bytes good = ReadBytes(backup);
  Bytes flipped = good;
  flipped[20 + 1072 * 7 + 100] ^= 0x08;
  const Bytes truncated(good.begin(), good.end() - 10);
  const int transactions = Device([](SimDevice& device) { return device.transactions(); });
  for (const Bytes& damaged : {flipped, truncated, Bytes{}}) {
    const QString path = Temp("damaged.vrxdump");
    test::WriteBytes(path, damaged);
    const QString trace = Temp("restore-trace.txt");
    const Outcome run = Run({QStringLiteral("restore"), path, QStringLiteral("--trace"), trace});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, FailureLine(path.toStdString() +
                                   " は装置のバックアップではないか、壊れています。装置には何も送っていません。"));
  }
  EXPECT_EQ(Device([](SimDevice& device) { return device.transactions(); }), transactions) << "nothing was sent";
}

// Every written model is read back unless --no-verify says otherwise (--verify, the default, is still
// taken); only the read-back sees a record the device acknowledged and did not store.
TEST_F(VordanectlDevice, UploadReadsEveryWrittenModelBackUnlessTurnedOff) {
  SpecSet file = sim::DefaultModels();
  file.modelCount = 3;
  file.models[2].packCount = 4321;
  const QString path = Temp("upload.vrx2022");
  test::WriteBytes(path, StoreSpecFile(file));
  struct Case {
    QStringList flags;
    std::size_t readBack;
  };
  for (const Case& c : {Case{{}, 3}, Case{{QStringLiteral("--verify")}, 3}, Case{{QStringLiteral("--no-verify")}, 0}}) {
    SCOPED_TRACE(c.flags.join(QLatin1Char(' ')).toStdString());
    const QString trace = Temp("trace.txt");
    const Outcome run =
        Run(QStringList{QStringLiteral("upload"), path} + c.flags + QStringList{QStringLiteral("--trace"), trace});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    const std::vector<std::string> lines = TraceLines(trace);
    EXPECT_EQ(CountPrefix(lines, " > 85 00 30 04"), 3u) << "three model records written";
    EXPECT_EQ(CountPrefix(lines, " > 07 00 30 04"), c.readBack) << "and each read back";
    EXPECT_EQ(Device([](SimDevice& device) { return device.modelImage(2); }), EncodeModelRecord(file.models[2]));
  }

  // The third record is acknowledged and not stored (the third write of 85).
  const ModelRecord before = Device([](SimDevice& device) {
    SpecSet other = sim::DefaultModels();
    device.SetModels(other);
    device.SetFault(*sim::ParseSimFault("forget=85:3"));
    return device.modelImage(2);
  });
  const Outcome run = Run({QStringLiteral("upload"), path});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, FailureLine("読み返した内容が書き込んだものと違います: #03。書き込んだ機種: #01 #02。"))
      << "the models that changed are named too";
  EXPECT_EQ(Device([](SimDevice& device) { return device.modelImage(2); }), before);
}

// The one line of a usage error names what is wrong before the usage, wherever the option stands.
TEST(VordanectlDeviceArguments, AUsageErrorNamesTheWrongArgument) {
  const QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("out.csv"));
  const std::string& info = kInfoUsage;
  const std::string& log = kLogUsage;
  struct Case {
    QStringList args;
    std::string err;
  };
  const Case cases[] = {
      {{QStringLiteral("info"), QStringLiteral("--timeout"), QStringLiteral("0")},
       "vordanectl info: --timeout 0 is wrong here; " + info},
      {{QStringLiteral("--write-timeout"), QStringLiteral("1s"), QStringLiteral("info")},
       "vordanectl info: --write-timeout 1s is wrong here; " + info},
      {{QStringLiteral("info"), QStringLiteral("--demo"), kPort, QStringLiteral("/dev/ttyACM0")},
       "vordanectl info: --port /dev/ttyACM0 is wrong here; " + info},
      {{QStringLiteral("log"), csv, QStringLiteral("--no-archive"), QStringLiteral("--date"),
        QStringLiteral("5.1.2024")},
       "vordanectl log: --date 5.1.2024 is wrong here; " + log},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const Outcome run = test::RunVordanectl(c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

// --date takes the archive's form of a day as well as the viewer's, and both pick the same records.
TEST(VordanectlDemo, LogDateTakesBothFormsOfADay) {
  const QTemporaryDir dir;
  const std::vector<LogRecord> demoLog = sim::DemoLog();
  const LogRecord& first = demoLog.front();
  std::vector<int> thatDay;
  for (int i = 0; i < static_cast<int>(demoLog.size()); ++i) {
    const LogRecord& r = demoLog[static_cast<std::size_t>(i)];
    if (r.year == first.year && r.month == first.month && r.day == first.day) thatDay.push_back(i);
  }
  const std::string expected = LogCsvText(demoLog, thatDay);
  const QString forms[] = {
      QString::fromStdString(FormatC("%d/%d/%d", first.year + 1980, int{first.month}, int{first.day})),
      QString::fromStdString(FormatC("%04d-%02d-%02d", first.year + 1980, int{first.month}, int{first.day}))};
  for (const QString& date : forms) {
    SCOPED_TRACE(date.toStdString());
    const QString csv =
        dir.filePath(date.contains(QLatin1Char('-')) ? QStringLiteral("dashed.csv") : QStringLiteral("slashed.csv"));
    const Outcome run = test::RunVordanectl({QStringLiteral("log"), csv, QStringLiteral("--date"), date,
                                             QStringLiteral("--no-archive"), QStringLiteral("--demo")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(csv), Bytes(expected.begin(), expected.end()));
  }
  EXPECT_FALSE(thatDay.empty());
}

// --demo: every device command runs on the built-in simulated device, a new one for each run, as the
// program's --demo does; --port beside it, or beside a diff of two files, is a usage error.
TEST(VordanectlDemo, EveryDeviceCommandRunsOnTheBuiltInDevice) {
  const QTemporaryDir dir;
  const auto path = [&dir](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
  const QString demo = QStringLiteral("--demo");
  test::WriteBytes(path("in.vrx2022"), test::WorkedExampleBytes());
  struct Case {
    QStringList args;
    int exitCode;
  };
  const Case cases[] = {
      {{QStringLiteral("info"), demo}, 0},
      {{demo, QStringLiteral("download"), path("out.vrx2022")}, 0},
      {{QStringLiteral("log"), path("out.csv"), QStringLiteral("--no-archive"), demo}, 0},
      {{QStringLiteral("options"), demo, QStringLiteral("--target-removal-ng"), QStringLiteral("on")}, 0},
      {{QStringLiteral("upload"), path("in.vrx2022"), QStringLiteral("--verify"), demo}, 0},
      {{QStringLiteral("backup"), path("out.vrxdump"), demo}, 0},
      {{QStringLiteral("restore"), path("out.vrxdump"), demo}, 0},
      {{QStringLiteral("diff"), QStringLiteral("--device"), path("in.vrx2022"), demo}, 4},  // the demo's models differ
      {{QStringLiteral("info"), demo, kPort, path("tty")}, 2},
      {{QStringLiteral("diff"), path("in.vrx2022"), path("in.vrx2022"), demo}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const Outcome run = test::RunVordanectl(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.exitCode == 0) {
      EXPECT_EQ(run.err, "");
    }
    if (c.args.constFirst() == QStringLiteral("info") && c.exitCode == 0) {
      EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "LED検査カウンタ LC-20 ver2.0");
    }
  }
  EXPECT_EQ(ReadBytes(path("out.vrx2022")), StoreSpecFile(sim::DefaultModels()));
  std::vector<int> everyRecord(sim::kDemoLogRecords);
  std::iota(everyRecord.begin(), everyRecord.end(), 0);
  const std::string log = LogCsvText(sim::DemoLog(), everyRecord);
  EXPECT_EQ(ReadBytes(path("out.csv")), Bytes(log.begin(), log.end()));
  // Each run has a device of its own: the backup holds the demo's models as they are at its start.
  const std::optional<DeviceImage> backup = DecodeDeviceDump(ReadBytes(path("out.vrxdump")));
  ASSERT_TRUE(backup);
  const SimDevice fresh = sim::MakeDemoSimDevice();
  for (int slot = 0; slot < kMaxModels; ++slot) {
    EXPECT_EQ(backup->models[static_cast<std::size_t>(slot)], fresh.modelImage(slot)) << "slot " << slot;
  }
}

// The demo device's made-up records go to an archive of their own, never into the user's history.
TEST(VordanectlDemo, ItsRecordsKeepToTheDemoArchive) {
  const QTemporaryDir dir;
  const QString own = test::DataHome() + QStringLiteral("/set_vordane2022/archive.sqlite");
  const QString demoArchive = test::DataHome() + QStringLiteral("/set_vordane2022/demo-archive.sqlite");
  QFile::remove(own);
  QFile::remove(demoArchive);
  const Outcome run = test::RunVordanectl({QStringLiteral("log"), dir.filePath(QStringLiteral("out.csv")), QStringLiteral("--demo")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(QFile::exists(own)) << "the user's history holds no demo record";
  EXPECT_TRUE(QFile::exists(demoArchive));
  // A named archive is the user's choice, demo or not.
  const QString named = dir.filePath(QStringLiteral("named.sqlite"));
  ASSERT_EQ(test::RunVordanectl({QStringLiteral("log"), dir.filePath(QStringLiteral("again.csv")), QStringLiteral("--demo"),
                                 QStringLiteral("--archive"), QStringLiteral("sqlite:") + named})
                .exitCode,
            0);
  EXPECT_TRUE(QFile::exists(named));
  EXPECT_FALSE(QFile::exists(own));
}

TEST(VordanectlPorts, ListsWhatTheScanSees) {
  const Outcome run = test::RunVordanectl({QStringLiteral("ports")});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "port\tpath\tfriendly name\thardware id\tdevice\taccess");
}

}  // namespace
}  // namespace vordane::cli
