/*
 * Checks the binary spec file in both directions: StoreSpecFile turns a set into bytes, and
 * LoadSpecFile reads bytes into a set that may already hold data. The bytes are a model count,
 * then for each model a 24-byte header with 49 bytes per step, then the comments of all models as
 * length-prefixed strings. Damage in the model blocks refuses the file and leaves the set alone,
 * while damage in the comments still loads the models with empty comments. LoadFreshSpecSet is
 * tested last: it also clears what a plain load would leave behind.
 */
#include "specset/spec_file.h"

#include <gtest/gtest.h>
#include <algorithm>

#include "text/little_endian.h"
#include "tests/specset/spec_fixtures.h"

namespace vordane {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A file with one model "M" of no steps followed by the given comment bytes.
Bytes OneModelFile(const Bytes& commentBytes) {
  // The model block is 16 name bytes, a packing count of 7 and a step count of 0. With the model
  // count in front, the comment starts at byte 28.
  Bytes file;
  AppendLE(file, std::int32_t{1});
  Bytes name(16, 0);
  name[0] = 'M';
  file.insert(file.end(), name.begin(), name.end());
  AppendLE(file, std::int32_t{7});
  AppendLE(file, std::int32_t{0});
  return Concat({file, commentBytes});
}

TEST(SpecFile, WorkedExampleStoresAndLoadsByteForByte) {
  const Bytes expected = test::WorkedExampleBytes();
  // 4 for the count, 24 for the model header, 49 for the step and 2 for the comment. ReadFixture
  // returns nothing when it cannot open its file, so this check also stops the test in that case.
  ASSERT_EQ(expected.size(), 79u);
  EXPECT_EQ(StoreSpecFile(test::WorkedExampleSet()), expected);

  SpecSet loaded;
  ASSERT_EQ(LoadSpecFile(expected, loaded), SpecLoadResult::Ok);
  const SpecSet want = test::WorkedExampleSet();
  EXPECT_EQ(loaded.modelCount, 1);
  EXPECT_EQ(loaded.models[0], want.models[0]);
  // Exact comparison is fine, because 10 and 20 have exact float forms.
  EXPECT_EQ(loaded.models[0].steps[0].currentLow, 10.0f);
  EXPECT_EQ(loaded.models[0].steps[0].currentHigh, 20.0f);
  EXPECT_EQ(StoreSpecFile(loaded), expected);
}

TEST(SpecFile, FreshDocumentIs504BytesAndRoundTrips) {
  const SpecSet fresh;
  const Bytes bytes = StoreSpecFile(fresh);
  // 504 bytes are the 4 of the count, 20 headers of 24, and 20 comments of a single zero length
  // byte.
  EXPECT_EQ(bytes, test::ReadFixture("twenty_empty.vrx2022"));
  SpecSet loaded = test::WorkedExampleSet();
  loaded.models[3].stepCount = 4;  // slots of models in use are replaced, comments emptied
  loaded.models[3].comment = "old";
  ASSERT_EQ(LoadSpecFile(bytes, loaded), SpecLoadResult::Ok);
  EXPECT_EQ(loaded.modelCount, 20);
  EXPECT_EQ(loaded.models[3].stepCount, 0);
  EXPECT_EQ(loaded.models[3].comment, "");
}

// Nothing of a file opened before reaches the device image through a model's unused step slots; the
// models past the count and `reserved` stay as they were.
TEST(SpecFile, LoadEmptiesTheUnusedStepSlotsOfItsModelsOnly) {
  SpecSet set;
  set.models[0].steps[5].delayMs = 77;  // a slot past the file's step count
  set.models[0].reserved = 9;
  set.models[4].SetNameText("keep");  // a model past the file's model count
  set.models[4].steps[5].delayMs = 78;
  ASSERT_EQ(LoadSpecFile(test::WorkedExampleBytes(), set), SpecLoadResult::Ok);
  EXPECT_EQ(set.models[0].steps[5], StepSpec{});
  // The file has no place for this field, so a plain load cannot change it.
  EXPECT_EQ(set.models[0].reserved, 9);
  EXPECT_EQ(set.models[4].NameText(), "keep");
  EXPECT_EQ(set.models[4].steps[5].delayMs, 78);
}

TEST(SpecFile, NameBytesAfterTheNulTravel) {
  SpecSet set = test::WorkedExampleSet();
  set.models[0].name = {'A', 'B', '\0', 'z', 'z', '\0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 'q'};
  const Bytes bytes = StoreSpecFile(set);
  // The name starts after the 4-byte model count, so byte 4 + 3 is the first 'z' behind the NUL.
  // The name field travels as 16 raw bytes, not as text cut at the NUL.
  EXPECT_EQ(bytes[4 + 3], 'z');
  EXPECT_EQ(bytes[4 + 15], 'q');
  SpecSet loaded;
  ASSERT_EQ(LoadSpecFile(bytes, loaded), SpecLoadResult::Ok);
  EXPECT_EQ(loaded.models[0].name, set.models[0].name);
}

TEST(SpecFile, CommentLengthPrefixForms) {
  struct Case {
    std::size_t length;
    Bytes prefix;
  };
  // Each pair sits on a boundary. 254 is the last length that fits the single byte, as 0xFF
  // announces a 16-bit length. 65533 is the last 16-bit one: 0xFFFE would give the bytes FF FE FF,
  // which mark a UTF-16 string, and 0xFFFF announces a 32-bit length. So 65534 is written as FF,
  // FF FF, then FE FF 00 00.
  const Case cases[] = {
      {0, {0x00}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {65533, {0xFF, 0xFD, 0xFF}},
      {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Bytes out;
    AppendCommentString(out, std::string(c.length, 'c'));
    ASSERT_EQ(out.size(), c.prefix.size() + c.length);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c.prefix.size())), c.prefix);

    // Reading the string back checks that the loader accepts each form the writer produces.
    SpecSet loaded;
    ASSERT_EQ(LoadSpecFile(OneModelFile(out), loaded), SpecLoadResult::Ok);
    EXPECT_EQ(loaded.models[0].comment.size(), c.length);
  }
}

TEST(SpecFile, ReaderAcceptsTheWiderLengthFormsAndUtf16) {
  struct Case {
    const char* what;
    Bytes comment;
    std::string expected;
  };
  // Seven 0xFF bytes are the 8-, 16- and 32-bit escapes in a row; the 64-bit length follows them.
  Bytes uint64Form = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  AppendLE(uint64Form, std::uint64_t{2});
  uint64Form.push_back('h');
  uint64Form.push_back('i');
  // The writer would use one byte for a length of 2, but the reader takes the wider forms as well.
  // After the mark FF FE FF the length counts UTF-16 units, not bytes: 02 covers the four bytes 42
  // 30 41 00. That length can itself be widened, as in FF 01 00.
  const Case cases[] = {
      {"uint16", {0xFF, 0x02, 0x00, 'h', 'i'}, "hi"},
      {"uint32", {0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 'h', 'i'}, "hi"},
      {"uint64", uint64Form, "hi"},
      // UTF-16 "あA" (U+3042, U+0041) becomes Shift_JIS 82 A0 41.
      {"utf16 byte length",
       {0xFF, 0xFE, 0xFF, 0x02, 0x42, 0x30, 0x41, 0x00},
       "\x82\xA0"
       "A"},
      {"utf16 word length", {0xFF, 0xFE, 0xFF, 0xFF, 0x01, 0x00, 0x41, 0x00}, "A"},
      // A character with no Shift_JIS form becomes '?'.
      {"utf16 unmappable", {0xFF, 0xFE, 0xFF, 0x01, 0xE9, 0x00}, "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpecSet loaded;
    ASSERT_EQ(LoadSpecFile(OneModelFile(c.comment), loaded), SpecLoadResult::Ok);
    EXPECT_EQ(loaded.models[0].comment, c.expected);
  }
}

TEST(SpecFile, DamagedCommentsBlockEmptiesEveryComment) {
  SpecSet two = test::WorkedExampleSet();
  two.modelCount = 2;
  two.models[1] = two.models[0];
  two.models[1].comment = "second";
  const Bytes full = StoreSpecFile(two);
  // Both models have one step, so the blocks end at byte 150, where the first comment's length
  // byte stands.
  const std::size_t modelBlocksEnd = 4 + 2 * (24 + 49);

  struct Case {
    const char* what;
    Bytes file;
  };
  Bytes hugeLength(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(modelBlocksEnd));
  // The first comment, "x", is whole. The second claims 0x7FFFFFF0 bytes and none follow, so the
  // length has to be checked against what is left before it is used.
  hugeLength.insert(hugeLength.end(), {0x01, 'x', 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F});
  Bytes hugeUint64(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(modelBlocksEnd));
  hugeUint64.insert(hugeUint64.end(), {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  // 0x80000000 is one more than a signed 32-bit integer can hold.
  AppendLE(hugeUint64, std::uint64_t{0x80000000u});
  const Case cases[] = {
      {"ends after the model blocks", Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(modelBlocksEnd))},
      {"second comment missing", Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(modelBlocksEnd + 2))},
      {"length beyond the file", hugeLength},
      {"uint64 length too large", hugeUint64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpecSet loaded;
    loaded.models[0].comment = "before";
    ASSERT_EQ(LoadSpecFile(c.file, loaded), SpecLoadResult::CommentsUnread);
    EXPECT_EQ(loaded.modelCount, 2);
    // Emptied even where the first comment itself could be read: the comments are taken all
    // together or not at all.
    EXPECT_EQ(loaded.models[0].comment, "");
    EXPECT_EQ(loaded.models[1].comment, "");
    // The model blocks come before the damage and are loaded as usual.
    EXPECT_EQ(loaded.models[1].steps[0], two.models[1].steps[0]);
  }
}

TEST(SpecFile, TrailingBytesAreIgnored) {
  Bytes bytes = test::WorkedExampleBytes();
  bytes.insert(bytes.end(), {1, 2, 3});
  SpecSet loaded;
  ASSERT_EQ(LoadSpecFile(bytes, loaded), SpecLoadResult::Ok);
  EXPECT_EQ(loaded.models[0].comment, "x");
}

TEST(SpecFile, RefusedFilesLeaveTheSetUntouched) {
  const Bytes example = test::WorkedExampleBytes();
  struct Case {
    const char* what;
    Bytes file;
  };
  Bytes modelCount21;
  AppendLE(modelCount21, std::int32_t{21});
  Bytes modelCountNegative;
  AppendLE(modelCountNegative, std::int32_t{-1});
  Bytes stepCount21 = example;
  // The step count is at byte 24, after the model count (4), the name (16) and the packing count
  // (4).
  PutLE(stepCount21.data() + 24, std::int32_t{21});
  // With one model of one step, the name covers bytes 4 to 19 and the step block 28 to 76, so cuts
  // at 10 and 60 fall inside them. A file of 4 bytes promises a model that is not there.
  const Case cases[] = {
      {"ends inside a step block", Bytes(example.begin(), example.begin() + 60)},
      {"ends inside the name", Bytes(example.begin(), example.begin() + 10)},
      {"count only", Bytes(example.begin(), example.begin() + 4)},
      {"model count 21", modelCount21},
      {"model count -1", modelCountNegative},
      {"step count 21", stepCount21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpecSet set;
    set.models[0].SetNameText("untouched");
    set.models[0].comment = "kept";
    // The whole set is compared, so a loader that filled in some models before finding the error
    // would fail here.
    const SpecSet before = set;
    EXPECT_EQ(LoadSpecFile(c.file, set), SpecLoadResult::UnexpectedFormat);
    EXPECT_EQ(set, before);
  }
}

TEST(SpecFile, EmptyFileLoadsNothing) {
  SpecSet set = test::WorkedExampleSet();
  const SpecSet before = set;
  // A plain load takes an empty file as success and changes nothing, not even the model count.
  EXPECT_EQ(LoadSpecFile({}, set), SpecLoadResult::Ok);
  EXPECT_EQ(set, before);
}

TEST(SpecFile, FreshLoadLeavesNothingOfTheSetBefore) {
  const Bytes example = test::WorkedExampleBytes();
  SpecSet set;
  // Marks every slot, in use or not, so that anything carried over from the old set shows up
  // below.
  for (ModelSpec& model : set.models) {
    model.comment = "own";
    model.reserved = 9;
    for (StepSpec& step : model.steps) step.delayMs = 77;
  }
  ASSERT_EQ(LoadFreshSpecSet(example, set), SpecLoadResult::Ok);
  EXPECT_EQ(set.modelCount, 1);
  EXPECT_EQ(set.models[0].NameText(), "AB");
  SpecSet loaded;
  ASSERT_EQ(LoadSpecFile(example, loaded), SpecLoadResult::Ok);
  EXPECT_EQ(set.models[0].comment, loaded.models[0].comment);
  // Unlike the plain load, which leaves this field as it was.
  EXPECT_EQ(set.models[0].reserved, 0);
  const int steps = set.models[0].stepCount;
  EXPECT_TRUE(std::all_of(set.models[0].steps.begin() + steps, set.models[0].steps.end(),
                          [](const StepSpec& step) { return step == StepSpec{}; }));
  // The file holds one model, so slots 1 and up must be back at their defaults.
  for (int m = 1; m < kMaxModels; ++m) EXPECT_EQ(set.models[static_cast<std::size_t>(m)], ModelSpec{});

  // A damaged comments block still loads the models; an empty or short file changes nothing.
  Bytes withoutComments = example;
  // Cuts off the length byte and the 'x' of the only comment.
  withoutComments.resize(withoutComments.size() - 2);
  ASSERT_EQ(LoadFreshSpecSet(withoutComments, set), SpecLoadResult::CommentsUnread);
  EXPECT_EQ(set.models[0].comment, "");
  const SpecSet before = set;
  // The same empty input that a plain load accepts is refused here, so an empty file cannot wipe
  // the set.
  EXPECT_EQ(LoadFreshSpecSet(Bytes{}, set), SpecLoadResult::UnexpectedFormat);
  EXPECT_EQ(LoadFreshSpecSet(Bytes(example.begin(), example.begin() + 10), set), SpecLoadResult::UnexpectedFormat);
  EXPECT_EQ(set, before);
}

}  // namespace
}  // namespace vordane
