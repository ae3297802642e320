#pragma once
// What a second start sends the running instance: the file's UTF-8 bytes (none for "come to the front")
// after their count as 4 bytes, most significant first. Plain bytes in and out, so that the decoding of
// what another program sends can be fuzzed.

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace vordane {

inline constexpr qsizetype kHandOverLengthBytes = 4;
// No path is longer; a frame that announces more is refused without waiting for its bytes.
inline constexpr qsizetype kLongestHandOverPath = 64 * 1024;

// The frame for a path's bytes; nullopt for a path longer than kLongestHandOverPath.
std::optional<QByteArray> EncodeHandOver(const QByteArray& path);

struct HandOverDecoding {
  enum class State {
    Incomplete,  // more bytes are needed
    Complete,    // `path` came whole in the first `frameBytes` bytes
    Refused,     // the count announces a longer path than any
  };
  State state = State::Incomplete;
  qsizetype frameBytes = 0;
  QByteArray path;
};

// What the bytes received so far, from the frame's start, make.
HandOverDecoding DecodeHandOver(QByteArrayView received);

}  // namespace vordane
