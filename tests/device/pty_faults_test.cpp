// Transfers over a real pseudo-terminal, through the serial port transport, against the simulator in
// each of its fault modes: nothing waits past the time-out, no model is half overwritten, no success
// is claimed after a failure.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>

#include "device/model_record.h"
#include "device/model_transfer.h"
#include "sim/default_models.h"
#include "tests/device/device_test_support.h"

namespace vordane::test {
namespace {

// Far above the 200 ms time-out per failed exchange, far below a hang.
constexpr auto kNoHang = std::chrono::seconds(10);

struct PtyRig {
  explicit PtyRig(std::optional<sim::SimFault> fault = std::nullopt) {
    sim::SimDevice device;
    device.SetSelectedModel(7);
    if (fault) device.SetFault(*fault);
    simulator = sim::PtySimulator::Start(std::move(device));
    EXPECT_TRUE(simulator);
    AttachPty(link, *simulator);
  }
  std::int32_t selected() {
    return simulator->WithDevice([](sim::SimDevice& d) { return d.selectedModel(); });
  }
  ModelRecord image(int slot) {
    return simulator->WithDevice([slot](sim::SimDevice& d) { return d.modelImage(slot); });
  }

  std::unique_ptr<sim::PtySimulator> simulator;
  RecordingReporter reporter;
  DeviceLink link{reporter};
};

sim::SimFault Fault(const char* text) { return *sim::ParseSimFault(text); }

SpecSet NumberedModels() {
  SpecSet set;
  for (int i = 0; i < kMaxModels; ++i) {
    auto& model = set.models[static_cast<std::size_t>(i)];
    model.SetNameText("NEW" + std::to_string(i));
    model.packCount = 1000 + i;
  }
  return set;
}

TEST(PtyTransfer, DownloadAndUploadOverAPseudoTerminal) {
  PtyRig rig;
  rig.link.Identify();
  EXPECT_TRUE(rig.link.identified());
  SpecSet set;
  ASSERT_EQ(ReadAllModels(rig.link, set), TransferResult::Done);
  EXPECT_EQ(set.models[0].NameText(), sim::DefaultModels().models[0].NameText());
  const SpecSet upload = NumberedModels();
  ASSERT_EQ(WriteAllModels(rig.link, upload, false).result, TransferResult::Done);
  EXPECT_EQ(rig.image(19), EncodeModelRecord(upload.models[19]));
  EXPECT_EQ(rig.selected(), 7);
}

// Bytes behind a reply may be the tail of a reply that junk pushed back: no such reply is trusted, and
// nothing is taken or claimed.
TEST(PtyTransfer, ExtraBytesAfterTheRepliesFailTheTransfersWithoutChangingAnything) {
  PtyRig rig(Fault("extra-bytes"));
  SpecSet set;
  const SpecSet before = set;
  EXPECT_EQ(ReadAllModels(rig.link, set), TransferResult::Failed);
  EXPECT_EQ(set, before);
  EXPECT_EQ(WriteAllModels(rig.link, NumberedModels(), false).result, TransferResult::Failed);
  for (int i = 0; i < kMaxModels; ++i)
    EXPECT_EQ(rig.image(i), EncodeModelRecord(sim::DefaultModels().models[static_cast<std::size_t>(i)]));
}

// A reply that comes after its time-out must not answer the next request: the link waits until the
// line has been quiet for the write time-out and drops what came, and the trace says so.
TEST(PtyTransfer, AReplyAfterItsTimeOutIsDroppedNotTakenAsTheNextOne) {
  QTemporaryDir folder;
  const std::string trace = folder.filePath(QStringLiteral("trace.txt")).toStdString();
  RecordingReporter reporter;
  DeviceLink link{reporter};
  int error = 0;
  ASSERT_TRUE(link.StartTrace(trace, error));
  sim::SimDevice device;
  device.SetSelectedModel(7);  // the late reply: 07 00 00 00
  device.SetFault(Fault("late=1:400"));
  const auto simulator = sim::PtySimulator::Start(std::move(device));
  ASSERT_TRUE(simulator);
  AttachPty(link, *simulator);
  link.setTimeout(std::chrono::milliseconds(200));
  link.setWriteTimeout(std::chrono::milliseconds(300));
  EXPECT_EQ(link.ReadCurrentModel(), std::nullopt);
  EXPECT_EQ(link.GetLogCount(), 0) << "its own reply, not the late one";
  QFile file(QString::fromStdString(trace));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("waiting until the line has been quiet for 300 ms"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("the line is quiet; 4 late bytes dropped"))) << text.toStdString();
}

TEST(PtyTransfer, SilentDeviceFailsWithinTheTimeOutAndChangesNothing) {
  PtyRig rig(Fault("silent"));
  const auto start = std::chrono::steady_clock::now();
  SpecSet set;
  set.models[0].SetNameText("KEEP");
  const SpecSet before = set;
  EXPECT_EQ(ReadAllModels(rig.link, set), TransferResult::Failed);
  EXPECT_EQ(set, before);
  EXPECT_EQ(WriteAllModels(rig.link, set, false).result, TransferResult::Failed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kNoHang);
  EXPECT_EQ(rig.image(0), EncodeModelRecord(sim::DefaultModels().models[0]));
}

TEST(PtyTransfer, ShortAcknowledgementStopsAtTheFirstWrite) {
  PtyRig rig(Fault("short-ack"));
  EXPECT_EQ(WriteAllModels(rig.link, NumberedModels(), false).result, TransferResult::Failed);
  ASSERT_EQ(rig.reporter.messages.size(), 2u);
  EXPECT_EQ(rig.reporter.messages[0], "error SetUSBTool Rx");
  EXPECT_EQ(rig.reporter.messages[1],
            "機種 #01 NEW0 を書き込めませんでした。書き込みを中止しました。装置の機種は書き換えていません。");
  EXPECT_EQ(rig.image(0), EncodeModelRecord(sim::DefaultModels().models[0])) << "no record was sent";
}

TEST(PtyTransfer, DownloadThatLosesTheDeviceChangesNoModel) {
  // 0x04, then 0x82/0x04/0x07/0x04 for models 0 and 1; the select of model 2 gets no answer.
  PtyRig rig(Fault("drop-after=9"));
  SpecSet set;
  set.models[1].SetNameText("READ");
  set.models[2].SetNameText("KEEP");
  set.models[2].packCount = 77;
  const SpecSet before = set;
  EXPECT_EQ(ReadAllModels(rig.link, set), TransferResult::Failed);
  EXPECT_EQ(set, before) << "model 1 arrived whole, but the download did not";
  ASSERT_EQ(rig.reporter.messages.size(), 2u) << "the write error once, then which model";
  EXPECT_EQ(rig.reporter.messages[0], "error SetUSBTool Rx");
  EXPECT_NE(rig.reporter.messages[1].find("#03"), std::string::npos);
  EXPECT_NE(rig.reporter.messages[1].find("機種は読み込む前のままです。"), std::string::npos);
}

TEST(PtyTransfer, RecordThatDoesNotArriveLeavesItsModelUnchanged) {
  // The select of model 1 and the question whether it was made are answered, its record query is not.
  PtyRig rig(Fault("drop-after=7"));
  SpecSet set;
  set.models[1].SetNameText("KEEP");
  const ModelSpec untouched = set.models[1];
  EXPECT_EQ(ReadAllModels(rig.link, set), TransferResult::Failed);
  EXPECT_EQ(set.models[1], untouched);
  EXPECT_EQ(rig.reporter.messages.size(), 1u) << "a failed query has no write error of its own";
}

TEST(PtyTransfer, UploadThatLosesTheDeviceNeverClaimsSuccess) {
  // 0x04, then models 0 and 1 (eight requests); the select of model 2 gets no answer.
  PtyRig rig(Fault("drop-after=9"));
  const SpecSet upload = NumberedModels();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WriteAllModels(rig.link, upload, false).result, TransferResult::Failed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kNoHang);
  EXPECT_EQ(rig.image(1), EncodeModelRecord(upload.models[1]));
  EXPECT_EQ(rig.image(3), EncodeModelRecord(sim::DefaultModels().models[3]));
  ASSERT_EQ(rig.reporter.messages.size(), 2u);
  EXPECT_EQ(rig.reporter.messages[0], "error SetUSBTool Rx");
  EXPECT_EQ(rig.reporter.messages[1],
            "機種 #03 NEW2 を書き込めませんでした。書き込みを中止しました。書き込んだ機種: #01 #02。");
}

}  // namespace
}  // namespace vordane::test
