/*
 * Hashes several pieces as one message with Nettle's incremental SHA-512, so callers need not join
 * them first.
 */
#include "platform/crypto/Sha512.h"

#include <nettle/sha2.h>

namespace crypto {

static_assert(kSha512Size == SHA512_DIGEST_SIZE);

Secret<kSha512Size> Sha512(std::initializer_list<std::string_view> parts) {
  sha512_ctx ctx;
  sha512_init(&ctx);
  for (std::string_view part : parts) sha512_update(&ctx, part.size(), reinterpret_cast<const uint8_t*>(part.data()));
  Secret<kSha512Size> digest;
  sha512_digest(&ctx, digest.size(), digest.data());
  // The context can still hold message bytes; explicit_bzero is not optimised away.
  explicit_bzero(&ctx, sizeof ctx);
  return digest;
}

}  // namespace crypto
