#include <QCryptographicHash>

#include "archive/archive_columns.h"

namespace vordane {

// The Windows build has no OpenSSL: Qt's SHA-256 gives the same 32 bytes.
QByteArray RecordDigest(std::span<const std::uint8_t> bytes) {
  return QCryptographicHash::hash(
      QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
      QCryptographicHash::Sha256);
}

}  // namespace vordane
