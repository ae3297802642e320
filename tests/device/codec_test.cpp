// The device images: model record, option block and log record, against worked bytes.
#include <gtest/gtest.h>

#include <random>

#include "device/device_options.h"
#include "device/firmware.h"
#include "device/log_record.h"
#include "device/model_record.h"
#include "text/little_endian.h"
#include "sim/default_models.h"
#include "tests/device/device_test_support.h"

namespace vordane::test {
namespace {

// Checks the device codecs against bytes placed at literal offsets. A round trip alone would pass
// if encoder and decoder moved a field together; the literal offsets catch that. Model records are
// encoded and cut up with Slice, whose range must lie inside the record, while option and log
// bytes are built by hand, decoded and encoded again. The firmware test reads version texts and
// compares the result with the thresholds of three features.
std::vector<std::uint8_t> Slice(const ModelRecord& record, std::size_t offset, std::size_t size) {
  return {record.begin() + static_cast<std::ptrdiff_t>(offset),
          record.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

// The offsets follow from the layout: 16 bytes of name, then 20 steps of 52 bytes each, which ends
// at 16 + 20 * 52 = 1056, where the step count stands.
TEST(ModelRecordCodec, WorkedExample) {
  ModelSpec model;
  model.SetNameText("AB");
  model.stepCount = 2;
  model.packCount = 50;
  model.comment = "not sent";
  model.steps[0].currentLow = 10.0f;
  model.steps[0].currentHigh = 20.0f;
  model.steps[1].voltageLow = 1.5f;
  model.steps[1].voltageHigh = 3.0f;
  model.steps[1].method = 2;
  model.steps[1].powerOutputs = {1, 0, 1};
  model.steps[1].switchInputs[8] = 1;
  model.steps[1].ledOutputs[0] = 1;
  const ModelRecord record = EncodeModelRecord(model);
  EXPECT_EQ(Slice(record, 0, 3), Bytes({0x41, 0x42, 0x00}));
  EXPECT_EQ(Slice(record, 1056, 4), Bytes({2, 0, 0, 0}));
  EXPECT_EQ(Slice(record, 1060, 4), Bytes({0x32, 0, 0, 0}));
  // The model's comment is set to a text above, so zeros here show that it was left out and not
  // merely empty.
  EXPECT_EQ(Slice(record, 1064, 4), Bytes({0, 0, 0, 0})) << "the comment never travels";
  EXPECT_EQ(Slice(record, 16 + 12, 4), Bytes({0x00, 0x00, 0xA0, 0x41})) << "upper current limit first";
  EXPECT_EQ(Slice(record, 16 + 16, 4), Bytes({0x00, 0x00, 0x20, 0x41}));
  // Step 1 begins at 68. Its method is at +0 and its voltage limits are at +20 and +24, upper
  // before lower like the current limits.
  const std::size_t step1 = 16 + 52;
  EXPECT_EQ(Slice(record, step1, 4), Bytes({2, 0, 0, 0}));
  EXPECT_EQ(GetLE<float>(record.data() + step1 + 20), 3.0f);
  EXPECT_EQ(GetLE<float>(record.data() + step1 + 24), 1.5f);
  EXPECT_EQ(Slice(record, step1 + 28, 3), Bytes({1, 0, 1}));
  // The three power outputs at +28 end at +31, where the switch inputs begin. Entry 8 is therefore
  // at 31 + 8 = 39, and the first LED output follows at 40.
  EXPECT_EQ(record[step1 + 39], 1) << "IN8";
  EXPECT_EQ(record[step1 + 40], 1) << "OUT1";
  // 49 + 3 = 52, the full size of a step, so the next one starts right after the padding.
  EXPECT_EQ(Slice(record, step1 + 49, 3), Bytes({0, 0, 0})) << "padding";
}

TEST(ModelRecordCodec, DecodeRestoresEveryFieldButTheComment) {
  ModelSpec original = sim::DefaultModels().models[3];
  // A value in the reserved field makes a codec that drops or zeroes the field fail the
  // comparison.
  original.reserved = 0x12345678;
  original.name[10] = 'z';  // bytes after the NUL travel too
  ModelRecord record = EncodeModelRecord(original);
  record[1064] = 0x99;  // whatever sits in the comment's place is ignored
  ModelSpec decoded;
  decoded.comment = "kept";
  DecodeModelRecord(record, decoded);
  // Decoding leaves the target's comment alone, so a caller that reuses a model keeps its text.
  EXPECT_EQ(decoded.comment, "kept");
  // The comments are made equal so that the comparison of whole models covers all the other
  // fields.
  decoded.comment = original.comment;
  EXPECT_EQ(decoded, original);
  // The right side is encoded afresh because record now holds 0x99 in the comment's place and
  // would no longer match.
  EXPECT_EQ(EncodeModelRecord(decoded), EncodeModelRecord(original));
}

// A model holds the clamped count, not the received one: -5 becomes 0, 21 and 1 << 30 become 20.
// The log record does otherwise and keeps the count as sent.
TEST(ModelRecordCodec, StepCountFromTheDeviceIsClamped) {
  const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {{-5, 0},  {0, 0},   {7, 7},
                                                                    {20, 20}, {21, 20}, {1 << 30, 20}};
  for (const auto& [received, held] : cases) {
    ModelRecord record{};
    PutLE(record.data() + 1056, received);
    ModelSpec model;
    DecodeModelRecord(record, model);
    EXPECT_EQ(model.stepCount, held) << received;
  }
}

TEST(DeviceOptionsCodec, FirstFieldAndTheDevicesOwnBytes) {
  std::array<std::uint8_t, kDeviceOptionsBytes> bytes{};
  bytes[0] = 1;
  // The factor 5 gives a different nonzero value for each of the bytes 4 to 47 (20 up to 235), so
  // a shifted, swapped or cleared byte cannot go unnoticed.
  for (std::size_t i = 4; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 5);
  DeviceOptions options = DecodeDeviceOptions(bytes);
  EXPECT_EQ(options.TargetRemovalNg, 1);
  options.TargetRemovalNg = 0;
  const auto written = EncodeDeviceOptions(options);
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.begin() + 4), Bytes({0, 0, 0, 0}));
  // Changing the one known field must hand the device's remaining bytes back as they were read, or
  // writing the options would overwrite settings of the device.
  EXPECT_TRUE(std::equal(bytes.begin() + 4, bytes.end(), written.begin() + 4));
}

TEST(LogRecordCodec, FieldsSitAtTheirOffsets) {
  LogRecordBytes bytes{};
  PutLE<std::int16_t>(bytes.data() + 0, 43);
  PutLE<std::int16_t>(bytes.data() + 2, 4);
  PutLE<std::int16_t>(bytes.data() + 4, 5);
  PutLE<std::int16_t>(bytes.data() + 6, 13);
  PutLE<std::int16_t>(bytes.data() + 8, 7);
  PutLE<std::int16_t>(bytes.data() + 10, 9);
  // Each array starts where the one before ends: current at 12, voltage at 12 + 20 * 4 = 92, the
  // limit pairs at 172 and 332 (20 * 8 bytes each), methods at 492, results at 572, step count at
  // 652.
  PutLE(bytes.data() + 12 + 4, 21.5f);              // current[1]
  PutLE(bytes.data() + 92 + 76, 3.25f);             // voltage[19]
  // The lower limit comes first here, whereas the model record puts the upper one first.
  PutLE(bytes.data() + 172 + 8, 18.0f);             // currentLimit[1] lower
  PutLE(bytes.data() + 172 + 12, 22.0f);            // currentLimit[1] upper
  PutLE(bytes.data() + 332 + 152, 2.75f);           // voltageLimit[19] lower
  PutLE(bytes.data() + 332 + 156, 3.5f);            // voltageLimit[19] upper
  PutLE<std::int32_t>(bytes.data() + 492 + 8, 2);   // stepMethod[2]
  PutLE<std::int32_t>(bytes.data() + 572 + 8, 11);  // stepResult[2]
  PutLE<std::int32_t>(bytes.data() + 652, 5);
  PutLE<std::int32_t>(bytes.data() + 656, 1);
  PutLE<std::int32_t>(bytes.data() + 660, 41);
  PutLE<std::int32_t>(bytes.data() + 664, 2);
  bytes[668] = 'A';
  bytes[669] = 'B';
  PutLE<std::int32_t>(bytes.data() + 684, 12);
  PutLE<std::int32_t>(bytes.data() + 688, 345);
  PutLE<std::int32_t>(bytes.data() + 692, 6);
  const LogRecord r = DecodeLogRecord(bytes);
  EXPECT_EQ((std::array<int, 6>{r.year, r.month, r.day, r.hour, r.minute, r.second}),
            (std::array<int, 6>{43, 4, 5, 13, 7, 9}));
  EXPECT_EQ(r.current[1], 21.5f);
  EXPECT_EQ(r.voltage[19], 3.25f);
  EXPECT_EQ(r.currentLimit[1], (std::array<float, 2>{18.0f, 22.0f}));
  EXPECT_EQ(r.voltageLimit[19], (std::array<float, 2>{2.75f, 3.5f}));
  EXPECT_EQ(r.stepMethod[2], 2);
  EXPECT_EQ(r.stepResult[2], 11);
  // The closing 0 on both sides only fills the eighth place; seven fields are compared.
  EXPECT_EQ((std::array<int, 8>{r.stepCount, r.result, r.no, r.modelIndex, r.count, r.sum, r.device, 0}),
            (std::array<int, 8>{5, 1, 41, 2, 12, 345, 6, 0}));
  EXPECT_EQ(r.ModelNameText(), "AB");
  EXPECT_EQ(EncodeLogRecord(r), bytes);
}

// A step count outside 0..20 is read as the nearest of them, while the record keeps the count the device
// sent: its bytes come back unchanged.
TEST(LogRecordCodec, CountsAndNamesFromOutsideAreReadWithinTheRecordAndKeptAsSent) {
  const struct {
    std::int32_t sent;
    int entries;
  } counts[] = {{25, 20}, {21, 20}, {20, 20}, {-1, 0}, {0x7FFFFFFF, 20}};
  for (const auto& count : counts) {
    LogRecordBytes bytes{};
    PutLE<std::int32_t>(bytes.data() + 652, count.sent);
    // All 16 bytes of the name are filled and no NUL ends it, so the reader has to stop at the end
    // of the field by itself.
    std::fill(bytes.begin() + 668, bytes.begin() + 684, static_cast<std::uint8_t>('N'));
    const LogRecord record = DecodeLogRecord(bytes);
    EXPECT_EQ(record.StepEntries(), count.entries) << count.sent;
    EXPECT_EQ(record.stepCount, count.sent);
    EXPECT_EQ(record.ModelNameText(), std::string(16, 'N'));
    EXPECT_EQ(EncodeLogRecord(record), bytes) << count.sent;
  }
}

// Any 700 bytes, NaNs with payloads and the reserved field included, come back from the decoded record.
TEST(LogRecordCodec, AnyBytesComeBackFromTheDecodedRecord) {
  // A fixed seed gives the same bytes on every run, so the round number in a failure is enough to
  // repeat it.
  std::mt19937 random(20220);
  for (int round = 0; round < 200; ++round) {
    LogRecordBytes bytes{};
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    // Handling this value as a float may set its quiet bit and turn it into 0x7FE00001, so the
    // bits have to pass through unchanged.
    PutLE<std::uint32_t>(bytes.data() + 12, 0x7FA00001u);  // a signalling NaN as the current of entry 0
    PutLE<std::uint32_t>(bytes.data() + 92, 0xFFC12345u);  // a quiet one with its sign as a voltage
    // Bytes are compared because a NaN is unequal to itself, and a comparison of float fields
    // would fail even on a perfect copy.
    EXPECT_EQ(EncodeLogRecord(DecodeLogRecord(bytes)), bytes) << round;
  }
}

TEST(FirmwareVersion, TextsAgainstTheThresholds) {
  struct Case {
    const char* text;
    bool logViewer, targetRemoval, swWait;
  };
  // A leading space and trailing letters are passed over, so " 1.81abc" reads as 1.81. A text that
  // starts with a letter, or an empty one, reads as 0 and reaches no threshold.
  const std::vector<Case> cases = {
      {"1.8", true, true, false},    {"1.79", true, false, false}, {"2.0", true, true, true},
      {"V2.0", false, false, false}, {"1.5", true, false, false},  {" 1.81abc", true, true, false},
      {"", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const float version = FirmwareVersionFromText(c.text);
    EXPECT_EQ(FirmwareAtLeast(version, kFirmwareForLogViewer), c.logViewer);
    EXPECT_EQ(FirmwareAtLeast(version, kFirmwareForTargetRemoval), c.targetRemoval);
    EXPECT_EQ(FirmwareAtLeast(version, kFirmwareForSwWait), c.swWait);
  }
  EXPECT_EQ(FirmwareVersionFromText("V2.0"), 0.0f);
  // Widening a float to double loses nothing, so this comparison is exact, with no tolerance.
  EXPECT_EQ(static_cast<double>(FirmwareVersionFromText("1.79")), static_cast<double>(1.79f));
}

}  // namespace
}  // namespace vordane::test
