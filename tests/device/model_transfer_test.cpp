// Download and upload against an in-memory simulated device: the exact wire sequences, what changes
// in the spec set and in the device, and the questions and messages.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "device/model_record.h"
#include "device/model_transfer.h"
#include "sim/default_models.h"
#include "text/little_endian.h"
#include "tests/device/device_test_support.h"

namespace vordane::test {
namespace {

// The tests run transfers through a DeviceLink whose transport records the requests, then compare
// those requests, the simulator's models and selection, and the reporter's texts with what they
// expect. Rig's members are initialised in the order they are declared, so the reporter exists
// before the link that takes it, and the device before the transport attached to it. Two upload
// tests build the chain by hand to put a lambda between link and simulator, which drops a record
// or answers with a false selection.
struct Rig {
  RecordingReporter reporter;
  DeviceLink link{reporter};
  sim::SimDevice device;
  MemoryTransport& transport = AttachSimulated(link, device);
};

// Requests per model: 0x82 n, 0x04 (model n selected?), the record, 0x04 (still model n selected?).
constexpr int kPerModel = 4;

// Five models named M0 to M4.
SpecSet FiveModels() {
  SpecSet set;
  set.modelCount = 5;
  for (int i = 0; i < 5; ++i) set.models[static_cast<std::size_t>(i)].SetNameText("M" + std::to_string(i));
  return set;
}

// The reply a test gives in the device's place, or none to let the device answer.
using Instead = std::function<std::optional<std::vector<std::uint8_t>>(std::span<const std::uint8_t> request)>;

void AttachAnsweringInstead(DeviceLink& link, sim::SimDevice& device, Instead instead) {
  link.Attach(std::make_unique<MemoryTransport>([&device, instead](std::span<const std::uint8_t> request) {
                if (std::optional<std::vector<std::uint8_t>> reply = instead(request)) return *reply;
                std::vector<std::uint8_t> reply;
                device.Feed(request, reply);
                return reply;
              }),
              "memory");
}

// 0x04, then for each model its four requests, then 0x82 with the saved selection and 0x04 (did the
// device take it?).
void ExpectSequence(const MemoryTransport& transport, int models, std::uint8_t transfer, std::int32_t saved) {
  const auto& writes = transport.writes();
  ASSERT_EQ(writes.size(), static_cast<std::size_t>(3 + kPerModel * models));
  EXPECT_EQ(writes.front(), Bytes({0x04, 0, 4, 0}));
  for (int i = 0; i < models; ++i) {
    const std::size_t at = static_cast<std::size_t>(1 + kPerModel * i);
    EXPECT_EQ(writes[at], Bytes({0x82, 0, 4, 0, i, 0, 0, 0}));
    EXPECT_EQ(writes[at + 1], Bytes({0x04, 0, 4, 0}));
    const auto& record = writes[at + 2];
    EXPECT_EQ(record[0], transfer);
    EXPECT_EQ(record.size(), transfer == 0x85 ? 1076u : 4u);
    EXPECT_EQ(writes[at + 3], Bytes({0x04, 0, 4, 0}));
  }
  std::vector<std::uint8_t> restore = Bytes({0x82, 0, 4, 0});
  AppendLE(restore, saved);
  EXPECT_EQ(writes[writes.size() - 2], restore);
  EXPECT_EQ(writes.back(), Bytes({0x04, 0, 4, 0}));
}

TEST(ReadAllModels, ReadsEveryModelAndRestoresTheSelection) {
  Rig rig;
  rig.device.SetSelectedModel(7);
  SpecSet set;
  set.models[4].comment = "コメント";
  std::vector<int> progress;
  EXPECT_EQ(ReadAllModels(rig.link, set,
                          [&](int done, int total) {
                            EXPECT_EQ(total, 20);
                            progress.push_back(done);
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
  // The callback returns false once the third model is done, so three records have been read by
  // then and 17 have not.
  EXPECT_EQ(ReadAllModels(rig.link, set, [](int done, int) { return done < 3; }), TransferResult::Cancelled);
  EXPECT_EQ(rig.device.selectedModel(), 5);
  // The three records already read are not kept: a cancelled download leaves the set as it was.
  EXPECT_EQ(set, SpecSet{});
  EXPECT_EQ(rig.reporter.messages, std::vector<std::string>{"読み込みを中止しました。機種は読み込む前のままです。"});
}

TEST(WriteAllModels, WritesEveryModelAndRestoresTheSelection) {
  Rig rig;
  rig.device.SetSelectedModel(7);
  SpecSet set;
  for (int i = 0; i < 20; ++i) set.models[static_cast<std::size_t>(i)].SetNameText("M" + std::to_string(i));
  set.models[0].comment = "never sent";
  EXPECT_EQ(WriteAllModels(rig.link, set, false).result, TransferResult::Done);
  EXPECT_TRUE(rig.reporter.questions.empty()) << "the caller asks";
  ExpectSequence(rig.transport, 20, 0x85, 7);
  for (int i = 0; i < 20; ++i) {
    const auto& request = rig.transport.writes()[static_cast<std::size_t>(3 + kPerModel * i)];
    const ModelRecord sent = EncodeModelRecord(set.models[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), request.begin() + 4));
    EXPECT_EQ(rig.device.modelImage(i), sent);
  }
  EXPECT_EQ(rig.device.selectedModel(), 7);
  EXPECT_TRUE(rig.reporter.messages.empty()) << "the success is the caller's to announce";
}

// The read before an upload is the download's walk into a copy: the set it was given is untouched and
// nothing is reported, a failure comes back in words.
TEST(ReadDeviceModels, ReadsIntoACopyAndReportsNothing) {
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers);
    RecordingReporter reporter;
    DeviceLink link{reporter};
    link.setTimeout(kTestTimeout);
    link.setWriteTimeout(kTestTimeout);
    sim::SimDevice device;
    SpecSet like;
    like.modelCount = 3;
    for (ModelSpec& model : like.models) model.comment = "kept";
    int exchanges = 0;
    // A device that falls silent after four exchanges, in the middle of the walk.
    link.Attach(std::make_unique<MemoryTransport>([&](std::span<const std::uint8_t> request) {
                  std::vector<std::uint8_t> reply;
                  if (!answers && ++exchanges > 4) return reply;
                  device.Feed(request, reply);
                  return reply;
                }),
                "memory");
    const SpecSet before = like;
    const DeviceModels read = ReadDeviceModels(link, like);
    EXPECT_EQ(like, before);
    EXPECT_TRUE(reporter.messages.empty());
    if (answers) {
      EXPECT_EQ(read.result, TransferResult::Done);
      EXPECT_TRUE(read.failure.empty());
      for (int slot = 0; slot < 3; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        ModelSpec expected = device.model(slot);
        expected.comment = "kept";  // the device keeps no comments
        EXPECT_EQ(read.models.models[i], expected) << slot;
      }
      EXPECT_EQ(read.models.models[3], like.models[3]);
    } else {
      EXPECT_EQ(read.result, TransferResult::Failed);
      EXPECT_EQ(read.models, like);
      EXPECT_NE(read.failure.find("装置から読み込め"), std::string::npos) << read.failure;
    }
  }
}

// With the read-back, the one verdict: equal, or the slots that differ.
TEST(WriteAllModels, VerifyReadsEveryModelBackAndListsThoseThatDiffer) {
  for (const bool storesAll : {true, false}) {
    SCOPED_TRACE(storesAll);
    RecordingReporter reporter;
    DeviceLink link{reporter};
    sim::SimDevice device;
    SpecSet set;
    set.modelCount = 4;
    for (int i = 0; i < 4; ++i) set.models[static_cast<std::size_t>(i)].packCount = 100 + i;
    // A device that keeps slot 2 as it was: its write is acknowledged but not stored.
    link.Attach(std::make_unique<MemoryTransport>([&device, storesAll](std::span<const std::uint8_t> request) {
                  std::vector<std::uint8_t> reply;
                  // The slot is taken from the simulator's selection because the record request
                  // itself does not name it.
                  const bool dropped = !storesAll && request[0] == 0x85 && device.selectedModel() == 2;
                  // The two bytes are a valid acknowledgement, so the loss shows up in the
                  // read-back and not in the write.
                  if (dropped) return Bytes({0, 0});
                  device.Feed(request, reply);
                  return reply;
                }),
                "memory");
    std::vector<int> progress;
    const UploadOutcome outcome = WriteAllModels(link, set, true, [&](int done, int total) {
      // Writing and reading back count as separate steps, so 4 models give a total of 8.
      EXPECT_EQ(total, 8);
      progress.push_back(done);
      return true;
    });
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(outcome.result, storesAll ? TransferResult::Done : TransferResult::Failed);
    // Slots count from zero here, while the messages to the user number the models from #01.
    EXPECT_EQ(outcome.differing, storesAll ? std::vector<int>{} : std::vector<int>{2});
    EXPECT_TRUE(reporter.messages.empty()) << "the caller names the models that differ";
  }
}

// After each record the device must still have the slot selected. Model 0 there means a restart (the
// record went to model #01, which is written again); any other model is named as possibly written.
TEST(WriteAllModels, ASelectionThatMovedAfterARecordFailsAndNamesWhereTheRecordMayHaveGone) {
  struct Case {
    const char* what;
    std::int32_t answered;  // what the device says it has selected after the third model's record
    std::string message;
  };
  const Case cases[] = {
      {"restart", 0,
       "装置が再起動した可能性があります。機種 #03 M2 を書き込めませんでした。書き込みを中止しました。"
       "書き込んだ機種: #01 #02。書き込まれたか分からない機種: #03。"},
      {"another slot", 12,
       "装置の選択機種が #13 に変わっていました。機種 #03 M2 を書き込めませんでした。書き込みを中止しました。"
       "書き込んだ機種: #01 #02。書き込まれたか分からない機種: #03 #13。"},
      {"out of range", 0x7FFFFFFF,
       "装置の選択機種が #2147483648 に変わっていました。機種 #03 M2 を書き込めませんでした。書き込みを中止しました。"
       "書き込んだ機種: #01 #02。書き込まれたか分からない機種: #03。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingReporter reporter;
    DeviceLink link(reporter);
    sim::SimDevice device;
    int records = 0;
    bool lied = false;
    AttachAnsweringInstead(link, device, [&](std::span<const std::uint8_t> request) {
      std::optional<std::vector<std::uint8_t>> reply;
      if (request[0] == 0x85) ++records;
      if (request[0] == 0x04 && records == 3 && !lied) {
        lied = true;
        AppendLE<std::int32_t>(reply.emplace(), c.answered);
      }
      return reply;
    });
    const SpecSet set = FiveModels();
    EXPECT_EQ(WriteAllModels(link, set, false).result, TransferResult::Failed);
    EXPECT_EQ(reporter.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(device.modelImage(0), EncodeModelRecord(set.models[0])) << "model #01 whole";
  }
}

// After a restart the record went to model #01, which is written again and checked like any other: a
// second fault at that check leaves model #01 among those that may or may not hold what was sent.
TEST(WriteAllModels, ModelOneWrittenAgainAfterARestartIsCheckedToo) {
  struct Case {
    const char* what;
    std::optional<std::int32_t> answer;  // to the question after model #01's record is written again
  };
  for (const Case& c : {Case{"no answer", std::nullopt}, Case{"another model", 12}}) {
    SCOPED_TRACE(c.what);
    RecordingReporter reporter;
    DeviceLink link(reporter);
    sim::SimDevice device;
    int records = 0;
    bool afterRecord = false;
    AttachAnsweringInstead(link, device, [&](std::span<const std::uint8_t> request) {
      std::optional<std::vector<std::uint8_t>> reply;
      // The device restarts just before the third record: it goes to model #01.
      if (request[0] == 0x85 && ++records == 3) device.Reset();
      if (request[0] == 0x04 && afterRecord && records == 4) {
        reply.emplace();
        if (c.answer) AppendLE<std::int32_t>(*reply, *c.answer);
      }
      afterRecord = request[0] == 0x85;
      return reply;
    });
    EXPECT_EQ(WriteAllModels(link, FiveModels(), false).result, TransferResult::Failed);
    EXPECT_EQ(records, 4) << "model #01 was written again";
    EXPECT_EQ(reporter.messages,
              std::vector<std::string>{
                  "装置が再起動した可能性があります。機種 #03 M2 を書き込めませんでした。"
                  "書き込みを中止しました。書き込んだ機種: #02。書き込まれたか分からない機種: #01 #03。"});
  }
}

// A selection acknowledged and not made, or a restart between the selection and the record: the
// device names another model before the record moves, so that record is not moved, the pass stops, and
// every slot holds its old or its new record. A write names what it wrote and what it did not.
TEST(ModelTransfers, ARecordMovesOnlyOnceTheDeviceNamesItsSlot) {
  struct Case {
    const char* fault;
    bool writes;
    std::string message;
  };
  const std::string notWritten = "機種 #03 M2 を書き込めませんでした。書き込みを中止しました。";
  const std::string notRead =
      "機種 #03 を装置から読み込めませんでした。読み込みを中止しました。機種は読み込む前のままです。";
  const Case cases[] = {
      {"forget=82:3", true,
       "装置が機種 #03 を選択しませんでした（選択機種は #02）。" + notWritten +
           "書き込んだ機種: #01 #02。書き込んでいない機種: #03 #04 #05。"},
      {"forget=82:3", false, "装置が機種 #03 を選択しませんでした（選択機種は #02）。" + notRead},
      // Model #01 was selected before: model #01 again is no restart.
      {"forget=82:2", true,
       "装置が機種 #02 を選択しませんでした（選択機種は #01）。機種 #02 M1 "
       "を書き込めませんでした。書き込みを中止しました。"
       "書き込んだ機種: #01。書き込んでいない機種: #02 #03 #04 #05。"},
      {"forget=82:1", true,
       "装置が機種 #01 を選択しませんでした（選択機種は #08）。機種 #01 M0 "
       "を書き込めませんでした。書き込みを中止しました。"
       "装置の機種は書き換えていません。"},
      // The selection of model #03 is the tenth request: the selection read, then four for each model.
      {"reset=10", true,
       "装置が再起動した可能性があります。" + notWritten +
           "書き込んだ機種: #01 #02。書き込んでいない機種: #03 #04 #05。"},
      {"reset=10", false, "装置が再起動した可能性があります。" + notRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + (c.writes ? " upload" : " download"));
    Rig rig;
    rig.device.SetSelectedModel(7);
    rig.device.SetFault(*sim::ParseSimFault(c.fault));
    std::vector<ModelRecord> before;
    for (int i = 0; i < kMaxModels; ++i) before.push_back(rig.device.modelImage(i));
    SpecSet set = FiveModels();
    const SpecSet held = set;
    const TransferResult result = c.writes ? WriteAllModels(rig.link, set, false).result : ReadAllModels(rig.link, set);
    EXPECT_EQ(result, TransferResult::Failed);
    EXPECT_EQ(rig.reporter.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(set, held);
    for (int i = 0; i < kMaxModels; ++i) {
      const ModelRecord& image = rig.device.modelImage(i);
      const bool written = c.writes && i < 5 && image == EncodeModelRecord(set.models[static_cast<std::size_t>(i)]);
      EXPECT_TRUE(image == before[static_cast<std::size_t>(i)] || written) << "slot " << i << " old or new";
    }
    EXPECT_EQ(rig.device.selectedModel(), 7) << "the selection is put back";
  }
}

// A device that acknowledges the selection put back but keeps the last model selected would go on
// running that model: the selection is asked once more, and a transfer that finds it elsewhere fails.
TEST(ModelTransfers, ASelectionPutBackThatTheDeviceDidNotTakeFailsTheTransfer) {
  for (const bool writes : {false, true}) {
    SCOPED_TRACE(writes ? "upload" : "download");
    Rig rig;
    rig.device.SetSelectedModel(7);
    // The selection read, the requests of each model, then the selection put back.
    rig.device.SetFault(sim::SimFault{sim::SimFault::Kind::Forget, 1 + kPerModel * 5 + 1});
    SpecSet set;
    set.modelCount = 5;
    const TransferResult result = writes ? WriteAllModels(rig.link, set, false).result : ReadAllModels(rig.link, set);
    EXPECT_EQ(result, TransferResult::Failed);
    EXPECT_EQ(rig.device.selectedModel(), 4);
    ASSERT_EQ(rig.reporter.messages.size(), 1u);
    EXPECT_TRUE(rig.reporter.messages[0].starts_with("装置の選択機種を元に戻せませんでした。"))
        << rig.reporter.messages[0];
  }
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
  ASSERT_EQ(WriteAllModels(rig.link, set, false).result, TransferResult::Done);
  EXPECT_EQ(rig.transport.writes().size() - downloadWrites, 43u);
  EXPECT_EQ(rig.device.modelImage(2), before);
  EXPECT_EQ(GetLE<std::int32_t>(rig.device.modelImage(2).data() + 1068), 0x0BADF00D);
}

TEST(WriteTargetRemovalNg, ChangesOnlyTheFirstFieldAndReadsTheBlockBackTwice) {
  Rig rig;
  ASSERT_TRUE(rig.link.ReadDeviceOptions());
  const DeviceOptions before = rig.device.options();
  const std::size_t requestsBefore = rig.transport.writes().size();
  EXPECT_TRUE(WriteTargetRemovalNg(rig.link, true).stored);
  DeviceOptions expected = before;
  expected.TargetRemovalNg = 1;
  EXPECT_EQ(rig.device.options(), expected);
  const std::vector<int> commands = CommandBytes(rig.transport);
  EXPECT_EQ(std::vector<int>(commands.begin() + static_cast<std::ptrdiff_t>(requestsBefore), commands.end()),
            (std::vector<int>{0x87, 0x0A, 0x0A}));
  EXPECT_TRUE(WriteTargetRemovalNg(rig.link, false).stored);
  EXPECT_EQ(rig.device.options(), before);
}

// A device that acknowledges the block and keeps its own: the read-back shows it, and the link holds
// what the device holds. One whose read-back does not come is no proof either.
TEST(WriteTargetRemovalNg, AnAcknowledgedBlockThatWasNotStoredIsNoWrite) {
  struct Case {
    const char* fault;
    bool readBack;
    std::int32_t held;  // in the link afterwards
  };
  for (const Case& c : {Case{"forget=87:1", true, 0}, Case{"drop-after=2", false, 1}}) {
    SCOPED_TRACE(c.fault);
    Rig rig;
    rig.link.setTimeout(kTestTimeout);
    ASSERT_TRUE(rig.link.ReadDeviceOptions());  // the first request; the write is the second
    rig.device.SetFault(*sim::ParseSimFault(c.fault));
    const OptionWrite write = WriteTargetRemovalNg(rig.link, true);
    EXPECT_TRUE(write.acknowledged);
    EXPECT_EQ(write.readBack, c.readBack);
    EXPECT_FALSE(write.stored);
    EXPECT_EQ(rig.link.options.TargetRemovalNg, c.held);
    EXPECT_TRUE(rig.reporter.messages.empty()) << "the caller says what failed";
  }
}

}  // namespace
}  // namespace vordane::test
