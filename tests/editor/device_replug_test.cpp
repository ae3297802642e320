// The editor against a device that behaves as a USB device does: unplugged while the program runs,
// plugged in again (found by 装置を再検索 or by the watch on the port list), still booting at start-up,
// slow, chatty or answering in pieces. Nothing hangs, nothing claims a success it did not have, and the
// document's models change only when the user says so.

#include <QTest>

#include "device/model_record.h"
#include "device/serial_port_transport.h"
#include "sim/default_models.h"
#include "sim/sim_device.h"
#include "tests/editor/editor_fixture.h"

namespace vordane::test {
namespace {

const QString kNoDevice = QStringLiteral("-------------------------");

// Finds the simulator wherever its pseudo-terminal is now, as the port list finds a device plugged in
// again under another name.
class SimulatorFinder : public DeviceFinder {
 public:
  explicit SimulatorFinder(sim::PtySimulator& simulator) : simulator_(simulator) {}
  bool Connect(DeviceLink& link) override {
    if (simulator_.hungUp()) return false;
    if (link.hasPort() && link.portPath() == simulator_.path()) return false;
    return ConnectDeviceAt(link, opener_, simulator_.path());
  }
  std::vector<std::string> PresentPorts() const override {
    if (simulator_.hungUp()) return {};
    return {simulator_.path()};
  }

 private:
  sim::PtySimulator& simulator_;
  SerialPortOpener opener_;
};

class DeviceReplugTest : public EditorTest {
 protected:
  void OpenWithFinder() { Open(std::make_unique<SimulatorFinder>(*device)); }

  ModelRecord Image(int slot) {
    return device->WithDevice([slot](sim::SimDevice& d) { return d.modelImage(slot); });
  }

  bool DeviceGatesOpen() const { return Enabled(1035) && Enabled(1043) && Enabled(1077); }
  bool DeviceGatesClosed() const { return !Enabled(1035) && !Enabled(1043) && !Enabled(1077); }
  QString DeviceLabel() const { return view->controls().get<QLabel>(1000)->text(); }
  QString GoneMessage(const std::string& path) const {
    return QString::fromUtf8("装置との接続が切れました (%1)。装置を接続し直してください。").arg(QString::fromStdString(path));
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
  EXPECT_FALSE(view->deviceLink.connected);
  EXPECT_EQ(prompts.warnings, QStringList{GoneMessage(path)});
  QTest::qWait(0);
  EXPECT_EQ(prompts.warnings.size(), 1) << "said once";
}

TEST_F(DeviceReplugTest, AnUnplugDuringTheUploadLeavesNoModelHalfWrittenAndClaimsNothing) {
  StartDevice("2.0");
  OpenWithFinder();
  SpecSet before = document;
  for (int i = 0; i < kMaxModels; ++i) document.models[static_cast<std::size_t>(i)].packCount = 900 + i;
  // The selected model, then select and write per model: the device goes during the third model.
  BreakDevice("hangup=6");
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->deviceLink.connected; }, 5000));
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->deviceLink.connected; }, 5000));
  view->CheckForDevice();
  EXPECT_FALSE(view->deviceLink.connected) << "nothing plugged in: nothing to look for";
  ASSERT_TRUE(device->Replug(&error)) << error;
  prompts = FakePrompts();
  prompts.yesNoAnswers = {true};
  view->CheckForDevice();
  EXPECT_TRUE(view->deviceLink.connected);
  EXPECT_EQ(document.models[0].packCount, 4242);
  EXPECT_EQ(Edit(1030)->text(), QStringLiteral("4242"));
  EXPECT_TRUE(document.isModified()) << "the edit made while the device was away is still unsaved";
  view->Undo();
  EXPECT_EQ(static_cast<const SpecSet&>(document), edited);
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

TEST_F(DeviceReplugTest, VerifyAfterWriteFindsTheModelsTheDeviceDidNotStore) {
  StartDevice("2.0");
  OpenWithFinder();
  view->verifyAfterWrite = true;
  prompts.okCancelAnswers = {true};
  Click(1035);
  EXPECT_EQ(prompts.warnings, (QStringList{QString::fromUtf8("書き込みました"),
                                            QString::fromUtf8("照合しました。装置の機種は書き込んだとおりです。")}));

  // The device forgets its selection after the select of the fourth model: that model's record lands in
  // slot 0, and the read-back shows both.
  for (int i = 0; i < kMaxModels; ++i) document.models[static_cast<std::size_t>(i)].packCount = 700 + i;
  prompts = FakePrompts();
  prompts.okCancelAnswers = {true};
  BreakDevice("reset=8");
  Click(1035);
  ASSERT_EQ(prompts.warnings.size(), 2);
  EXPECT_EQ(prompts.warnings[0], QString::fromUtf8("書き込みました"));
  EXPECT_TRUE(prompts.warnings[1].startsWith(QString::fromUtf8("書き込んだ内容と装置の内容が一致しない機種があります: #01 ")));
  EXPECT_TRUE(prompts.warnings[1].contains(QStringLiteral("#04 ")));
}

TEST_F(DeviceReplugTest, ASlowChattyOrFragmentedDeviceStillWorksWhole) {
  for (const char* fault : {"noise", "fragment", "slow-ack=300"}) {
    SCOPED_TRACE(fault);
    view.reset();
    device.reset();
    prompts = FakePrompts();
    StartDevice("2.0");
    BreakDevice(fault);
    OpenWithFinder();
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
