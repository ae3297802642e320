/*
 * Turns a SpecSet into the bytes of a spec file and back. Storing appends everything to one
 * vector, while loading moves one ByteReader forward through the model blocks and then the
 * comments. Loading fills a scratch copy, which replaces the caller's set once the model blocks
 * have been read. Damage in those blocks therefore refuses the file, whereas damage in the
 * comments costs only the comments. AppendStep and ParseStep have to agree on field order and
 * widths, and both on kStepBlockBytes.
 */
#include "specset/spec_file.h"

#include <algorithm>
#include <optional>
#include <string>

#include "text/little_endian.h"
#include "text/shift_jis.h"

namespace vordane {
namespace {

// Reads little-endian values; every read past the end fails instead of inventing bytes.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Both readers check the room before they advance, so position_ stays within the span and this
  // unsigned subtraction cannot wrap.
  std::size_t remaining() const { return bytes_.size() - position_; }

  template <typename T>
  std::optional<T> Read() {
    if (remaining() < sizeof(T)) return std::nullopt;
    const T value = GetLE<T>(bytes_.data() + position_);
    position_ += sizeof(T);
    return value;
  }

  // The result is a view into the bytes given to the constructor, not a copy. A failed read leaves
  // the position where it was.
  std::optional<std::span<const std::uint8_t>> ReadBytes(std::size_t count) {
    if (remaining() < count) return std::nullopt;
    const auto result = bytes_.subspan(position_, count);
    position_ += count;
    return result;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// The order is the file's, lower limit before upper, which is not the order StepSpec declares.
// Seven 4-byte values and 3 + 9 + 9 single bytes make the 49 of kStepBlockBytes.
void AppendStep(std::vector<std::uint8_t>& out, const StepSpec& step) {
  AppendLE(out, step.method);
  AppendLE(out, step.powerSupply);
  AppendLE(out, step.delayMs);
  AppendLE(out, step.currentLow);
  AppendLE(out, step.currentHigh);
  AppendLE(out, step.voltageLow);
  AppendLE(out, step.voltageHigh);
  out.insert(out.end(), step.powerOutputs.begin(), step.powerOutputs.end());
  out.insert(out.end(), step.switchInputs.begin(), step.switchInputs.end());
  out.insert(out.end(), step.ledOutputs.begin(), step.ledOutputs.end());
}

// `block` must hold kStepBlockBytes bytes, because nothing is checked here; ReadModelBlocks gets
// it from a checked ReadBytes. The numbers end at 28, so the byte arrays start at 28, 31 and 40
// and end at 49.
StepSpec ParseStep(const std::uint8_t* block, StepSpec step) {
  step.method = GetLE<std::int32_t>(block + 0);
  step.powerSupply = GetLE<std::int32_t>(block + 4);
  step.delayMs = GetLE<std::int32_t>(block + 8);
  step.currentLow = GetLE<float>(block + 12);
  step.currentHigh = GetLE<float>(block + 16);
  step.voltageLow = GetLE<float>(block + 20);
  step.voltageHigh = GetLE<float>(block + 24);
  std::copy_n(block + 28, 3, step.powerOutputs.begin());
  std::copy_n(block + 31, 9, step.switchInputs.begin());
  std::copy_n(block + 40, 9, step.ledOutputs.begin());
  return step;
}

// Reads the model count and the model blocks into `set`; false when the file ends inside them or a
// count lies outside 0..20.
bool ReadModelBlocks(ByteReader& reader, SpecSet& set) {
  const auto modelCount = reader.Read<std::int32_t>();
  if (!modelCount || *modelCount < 0 || *modelCount > kMaxModels) return false;
  // From here on a failure leaves `set` partly overwritten, so the caller has to pass a copy it
  // can throw away.
  set.modelCount = *modelCount;
  for (int m = 0; m < *modelCount; ++m) {
    ModelSpec& model = set.models[static_cast<std::size_t>(m)];
    const auto name = reader.ReadBytes(kModelNameBytes);
    const auto packCount = reader.Read<std::int32_t>();
    const auto stepCount = reader.Read<std::int32_t>();
    // The three reads are judged together before any value is used. stepCount is held to its range
    // because it indexes the fixed step array; packCount is taken as it stands.
    if (!name || !packCount || !stepCount || *stepCount < 0 || *stepCount > kMaxSteps) return false;
    std::copy(name->begin(), name->end(), reinterpret_cast<std::uint8_t*>(model.name.data()));
    model.packCount = *packCount;
    model.stepCount = *stepCount;
    for (int s = 0; s < *stepCount; ++s) {
      const auto block = reader.ReadBytes(kStepBlockBytes);
      if (!block) return false;
      auto& step = model.steps[static_cast<std::size_t>(s)];
      step = ParseStep(block->data(), step);
    }
    // The slots the file does not carry are fresh, so that nothing of a file opened before reaches the
    // device image: an upload writes all 20 slots.
    std::fill(model.steps.begin() + *stepCount, model.steps.end(), StepSpec{});
  }
  return true;
}

// The length prefix: one byte; FF then uint16; FFFF then uint32; FFFFFFFF then uint64. The uint16 FFFE
// marks UTF-16 text, whose own length follows in the same forms.
struct CommentLength {
  std::uint64_t length = 0;
  bool utf16 = false;
};

std::optional<CommentLength> ReadCommentLength(ByteReader& reader) {
  CommentLength result;
  const auto first = reader.Read<std::uint8_t>();
  if (!first) return std::nullopt;
  // Example: 05 means 5 bytes, and FF 2C 01 means 0x012C, 300 bytes.
  if (*first != 0xFF) return CommentLength{*first, false};
  auto word = reader.Read<std::uint16_t>();
  if (!word) return std::nullopt;
  // In the file the mark reads FF FE FF, so FF FE FF 03 announces three UTF-16 units. The mark
  // counts only in this place: FFFE in the word read after it is a plain length.
  if (*word == 0xFFFE) {
    result.utf16 = true;
    const auto byte = reader.Read<std::uint8_t>();
    if (!byte) return std::nullopt;
    if (*byte != 0xFF) return CommentLength{*byte, true};
    word = reader.Read<std::uint16_t>();
    if (!word) return std::nullopt;
  }
  if (*word != 0xFFFF) return CommentLength{*word, result.utf16};
  const auto dword = reader.Read<std::uint32_t>();
  if (!dword) return std::nullopt;
  if (*dword != 0xFFFFFFFFu) return CommentLength{*dword, result.utf16};
  const auto qword = reader.Read<std::uint64_t>();
  if (!qword || *qword > 0x7FFFFFFFu) return std::nullopt;
  return CommentLength{*qword, result.utf16};
}

// A length larger than the bytes left is a failure of the block, never an allocation of that size.
std::optional<std::string> ReadCommentString(ByteReader& reader) {
  const auto length = ReadCommentLength(reader);
  if (!length) return std::nullopt;
  // UTF-16 lengths count units of two bytes. No length from ReadCommentLength exceeds 0xFFFFFFFE,
  // so doubling it fits 64 bits.
  const std::uint64_t byteCount = length->utf16 ? length->length * 2 : length->length;
  if (byteCount > reader.remaining()) return std::nullopt;
  // The check above guarantees that this read succeeds, which is why `bytes` is used without a
  // test.
  const auto bytes = reader.ReadBytes(static_cast<std::size_t>(byteCount));
  if (!length->utf16) return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  std::u16string units(static_cast<std::size_t>(length->length), u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = GetLE<char16_t>(bytes->data() + 2 * i);
  return ToShiftJisLossy(units);
}

}  // namespace

void AppendCommentString(std::vector<std::uint8_t>& out, std::string_view text) {
  const std::size_t n = text.size();
  // A length of 255 already needs the longer form, because the byte FF announces it: 254 is stored
  // as FE, 255 as FF FF 00.
  if (n < 0xFF) {
    out.push_back(static_cast<std::uint8_t>(n));
  } else if (n < 0xFFFE) {
    out.push_back(0xFF);
    AppendLE(out, static_cast<std::uint16_t>(n));
  } else {
    out.push_back(0xFF);
    AppendLE(out, std::uint16_t{0xFFFF});
    AppendLE(out, static_cast<std::uint32_t>(n));
  }
  out.insert(out.end(), text.begin(), text.end());
}

std::vector<std::uint8_t> StoreSpecFile(const SpecSet& set) {
  std::vector<std::uint8_t> out;
  // Both counts are clamped before they are written and used as loop bounds, so the arrays are not
  // overrun and the loader accepts the counts.
  const int modelCount = ClampCount(set.modelCount, kMaxModels);
  AppendLE(out, std::int32_t{modelCount});
  for (int m = 0; m < modelCount; ++m) {
    const ModelSpec& model = set.models[static_cast<std::size_t>(m)];
    // All 16 bytes go out, including those after the NUL, so the name field survives a round trip
    // unchanged.
    out.insert(out.end(), model.name.begin(), model.name.end());
    AppendLE(out, model.packCount);
    const int stepCount = ClampCount(model.stepCount, kMaxSteps);
    AppendLE(out, std::int32_t{stepCount});
    for (int s = 0; s < stepCount; ++s) AppendStep(out, model.steps[static_cast<std::size_t>(s)]);
  }
  // The comments need a loop of their own, since they follow the last model block instead of
  // standing with their model.
  for (int m = 0; m < modelCount; ++m) AppendCommentString(out, set.models[static_cast<std::size_t>(m)].comment);
  return out;
}

SpecLoadResult LoadSpecFile(std::span<const std::uint8_t> bytes, SpecSet& set) {
  if (bytes.empty()) return SpecLoadResult::Ok;
  // Starting from a copy keeps what the file does not carry, such as `reserved` and the models
  // past the count.
  SpecSet scratch = set;
  ByteReader reader(bytes);
  if (!ReadModelBlocks(reader, scratch)) return SpecLoadResult::UnexpectedFormat;
  // The comments block is one unit: any failure in it empties every comment of the models in use.
  std::array<std::string, kMaxModels> comments;
  bool commentsRead = true;
  // Reading stops at the first bad comment, because the start of the next one is then unknown.
  for (int m = 0; m < scratch.modelCount && commentsRead; ++m) {
    auto comment = ReadCommentString(reader);
    if (comment) {
      comments[static_cast<std::size_t>(m)] = std::move(*comment);
    } else {
      commentsRead = false;
    }
  }
  for (int m = 0; m < scratch.modelCount; ++m) {
    scratch.models[static_cast<std::size_t>(m)].comment =
        commentsRead ? std::move(comments[static_cast<std::size_t>(m)]) : std::string();
  }
  set = std::move(scratch);
  return commentsRead ? SpecLoadResult::Ok : SpecLoadResult::CommentsUnread;
}

SpecLoadResult LoadFreshSpecSet(std::span<const std::uint8_t> bytes, SpecSet& set) {
  if (bytes.empty()) return SpecLoadResult::UnexpectedFormat;
  SpecSet fresh;
  const SpecLoadResult result = LoadSpecFile(bytes, fresh);
  // CommentsUnread replaces the set as well; only a refused file leaves it alone.
  if (result != SpecLoadResult::UnexpectedFormat) set = std::move(fresh);
  return result;
}

}  // namespace vordane
