// Model, option and log images against bytes written out by hand: each case sets one field in an
// otherwise empty record and names the offset where its bytes must be, the rest of the image zero. The
// program's codecs and the simulator are both held to the same bytes, in both directions, so a field at
// the wrong offset in either fails here even when the two agree with each other.
#include <gtest/gtest.h>

#include <functional>

#include "device/device_options.h"
#include "device/log_record.h"
#include "device/model_record.h"
#include "sim/sim_device.h"
#include "tests/device/device_test_support.h"

namespace vordane::test {
namespace {

// One row of a table of images. `set` is applied to a default-constructed record, and `bytes` at
// `offset` are then the whole difference from an image of zeros; an empty `bytes` says that the
// field leaves no trace in the image.
template <typename Record>
struct FieldCase {
  const char* field;
  std::function<void(Record&)> set;
  std::size_t offset;
  std::vector<std::uint8_t> bytes;
};

// Builds the image a case stands for. offset + bytes.size() must not exceed N, as the copy does
// not check it.
template <std::size_t N>
std::array<std::uint8_t, N> Expected(std::size_t offset, const std::vector<std::uint8_t>& bytes) {
  // The braces set the whole array to zero, and the comparisons rely on it: a codec that writes a
  // stray byte elsewhere fails too.
  std::array<std::uint8_t, N> image{};
  std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
  return image;
}

// `head` is taken by value, so the caller's vector stays as it is; the span lets `tail` be a
// vector or one of the fixed-size images.
std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> head, std::span<const std::uint8_t> tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The simulator's answer to `request`, as a program on the line would receive it.
std::vector<std::uint8_t> Answer(sim::SimDevice& device, const std::vector<std::uint8_t>& request) {
  // Several requests may be fed at once; their replies then stand one after the other in `reply`.
  std::vector<std::uint8_t> reply;
  device.Feed(request, reply);
  return reply;
}

const std::vector<std::uint8_t> kAck = {0, 0};
// Floats as IEEE 754 singles, little-endian.
const std::vector<std::uint8_t> k20 = {0x00, 0x00, 0xA0, 0x41};
// 10 is 1.25 x 2^3, so the exponent field is 127 + 3 = 130 and the single is 0x41200000, stored
// from its low byte. The values in this group are exact in binary, so the round trips can be
// compared with ==.
const std::vector<std::uint8_t> k10 = {0x00, 0x00, 0x20, 0x41};
const std::vector<std::uint8_t> k3 = {0x00, 0x00, 0x40, 0x40};
const std::vector<std::uint8_t> k1_5 = {0x00, 0x00, 0xC0, 0x3F};
// -2.5 is 0xC0200000; the sign is the top bit of the last byte.
const std::vector<std::uint8_t> kMinus2_5 = {0x00, 0x00, 0x20, 0xC0};

using ModelCase = FieldCase<ModelSpec>;

// The table is built by a function that both model tests call, so the program's codec and the
// simulator face the same rows.
std::vector<ModelCase> ModelCases() {
  auto step = [](std::size_t k, std::function<void(StepSpec&)> set) {
    // `k` and `set` are captured by value because the returned function is called long after this
    // one has ended.
    return [k, set](ModelSpec& m) { set(m.steps[k]); };
  };
  // The name takes bytes 0 to 15 and twenty step slots of 52 bytes follow, so a step's field is at
  // 16 + 52 * k plus its place in the slot: for step 12, voltageLow is at 16 + 624 + 24 = 664. The
  // slots end at 16 + 20 * 52 = 1056, where stepCount begins. Inputs and outputs lie by group, not
  // by number: OUT0, OUT3 and OUT6 at 44 to 46, the nine inputs next, then the other outputs from
  // 56. Values such as 0x01020304 have four different bytes, so a wrong byte order shows.
  return {
      {"name", [](ModelSpec& m) { m.SetNameText("AB"); }, 0, {0x41, 0x42}},
      {"last name byte", [](ModelSpec& m) { m.name[15] = 'Z'; }, 15, {0x5A}},
      {"comment", [](ModelSpec& m) { m.comment = "never sent"; }, 0, {}},
      {"stepCount", [](ModelSpec& m) { m.stepCount = 20; }, 1056, {0x14, 0, 0, 0}},
      {"packCount", [](ModelSpec& m) { m.packCount = 0x01020304; }, 1060, {0x04, 0x03, 0x02, 0x01}},
      {"reserved", [](ModelSpec& m) { m.reserved = 0x0BADF00D; }, 1068, {0x0D, 0xF0, 0xAD, 0x0B}},
      {"method", step(0, [](StepSpec& s) { s.method = 5; }), 16, {5, 0, 0, 0}},
      {"method -1", step(0, [](StepSpec& s) { s.method = -1; }), 16, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"powerSupply", step(0, [](StepSpec& s) { s.powerSupply = 2; }), 20, {2, 0, 0, 0}},
      {"delayMs", step(0, [](StepSpec& s) { s.delayMs = 0x0304; }), 24, {0x04, 0x03, 0, 0}},
      {"currentHigh", step(0, [](StepSpec& s) { s.currentHigh = 20.0f; }), 28, k20},
      {"currentLow", step(0, [](StepSpec& s) { s.currentLow = 10.0f; }), 32, k10},
      {"voltageHigh", step(0, [](StepSpec& s) { s.voltageHigh = 3.0f; }), 36, k3},
      {"voltageLow", step(0, [](StepSpec& s) { s.voltageLow = 1.5f; }), 40, k1_5},
      {"OUT0", step(0, [](StepSpec& s) { s.powerOutputs[0] = 1; }), 44, {1}},
      {"OUT3", step(0, [](StepSpec& s) { s.powerOutputs[1] = 1; }), 45, {1}},
      {"OUT6", step(0, [](StepSpec& s) { s.powerOutputs[2] = 1; }), 46, {1}},
      {"IN0", step(0, [](StepSpec& s) { s.switchInputs[0] = 1; }), 47, {1}},
      {"IN1", step(0, [](StepSpec& s) { s.switchInputs[1] = 1; }), 48, {1}},
      {"IN2", step(0, [](StepSpec& s) { s.switchInputs[2] = 1; }), 49, {1}},
      {"IN3", step(0, [](StepSpec& s) { s.switchInputs[3] = 1; }), 50, {1}},
      {"IN4", step(0, [](StepSpec& s) { s.switchInputs[4] = 1; }), 51, {1}},
      {"IN5", step(0, [](StepSpec& s) { s.switchInputs[5] = 1; }), 52, {1}},
      {"IN6", step(0, [](StepSpec& s) { s.switchInputs[6] = 1; }), 53, {1}},
      {"IN7", step(0, [](StepSpec& s) { s.switchInputs[7] = 1; }), 54, {1}},
      {"IN8", step(0, [](StepSpec& s) { s.switchInputs[8] = 1; }), 55, {1}},
      {"OUT1", step(0, [](StepSpec& s) { s.ledOutputs[0] = 1; }), 56, {1}},
      {"OUT2", step(0, [](StepSpec& s) { s.ledOutputs[1] = 1; }), 57, {1}},
      {"OUT2A", step(0, [](StepSpec& s) { s.ledOutputs[2] = 1; }), 58, {1}},
      {"OUT4", step(0, [](StepSpec& s) { s.ledOutputs[3] = 1; }), 59, {1}},
      {"OUT5", step(0, [](StepSpec& s) { s.ledOutputs[4] = 1; }), 60, {1}},
      {"OUT5A", step(0, [](StepSpec& s) { s.ledOutputs[5] = 1; }), 61, {1}},
      {"OUT7", step(0, [](StepSpec& s) { s.ledOutputs[6] = 1; }), 62, {1}},
      {"OUT8", step(0, [](StepSpec& s) { s.ledOutputs[7] = 1; }), 63, {1}},
      {"OUT8A", step(0, [](StepSpec& s) { s.ledOutputs[8] = 1; }), 64, {1}},
      // Later slots, 52 bytes apart, up to the last byte before the step count.
      {"step 1 powerSupply", step(1, [](StepSpec& s) { s.powerSupply = 1; }), 72, {1, 0, 0, 0}},
      {"step 7 method", step(7, [](StepSpec& s) { s.method = 3; }), 380, {3, 0, 0, 0}},
      {"step 12 voltageLow", step(12, [](StepSpec& s) { s.voltageLow = -2.5f; }), 664, kMinus2_5},
      {"step 19 delayMs", step(19, [](StepSpec& s) { s.delayMs = 250; }), 1012, {0xFA, 0, 0, 0}},
      {"step 19 IN0", step(19, [](StepSpec& s) { s.switchInputs[0] = 1; }), 1035, {1}},
      {"step 19 OUT8A", step(19, [](StepSpec& s) { s.ledOutputs[8] = 1; }), 1052, {1}},
  };
}

// Encoding and decoding are each compared with the handwritten image and not with each other,
// since a round trip would hide an offset that is wrong in both.
TEST(GoldenModelImage, ProgramCodecPutsAndReadsEveryFieldAtItsOffset) {
  for (const ModelCase& c : ModelCases()) {
    SCOPED_TRACE(c.field);
    ModelSpec model;
    c.set(model);
    const ModelRecord expected = Expected<kModelRecordBytes>(c.offset, c.bytes);
    EXPECT_EQ(EncodeModelRecord(model), expected);
    ModelSpec decoded;
    decoded.comment = model.comment;  // decoding keeps the comment it finds
    // Decoding fills an existing model and does not return a new one, which is why the comment has
    // to be put in beforehand for the comparison.
    DecodeModelRecord(expected, decoded);
    EXPECT_EQ(decoded, model);
  }
}

TEST(GoldenModelImage, SimulatorSendsAndStoresEveryFieldAtItsOffset) {
  // The image commands carry no model number and work on the selected model, so this request goes
  // in front of both.
  const std::vector<std::uint8_t> selectFirst = {0x82, 0, 4, 0, 0, 0, 0, 0};
  for (const ModelCase& c : ModelCases()) {
    SCOPED_TRACE(c.field);
    ModelSpec model;
    c.set(model);
    const ModelRecord expected = Expected<kModelRecordBytes>(c.offset, c.bytes);

    sim::SimDevice sending;
    SpecSet set;
    set.models[0] = model;
    set.modelCount = 1;
    sending.SetModels(set);
    // Command 0x07 reads the model; 0x30, 0x04 is the length 0x0430, or 1072 bytes. Both requests
    // go in as one run of bytes, and the acknowledgement of the first comes before the image.
    EXPECT_EQ(Answer(sending, Concat(selectFirst, Bytes({0x07, 0, 0x30, 0x04}))), Concat(kAck, expected));

    // A second device, which has never been given the model, so that what it holds afterwards can
    // have come just from the bytes sent.
    sim::SimDevice storing;
    // Command 0x85 has the image right behind its header. Two acknowledgements are due, one for
    // the selection and one for the write.
    EXPECT_EQ(Answer(storing, Concat(Concat(selectFirst, Bytes({0x85, 0, 0x30, 0x04})), expected)), Concat(kAck, kAck));
    model.comment.clear();  // the device never has one
    EXPECT_EQ(storing.model(0), model);
  }
}

using OptionCase = FieldCase<DeviceOptions>;

// The block is 48 bytes, 0x30 in the requests: a four-byte number and then 44 device bytes, from
// offset 4 to 47. The first and last of those are tested, which pins both ends of the array.
const std::vector<OptionCase> kOptionCases = {
    {"TargetRemovalNg", [](DeviceOptions& o) { o.TargetRemovalNg = 1; }, 0, {1, 0, 0, 0}},
    {"TargetRemovalNg bytes", [](DeviceOptions& o) { o.TargetRemovalNg = 0x11223344; }, 0, {0x44, 0x33, 0x22, 0x11}},
    {"first device byte", [](DeviceOptions& o) { o.deviceSettings[0] = 0xAB; }, 4, {0xAB}},
    {"last device byte", [](DeviceOptions& o) { o.deviceSettings[43] = 0xCD; }, 47, {0xCD}},
};

TEST(GoldenOptionBlock, ProgramCodecAndSimulatorAgreeWithTheBytes) {
  for (const OptionCase& c : kOptionCases) {
    SCOPED_TRACE(c.field);
    DeviceOptions options;
    c.set(options);
    const auto expected = Expected<kDeviceOptionsBytes>(c.offset, c.bytes);
    EXPECT_EQ(EncodeDeviceOptions(options), expected);
    EXPECT_EQ(DecodeDeviceOptions(expected), options);

    sim::SimDevice device;
    device.SetOptions(options);
    // Joining the array to an empty head turns it into a vector, the type that Answer returns.
    EXPECT_EQ(Answer(device, {0x0A, 0, 0x30, 0}), Concat({}, expected));
    // The options are first changed to other values. Otherwise the device would still hold the
    // right ones from the read, and a write that did nothing would pass.
    device.SetOptions(DeviceOptions{{}, {9, 9, 9}});
    EXPECT_EQ(Answer(device, Concat({0x87, 0, 0x30, 0}, expected)), kAck);
    EXPECT_EQ(device.options(), options);
  }
}

using LogCase = FieldCase<LogRecord>;

// Six 16-bit date and time fields fill bytes 0 to 11, and the arrays of twenty follow with four
// bytes per number. The limits are stored as pairs, lower before upper, eight bytes per step:
// currentLimit[19] upper is at 172 + 19 * 8 + 4 = 328. The first and last elements are tested to
// pin an array's start and its spacing. Negative values check the sign: -2 in 16 bits is 0xFFFE,
// so 0xFE, 0xFF. The last field ends at 696 + 4 = 700.
const std::vector<LogCase> kLogCases = {
    {"year", [](LogRecord& r) { r.year = 0x0102; }, 0, {0x02, 0x01}},
    {"month", [](LogRecord& r) { r.month = 12; }, 2, {12, 0}},
    {"day", [](LogRecord& r) { r.day = 31; }, 4, {31, 0}},
    {"hour", [](LogRecord& r) { r.hour = 23; }, 6, {23, 0}},
    {"minute", [](LogRecord& r) { r.minute = 59; }, 8, {59, 0}},
    {"second", [](LogRecord& r) { r.second = -2; }, 10, {0xFE, 0xFF}},
    {"current[0]", [](LogRecord& r) { r.current[0] = 20.0f; }, 12, k20},
    {"current[19]", [](LogRecord& r) { r.current[19] = 1.5f; }, 88, k1_5},
    {"voltage[0]", [](LogRecord& r) { r.voltage[0] = 3.0f; }, 92, k3},
    {"voltage[19]", [](LogRecord& r) { r.voltage[19] = -2.5f; }, 168, kMinus2_5},
    {"currentLimit[0] lower", [](LogRecord& r) { r.currentLimit[0][0] = 10.0f; }, 172, k10},
    {"currentLimit[0] upper", [](LogRecord& r) { r.currentLimit[0][1] = 20.0f; }, 176, k20},
    {"currentLimit[19] upper", [](LogRecord& r) { r.currentLimit[19][1] = 1.5f; }, 328, k1_5},
    {"voltageLimit[0] lower", [](LogRecord& r) { r.voltageLimit[0][0] = 3.0f; }, 332, k3},
    {"voltageLimit[0] upper", [](LogRecord& r) { r.voltageLimit[0][1] = 1.5f; }, 336, k1_5},
    {"voltageLimit[19] lower", [](LogRecord& r) { r.voltageLimit[19][0] = -2.5f; }, 484, kMinus2_5},
    {"stepMethod[0]", [](LogRecord& r) { r.stepMethod[0] = 2; }, 492, {2, 0, 0, 0}},
    {"stepMethod[19]", [](LogRecord& r) { r.stepMethod[19] = 5; }, 568, {5, 0, 0, 0}},
    {"stepResult[0]", [](LogRecord& r) { r.stepResult[0] = 1; }, 572, {1, 0, 0, 0}},
    {"stepResult[19]", [](LogRecord& r) { r.stepResult[19] = 3; }, 648, {3, 0, 0, 0}},
    {"stepCount", [](LogRecord& r) { r.stepCount = 20; }, 652, {0x14, 0, 0, 0}},
    {"result", [](LogRecord& r) { r.result = 2; }, 656, {2, 0, 0, 0}},
    {"no", [](LogRecord& r) { r.no = 0x01020304; }, 660, {0x04, 0x03, 0x02, 0x01}},
    {"modelIndex", [](LogRecord& r) { r.modelIndex = 25; }, 664, {25, 0, 0, 0}},
    {"modelName",
     [](LogRecord& r) {
       // The characters not listed become zero, as the expected image requires.
       r.modelName = {'A', 'B'};
     },
     668,
     {0x41, 0x42}},
    {"last modelName byte", [](LogRecord& r) { r.modelName[15] = 'Z'; }, 683, {0x5A}},
    {"count", [](LogRecord& r) { r.count = 50; }, 684, {50, 0, 0, 0}},
    {"sum", [](LogRecord& r) { r.sum = 0x1234; }, 688, {0x34, 0x12, 0, 0}},
    {"device", [](LogRecord& r) { r.device = 1; }, 692, {1, 0, 0, 0}},
    {"reserved", [](LogRecord& r) { r.reserved = -1; }, 696, {0xFF, 0xFF, 0xFF, 0xFF}},
};

TEST(GoldenLogRecord, ProgramCodecAndSimulatorAgreeWithTheBytes) {
  for (const LogCase& c : kLogCases) {
    SCOPED_TRACE(c.field);
    LogRecord record;
    c.set(record);
    const LogRecordBytes expected = Expected<kLogRecordBytes>(c.offset, c.bytes);
    EXPECT_EQ(EncodeLogRecord(record), expected);
    // The decoded record is compared whole, so a value that lands in a neighbouring field fails as
    // well.
    EXPECT_EQ(DecodeLogRecord(expected), record);

    sim::SimDevice device;
    device.SetLog(std::vector<LogRecord>{record});
    // Twelve bytes hold two requests: the write of read position 0, and the read of one record
    // with its length 0x02BC, or 700. The reply is the acknowledgement followed by the record.
    EXPECT_EQ(Answer(device, {0x86, 0, 4, 0, 0, 0, 0, 0, 0x09, 0, 0xBC, 0x02}), Concat(kAck, expected));
  }
}

}  // namespace
}  // namespace vordane::test
