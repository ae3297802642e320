// The hand-over frame decoder on arbitrary bytes, as another program may send them: a path is taken
// only when it came whole within the 64 KiB cap and is exactly the bytes its count announced, the frame
// made for it again is the bytes it came in, and a count over the cap is refused at once.
#include <QByteArray>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "app/hand_over_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using State = vordane::HandOverDecoding::State;
  const QByteArrayView received(data, static_cast<qsizetype>(size));
  const vordane::HandOverDecoding frame = vordane::DecodeHandOver(received);
  if (received.size() < vordane::kHandOverLengthBytes) {
    if (frame.state != State::Incomplete) std::abort();
    return 0;
  }
  const qsizetype announced = qFromBigEndian<quint32>(received.data());
  const bool over = announced > vordane::kLongestHandOverPath;
  const bool whole = received.size() >= vordane::kHandOverLengthBytes + announced;
  if ((frame.state == State::Refused) != over) std::abort();
  if ((frame.state == State::Complete) != (!over && whole)) std::abort();
  if (frame.state != State::Complete) return 0;
  if (frame.path.size() != announced || frame.frameBytes != vordane::kHandOverLengthBytes + announced) std::abort();
  const std::optional<QByteArray> encoded = vordane::EncodeHandOver(frame.path);
  if (!encoded || *encoded != received.first(frame.frameBytes)) std::abort();
  return 0;
}
