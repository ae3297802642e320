#include <QCryptographicHash>

#include <cstring>

#include "archive/archive_columns.h"

namespace vordane {

// The Windows build has no OpenSSL: Qt's SHA-256 gives the same 32 bytes.
bool Sha256Into(std::span<const std::uint8_t> bytes, std::span<std::uint8_t, kDigestBytes> digest) {
  const QByteArray made = QCryptographicHash::hash(
      QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
      QCryptographicHash::Sha256);
  if (made.size() != static_cast<qsizetype>(digest.size())) return false;
  std::memcpy(digest.data(), made.constData(), digest.size());
  return true;
}

}  // namespace vordane
