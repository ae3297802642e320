// The device's raw images: the backup file's codec, reading back to verify a write, and a backup
// written back to a changed device.
#include <gtest/gtest.h>

#include "device/device_dump.h"
#include "device/device_image.h"
#include "device/model_record.h"
#include "device/model_transfer.h"
#include "text/little_endian.h"
#include "tests/device/device_test_support.h"

namespace vordane::test {
namespace {

// Tests whole device images, first as backup files and then against a simulated device. The dump
// tests encode a generated image, damage its bytes and decode them again. The device tests go
// through a DeviceLink joined to the simulator and then look into the simulator directly, so the
// outcome the code reports is checked against what the device holds. The generated slots start 7
// apart (0, 7, 14 up to 133), so no two of them are equal and a mixed-up slot shows.
DeviceImage PatternImage(bool withOptions) {
  DeviceImage image;
  for (std::size_t slot = 0; slot < image.models.size(); ++slot) {
    for (std::size_t i = 0; i < kModelRecordBytes; ++i) image.models[slot][i] = static_cast<std::uint8_t>(slot * 7 + i);
  }
  if (withOptions) {
    // The block has to exist before the loop writes through it; without options the image keeps an
    // empty optional, which is a different image from one with a zeroed block.
    image.options.emplace();
    for (std::size_t i = 0; i < kDeviceOptionsBytes; ++i) (*image.options)[i] = static_cast<std::uint8_t>(0xF0 - i);
  }
  return image;
}

TEST(DeviceDump, RoundTripsWithAndWithoutTheOptionBlock) {
  for (const bool withOptions : {true, false}) {
    SCOPED_TRACE(withOptions);
    const DeviceImage image = PatternImage(withOptions);
    const std::vector<std::uint8_t> bytes = EncodeDeviceDump(image);
    // A header of 20 bytes, 20 records of 1072, the option block if there is one, and a checksum
    // of 4: 21512 bytes with options, 21464 without.
    EXPECT_EQ(bytes.size(), 20 + 20 * 1072 + (withOptions ? 48u : 0u) + 4);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 7), "VRXDUMP");
    EXPECT_EQ(DecodeDeviceDump(bytes), image);
  }
}

TEST(DeviceDump, Crc32IsTheCommonOne) {
  // These nine digits are the customary check input for CRC algorithms; a variant with another
  // polynomial or bit order gives another value.
  const std::string check = "123456789";
  EXPECT_EQ(Crc32({reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}), 0xCBF43926u);
}

TEST(DeviceDump, ADamagedFileIsRefusedWhole) {
  const std::vector<std::uint8_t> good = EncodeDeviceDump(PatternImage(true));
  // A header field changed with its checksum made to match again: the header itself is checked too.
  const auto withField = [&](std::size_t at, std::uint16_t value) {
    std::vector<std::uint8_t> bytes = good;
    // The value is 16 bits wide, so exactly two bytes change. The fields at 8, 10, 12, 14, 16 and
    // 18 fill the header up to byte 20.
    PutLE(bytes.data() + at, value);
    // Computed after the field is written, over everything except the last four bytes, which hold
    // the checksum itself.
    PutLE(bytes.data() + bytes.size() - 4, Crc32(std::span(bytes).first(bytes.size() - 4)));
    return bytes;
  };
  // One bit changes and the checksum stays as it was, the opposite of withField: here the stored
  // sum no longer fits the content.
  const auto flipped = [&](std::size_t at) {
    std::vector<std::uint8_t> bytes = good;
    bytes[at] ^= 0x01;
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"truncated by one byte", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
      {"cut after the models", std::vector<std::uint8_t>(good.begin(), good.begin() + 20 + 20 * 1072)},
      {"a byte too many",
       [&] {
         auto b = good;
         b.push_back(0);
         return b;
       }()},
      {"a model byte changed", flipped(20 + 5 * 1072 + 1069)},
      {"an option byte changed", flipped(20 + 20 * 1072 + 3)},
      {"the checksum changed", flipped(good.size() - 1)},
      {"magic", flipped(0)},
      {"format version 2", withField(8, 2)},
      {"19 models", withField(10, 19)},
      {"model size 1071", withField(12, 1071)},
      {"two option blocks", withField(14, 2)},
      {"no option block said, one present", withField(14, 0)},
      {"option size 47", withField(16, 47)},
      {"reserved field set", withField(18, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(DecodeDeviceDump(c.bytes));
  }
}

// Members are constructed in the order they are declared, so reporter must stay above link, which
// takes it by name. The constructor body joins link and device once both exist.
struct SimRig {
  SimRig() { transport = &AttachSimulated(link, device); }
  RecordingReporter reporter;
  DeviceLink link{reporter};
  sim::SimDevice device;
  MemoryTransport* transport = nullptr;
};

TEST(VerifyModels, NamesTheSlotsThatDifferAndRestoresTheSelection) {
  SimRig rig;
  // Slot 9 lies outside the four slots verified, so a selection left behind by the reading could
  // not pass for the restored one.
  rig.device.SetSelectedModel(9);
  std::vector<ModelRecord> expected;
  for (int slot = 0; slot < 4; ++slot) expected.push_back(rig.device.modelImage(slot));
  expected[1][1068] ^= 0x40;  // a reserved byte: raw images are compared, not decoded models
  expected[3][0] ^= 0x01;
  const VerifyOutcome outcome = VerifyModels(rig.link, expected);
  EXPECT_TRUE(outcome.complete);
  // Both slots are named, so checking goes on after the first difference.
  EXPECT_EQ(outcome.differing, (std::vector<int>{1, 3}));
  EXPECT_EQ(rig.device.selectedModel(), 9);
  // Differing slots are a result for the caller and not an error, so nothing is reported.
  EXPECT_TRUE(rig.reporter.messages.empty());
}

TEST(VerifyModels, AReadThatFailsIsNotAMatch) {
  SimRig rig;
  rig.device.SetFault(*sim::ParseSimFault("drop-after=5"));  // 0x04, then slot 0; slot 1's selection is lost
  std::vector<ModelRecord> expected = {rig.device.modelImage(0), rig.device.modelImage(1), rig.device.modelImage(2)};
  const VerifyOutcome outcome = VerifyModels(rig.link, expected);
  // A caller must look at complete before differing: an empty list means a match only when every
  // slot was read.
  EXPECT_FALSE(outcome.complete);
  ASSERT_FALSE(rig.reporter.messages.empty());
  // Messages count slots from one, so slot 1 appears as "#02".
  EXPECT_NE(rig.reporter.messages.back().find("#02"), std::string::npos) << rig.reporter.messages.back();
}

TEST(DeviceImage, WrittenBackTheDeviceIsAsItWas) {
  SimRig rig;
  rig.device.SetSelectedModel(2);
  ASSERT_TRUE(rig.link.Identify());
  const std::optional<DeviceImage> backup = ReadDeviceImage(rig.link);
  ASSERT_TRUE(backup);
  ASSERT_TRUE(backup->options) << "the default device's firmware has an option block";
  SpecSet changed;
  changed.models[0].SetNameText("CHANGED");
  rig.device.SetModels(changed);
  DeviceOptions options = rig.device.options();
  // Flipping all bits of the byte makes it differ from the backup whatever it held, so the write
  // has something to put right.
  options.deviceSettings[5] ^= 0xFF;
  rig.device.SetOptions(options);

  const VerifyOutcome outcome = WriteDeviceImage(rig.link, *backup);
  EXPECT_TRUE(outcome.complete);
  EXPECT_TRUE(outcome.differing.empty());
  // Read from the simulator itself, which confirms the outcome independently of the link.
  for (int slot = 0; slot < kMaxModels; ++slot) {
    EXPECT_EQ(rig.device.modelImage(slot), backup->models[static_cast<std::size_t>(slot)]) << slot;
  }
  EXPECT_EQ(EncodeDeviceOptions(rig.device.options()), *backup->options);
  EXPECT_EQ(rig.device.selectedModel(), 2);
}

}  // namespace
}  // namespace vordane::test
