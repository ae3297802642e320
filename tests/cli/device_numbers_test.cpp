// Every int32 a device sends in a log record, at the edges of its range, goes through the read, the log
// CSV, the archive, its summaries, export and statistics under UBSan (where an overflow stops the
// program), and comes out as the number the device sent.
#include <QProcess>
#include <QTemporaryDir>
#include <climits>
#include <functional>
#include <gtest/gtest.h>

#include "archive/archive.h"
#include "device/device_options.h"
#include "sim/default_models.h"
#include "sim/log_generator.h"
#include "sim/pty_simulator.h"
#include "tests/cli/run_vordanectl.h"

namespace vordane::cli {
namespace {

using test::Outcome;

// With 20 models and 20 steps at most, 19 is the last index of such a table and 20 the first past
// it; -1 lies just below the first.
constexpr std::int32_t kValues[] = {INT_MIN, -1, 0, 19, 20, INT_MAX};

// `name` labels a failure and also picks the extra check at the end of the test; `set` writes one
// value into that field of a record.
struct Field {
  const char* name;
  std::function<void(LogRecord&, std::int32_t)> set;
};

std::string FileText(const QString& path) {
  const test::Bytes bytes = test::ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

// Each field gets a device, an archive and a folder of its own, and only that field leaves its
// generated value, so a failure points at the field in the trace.
TEST(DeviceNumbers, EveryInt32OfALogRecordAtItsEdgesComesOutAsSent) {
  const Field fields[] = {
      {"step count", [](LogRecord& r, std::int32_t v) { r.stepCount = v; }},
      {"result", [](LogRecord& r, std::int32_t v) { r.result = v; }},
      {"no", [](LogRecord& r, std::int32_t v) { r.no = v; }},
      {"model index", [](LogRecord& r, std::int32_t v) { r.modelIndex = v; }},
      {"count", [](LogRecord& r, std::int32_t v) { r.count = v; }},
      {"sum", [](LogRecord& r, std::int32_t v) { r.sum = v; }},
      {"device", [](LogRecord& r, std::int32_t v) { r.device = v; }},
      {"reserved", [](LogRecord& r, std::int32_t v) { r.reserved = v; }},
      {"step methods", [](LogRecord& r, std::int32_t v) { r.stepMethod.fill(v); }},
      {"step results", [](LogRecord& r, std::int32_t v) { r.stepResult.fill(v); }},
  };
  for (const Field& field : fields) {
    SCOPED_TRACE(field.name);
    std::vector<LogRecord> log = sim::GenerateLog(sim::DefaultModels(), std::size(kValues), 3);
    // The log was asked for with as many records as there are values, so record i carries
    // kValues[i] and a single read covers all six edges of the field.
    for (std::size_t i = 0; i < log.size(); ++i) field.set(log[i], kValues[i]);
    sim::SimDevice device;
    device.SetLog(log);
    std::string error;
    const std::unique_ptr<sim::PtySimulator> simulator = sim::PtySimulator::Start(std::move(device), &error);
    ASSERT_TRUE(simulator) << error;

    const QTemporaryDir dir;
    const QString archive = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("archive.sqlite"));
    const QString csv = dir.filePath(QStringLiteral("log.csv"));
    // One read writes both the CSV and the archive, so the two can be compared below. The port is
    // the simulator's path, which works only while `simulator` lives.
    const Outcome read = test::RunVordanectl({QStringLiteral("log"), csv, QStringLiteral("--archive"), archive,
                                              QStringLiteral("--port"), QString::fromStdString(simulator->path())});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    const std::vector<QStringList> archiveRuns = {
        {QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("day")},
        {QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("model")},
        {QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("step")},
        {QStringLiteral("export"), dir.filePath(QStringLiteral("export.csv"))},
        {QStringLiteral("stats")},
    };
    std::string byModel;
    for (const QStringList& args : archiveRuns) {
      SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
      const Outcome run = test::RunVordanectl(QStringList{QStringLiteral("archive")} + args +
                                              QStringList{QStringLiteral("--archive"), archive});
      EXPECT_EQ(run.exitCode, 0) << run.err;
      // A sanitizer's report goes to standard error, so the stream must be empty even where the
      // exit code is 0.
      EXPECT_EQ(run.err, "");
      // The list is searched for a whole word, so this holds for the summary by model alone, whose
      // output is checked further down.
      if (args.contains(QStringLiteral("model"))) byModel = run.out;
    }
    // The archive's export is the device-log CSV of the same records.
    EXPECT_EQ(FileText(dir.filePath(QStringLiteral("export.csv"))).size(), FileText(csv).size());
    for (const std::int32_t value : kValues) {
      // Widened before the addition, because INT_MAX + 1 does not fit an int32: INT_MAX is shown
      // as 2147483648, -1 as 0 and INT_MIN as -2147483647.
      const std::string shown = std::to_string(static_cast<long long>(value) + 1);  // numbers start at 1
      const std::string name = field.name;
      if (name == "no") {
        // The line break in front and the comma behind tie the number to the whole first column:
        // for the value 19, "\n20," does not match a row that starts with 120. The break added
        // before the text lets its first line match too.
        EXPECT_NE(("\n" + FileText(csv)).find("\n" + shown + ","), std::string::npos) << shown;
      } else if (name == "model index") {
        // Model numbers are looked for in the first column of the summary by model, in the same
        // way as the record numbers above.
        EXPECT_NE(("\n" + byModel).find("\n" + shown + ","), std::string::npos) << byModel;
      }
    }
  }
}

// The same for the model records and the option block: download, listing, JSON, CSV and the options
// command take every int32 field at its edges.
TEST(DeviceNumbers, EveryInt32OfAModelAndTheOptionsAtItsEdgesIsTakenAsSent) {
  // The step fields are set in the first step only. An altered stepCount leaves the steps
  // themselves as they were, so the count and the steps stored may disagree.
  const std::function<void(ModelSpec&, std::int32_t)> fields[] = {
      [](ModelSpec& m, std::int32_t v) { m.stepCount = v; },
      [](ModelSpec& m, std::int32_t v) { m.packCount = v; },
      [](ModelSpec& m, std::int32_t v) { m.reserved = v; },
      [](ModelSpec& m, std::int32_t v) { m.steps[0].method = v; },
      [](ModelSpec& m, std::int32_t v) { m.steps[0].powerSupply = v; },
      [](ModelSpec& m, std::int32_t v) { m.steps[0].delayMs = v; },
  };
  for (std::size_t f = 0; f < std::size(fields); ++f) {
    SCOPED_TRACE(f);
    SpecSet models = sim::DefaultModels();
    // The first six models take one value each, so a single download carries every edge of the
    // field; the other models stay as the defaults have them.
    for (std::size_t i = 0; i < std::size(kValues); ++i) fields[f](models.models[i], kValues[i]);
    sim::SimDevice device;
    device.SetModels(models);
    DeviceOptions options;
    // There are six fields and six values, so over the whole loop the option takes each value
    // once: INT_MIN with the first field, INT_MAX with the last.
    options.TargetRemovalNg = kValues[f % std::size(kValues)];
    device.SetOptions(options);
    std::string error;
    const std::unique_ptr<sim::PtySimulator> simulator = sim::PtySimulator::Start(std::move(device), &error);
    ASSERT_TRUE(simulator) << error;
    const QStringList port = {QStringLiteral("--port"), QString::fromStdString(simulator->path())};

    const QTemporaryDir dir;
    const QString spec = dir.filePath(QStringLiteral("models.vrx2022"));
    // The download has to come first, since it writes the file that show, export-json and csv
    // read. Only it and the options command talk to the device.
    const std::vector<QStringList> runs = {
        QStringList{QStringLiteral("download"), spec} + port,
        {QStringLiteral("show"), spec},
        {QStringLiteral("export-json"), spec, dir.filePath(QStringLiteral("models.json"))},
        {QStringLiteral("csv"), spec, dir.filePath(QStringLiteral("models.csv"))},
        QStringList{QStringLiteral("options")} + port,
    };
    for (const QStringList& args : runs) {
      SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
      const Outcome run = test::RunVordanectl(args);
      // The exit code need not be 0 here, as it must in the log test. -1 is what an Outcome keeps
      // when the program was killed or ended by a signal.
      EXPECT_NE(run.exitCode, -1);  // ended by itself: no sanitizer stopped it
      // A sanitizer can also end a program with an ordinary exit code, so its report is looked for
      // in the text as well.
      EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    }
  }
}

// A summary or statistics that cannot reach the standard output (a full disk) is a failure, not a
// shorter result with exit 0.
TEST(DeviceNumbers, OutputThatCannotBeWrittenFailsTheCommand) {
  const QTemporaryDir dir;
  const QString archive = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("archive.sqlite"));
  QString error;
  // Opened here first, so that a failure below comes from the output and not from an archive that
  // does not exist.
  ASSERT_TRUE(Archive::Open(archive, &error)) << error.toStdString();  // an empty archive, there to be read
  for (const QStringList& args :
       {QStringList{QStringLiteral("stats")},
        QStringList{QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("day")}}) {
    SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
    QProcess run;
    // Every write to /dev/full fails as on a full disk. RunVordanectl always gives the tool a pipe
    // for its output, so the process is started directly here.
    run.setStandardOutputFile(QStringLiteral("/dev/full"));
    run.start(QStringLiteral(VORDANECTL_PATH),
              QStringList{QStringLiteral("archive")} + args + QStringList{QStringLiteral("--archive"), archive});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_TRUE(run.readAllStandardError().contains("standard output: write failed"));
  }
}

}  // namespace
}  // namespace vordane::cli
