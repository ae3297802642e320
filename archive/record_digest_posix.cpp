#include <openssl/sha.h>

#include "archive/archive_columns.h"

namespace vordane {

// OpenSSL's SHA-256 uses the processor's SHA instructions where it has them; Qt's own one costs more
// than everything else a store does for a record.
QByteArray RecordDigest(std::span<const std::uint8_t> bytes) {
  QByteArray digest(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
  SHA256(bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(digest.data()));
  return digest;
}

}  // namespace vordane
