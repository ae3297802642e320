// Transfers over a real pseudo-terminal, through the serial port transport, against the simulator in
// each of its fault modes: nothing waits past the time-out, no model is half overwritten, no success
// is claimed after a failure.
#include <gtest/gtest.h>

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
  std::int32_t selected() { return simulator->WithDevice([](sim::SimDevice& d) { return d.selectedModel(); }); }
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
  ASSERT_EQ(WriteAllModels(rig.link, upload), TransferResult::Done);
  EXPECT_EQ(rig.image(19), EncodeModelRecord(upload.models[19]));
  EXPECT_EQ(rig.selected(), 7);
}

TEST(PtyTransfer, ExtraBytesAfterEveryReplyDoNotShiftTheFraming) {
  PtyRig rig(Fault("extra-bytes"));
  SpecSet set;
  ASSERT_EQ(ReadAllModels(rig.link, set), TransferResult::Done);
  for (int i = 0; i < kMaxModels; ++i) EXPECT_EQ(EncodeModelRecord(set.models[static_cast<std::size_t>(i)]), rig.image(i));
  ASSERT_EQ(WriteAllModels(rig.link, NumberedModels()), TransferResult::Done);
  EXPECT_EQ(rig.reporter.messages, std::vector<std::string>{"書き込みました"});
}

TEST(PtyTransfer, SilentDeviceFailsWithinTheTimeOutAndChangesNothing) {
  PtyRig rig(Fault("silent"));
  const auto start = std::chrono::steady_clock::now();
  SpecSet set;
  set.models[0].SetNameText("KEEP");
  const SpecSet before = set;
  EXPECT_EQ(ReadAllModels(rig.link, set), TransferResult::Failed);
  EXPECT_EQ(set, before);
  EXPECT_EQ(WriteAllModels(rig.link, set), TransferResult::Failed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kNoHang);
  EXPECT_EQ(std::count(rig.reporter.messages.begin(), rig.reporter.messages.end(), "書き込みました"), 0);
  EXPECT_EQ(rig.image(0), EncodeModelRecord(sim::DefaultModels().models[0]));
}

TEST(PtyTransfer, ShortAcknowledgementStopsAtTheFirstWrite) {
  PtyRig rig(Fault("short-ack"));
  EXPECT_EQ(WriteAllModels(rig.link, NumberedModels()), TransferResult::Failed);
  ASSERT_EQ(rig.reporter.messages.size(), 2u);
  EXPECT_EQ(rig.reporter.messages[0], "error SetUSBTool Rx");
  EXPECT_NE(rig.reporter.messages[1].find("#01"), std::string::npos) << "names the model";
  EXPECT_EQ(rig.image(0), EncodeModelRecord(sim::DefaultModels().models[0])) << "no record was sent";
}

TEST(PtyTransfer, DownloadThatLosesTheDeviceChangesNoModel) {
  // 0x04, then 0x82/0x07 for models 0 and 1; the select of model 2 gets no answer.
  PtyRig rig(Fault("drop-after=5"));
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
  // The select of model 1 is answered, its record query is not.
  PtyRig rig(Fault("drop-after=4"));
  SpecSet set;
  set.models[1].SetNameText("KEEP");
  const ModelSpec untouched = set.models[1];
  EXPECT_EQ(ReadAllModels(rig.link, set), TransferResult::Failed);
  EXPECT_EQ(set.models[1], untouched);
  EXPECT_EQ(rig.reporter.messages.size(), 1u) << "a failed query has no write error of its own";
}

TEST(PtyTransfer, UploadThatLosesTheDeviceNeverClaimsSuccess) {
  // 0x04, then models 0 and 1 (four writes); the select of model 2 gets no answer.
  PtyRig rig(Fault("drop-after=5"));
  const SpecSet upload = NumberedModels();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WriteAllModels(rig.link, upload), TransferResult::Failed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kNoHang);
  EXPECT_EQ(rig.image(1), EncodeModelRecord(upload.models[1]));
  EXPECT_EQ(rig.image(3), EncodeModelRecord(sim::DefaultModels().models[3]));
  ASSERT_EQ(rig.reporter.messages.size(), 2u);
  EXPECT_EQ(rig.reporter.messages[0], "error SetUSBTool Rx");
  EXPECT_NE(rig.reporter.messages[1].find("#03 NEW2"), std::string::npos);
}

}  // namespace
}  // namespace vordane::test
