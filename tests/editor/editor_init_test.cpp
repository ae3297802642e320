/*
 * Drives the editor form through its numbered widgets against a simulated device and scripted
 * prompts. A device has to be started before Open, because the connection, the version check and
 * the download all happen while the form opens. The later tests go on from that state to the log
 * viewer, the option box and the upload, and use WithDevice to see what the device holds
 * afterwards.
 */
#include "device/model_record.h"
#include "sim/default_models.h"
#include "text/shift_jis.h"
#include "tests/editor/editor_fixture.h"

namespace vordane::test {
namespace {

TEST_F(EditorTest, WithoutADeviceTheFormListsTheDocumentAndClosesEveryGate) {
  Open();
  QStringList expected;
  // Numbers are padded to two digits and the names are empty, so the entries run from "#01 " to
  // "#20 " with the space left at the end.
  for (int i = 1; i <= 20; ++i) expected.append(QStringLiteral("#%1 ").arg(i, 2, 10, QLatin1Char('0')));
  EXPECT_EQ(Items(1001), expected);
  EXPECT_EQ(Combo(1001)->currentIndex(), 0);
  EXPECT_EQ(List(1002)->count(), 0);
  // Upload, paste, log viewer, reference copy and target removal each need something that is
  // absent here: a device, a copied model or a reference file.
  for (const int id : {1035, 1038, 1043, 1076, 1077}) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_EQ(Combo(1028)->count(), 5);
  EXPECT_EQ(Combo(1070)->count(), 5);
  EXPECT_EQ(view->controls().get<QLabel>(1000)->text(), QStringLiteral("-------------------------"));
}

TEST_F(EditorTest, FirmwareVersionOpensItsGates) {
  struct Case {
    const char* version;
    std::int32_t option;
    bool logViewer;
    bool targetRemoval;
    bool targetRemovalChecked;
    int methods;
  };
  // Version and option vary separately: 1.8 with option 1 and 0 shows that the box follows the
  // device, 1.79 that its gate stays shut, and 2.0 that the method list gains a sixth entry.
  const Case cases[] = {
      {"1.8", 1, true, true, true, 5},
      {"1.8", 0, true, true, false, 5},
      {"1.79", 1, true, false, false, 5},  // below the 1.79 threshold as a single: the option is not read
      {"2.0", 1, true, true, true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // The view of the round before goes first, then its device, so that StartDevice and Open begin
    // afresh with the next version.
    view.reset();
    device.reset();
    prompts = FakePrompts();
    StartDevice(c.version, c.option);
    Open();
    EXPECT_EQ(view->controls().get<QLabel>(1000)->text(), QStringLiteral("ABC ver") + QString::fromLatin1(c.version));
    EXPECT_TRUE(Enabled(1035));
    EXPECT_EQ(Enabled(1043), c.logViewer);
    EXPECT_EQ(Enabled(1077), c.targetRemoval);
    EXPECT_EQ(Check(1077)->isChecked(), c.targetRemovalChecked);
    EXPECT_EQ(Combo(1028)->count(), c.methods);
    EXPECT_EQ(Combo(1070)->count(), c.methods);
    if (c.methods == 6) {
      EXPECT_EQ(Combo(1028)->itemText(5), QStringLiteral("SW WAIT"));
    }
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join(QLatin1Char('|')).toStdString();
  }
}

// A version that is not a positive number is no device: one message, no download, every gate closed.
TEST_F(EditorTest, AVersionThatIsNoNumberIsNoDevice) {
  StartDevice("V2.0", 1);
  // A name that the document alone holds: a download would overwrite it, and the comparison with
  // the copy would fail.
  document.models[0].SetNameText("MINE");
  const SpecSet before = document;
  Open();
  EXPECT_EQ(prompts.warnings,
            QStringList{QString::fromUtf8("装置のポート %1 から応答がありません。装置なしで続けます。")
                            .arg(QString::fromStdString(device->path()))});
  EXPECT_FALSE(Enabled(1035));
  EXPECT_FALSE(Enabled(1043));
  EXPECT_FALSE(Enabled(1077));
  EXPECT_EQ(static_cast<const SpecSet&>(document), before);
}

TEST_F(EditorTest, FoundDeviceReplacesTheModelsButNotTheComments) {
  document.models[0].comment = "kept";
  document.modelCount = 10;
  StartDevice("2.0");
  Open();
  const SpecSet deviceModels = sim::DefaultModels();
  for (int i = 0; i < 10; ++i) {
    // Comparing encoded records leaves the comment out, so model 0 can match the device's model
    // and still keep its own comment.
    EXPECT_EQ(EncodeModelRecord(document.models[static_cast<std::size_t>(i)]),
              EncodeModelRecord(deviceModels.models[static_cast<std::size_t>(i)]));
  }
  EXPECT_EQ(document.models[0].comment, "kept");
  EXPECT_EQ(document.modelCount, 10);
  EXPECT_EQ(Combo(1001)->count(), 10);
  EXPECT_EQ(Combo(1001)->currentIndex(), 0);
  EXPECT_EQ(Items(1001).value(0), QStringLiteral("#01 ") + FromShiftJis(deviceModels.models[0].NameText()));
  EXPECT_EQ(Comment()->toPlainText(), QStringLiteral("kept"));
  EXPECT_FALSE(document.isModified());  // a download is not an edit
  EXPECT_EQ(SelectedRow(1002), 0);
}

TEST_F(EditorTest, LaterInitialisationKeepsTheHeldDeviceAndTheOpenedModels) {
  StartDevice("2.0", 1);
  Open();
  SpecSet file;
  file.modelCount = 3;
  file.models[0].SetNameText("FILE");
  // Three rounds, because a method list refilled without being emptied would grow from 6 with each
  // one.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Assigning through the SpecSet base swaps the models under the same document object, which
    // the view goes on using.
    static_cast<SpecSet&>(document) = file;
    view->OnInitialUpdate();
    EXPECT_EQ(document.models[0].NameText(), "FILE");  // not replaced by the device's
    EXPECT_EQ(Items(1001).value(0), QStringLiteral("#01 FILE"));
    // The held link stays usable: every device gate stays open.
    EXPECT_TRUE(Enabled(1035));
    EXPECT_TRUE(Enabled(1043));
    EXPECT_TRUE(Enabled(1077));
    EXPECT_TRUE(Check(1077)->isChecked());
    EXPECT_EQ(Combo(1028)->count(), 6);  // never growing
    EXPECT_EQ(Combo(1070)->count(), 6);
  }
  EXPECT_TRUE(prompts.warnings.isEmpty());
}

TEST_F(EditorTest, DeviceLogButtonOpensTheViewerOnTheDocumentsModels) {
  StartDevice("1.8");
  Open();
  QString firstModelItem;
  prompts.onModal = [&](QDialog& dialog) {
    firstModelItem = dialog.findChild<QComboBox*>(QStringLiteral("1047"))->itemText(0);
  };
  Click(1043);
  EXPECT_EQ(prompts.log.filter(QStringLiteral("modal:")), QStringList{QString::fromUtf8("modal: 記録データ表示")});
  EXPECT_EQ(firstModelItem, QStringLiteral("# 1: ") + FromShiftJis(document.models[0].NameText()));
}

TEST_F(EditorTest, TargetRemovalClickWritesTheWholeBlock) {
  StartDevice("1.8", 0);
  Open();
  // Taken before the click so that the rest of the block can be compared: the box changes one
  // value from 0 to 1 and must leave the other settings as they were.
  const DeviceOptions before = device->WithDevice([](sim::SimDevice& d) { return d.options(); });
  Check(1077)->click();
  const DeviceOptions after = device->WithDevice([](sim::SimDevice& d) { return d.options(); });
  EXPECT_EQ(after.TargetRemovalNg, 1);
  EXPECT_EQ(after.deviceSettings, before.deviceSettings);
  Check(1077)->click();
  EXPECT_EQ(device->WithDevice([](sim::SimDevice& d) { return d.options().TargetRemovalNg; }), 0);
}

TEST_F(EditorTest, UploadAsksAndSendsTheDocumentsModels) {
  StartDevice("2.0");
  Open();
  // Model 7 is set after Open and differs from model 1 chosen in the form, so the last check shows
  // that neither the choice nor the upload moves the device's selection.
  device->WithDevice([](sim::SimDevice& d) { d.SetSelectedModel(7); });
  ChooseModel(1);
  ChooseStep(1);
  Edit(1024)->setText(QStringLiteral("12.5"));
  Edit(1031)->setText(QStringLiteral("250"));
  Click(1034);
  Edit(1029)->setText(QString::fromUtf8("新しい名前"));
  Click(1039);

  // A refusal first: the device must still hold its old image of model 1, which differs from the
  // edited one.
  prompts.okCancelAnswers = {false};
  Click(1035);
  EXPECT_EQ(prompts.warnings, QStringList{QString::fromUtf8("中止しました")});
  EXPECT_NE(device->WithDevice([](sim::SimDevice& d) { return d.modelImage(1); }),
            EncodeModelRecord(document.models[1]));

  // Fresh prompts drop the cancel message, so the next comparison sees the upload's message alone.
  prompts = FakePrompts();
  prompts.okCancelAnswers = {true};
  Click(1035);
  EXPECT_EQ(prompts.warnings, QStringList{QString::fromUtf8("書き込みました")});
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(device->WithDevice([i](sim::SimDevice& d) { return d.modelImage(i); }),
              EncodeModelRecord(document.models[static_cast<std::size_t>(i)]));
  }
  EXPECT_EQ(document.models[1].steps[1].currentLow, 12.5f);
  EXPECT_EQ(document.models[1].steps[1].delayMs, 250);
  EXPECT_EQ(device->WithDevice([](sim::SimDevice& d) { return d.selectedModel(); }), 7);
}

}  // namespace
}  // namespace vordane::test
