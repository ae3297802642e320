// Download and upload against an in-memory simulated device: the exact wire sequences, what changes
// in the spec set and in the device, and the questions and messages.
#include <gtest/gtest.h>

#include "device/model_record.h"
#include "device/model_transfer.h"
#include "sim/default_models.h"
#include "spec/little_endian.h"
#include "tests/device/device_test_support.h"

namespace vordane::test {
namespace {

struct Rig {
  RecordingReporter reporter;
  DeviceLink link{reporter};
  sim::SimDevice device;
  MemoryTransport& transport = AttachSimulated(link, device);
};

// 0x04, then 0x82 n and `transfer` for each model, then 0x82 with the saved selection.
void ExpectSequence(const MemoryTransport& transport, int models, std::uint8_t transfer, std::int32_t saved) {
  const auto& writes = transport.writes();
  ASSERT_EQ(writes.size(), static_cast<std::size_t>(2 + 2 * models));
  EXPECT_EQ(writes.front(), Bytes({0x04, 0, 4, 0}));
  for (int i = 0; i < models; ++i) {
    const auto& select = writes[static_cast<std::size_t>(1 + 2 * i)];
    EXPECT_EQ(select, Bytes({0x82, 0, 4, 0, i, 0, 0, 0}));
    const auto& record = writes[static_cast<std::size_t>(2 + 2 * i)];
    EXPECT_EQ(record[0], transfer);
    EXPECT_EQ(record.size(), transfer == 0x85 ? 1076u : 4u);
  }
  std::vector<std::uint8_t> restore = Bytes({0x82, 0, 4, 0});
  AppendLE(restore, saved);
  EXPECT_EQ(writes.back(), restore);
}

TEST(ReadAllModels, ReadsEveryModelAndRestoresTheSelection) {
  Rig rig;
  rig.device.SetSelectedModel(7);
  SpecSet set;
  set.models[4].comment = "コメント";
  std::vector<int> progress;
  EXPECT_EQ(ReadAllModels(rig.link, set, [&](int model, int count) {
              EXPECT_EQ(count, 20);
              progress.push_back(model);
              return true;
            }),
            TransferResult::Done);
  ExpectSequence(rig.transport, 20, 0x07, 7);
  EXPECT_EQ(rig.device.selectedModel(), 7);
  EXPECT_EQ(progress.size(), 20u);
  const SpecSet expected = sim::DefaultModels();
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(EncodeModelRecord(set.models[static_cast<std::size_t>(i)]), rig.device.modelImage(i));
  }
  EXPECT_EQ(set.models[4].comment, "コメント");
  EXPECT_EQ(set.models[0].NameText(), expected.models[0].NameText());
  EXPECT_TRUE(rig.reporter.messages.empty());
}

TEST(ReadAllModels, OnlyTheModelsInUse) {
  Rig rig;
  SpecSet set;
  set.modelCount = 10;
  EXPECT_EQ(ReadAllModels(rig.link, set), TransferResult::Done);
  ExpectSequence(rig.transport, 10, 0x07, 0);
  EXPECT_EQ(set.modelCount, 10);
  EXPECT_EQ(set.models[10], ModelSpec{});
}

TEST(ReadAllModels, CancelStopsAfterTheModelChangesNothingAndStillRestores) {
  Rig rig;
  rig.device.SetSelectedModel(5);
  SpecSet set;
  EXPECT_EQ(ReadAllModels(rig.link, set, [](int model, int) { return model < 2; }), TransferResult::Cancelled);
  EXPECT_EQ(rig.device.selectedModel(), 5);
  EXPECT_EQ(set, SpecSet{});
  EXPECT_EQ(rig.reporter.messages, std::vector<std::string>{"読み込みを中止しました。機種は読み込む前のままです。"});
}

TEST(WriteAllModels, AsksWritesEveryModelRestoresAndSaysSo) {
  Rig rig;
  rig.device.SetSelectedModel(7);
  SpecSet set;
  for (int i = 0; i < 20; ++i) set.models[static_cast<std::size_t>(i)].SetNameText("M" + std::to_string(i));
  set.models[0].comment = "never sent";
  EXPECT_EQ(WriteAllModels(rig.link, set), TransferResult::Done);
  EXPECT_EQ(rig.reporter.questions, std::vector<std::string>{"全ての機種を書き込みます。よろしいですか?"});
  ExpectSequence(rig.transport, 20, 0x85, 7);
  for (int i = 0; i < 20; ++i) {
    const auto& request = rig.transport.writes()[static_cast<std::size_t>(2 + 2 * i)];
    const ModelRecord sent = EncodeModelRecord(set.models[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), request.begin() + 4));
    EXPECT_EQ(rig.device.modelImage(i), sent);
  }
  EXPECT_EQ(rig.device.selectedModel(), 7);
  EXPECT_EQ(rig.reporter.messages, std::vector<std::string>{"書き込みました"});
}

TEST(WriteAllModels, CancelAtTheQuestionSendsNothing) {
  Rig rig;
  rig.reporter.answer = false;
  EXPECT_EQ(WriteAllModels(rig.link, SpecSet{}), TransferResult::Declined);
  EXPECT_TRUE(rig.transport.writes().empty());
  EXPECT_EQ(rig.reporter.messages, std::vector<std::string>{"中止しました"});
}

TEST(WriteAllModels, TenModelsAndReservedBytesGoBackUnchanged) {
  Rig rig;
  ModelRecord image = rig.device.modelImage(2);
  PutLE<std::int32_t>(image.data() + 1068, 0x0BADF00D);
  SpecSet onDevice = sim::DefaultModels();
  DecodeModelRecord(image, onDevice.models[2]);
  rig.device.SetModels(onDevice);

  SpecSet set;
  set.modelCount = 10;
  ASSERT_EQ(ReadAllModels(rig.link, set), TransferResult::Done);
  const ModelRecord before = rig.device.modelImage(2);
  rig.transport.DiscardInput();
  const std::size_t downloadWrites = rig.transport.writes().size();
  ASSERT_EQ(WriteAllModels(rig.link, set), TransferResult::Done);
  EXPECT_EQ(rig.transport.writes().size() - downloadWrites, 22u);
  EXPECT_EQ(rig.device.modelImage(2), before);
  EXPECT_EQ(GetLE<std::int32_t>(rig.device.modelImage(2).data() + 1068), 0x0BADF00D);
}

TEST(WriteTargetRemovalNg, ChangesOnlyTheFirstField) {
  Rig rig;
  ASSERT_TRUE(rig.link.ReadDeviceOptions());
  const DeviceOptions before = rig.device.options();
  ASSERT_TRUE(WriteTargetRemovalNg(rig.link, true));
  DeviceOptions expected = before;
  expected.TargetRemovalNg = 1;
  EXPECT_EQ(rig.device.options(), expected);
  ASSERT_TRUE(WriteTargetRemovalNg(rig.link, false));
  EXPECT_EQ(rig.device.options(), before);
}

}  // namespace
}  // namespace vordane::test
