// vordanectl diff as a script runs it: two spec files, or a file and the device (the simulator on a
// pseudo-terminal), one line per difference or JSON, and the exit codes 0 same, 4 different, 1 failed,
// 2 usage.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/model_record.h"
#include "sim/default_models.h"
#include "sim/pty_simulator.h"
#include "specset/spec_file.h"
#include "tests/cli/rich_spec_set.h"
#include "tests/cli/run_vordanectl.h"

namespace vordane::cli {
namespace {

using sim::SimDevice;
using test::Outcome;

const QString kDiff = QStringLiteral("diff");
const QString kDevice = QStringLiteral("--device");
const QString kJson = QStringLiteral("--json");

// Each test case gets a fixture object of its own, and so a folder of its own that QTemporaryDir
// deletes with the fixture. Cases may therefore reuse names such as "a.vrx2022" without meeting
// another test's files; within one test the same name means the same path, so a second File()
// replaces the first one's content.
class VordanectlDiff : public ::testing::Test {
 protected:
  // Writes `set` as a spec file in the test's folder.
  QString File(const char* name, const SpecSet& set) const {
    const QString path = dir_.filePath(QString::fromUtf8(name));
    test::WriteBytes(path, StoreSpecFile(set));
    return path;
  }
  // Gives a path only and creates nothing, which is how the cases get the name of a file or port
  // that does not exist.
  QString Temp(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

  QTemporaryDir dir_;
};

// A small set of two models; the cases change a copy of it.
SpecSet TwoModels() {
  SpecSet set;
  set.modelCount = 2;
  set.models[0].SetNameText("LED-A");
  set.models[0].packCount = 100;
  set.models[0].stepCount = 1;
  set.models[0].steps[0].currentHigh = 22.0f;
  set.models[0].steps[0].voltageHigh = 3.5f;
  // Names are held as Shift_JIS while the tool's output is expected in UTF-8, so this model also
  // checks the conversion. Its 15 bytes (six two-byte characters, a space, one more two-byte
  // character) and the NUL just fill the 16-byte name field.
  set.models[1].SetNameText("\x83\x70\x83\x43\x83\x8D\x83\x62\x83\x67\x93\x94 \x97\xCE");  // パイロット灯 緑
  set.models[1].comment = "c";
  return set;
}

TEST_F(VordanectlDiff, FilesGiveOneLinePerDifferenceAndTheExitCodeSaysWhetherTheyDiffer) {
  struct Case {
    const char* what;
    // Applied to a fresh TwoModels() for each case, so one case's change never carries over into
    // the next.
    std::function<void(SpecSet&)> change;  // to B
    std::string out;
  };
  // The expected lines also fix the number formats: currents with one decimal, voltages with two
  // (3.5 is printed as 3.50). A model that only one side has gives a single line, not one per
  // field; slot 3 has no name here, hence the three spaces after "#03". "LED-A" ends with its NUL
  // at index 5, which leaves indices 6 to 15, the ten bytes printed for the hidden part of the
  // name.
  const Case cases[] = {
      {"the same", [](SpecSet&) {}, ""},
      {"fields of a model and a step",
       [](SpecSet& b) {
         b.models[0].packCount = 120;
         b.models[0].steps[0].currentHigh = 25.0f;
         b.models[0].steps[0].voltageHigh = 3.45f;
         // A line break inside a comment must come out as \x0D\x0A, or this one difference would
         // spread over two output lines.
         b.models[1].comment = "x\r\ny";
       },
       "#01 LED-A  梱包数 100 → 120\n"
       "#01 LED-A  step 1  電流上限 22.0 → 25.0\n"
       "#01 LED-A  step 1  電圧上限 3.50 → 3.45\n"
       "#02 パイロット灯 緑  コメント \"c\" → \"x\\x0D\\x0Ay\"\n"},
      {"a model more", [](SpecSet& b) { b.modelCount = 3; }, "#03   機種 なし → あり\n"},
      {"a model less", [](SpecSet& b) { b.modelCount = 1; }, "#02 パイロット灯 緑  機種 あり → なし\n"},
      {"a name's bytes after its NUL", [](SpecSet& b) { b.models[0].name[15] = 1; },
       "#01 LED-A  名称の NUL 以降のバイト 00 00 00 00 00 00 00 00 00 00 → 00 00 00 00 00 00 00 00 00 01\n"},
  };
  const QString a = File("a.vrx2022", TwoModels());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpecSet changed = TwoModels();
    c.change(changed);
    const Outcome run = test::RunVordanectl({kDiff, a, File("b.vrx2022", changed)});
    // The expected text decides the expected code: no output means 0, any line at all means 4. A
    // case therefore cannot list a difference and still expect success.
    EXPECT_EQ(run.exitCode, c.out.empty() ? 0 : 4);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

// Everything a spec file can carry, each float's bits included, compares the same with itself, and a
// file of 20 models against one of 19 differs in the last slot only.
TEST_F(VordanectlDiff, RichFilesAndModelCounts) {
  const SpecSet rich = test::RichSpecSet();
  // Only the count is lowered; slot 20 of this copy still holds its data in memory, and the
  // expected output treats it as absent all the same.
  SpecSet nineteen = rich;
  nineteen.modelCount = 19;
  SpecSet none;
  none.modelCount = 0;
  struct Case {
    const char* what;
    // References, so the table copies no sets; `rich`, `nineteen` and `none` have to stay alive
    // and unchanged until the loop is done.
    const SpecSet& a;
    const SpecSet& b;
    int exitCode;
    std::string out;
  };
  // The #20 cases run both ways round: the name is taken from whichever side has the model, first
  // from A, then from B.
  const Case cases[] = {
      {"rich against itself", rich, rich, 0, ""},
      {"20 models against 19", rich, nineteen, 4, "#20 Model 20  機種 あり → なし\n"},
      {"19 models against 20", nineteen, rich, 4, "#20 Model 20  機種 なし → あり\n"},
      {"0 models against 0", none, none, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = test::RunVordanectl({kDiff, File("a.vrx2022", c.a), File("b.vrx2022", c.b)});
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
  // With nothing to report, JSON still prints a whole object with zero counts and an empty list,
  // where the text form prints nothing.
  const Outcome json = test::RunVordanectl({kDiff, File("a.vrx2022", none), File("b.vrx2022", none), kJson});
  EXPECT_EQ(json.exitCode, 0);
  EXPECT_EQ(json.out, "{\n  \"same\": true,\n  \"modelsChanged\": 0,\n  \"itemsChanged\": 0,\n  \"models\": []\n}\n");
}

TEST_F(VordanectlDiff, JsonNamesEachDifferenceWithItsModelAndStep) {
  // These changes add up to the counts expected below: two items in model 1 (a name byte and a
  // current), one in model 2 and one for model 3, which only B has. That makes 4 items in 3
  // models.
  SpecSet changed = TwoModels();
  changed.models[0].steps[0].currentHigh = 25.0f;
  changed.models[0].name[15] = 1;  // a byte the form does not show
  // Quotes and a tab test two layers: the tool puts its own quotes around a comment, then JSON
  // escapes the result. The parsed value further down is thus the comment with one more quote at
  // each end and a real tab inside.
  changed.models[1].comment = "\"q\"\t";
  changed.modelCount = 3;
  const Outcome run = test::RunVordanectl({kDiff, File("a.vrx2022", TwoModels()), File("b.vrx2022", changed), kJson});
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.err, "");
  // Compared as text because the order of the keys and the layout are part of what is checked;
  // QJsonObject sorts its keys, so the parse below could not show either.
  EXPECT_EQ(
      run.out,
      "{\n"
      "  \"same\": false,\n"
      "  \"modelsChanged\": 3,\n"
      "  \"itemsChanged\": 4,\n"
      "  \"models\": [\n"
      "    {\n"
      "      \"model\": 1,\n"
      "      \"name\": \"LED-A\",\n"
      "      \"kind\": \"different\",\n"
      "      \"differences\": [\n"
      "        {\"step\": null, \"field\": \"名称の NUL 以降のバイト\", \"hidden\": true, "
      "\"before\": \"00 00 00 00 00 00 00 00 00 00\", \"after\": \"00 00 00 00 00 00 00 00 00 01\"},\n"
      "        {\"step\": 1, \"field\": \"電流上限\", \"hidden\": false, \"before\": \"22.0\", \"after\": \"25.0\"}\n"
      "      ]\n"
      "    },\n"
      "    {\n"
      "      \"model\": 2,\n"
      "      \"name\": \"パイロット灯 緑\",\n"
      "      \"kind\": \"different\",\n"
      "      \"differences\": [\n"
      "        {\"step\": null, \"field\": \"コメント\", \"hidden\": false, \"before\": \"\\\"c\\\"\", "
      "\"after\": \"\\\"\\\"q\\\"\\t\\\"\"}\n"
      "      ]\n"
      "    },\n"
      "    {\n"
      "      \"model\": 3,\n"
      "      \"name\": \"\",\n"
      "      \"kind\": \"onlyInB\",\n"
      "      \"differences\": [\n"
      "        {\"step\": null, \"field\": \"機種\", \"hidden\": false, \"before\": \"なし\", \"after\": \"あり\"}\n"
      "      ]\n"
      "    }\n"
      "  ]\n"
      "}\n");
  // And it is JSON that a reader takes as such.
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  const QJsonArray models = document.object().value(QStringLiteral("models")).toArray();
  // Fatal on purpose, since models[1] is read next.
  ASSERT_EQ(models.size(), 3);
  EXPECT_EQ(
      models[1].toObject().value(QStringLiteral("differences")).toArray()[0].toObject().value(QStringLiteral("after")),
      QStringLiteral("\"\"q\"\t\""));
}

TEST_F(VordanectlDiff, UsageErrorsAndFilesThatCannotBeRead) {
  const QString a = File("a.vrx2022", TwoModels());
  const QString missing = Temp("missing.vrx2022");
  const std::vector<std::uint8_t> whole = StoreSpecFile(TwoModels());
  // A real spec file cut after 30 bytes: it exists and can be opened, so the command fails on its
  // content and not on its path. The whole file has to be at least that long for this range to be
  // valid.
  test::WriteBytes(Temp("cut.vrx2022"), std::vector<std::uint8_t>(whole.begin(), whole.begin() + 30));
  const std::string usage =
      "usage: vordanectl diff FILE.vrx2022|--device FILE.vrx2022|--device [--json] [--port PATH | --demo] "
      "[--timeout MS] [--write-timeout MS] [--trace FILE]\n";
  struct Case {
    QStringList args;
    int exitCode;
    std::string err;
  };
  // Wrong arguments give 2 and the usage line, led by the offending word where one can be named; a
  // file or port that fails gives 1 and a message of its own. Where both files are bad, the first
  // one named is the one reported, and only that one.
  const Case cases[] = {
      {{kDiff}, 2, usage},
      {{kDiff, a}, 2, usage},
      {{kDiff, a, a, a}, 2, "vordanectl diff: " + a.toStdString() + " is wrong here; " + usage},
      {{kDiff, kDevice, kDevice}, 2, "vordanectl diff: --device is wrong here; " + usage},
      {{kDiff, a, a, QStringLiteral("--verbose")}, 2, "vordanectl diff: --verbose is wrong here; " + usage},
      // The device's options only with the device.
      {{kDiff, a, a, QStringLiteral("--port"), Temp("ttyNONE")}, 2, usage},
      {{kDiff, a, missing}, 1, "vordanectl: " + missing.toStdString() + " が見つかりませんでした。\n"},
      {{kDiff, missing, Temp("cut.vrx2022")},
       1,
       "vordanectl: " + missing.toStdString() + " が見つかりませんでした。\n"},
      {{kDiff, Temp("cut.vrx2022"), a}, 1, "vordanectl: 予期しないファイル形式です。\n"},
      // A file that cannot be read is said before the device is sought.
      {{kDiff, kDevice, missing, QStringLiteral("--port"), Temp("ttyNONE")},
       1,
       "vordanectl: " + missing.toStdString() + " が見つかりませんでした。\n"},
      {{kDiff, kDevice, a, QStringLiteral("--port"), Temp("ttyNONE")},
       1,
       "vordanectl: ポート " + Temp("ttyNONE").toStdString() + " が見つかりません。\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const Outcome run = test::RunVordanectl(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // No failure may leave anything on stdout, where a script would take it for differences.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

class VordanectlDiffDevice : public VordanectlDiff {
 protected:
  void SetUp() override {
    std::string error;
    simulator_ = sim::PtySimulator::Start(SimDevice(), &error);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can use
    // simulator_ without checking it.
    ASSERT_TRUE(simulator_) << error;
    simulator_->WithDevice([](SimDevice& device) {
      device.SetModels(sim::DefaultModels());
      // Counted from 0, so this is model #08. Reading the models moves the selection, and a value
      // that is neither the first nor the last slot shows whether the command put it back.
      device.SetSelectedModel(7);
    });
  }

  Outcome Run(QStringList args) const {
    // The pseudo-terminal's path is known only once the simulator has started, so it is added here
    // and not in the case tables. `args` is a copy, which leaves the caller's list as it was.
    args << QStringLiteral("--port") << QString::fromStdString(simulator_->path());
    return test::RunVordanectl(args);
  }

  // Takes the raw records of all slots, not decoded specs, so that a change in bytes the form does
  // not show would be noticed too.
  std::vector<ModelRecord> Images() const {
    return simulator_->WithDevice([](SimDevice& device) {
      std::vector<ModelRecord> images;
      for (int i = 0; i < kMaxModels; ++i) images.push_back(device.modelImage(i));
      return images;
    });
  }

  std::unique_ptr<sim::PtySimulator> simulator_;
};

// The device is read, never written: its models and its selection are as they were after every run.
TEST_F(VordanectlDiffDevice, TheDevicesModelsAgainstAFile) {
  SpecSet withComments = sim::DefaultModels();
  withComments.models[0].comment = "the device holds no comments";
  SpecSet five = sim::DefaultModels();
  five.modelCount = 5;
  SpecSet changed = sim::DefaultModels();
  // The first operand is the "before" side: with the file first the line reads 99 → 100, with the
  // device first 100 → 99.
  changed.models[2].packCount = 99;
  const std::vector<ModelRecord> before = Images();
  struct Case {
    const char* what;
    QStringList args;
    int exitCode;
    std::string out;  // empty: compare only the line count below
    int lines;
  };
  const Case cases[] = {
      {"the same, comments aside", {kDiff, File("same.vrx2022", withComments), kDevice}, 0, "", 0},
      {"the device first", {kDiff, kDevice, File("same.vrx2022", withComments)}, 0, "", 0},
      {"a field", {kDiff, File("changed.vrx2022", changed), kDevice}, 4, "#03 パイロット灯 黄  梱包数 99 → 100\n", 1},
      {"the device first, a field",
       {kDiff, kDevice, File("changed.vrx2022", changed)},
       4,
       "#03 パイロット灯 黄  梱包数 100 → 99\n",
       1},
      // A file of five models leaves the device's other fifteen as they are: they are only on the device.
      {"a file of fewer models", {kDiff, File("five.vrx2022", five), kDevice}, 4, "", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = Run(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, "");
    if (!c.out.empty()) {
      EXPECT_EQ(run.out, c.out);
    }
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), c.lines) << run.out;
    // Checked after each run, inside the trace, so that a run that altered the device is named by
    // its own case.
    EXPECT_EQ(Images(), before);
    EXPECT_EQ(simulator_->WithDevice([](SimDevice& device) { return device.selectedModel(); }), 7);
  }
  // The table checks only the number of lines for this case; here the first of them is checked.
  // Models 1 to 5 match, so the list has to begin at #06, and the device as second operand makes
  // it なし → あり.
  const Outcome fewerModels = Run({kDiff, File("five.vrx2022", five), kDevice});
  EXPECT_TRUE(fewerModels.out.starts_with("#06 表示基板A-01  機種 なし → あり\n")) << fewerModels.out;
}

// Bytes a spec file does not store, which the device keeps: step slots past the step count and the
// reserved field. They differ from the file's zeros, hidden from the form, and are named so.
TEST_F(VordanectlDiffDevice, BytesTheFormDoesNotShowAreNamed) {
  SpecSet device = sim::DefaultModels();
  // Index 19 is step 20, beyond the steps model #01 uses, so the text output puts it under the
  // unused step slots.
  device.models[0].steps[19].delayMs = 300;
  device.models[1].reserved = 5;
  // Replaces the models that SetUp gave the device, so it has to come before the first run.
  simulator_->WithDevice([&](SimDevice& simulated) { simulated.SetModels(device); });
  const Outcome run = Run({kDiff, File("file.vrx2022", sim::DefaultModels()), kDevice});
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "#01 パイロット灯 赤  未使用のステップ枠 step 20  遅延時間(ms) 0 → 300\n"
            "#02 パイロット灯 緑  予備 (reserved) 0 → 5\n");
  const Outcome json = Run({kDiff, File("file.vrx2022", sim::DefaultModels()), kDevice, kJson});
  EXPECT_EQ(json.exitCode, 4);
  // A part of the output is enough, as the layout is fixed by the JSON test above. What matters
  // here is that the step number is kept and `hidden` is true.
  EXPECT_NE(json.out.find("{\"step\": 20, \"field\": \"遅延時間(ms)\", \"hidden\": true"), std::string::npos)
      << json.out;
}

TEST_F(VordanectlDiffDevice, ADeviceThatDoesNotAnswerFails) {
  const QString file = File("file.vrx2022", sim::DefaultModels());
  // The port exists and opens, unlike in the usage test; only the replies stay away. The query
  // time-out of 100 ms below keeps the wait for them short.
  simulator_->WithDevice([](SimDevice& device) { device.SetFault(sim::SimFault{sim::SimFault::Kind::Silent, 0}); });
  const Outcome run = Run({kDiff, file, kDevice, QStringLiteral("--timeout"), QStringLiteral("100")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "vordanectl: 装置が応答しません。\n");
}

}  // namespace
}  // namespace vordane::cli
