/*
 * Encoding puts the count before the path; decoding keeps no state, so a caller collects bytes and
 * calls again with all of them until the state leaves Incomplete.
 */
#include "app/hand_over_frame.h"

#include <QtEndian>

namespace vordane {

std::optional<QByteArray> EncodeHandOver(const QByteArray& path) {
  if (path.size() > kLongestHandOverPath) return std::nullopt;
  QByteArray frame(kHandOverLengthBytes, '\0');
  qToBigEndian(static_cast<quint32>(path.size()), frame.data());
  return frame + path;
}

HandOverDecoding DecodeHandOver(QByteArrayView received) {
  HandOverDecoding decoding;
  if (received.size() < kHandOverLengthBytes) return decoding;
  const quint32 length = qFromBigEndian<quint32>(received.data());
  if (length > kLongestHandOverPath) {
    decoding.state = HandOverDecoding::State::Refused;
    return decoding;
  }
  // A 5-byte path makes 9 here; bytes after the frame are ignored, and frameBytes tells the caller
  // where they begin.
  const qsizetype frameBytes = kHandOverLengthBytes + static_cast<qsizetype>(length);
  if (received.size() < frameBytes) return decoding;
  decoding.state = HandOverDecoding::State::Complete;
  decoding.frameBytes = frameBytes;
  decoding.path = received.sliced(kHandOverLengthBytes, length).toByteArray();
  return decoding;
}

}  // namespace vordane
