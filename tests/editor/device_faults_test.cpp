// The editor form against a device that misbehaves, through the real link: at start-up, during the
// upload, at the option block write, and unplugged while the program runs. Every case finishes (a
// silent device costs a time-out, never a hang), leaves no model or option block half written on
// either side, claims no success after a failure, and tells the user exactly what the table says. The
// device is on a line in this process, whose time-outs take no time; an unplug closes a
// pseudo-terminal, whose port's file goes.
#include <QDialog>
#include <QFile>
#include <ostream>
#include <string>
#include <vector>

#include "device/model_record.h"
#include "sim/default_models.h"
#include "text/shift_jis.h"
#include "tests/device/device_test_support.h"
#include "tests/editor/editor_fixture.h"

namespace vordane::test {
namespace {

constexpr std::int32_t kDeviceSelection = 7;

// Messages as UTF-8, with "%1" standing for the device's port.
QStringList Messages(const std::vector<std::string>& utf8, const QString& port) {
  QStringList messages;
  for (const std::string& message : utf8)
    messages.append(QString::fromStdString(message).replace(QStringLiteral("%1"), port));
  return messages;
}

// Each case of a table runs as its own test, named by the case.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& test) const {
    return test.param.name;
  }
};

ModelRecord DeviceDefault(int slot) {
  return EncodeModelRecord(sim::DefaultModels().models[static_cast<std::size_t>(slot)]);
}

class DeviceFaultTest : public EditorTest {
 protected:
  // A device (firmware 2.0, slot 7 selected, target removal off) and the user's spec set.
  void StartDeviceAndDocument(Line on = Line::InProcess) {
    if (on == Line::PseudoTerminal) {
      ASSERT_NO_FATAL_FAILURE(StartDevice("2.0", 0));
    } else {
      StartLine("2.0");
    }
    WithDevice([](sim::SimDevice& d) { d.SetSelectedModel(kDeviceSelection); });
    static_cast<SpecSet&>(document) = DocumentModels();
  }

  // Makes the device misbehave from now on: a fault of the simulator, where "drop-after=N" counts the
  // transactions still answered, or "unplugged" (its pseudo-terminal closes and the port's file goes).
  void Break(const std::string& fault) {
    if (fault == "unplugged") {
      device.reset();
      return;
    }
    BreakDevice(fault);
  }

  ModelRecord Image(int slot) {
    return WithDevice([slot](sim::SimDevice& d) { return d.modelImage(slot); });
  }
  DeviceOptions Options() {
    return WithDevice([](sim::SimDevice& d) { return d.options(); });
  }
  std::int32_t Selection() {
    return WithDevice([](sim::SimDevice& d) { return d.selectedModel(); });
  }

  // The model list names the document's models as they are now.
  void ExpectModelListShowsTheDocument() {
    QStringList expected;
    for (int i = 0; i < document.modelCount; ++i) {
      expected.append(QStringLiteral("#%1 ").arg(i + 1, 2, 10, QLatin1Char('0')) +
                      FromShiftJis(document.models[static_cast<std::size_t>(i)].NameText()));
    }
    EXPECT_EQ(Items(1001), expected);
  }

  // The form still works on the document: choosing a model shows it.
  void ExpectFormWorks() {
    ChooseModel(kMaxModels - 1);
    EXPECT_EQ(Edit(1029)->text(), FromShiftJis(document.models[kMaxModels - 1].NameText()));
    EXPECT_EQ(Comment()->toPlainText(), FromShiftJis(document.models[kMaxModels - 1].comment));
  }
};

// --- Start-up: the first initialisation meets the device misbehaving ----------------------------------

struct StartUpCase {
  const char* name;
  const char* fault;
  std::vector<std::string> warnings;
  bool found;          // the device counts as present: its label, the upload and the log viewer
  int modelsRead;      // the models taken from the device: all or none
  bool targetRemoval;  // the option block arrived whole, so the check box may send it back
};

void PrintTo(const StartUpCase& c, std::ostream* out) { *out << c.name; }

const char* const kNoAnswerAtPort = "装置のポート %1 から応答がありません。装置なしで続けます。";
const char* const kOptionsUnread = "装置が応答しません。装置の設定を読み込めませんでした。";

// Transactions at start-up: 1-3 identification, 4 the selected model, then per model a select, the
// selected model, a record query and the selected model again (5-84), 85 the selection put back, 86 the
// selection asked again, 87 the option block.
const char* const kModelsUnchanged = "読み込みを中止しました。機種は読み込む前のままです。";
const StartUpCase kStartUpCases[] = {
    {"Silent", "silent", {kNoAnswerAtPort}, false, 0, false},
    {"AnswersOnlyTheVersion", "drop-after=1", {kNoAnswerAtPort}, false, 0, false},
    {"StopsAfterIdentifying", "drop-after=3", {std::string("装置が応答しません。") + kModelsUnchanged}, true, 0, false},
    {"LosesTheFirstRecord",
     "drop-after=6",
     {std::string("機種 #01 を装置から読み込めませんでした。") + kModelsUnchanged},
     true,
     0,
     false},
    {"LosesTheThirdSelect",
     "drop-after=12",
     {"error SetUSBTool Rx", std::string("機種 #03 を装置から読み込めませんでした。") + kModelsUnchanged},
     true,
     0,  // a download that stops takes none of the models read before the fault
     false},
    // Without the device's own selection back, the download is not complete either.
    {"LosesTheSelectionRestore",
     "drop-after=84",
     {"error SetUSBTool Rx", std::string("装置の選択機種を元に戻せませんでした。") + kModelsUnchanged},
     true,
     0,
     false},
    // A device that acknowledged the selection without taking it would run another model.
    {"LosesTheSelectionReadBack",
     "drop-after=85",
     {std::string("装置の選択機種を元に戻せませんでした。") + kModelsUnchanged},
     true,
     0,
     false},
    {"LosesTheOptionBlock", "drop-after=86", {kOptionsUnread}, true, kMaxModels, false},
    {"ShortAcknowledgement",
     "short-ack",
     {"error SetUSBTool Rx", std::string("機種 #01 を装置から読み込めませんでした。") + kModelsUnchanged},
     true,
     0,
     true},
    // Bytes behind the first reply may be a reply pushed back by junk: no answer is trusted.
    {"SurplusBytes", "extra-bytes", {kNoAnswerAtPort}, false, 0, false},
};

class StartUpFaultTest : public DeviceFaultTest, public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(StartUpFaultTest, FormComesUpOnTheDocumentWithOneMessage) {
  const StartUpCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartDeviceAndDocument());
  ASSERT_NO_FATAL_FAILURE(Break(c.fault));
  const SpecSet before = document;
  Open();

  EXPECT_EQ(prompts.warnings, Messages(c.warnings, PortPath()));
  EXPECT_EQ(view->controls().get<QLabel>(1000)->text(),
            c.found ? QStringLiteral("ABC ver2.0") : QStringLiteral("-------------------------"));
  EXPECT_EQ(Enabled(1035), c.found);
  EXPECT_EQ(Enabled(1043), c.found);
  EXPECT_EQ(Enabled(1077), c.targetRemoval);
  EXPECT_EQ(Combo(1028)->count(), c.found ? 6 : 5) << "SW WAIT only from firmware 2.0";

  for (int i = 0; i < kMaxModels; ++i) {
    SCOPED_TRACE(i);
    const auto slot = static_cast<std::size_t>(i);
    if (i < c.modelsRead) {
      EXPECT_TRUE(EncodeModelRecord(document.models[slot]) == DeviceDefault(i)) << "taken whole from the device";
      EXPECT_EQ(document.models[slot].comment, before.models[slot].comment);
    } else {
      EXPECT_EQ(document.models[slot], before.models[slot]) << "not touched";
    }
    EXPECT_TRUE(Image(i) == DeviceDefault(i)) << "a start-up writes no model";
  }
  EXPECT_FALSE(document.isModified());
  ExpectModelListShowsTheDocument();
  ExpectFormWorks();
}

INSTANTIATE_TEST_SUITE_P(EachFault, StartUpFaultTest, ::testing::ValuesIn(kStartUpCases), CaseName());

// --- Upload: the device misbehaves while the document's models are written --------------------------

struct UploadCase {
  const char* name;
  const char* fault;  // from the upload on
  std::vector<std::string> warnings;
  int written;  // the leading device slots holding the document's model, whole; the others keep theirs
};

void PrintTo(const UploadCase& c, std::ostream* out) { *out << c.name; }

// Transactions of the upload's writing, counted after the read that compares the device's models
// first: 1 the selected model, then per model a select, the selected model, a record write and the
// selected model again (2-81), 82 the selection put back. "silent", "short-ack" and "extra-bytes" meet the read first:
// the question then says the device could not be compared, and the user writes all the same.
const char* const kNothingRewritten = "装置の機種は書き換えていません。";
const UploadCase kUploadCases[] = {
    {"Silent", "silent", {std::string("装置が応答しません。") + kNothingRewritten}, 0},
    {"LosesTheFirstSelect",
     "drop-after=1",
     {"error SetUSBTool Rx",
      std::string("機種 #01 DOC0 を書き込めませんでした。書き込みを中止しました。") + kNothingRewritten},
     0},
    {"LosesTheThirdSelect",
     "drop-after=9",
     {"error SetUSBTool Rx", "機種 #03 DOC2 を書き込めませんでした。書き込みを中止しました。書き込んだ機種: #01 #02。"},
     2},
    // The third record arrives whole, but its acknowledgement does not: it still counts as failed, and
    // the message says it may have been written.
    {"LosesTheThirdRecordsAcknowledgement",
     "drop-after=11",
     {"error SetUSBTool Rx",
      "機種 #03 DOC2 を書き込めませんでした。書き込みを中止しました。書き込んだ機種: #01 #02。"
      "書き込まれたか分からない機種: #03。"},
     3},
    {"LosesTheSelectionRestore",
     "drop-after=81",
     {"error SetUSBTool Rx",
      "装置の選択機種を元に戻せませんでした。書き込んだ機種: #01 #02 #03 #04 #05 #06 #07 #08 #09 #10 #11 #12 #13 #14 "
      "#15 #16 #17 #18 #19 #20。"},
     kMaxModels},
    {"ShortAcknowledgement",
     "short-ack",
     {"error SetUSBTool Rx",
      std::string("機種 #01 DOC0 を書き込めませんでした。書き込みを中止しました。") + kNothingRewritten},
     0},
    {"SurplusBytes", "extra-bytes", {std::string("装置が応答しません。") + kNothingRewritten}, 0},
};

class UploadFaultTest : public DeviceFaultTest, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(UploadFaultTest, StopsAtTheFirstFailureAndClaimsNoSuccess) {
  const UploadCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartDeviceAndDocument());
  Open();
  // The user opens the spec set to send (a later initialisation keeps the device and these models).
  static_cast<SpecSet&>(document) = DocumentModels();
  view->OnInitialUpdate();
  ASSERT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join(QLatin1Char('|')).toStdString();
  std::string fault = c.fault;
  if (fault.starts_with("drop-after=")) {
    fault = "drop-after=" + std::to_string(RequestsOfTheReadBeforeAnUpload() + std::stoi(fault.substr(11)));
  }
  ASSERT_NO_FATAL_FAILURE(Break(fault));

  prompts.okCancelAnswers = {true};
  Click(1035);

  const QStringList asked = prompts.log.filter(QStringLiteral("okcancel:"));
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].startsWith(QString::fromUtf8("okcancel: 全ての機種を書き込みます。よろしいですか?\n\n")));
  EXPECT_EQ(asked[0].contains(QString::fromUtf8("比較できませんでした")), !fault.starts_with("drop-after="));
  EXPECT_EQ(prompts.warnings, Messages(c.warnings, {}));
  for (int i = 0; i < kMaxModels; ++i) {
    SCOPED_TRACE(i);
    const ModelRecord expected =
        i < c.written ? EncodeModelRecord(document.models[static_cast<std::size_t>(i)]) : DeviceDefault(i);
    EXPECT_TRUE(Image(i) == expected);
  }
  EXPECT_EQ(Selection(), kDeviceSelection);
  EXPECT_EQ(static_cast<const SpecSet&>(document), DocumentModels()) << "an upload changes no model of the document";
  ExpectFormWorks();
}

INSTANTIATE_TEST_SUITE_P(EachFault, UploadFaultTest, ::testing::ValuesIn(kUploadCases), CaseName());

// --- Option block: the target-removal check box writes the whole block back -------------------------

struct OptionCase {
  const char* name;
  const char* fault;
  std::vector<std::string> warnings;
  bool boxOpen;  // afterwards, showing the device's setting
  bool written;  // the device has the new setting
};

void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

// The block is read afresh before it is sent back; a device that does not give it whole gets no write.
// The simulated device takes every write it receives whole, answered or not. After a failed write the
// box shows the device's setting when the device still answers, and closes when it does not.
const OptionCase kOptionCases[] = {
    {"Silent", "silent", {kOptionsUnread}, false, false},
    {"ShortAcknowledgement",
     "short-ack",
     {"error SetUSBTool Rx", "装置の設定を書き込めませんでした。表示は装置の今の設定です。"},
     true,
     true},
    {"SurplusBytes", "extra-bytes", {kOptionsUnread}, false, false},
    // Acknowledged and not stored: the block read back shows it, and the box shows the device's setting.
    {"AcknowledgedNotStored",
     "forget=87:1",
     {"装置の設定を書き込めませんでした。表示は装置の今の設定です。"},
     true,
     false},
    // Acknowledged, and the block read back does not come: what the device holds is not known.
    {"ReadBackLost", "drop-after=3", {"装置の設定を書き込めませんでした。装置の設定は確かめられません。"}, false, true},
};

class OptionWriteFaultTest : public DeviceFaultTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionWriteFaultTest, SendsTheWholeBlockAndReportsAFailureOnce) {
  const OptionCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartDeviceAndDocument());
  Open();
  ASSERT_TRUE(prompts.warnings.isEmpty());
  ASSERT_TRUE(Enabled(1077));
  const DeviceOptions before = Options();
  ASSERT_NO_FATAL_FAILURE(Break(c.fault));

  Check(1077)->click();

  EXPECT_EQ(prompts.warnings, Messages(c.warnings, {}));
  DeviceOptions expected = before;
  expected.TargetRemovalNg = c.written ? 1 : before.TargetRemovalNg;
  EXPECT_EQ(Options(), expected) << "the device's own settings go back exactly as read";
  EXPECT_EQ(Enabled(1077), c.boxOpen);
  if (c.boxOpen) {
    EXPECT_EQ(Check(1077)->isChecked(), Options().TargetRemovalNg != 0) << "the device's own setting";
  }
  ExpectFormWorks();
}

INSTANTIATE_TEST_SUITE_P(EachFault, OptionWriteFaultTest, ::testing::ValuesIn(kOptionCases), CaseName());

// --- Unplugged: the device goes away while the program runs ----------------------------------------

class UnpluggedDeviceTest;

struct UnpluggedCase {
  const char* name;
  void (UnpluggedDeviceTest::*act)();
  std::vector<std::string> warnings;
  bool logViewerShown;
  bool targetRemovalOpen;  // afterwards; only a fresh read of the option block reopens it
};

void PrintTo(const UnpluggedCase& c, std::ostream* out) { *out << c.name; }

class UnpluggedDeviceTest : public DeviceFaultTest, public ::testing::WithParamInterface<UnpluggedCase> {
 public:
  void Upload() {
    prompts.okCancelAnswers = {true};
    Click(1035);
  }
  void ToggleTargetRemoval() { Check(1077)->click(); }
  void ReadLog() {
    prompts.onModal = [](QDialog& dialog) { dialog.findChild<QPushButton*>(QStringLiteral("1046"))->click(); };
    Click(1043);
  }
  void Reinitialise() { view->OnInitialUpdate(); }  // New, Open, a recent file
};

const char* const kGone = "装置との接続が切れました (%1)。装置を接続し直してください。";
const UnpluggedCase kUnpluggedCases[] = {
    // The read before the question meets the unplug: the link says so, and that nothing was written.
    {"Upload", &UnpluggedDeviceTest::Upload, {kGone, kNothingRewritten}, false, true},
    // A write names the unplug instead of the write error.
    {"TargetRemoval", &UnpluggedDeviceTest::ToggleTargetRemoval, {kOptionsUnread}, false, false},
    {"LogRead", &UnpluggedDeviceTest::ReadLog, {"装置が応答しません。記録を読み込めませんでした。"}, true, true},
    {"Reinitialisation", &UnpluggedDeviceTest::Reinitialise, {kOptionsUnread}, false, false},
};

TEST_P(UnpluggedDeviceTest, IsReportedOnceAtTheNextTransaction) {
  const UnpluggedCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartDeviceAndDocument(Line::PseudoTerminal));
  Open();
  ASSERT_TRUE(prompts.warnings.isEmpty());
  const SpecSet downloaded = document;
  const QString port = QString::fromStdString(device->path());
  ASSERT_NO_FATAL_FAILURE(Break("unplugged"));
  ASSERT_FALSE(QFile::exists(port)) << "the port's file has gone";

  (this->*c.act)();

  EXPECT_EQ(prompts.warnings, Messages(c.warnings, port));
  EXPECT_EQ(prompts.log.contains(QString::fromUtf8("modal: 記録データ表示")), c.logViewerShown);
  EXPECT_EQ(Enabled(1077), c.targetRemovalOpen);
  EXPECT_EQ(static_cast<const SpecSet&>(document), downloaded);
  ExpectFormWorks();
}

INSTANTIATE_TEST_SUITE_P(EachOperation, UnpluggedDeviceTest, ::testing::ValuesIn(kUnpluggedCases), CaseName());

TEST_F(DeviceFaultTest, OptionBlockThatNeverArrivedIsNeverSent) {
  // The device stops answering right before the option block, then comes back: the check box stays
  // closed, so the device's own settings cannot be overwritten with a block the program never had.
  ASSERT_NO_FATAL_FAILURE(StartDeviceAndDocument());
  ASSERT_NO_FATAL_FAILURE(Break("drop-after=85"));
  Open();
  EXPECT_FALSE(Enabled(1077));
  const DeviceOptions before = Options();
  WithDevice([](sim::SimDevice& d) { d.SetFault({}); });
  Check(1077)->click();
  EXPECT_EQ(Options(), before);

  // A later initialisation that reads the block whole opens it again.
  prompts = FakePrompts();
  view->OnInitialUpdate();
  EXPECT_TRUE(Enabled(1077));
  Check(1077)->click();
  DeviceOptions expected = before;
  expected.TargetRemovalNg = 1;
  EXPECT_EQ(Options(), expected);
  EXPECT_TRUE(prompts.warnings.isEmpty());
}

// The window shows the sentence of every status a write can end in, whole and as the link says it.
TEST(DeviceStatusSentences, TheWindowShowsEachAsTheLinkSaysIt) {
  for (const PortStatus status : WriteStatuses()) {
    SCOPED_TRACE(static_cast<int>(status));
    FakePrompts shown;
    DeviceLink link(shown);
    WriteEndingIn(link, status);
    EXPECT_EQ(shown.warnings, status == PortStatus::Ok
                                  ? QStringList()
                                  : QStringList{QString::fromStdString(WriteFailureMessage(status, "memory"))});
  }
}

}  // namespace
}  // namespace vordane::test
