#pragma once
// The ".vrx2022" spec file: the model count, the model blocks of the models in use (each with the steps
// in use), then one length-prefixed comment per model. Little-endian, no header, no padding.

#include <cstdint>
#include <span>
#include <vector>

#include "specset/spec_set.h"

namespace vordane {

inline constexpr std::size_t kModelBlockHeaderBytes = 24;
inline constexpr std::size_t kStepBlockBytes = 49;

enum class SpecLoadResult {
  Ok,
  CommentsUnread,    // loaded, but the comments block was damaged or missing: every comment is empty
  UnexpectedFormat,  // ends inside the model blocks, or a model or step count outside 0..20
};

std::vector<std::uint8_t> StoreSpecFile(const SpecSet& set);

// Loads a whole file. All or nothing: on failure `set` is left exactly as it was. On success the fields
// the file carries change: `modelCount` and, per model in use, name, packCount, stepCount, the steps in
// use and the comment; the step slots past stepCount of a model in use become fresh ones. The models past
// modelCount and `reserved` keep their values. A damaged or missing comments block loads with every comment empty and gives
// CommentsUnread. An empty file is a successful load that reads nothing.
SpecLoadResult LoadSpecFile(std::span<const std::uint8_t> bytes, SpecSet& set);

// Loads a whole file into a fresh set, so that nothing of what `set` held before stays behind: the
// models past the model count and `reserved` are fresh too. All or nothing, as above;
// an empty file is no spec file here (UnexpectedFormat). Used for the reference spec set.
SpecLoadResult LoadFreshSpecSet(std::span<const std::uint8_t> bytes, SpecSet& set);

// Writes a comment as a length-prefixed string (1-byte, FF + uint16 or FF FFFF + uint32 length).
void AppendCommentString(std::vector<std::uint8_t>& out, std::string_view text);

}  // namespace vordane
