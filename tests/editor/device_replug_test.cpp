// The editor against a device that behaves as a USB device does: unplugged while the program runs,
// plugged in again (found by 装置を再検索 or by the watch on the port list), still booting at start-up,
// slow, chatty or answering in pieces. Nothing hangs, nothing claims a success it did not have, and the
// document's models change only when the user says so.

#include <QTest>

#include "device/model_record.h"
#include "sim/default_models.h"
#include "sim/sim_device.h"
#include "text/shift_jis.h"
#include "tests/editor/editor_fixture.h"
#include "text/number_text.h"

namespace vordane::test {
namespace {

const QString kNoDevice = QStringLiteral("-------------------------");

class DeviceReplugTest : public EditorTest {
 protected:
  void OpenWithFinder() { Open(std::make_unique<SimulatorFinder>(*device)); }

  ModelRecord Image(int slot) {
    return WithDevice([slot](sim::SimDevice& d) { return d.modelImage(slot); });
  }

  bool DeviceGatesOpen() const { return Enabled(1035) && Enabled(1043) && Enabled(1077); }
  bool DeviceGatesClosed() const { return !Enabled(1035) && !Enabled(1043) && !Enabled(1077); }
  QString DeviceLabel() const { return view->controls().get<QLabel>(1000)->text(); }
  QString GoneMessage(const std::string& path) const {
    return QString::fromUtf8("装置との接続が切れました (%1)。装置を接続し直してください。")
        .arg(QString::fromStdString(path));
  }
};

TEST_F(DeviceReplugTest, AnUnplugWhileIdlePutsTheFormInTheNoDeviceStateOnce) {
  StartDevice("2.0");
  OpenWithFinder();
  ASSERT_TRUE(DeviceGatesOpen());
  const std::string path = device->path();
  device->HangUp();
  // The window notices it from its event loop, with no transaction running.
  EXPECT_TRUE(QTest::qWaitFor([&] { return DeviceLabel() == kNoDevice; }, 5000));
  EXPECT_TRUE(DeviceGatesClosed());
  EXPECT_FALSE(view->deviceLink.connected());
  EXPECT_EQ(prompts.warnings, QStringList{GoneMessage(path)});
  QTest::qWait(0);
  EXPECT_EQ(prompts.warnings.size(), 1) << "said once";
}

TEST_F(DeviceReplugTest, AnUnplugDuringTheUploadLeavesNoModelHalfWrittenAndClaimsNothing) {
  StartDevice("2.0");
  OpenWithFinder();
  SpecSet before = document;
  for (int i = 0; i < kMaxModels; ++i) document.models[static_cast<std::size_t>(i)].packCount = 900 + i;
  // The selected model, then per model a select, the selected model, the record and the selected model
  // again: the device goes at the third model's record.
  BreakDevice("hangup=11");
  prompts.okCancelAnswers = {true};
  Click(1035);
  QTest::qWait(0);
  EXPECT_FALSE(prompts.warnings.contains(QString::fromUtf8("書き込みました")));
  EXPECT_EQ(prompts.warnings.filter(QString::fromUtf8("接続が切れました")).size(), 1);
  for (int i = 0; i < kMaxModels; ++i) {
    SCOPED_TRACE(i);
    const ModelRecord image = Image(i);
    EXPECT_TRUE(image == EncodeModelRecord(document.models[static_cast<std::size_t>(i)]) ||
                image == EncodeModelRecord(before.models[static_cast<std::size_t>(i)]))
        << "whole, old or new";
  }
  EXPECT_EQ(DeviceLabel(), kNoDevice);
  EXPECT_TRUE(DeviceGatesClosed());
}

TEST_F(DeviceReplugTest, ADeviceFoundAgainAsksBeforeItsModelsReplaceTheDocuments) {
  StartDevice("2.0");
  OpenWithFinder();
  device->HangUp();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->deviceLink.connected(); }, 5000));
  // While it was away the user edited, and the device's models changed.
  Edit(1031)->setText(QStringLiteral("4321"));
  Click(1034);
  const SpecSet edited = document;
  SpecSet onDevice = sim::DefaultModels();
  onDevice.models[0].packCount = 4242;
  device->WithDevice([&](sim::SimDevice& d) { d.SetModels(onDevice); });
  std::string error;
  ASSERT_TRUE(device->Replug(&error)) << error;
  prompts = FakePrompts();

  // No: the document stays, the device is connected and usable.
  prompts.yesNoAnswers = {false};
  view->OnRescanDevice();
  EXPECT_EQ(prompts.log, QStringList{QString::fromUtf8("yesno: 装置の機種を読み込みますか?")});
  EXPECT_EQ(static_cast<const SpecSet&>(document), edited);
  EXPECT_TRUE(DeviceGatesOpen());
  EXPECT_EQ(DeviceLabel(), QStringLiteral("ABC ver2.0"));

  // Connected already: a second look says so and asks nothing.
  view->OnRescanDevice();
  EXPECT_EQ(prompts.warnings, QStringList{QString::fromUtf8("装置は接続されています。")});

  // Unplugged and plugged in again, found by the watch on the ports: yes takes the device's models, as
  // one edit that Undo takes back.
  device->HangUp();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->deviceLink.connected(); }, 5000));
  view->CheckForDevice();
  EXPECT_FALSE(view->deviceLink.connected()) << "nothing plugged in: nothing to look for";
  ASSERT_TRUE(device->Replug(&error)) << error;
  prompts = FakePrompts();
  prompts.yesNoAnswers = {true};
  view->CheckForDevice();
  EXPECT_TRUE(view->deviceLink.connected());
  EXPECT_EQ(document.models[0].packCount, 4242);
  EXPECT_EQ(Edit(1030)->text(), QStringLiteral("4242"));
  EXPECT_TRUE(document.isModified()) << "the edit made while the device was away is still unsaved";
  view->Undo();
  EXPECT_EQ(static_cast<const SpecSet&>(document), edited);
}

// Found again and answered yes: the comment typed first is taken in, the device's models come as one
// undo step shown at once, and they are an unsaved change; undo gives back what the user had.
TEST_F(DeviceReplugTest, AReplugDownloadTakesTheCommentInAndIsOneUndoStep) {
  StartDevice("2.0");
  OpenWithFinder();
  const SpecSet atStart = document;
  ASSERT_FALSE(document.isModified());
  device->HangUp();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->deviceLink.connected(); }, 5000));
  SpecSet onDevice = sim::DefaultModels();
  onDevice.models[0].packCount = 4242;
  device->WithDevice([&](sim::SimDevice& d) { d.SetModels(onDevice); });
  Comment()->setPlainText(QStringLiteral("typed before the download"));
  std::string error;
  ASSERT_TRUE(device->Replug(&error)) << error;
  prompts = FakePrompts();
  prompts.yesNoAnswers = {true};
  view->OnRescanDevice();

  EXPECT_EQ(document.models[0].packCount, 4242);
  EXPECT_EQ(Edit(1030)->text(), QStringLiteral("4242")) << "shown at once";
  EXPECT_EQ(document.models[0].comment, "typed before the download");
  EXPECT_TRUE(document.isModified()) << "models the file does not hold";
  view->Undo();
  EXPECT_EQ(document.models[0].packCount, atStart.models[0].packCount);
  EXPECT_EQ(Comment()->toPlainText(), QStringLiteral("typed before the download"))
      << "the comment comes back with the undo";
  view->Undo();
  EXPECT_EQ(static_cast<const SpecSet&>(document), atStart);
  EXPECT_FALSE(document.isModified());
}

TEST_F(DeviceReplugTest, AReplugDownloadThatChangesNothingLeavesTheDocumentClean) {
  StartDevice("2.0");
  OpenWithFinder();
  const int steps = view->undoStack().count();
  device->HangUp();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->deviceLink.connected(); }, 5000));
  std::string error;
  ASSERT_TRUE(device->Replug(&error)) << error;
  prompts = FakePrompts();
  prompts.yesNoAnswers = {true};
  view->OnRescanDevice();
  EXPECT_TRUE(view->deviceLink.connected());
  EXPECT_FALSE(document.isModified());
  EXPECT_EQ(view->undoStack().count(), steps) << "nothing to undo";
}

// The question about a device that has gone away is taken back: answering it cannot start a download
// from a device that is not there.
TEST_F(DeviceReplugTest, TheDownloadQuestionClosesWhenTheDeviceGoesAway) {
  StartDevice("2.0");
  OpenWithFinder();
  device->HangUp();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->deviceLink.connected(); }, 5000));
  const SpecSet before = document;
  std::string error;
  ASSERT_TRUE(device->Replug(&error)) << error;
  prompts = FakePrompts();
  prompts.yesNoAnswers = {true};
  int requestsAfterQuestion = -1;
  QString gone;
  prompts.whileShown = [&](const QString& what) {
    if (!what.startsWith(QStringLiteral("yesno:"))) return;
    const std::string path = device->path();
    device->HangUp();
    // The window's event loop runs while the box is open: it notices the unplug there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return DeviceLabel() == kNoDevice; }, 5000));
    gone = GoneMessage(path);
    requestsAfterQuestion = device->WithDevice([](sim::SimDevice& d) { return d.transactions(); });
  };
  view->OnRescanDevice();
  ASSERT_GE(requestsAfterQuestion, 0);
  EXPECT_EQ(device->WithDevice([](sim::SimDevice& d) { return d.transactions(); }), requestsAfterQuestion);
  EXPECT_EQ(static_cast<const SpecSet&>(document), before);
  EXPECT_FALSE(document.isModified());
  EXPECT_EQ(prompts.warnings, QStringList{gone}) << "the unplug, and no failed download";
  EXPECT_EQ(DeviceLabel(), kNoDevice);
  EXPECT_TRUE(DeviceGatesClosed());
}

// Unplugged while the start-up download runs: the form shows no device, not the one that left.
TEST_F(DeviceReplugTest, AnUnplugDuringTheStartUpDownloadLeavesTheNoDeviceState) {
  StartDevice("2.0");
  BreakDevice("hangup=13");  // identification, the selection, then two models and a select
  const SpecSet before = document;
  OpenWithFinder();
  QTest::qWait(0);
  EXPECT_EQ(DeviceLabel(), kNoDevice);
  EXPECT_TRUE(DeviceGatesClosed());
  EXPECT_FALSE(view->deviceLink.connected());
  EXPECT_EQ(static_cast<const SpecSet&>(document), before);
}

// The upload reads the device's models and says what will change before it writes anything; after
// キャンセル nothing more is sent.
TEST_F(DeviceReplugTest, TheUploadSaysWhatChangesBeforeAnythingIsWritten) {
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    view.reset();
    device.reset();
    prompts = FakePrompts();
    StartDevice("2.0");
    OpenWithFinder();
    // Two edits of the downloaded models: a limit of model #02 and the name of model #03 (a shorter one,
    // so that bytes of the old name stay behind its NUL).
    ChooseModel(1);
    ChooseStep(2);
    Edit(1025)->setText(QStringLiteral("25.0"));
    Click(1034);
    ChooseModel(2);
    Edit(1029)->setText(QStringLiteral("RENAMED"));
    Click(1039);
    prompts = FakePrompts();
    const auto images = [this] {
      return device->WithDevice([](sim::SimDevice& d) {
        std::vector<sim::ModelImage> all;
        for (int slot = 0; slot < kMaxModels; ++slot) all.push_back(d.modelImage(slot));
        return all;
      });
    };
    const auto transactions = [this] { return device->WithDevice([](sim::SimDevice& d) { return d.transactions(); }); };
    const auto imagesBefore = images();
    const ModelSpec oldSecond = device->WithDevice([](sim::SimDevice& d) { return d.model(1); });
    const QString oldLimit = QString::fromStdString(FormatFloatExact(oldSecond.steps[2].currentHigh, 1));
    const QString oldName = FromShiftJis(device->WithDevice([](sim::SimDevice& d) { return d.model(2); }).NameText());
    const int selectionBefore = device->WithDevice([](sim::SimDevice& d) { return d.selectedModel(); });
    int whenAsked = -1;
    prompts.whileShown = [&](const QString& what) {
      if (!what.startsWith(QStringLiteral("okcancel:"))) return;
      whenAsked = transactions();
      EXPECT_EQ(images(), imagesBefore) << "nothing written before the answer";
    };
    prompts.okCancelAnswers = {ok};
    Click(1035);
    ASSERT_EQ(prompts.log.filter(QStringLiteral("okcancel:")).size(), 1);
    EXPECT_EQ(prompts.log.value(0), QString::fromUtf8("progress: 装置の機種を読み込んで比較しています..."));
    EXPECT_EQ(prompts.log.value(1), QString::fromUtf8("okcancel: 全ての機種を書き込みます。よろしいですか?\n\n"
                                                      "2 機種 3 項目が変わります（装置 → 書き込む内容）"));
    ASSERT_EQ(prompts.detailTexts.size(), 1);
    const QStringList lines = prompts.detailTexts[0].split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 21) << "one line per slot that stays, one per change";
    EXPECT_EQ(lines.filter(QString::fromUtf8("変更なし")).size(), 18);
    EXPECT_EQ(lines.value(1).left(4), QStringLiteral("#02 "));
    EXPECT_TRUE(lines.value(1).endsWith(QString::fromUtf8("step 3  電流上限 ") + oldLimit + QString::fromUtf8(" → 25.0")))
        << lines.value(1).toStdString();
    EXPECT_TRUE(lines.value(2).endsWith(QString::fromUtf8("名称 \"") + oldName + QString::fromUtf8("\" → \"RENAMED\"")))
        << lines.value(2).toStdString();
    // The bytes after the new name's NUL are the old name's, and go to the device too.
    EXPECT_TRUE(lines.value(3).contains(QString::fromUtf8("名称の NUL 以降のバイト"))) << lines.value(3).toStdString();
    EXPECT_EQ(device->WithDevice([](sim::SimDevice& d) { return d.selectedModel(); }), selectionBefore);
    if (!ok) {
      EXPECT_EQ(transactions(), whenAsked) << "nothing sent after キャンセル";
      EXPECT_EQ(images(), imagesBefore);
      EXPECT_EQ(prompts.warnings, QStringList{QString::fromUtf8("中止しました")});
    } else {
      EXPECT_EQ(prompts.log.filter(QStringLiteral("progress:")).size(), 2);
      EXPECT_EQ(prompts.warnings, QStringList{QString::fromUtf8("書き込みました")});
      EXPECT_EQ(device->WithDevice([](sim::SimDevice& d) { return d.model(2); }).NameText(), "RENAMED");
    }
  }
}

// An unplug anywhere in the read before the upload's question is told once, and that nothing was written.
TEST_F(DeviceReplugTest, AnUnplugDuringTheReadBeforeTheUploadIsTold) {
  for (const int request : {0, 1, 2, 5, 40}) {
    SCOPED_TRACE(request);
    view.reset();
    device.reset();
    prompts = FakePrompts();
    StartDevice("2.0");
    OpenWithFinder();
    const QString port = QString::fromStdString(device->path());
    prompts = FakePrompts();
    BreakDevice("hangup=" + std::to_string(request));
    Click(1035);
    EXPECT_EQ(prompts.warnings,
              (QStringList{QString::fromUtf8("装置との接続が切れました (%1)。装置を接続し直してください。").arg(port),
                           QString::fromUtf8("装置の機種は書き換えていません。")}));
    EXPECT_TRUE(prompts.log.filter(QStringLiteral("okcancel:")).isEmpty());
  }
}

// With nothing to change the question says so; a device that cannot be read is named in it, and the
// user may still write.
TEST_F(DeviceReplugTest, TheUploadQuestionSaysWhenNothingChangesOrTheDeviceCannotBeRead) {
  StartDevice("2.0");
  OpenWithFinder();
  prompts = FakePrompts();
  prompts.okCancelAnswers = {false};
  Click(1035);
  EXPECT_EQ(prompts.log.value(1), QString::fromUtf8("okcancel: 全ての機種を書き込みます。よろしいですか?\n\n"
                                                    "装置の機種はすでにこの内容です。書き込んでも変わりません。"));
  EXPECT_EQ(prompts.detailTexts.value(0).split(QLatin1Char('\n')).filter(QString::fromUtf8("変更なし")).size(), 20);

  prompts = FakePrompts();
  BreakDevice("drop-after=6");  // the read stops in its second model; then nothing answers
  view->deviceLink.setTimeout(std::chrono::milliseconds(100));
  view->deviceLink.setWriteTimeout(std::chrono::milliseconds(100));
  prompts.okCancelAnswers = {false};
  Click(1035);
  const QStringList asked = prompts.log.filter(QStringLiteral("okcancel:"));
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].startsWith(QString::fromUtf8("okcancel: 全ての機種を書き込みます。よろしいですか?\n\n"
                                                    "装置の機種と比較できませんでした: ")))
      << asked[0].toStdString();
  EXPECT_EQ(prompts.detailTexts, QStringList{QString()});
  EXPECT_EQ(prompts.warnings, QStringList{QString::fromUtf8("中止しました")});
}

TEST_F(DeviceReplugTest, ADeviceStillBootingAtStartUpBecomesUsableWithoutARestart) {
  StartDevice("2.0");
  device->WithDevice([](sim::SimDevice& d) { d.SetFault(sim::SimFault{sim::SimFault::Kind::Silent}); });
  document.models[0] = ModelWithSteps({1});
  document.models[0].steps[0].method = 5;  // "SW WAIT": not offered until the device says 2.0
  const SpecSet before = document;
  OpenWithFinder();
  EXPECT_EQ(prompts.warnings.size(), 1);
  EXPECT_TRUE(DeviceGatesClosed());
  EXPECT_EQ(Combo(1028)->count(), 5);
  EXPECT_EQ(Combo(1028)->currentIndex(), -1);

  device->WithDevice([](sim::SimDevice& d) { d.SetFault(sim::SimFault{}); });
  prompts = FakePrompts();
  prompts.yesNoAnswers = {false};
  view->OnRescanDevice();
  EXPECT_TRUE(DeviceGatesOpen());
  EXPECT_EQ(DeviceLabel(), QStringLiteral("ABC ver2.0"));
  EXPECT_EQ(static_cast<const SpecSet&>(document), before);
  // The firmware's methods are offered now, and the step shows its own.
  EXPECT_EQ(Combo(1028)->count(), 6);
  EXPECT_EQ(Combo(1028)->currentIndex(), 5);
  EXPECT_EQ(Combo(1070)->count(), 6);
  EXPECT_EQ(Combo(1070)->placeholderText(), QString()) << "an empty reference panel shows no method";
}

// One verdict per upload: written and read back equal, or the models that differ, never both.
TEST_F(DeviceReplugTest, VerifyAfterWriteFindsTheModelsTheDeviceDidNotStore) {
  StartDevice("2.0");
  OpenWithFinder();
  view->verifyAfterWrite = true;
  prompts.okCancelAnswers = {true};
  Click(1035);
  EXPECT_EQ(prompts.warnings, QStringList{QString::fromUtf8("書き込みました")});

  // The device acknowledges the fourth model's record but does not store it: the selected model, then
  // per model a select, the selected model, the record and the selected model again.
  for (int i = 0; i < kMaxModels; ++i) document.models[static_cast<std::size_t>(i)].packCount = 700 + i;
  prompts = FakePrompts();
  prompts.okCancelAnswers = {true};
  BreakDevice("forget=" + std::to_string(RequestsOfTheReadBeforeAnUpload() + 16));
  Click(1035);
  ASSERT_EQ(prompts.warnings.size(), 1) << prompts.warnings.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(prompts.warnings[0],
            QString::fromUtf8("書き込んだ内容と装置の内容が一致しない機種があります: #04 ") +
                FromShiftJis(document.models[3].NameText()) +
                QString::fromUtf8("。書き込んだ機種: #01 #02 #03 #05 #06 #07 #08 #09 #10 #11 #12 #13 #14 #15 #16 #17 "
                                  "#18 #19 #20。"));
}

// A restart after the device named the selected model and before the record sends the record to model
// #01: the question after the record sees it, model #01 is written again, and the message names what
// may have changed.
TEST_F(DeviceReplugTest, AnUploadSeesADeviceThatRestartedAndRepairsModelOne) {
  StartDevice("2.0");
  OpenWithFinder();
  const SpecSet before = document;
  for (int i = 0; i < kMaxModels; ++i) document.models[static_cast<std::size_t>(i)].packCount = 700 + i;
  prompts = FakePrompts();
  prompts.okCancelAnswers = {true};
  // After the fourth model's selection was asked.
  BreakDevice("reset=" + std::to_string(RequestsOfTheReadBeforeAnUpload() + 15));
  Click(1035);
  ASSERT_EQ(prompts.warnings.size(), 1);
  EXPECT_EQ(prompts.warnings[0],
            QString::fromUtf8("装置が再起動した可能性があります。機種 #04 ") +
                FromShiftJis(document.models[3].NameText()) +
                QString::fromUtf8(" を書き込めませんでした。書き込みを中止しました。"
                                  "書き込んだ機種: #01 #02 #03。書き込まれたか分からない機種: #04。"));
  for (int i = 0; i < kMaxModels; ++i) {
    SCOPED_TRACE(i);
    const SpecSet& expected = i < 3 ? static_cast<const SpecSet&>(document) : before;
    EXPECT_EQ(Image(i), EncodeModelRecord(expected.models[static_cast<std::size_t>(i)]));
  }
}

TEST_F(DeviceReplugTest, ASlowChattyOrFragmentedDeviceStillWorksWhole) {
  for (const char* fault : {"noise", "fragment", "slow-ack=300"}) {
    SCOPED_TRACE(fault);
    view.reset();
    line.reset();
    prompts = FakePrompts();
    StartLine("2.0");  // whose pauses take no time; the pseudo-terminal meets them in the device sweep
    BreakDevice(fault);
    Open();
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(DeviceGatesOpen());
    for (int i = 0; i < kMaxModels; ++i) document.models[static_cast<std::size_t>(i)].packCount = 300 + i;
    prompts.okCancelAnswers = {true};
    Click(1035);
    EXPECT_EQ(prompts.warnings, QStringList{QString::fromUtf8("書き込みました")});
    for (int i = 0; i < kMaxModels; ++i) {
      EXPECT_EQ(Image(i), EncodeModelRecord(document.models[static_cast<std::size_t>(i)])) << i;
    }
  }
}

}  // namespace
}  // namespace vordane::test
