#include <openssl/evp.h>

#include <memory>

#include "archive/archive_columns.h"

namespace vordane {
namespace {

struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

// OpenSSL's SHA-256 uses the processor's SHA instructions where it has them; Qt's own one costs more
// than everything else a store does for a record. The one-call SHA256() looks the algorithm up and makes
// a context anew for each record, which cost more than the hash of its 700 bytes: each thread keeps its
// own context, the algorithm fetched once.
bool Sha256Into(std::span<const std::uint8_t> bytes, std::span<std::uint8_t, kDigestBytes> digest) {
  static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  thread_local const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  unsigned int written = 0;
  return sha256 && context && EVP_DigestInit_ex2(context.get(), sha256, nullptr) == 1 &&
         EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) == 1 &&
         EVP_DigestFinal_ex(context.get(), digest.data(), &written) == 1 && written == kDigestBytes;
}

}  // namespace vordane
