// The spec comparison against the device image: a model that differs from another in any byte the
// image carries is not "the same", and the difference is hidden exactly when the form does not show
// that byte.
#include <gtest/gtest.h>

#include "device/image_differences.h"
#include "device/model_record.h"
#include "text/number_text.h"
#include "specset/spec_comparison.h"

namespace vordane {
namespace {

constexpr std::size_t kStepsOffset = 16;
constexpr std::size_t kStepCountOffset = 1056;
constexpr std::size_t kCommentPlace = 1064;  // four bytes the device ignores
constexpr std::size_t kReservedOffset = 1068;
constexpr std::size_t kStepPadding = 49;  // the last three bytes of each step image
constexpr int kStepsInUse = 3;

ModelSpec SampleModel() {
  ModelSpec model;
  model.SetNameText("LED-A");
  model.stepCount = kStepsInUse;
  model.packCount = 100;
  model.reserved = 7;
  model.comment = "kept in the file only";
  for (std::size_t s = 0; s < kMaxSteps; ++s) {
    StepSpec& step = model.steps[s];
    step.method = static_cast<std::int32_t>(s % 6);
    step.delayMs = static_cast<std::int32_t>(100 * s);
    step.currentLow = 10.0f;
    step.currentHigh = 22.0f;
    step.voltageLow = 2.5f;
    step.voltageHigh = 3.5f;
    step.switchInputs[s % 9] = 1;
  }
  return model;
}

enum class Seen { Not, Shown, Hidden };

// Whether the program holds the byte at `offset` of the image, and whether the form shows it.
Seen ByteAt(std::size_t offset, const ModelSpec& model) {
  const std::size_t nameLength = model.NameText().size();
  if (offset < kModelNameBytes) return offset <= nameLength ? Seen::Shown : Seen::Hidden;  // the NUL ends the text
  if (offset < kStepCountOffset) {
    const std::size_t step = (offset - kStepsOffset) / kStepImageBytes;
    if ((offset - kStepsOffset) % kStepImageBytes >= kStepPadding) return Seen::Not;
    return step < kStepsInUse ? Seen::Shown : Seen::Hidden;
  }
  if (offset >= kCommentPlace && offset < kReservedOffset) return Seen::Not;
  return offset >= kReservedOffset ? Seen::Hidden : Seen::Shown;
}

TEST(ImageComparison, EveryByteTheModelHoldsIsCompared) {
  SpecSet a;
  a.modelCount = 1;
  a.models[0] = SampleModel();
  const ModelRecord image = EncodeModelRecord(a.models[0]);
  for (std::size_t offset = 0; offset < image.size(); ++offset) {
    for (const int flip : {0x01, 0x80}) {
      SCOPED_TRACE(testing::Message() << "offset " << offset << " ^ " << flip);
      ModelRecord changed = image;
      changed[offset] = static_cast<std::uint8_t>(changed[offset] ^ flip);
      SpecSet b = a;
      DecodeModelRecord(changed, b.models[0]);
      const SpecComparison comparison = CompareSpecSets(a, b);
      const Seen seen = ByteAt(offset, a.models[0]);
      ASSERT_EQ(comparison.Same(), seen == Seen::Not);
      if (seen == Seen::Not) continue;
      if (offset < kStepCountOffset || offset >= kStepCountOffset + 4) {  // a count beyond 20 is clamped
        EXPECT_EQ(EncodeModelRecord(b.models[0]), changed);               // the change is held
      }
      bool anyShown = false;
      for (const FieldDifference& difference : comparison.models[0].fields) anyShown |= !difference.hidden;
      EXPECT_EQ(anyShown, seen == Seen::Shown);
    }
  }
}

// The bytes the decoded model does not hold are compared against what a write puts there: every byte
// of the image that a flip changes is then either a difference of the model or of the image.
TEST(ImageOnlyDifferences, NameTheBytesTheModelDoesNotHold) {
  const ModelRecord written = EncodeModelRecord(SampleModel());
  for (std::size_t offset = 0; offset < written.size(); ++offset) {
    SCOPED_TRACE(offset);
    ModelRecord image = written;
    image[offset] ^= 0x5A;
    ModelSpec decoded;
    DecodeModelRecord(image, decoded);
    const bool held = EncodeModelRecord(decoded)[offset] == image[offset];
    SpecSet device;
    device.modelCount = 1;
    device.models[0] = decoded;
    device.models[0].comment = SampleModel().comment;
    SpecSet document = device;
    document.models[0] = SampleModel();
    SpecComparison comparison = CompareSpecSets(device, document, {.comments = false});
    const bool seenAsModel = !comparison.Same();
    AddImageOnlyDifferences(comparison, {image}, true);
    EXPECT_FALSE(comparison.Same()) << "a byte that a write changes is never the same";
    const ModelComparison& slot = comparison.models[0];
    const ModelRecord rewritten = EncodeModelRecord(decoded);
    std::vector<std::string> imageOnly;
    for (const FieldDifference& field : slot.fields) {
      if (field.field.starts_with("機種の像のほかのバイト")) imageOnly.push_back(field.field);
    }
    EXPECT_EQ(imageOnly.empty(), held);
    EXPECT_TRUE(!held || seenAsModel) << "a byte the model holds is a difference of the model";
    const bool inStepCount = offset >= kStepCountOffset && offset < kStepCountOffset + 4;
    if (!held && !inStepCount) {
      // A byte no field holds is a run of its own (a step count beyond 20 changes as a number).
      EXPECT_EQ(imageOnly, std::vector<std::string>{FormatC("機種の像のほかのバイト %zu", offset)});
      EXPECT_TRUE(slot.fields.back().hidden);
      EXPECT_EQ(slot.fields.back().before, FormatC("%02X", image[offset]));
      EXPECT_EQ(slot.fields.back().after, FormatC("%02X", rewritten[offset]));
    }
  }
  // The step count the device holds beyond 20 is named too, though the model holds 20.
  ModelRecord image = written;
  image[kStepCountOffset] = 25;
  ModelSpec decoded;
  DecodeModelRecord(image, decoded);
  SpecSet device;
  device.modelCount = 1;
  device.models[0] = decoded;
  SpecComparison comparison = CompareSpecSets(device, device, {.comments = false});
  ASSERT_TRUE(comparison.Same());
  AddImageOnlyDifferences(comparison, {image}, false);
  ASSERT_EQ(comparison.models[0].fields.size(), 1u);
  EXPECT_EQ(comparison.models[0].fields[0].field, FormatC("機種の像のほかのバイト %zu", kStepCountOffset));
  EXPECT_EQ(comparison.models[0].fields[0].after, "19");
  EXPECT_EQ(comparison.models[0].fields[0].before, "14") << "the device is side B";
  // Runs of bytes are one difference each.
  image[kCommentPlace] = 0x0D;
  image[kCommentPlace + 1] = 0xF0;
  comparison = CompareSpecSets(device, device, {.comments = false});
  AddImageOnlyDifferences(comparison, {image}, true);
  ASSERT_EQ(comparison.models[0].fields.size(), 2u);
  EXPECT_EQ(comparison.models[0].fields[1].field, FormatC("機種の像のほかのバイト %zu-%zu", kCommentPlace, kCommentPlace + 1));
  EXPECT_EQ(comparison.models[0].fields[1].before, "0D F0");
  EXPECT_EQ(comparison.models[0].fields[1].after, "00 00");
}

}  // namespace
}  // namespace vordane
