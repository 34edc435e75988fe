/*
 * Runs Nettle's Twofish on a key schedule kept inside the object, so that users of the class need
 * not see Nettle's types. The constructor expands the key once; the const methods only read the
 * schedule, and the chaining state stays with the caller in iv.
 */
#include "platform/crypto/Twofish.h"

#include <nettle/cbc.h>
#include <nettle/twofish.h>
#include <string.h>

namespace crypto {
namespace {

static_assert(Twofish::kBlockSize == TWOFISH_BLOCK_SIZE);
static_assert(Twofish::kKeySize == TWOFISH256_KEY_SIZE);

twofish_ctx* Context(unsigned char* storage) { return reinterpret_cast<twofish_ctx*>(storage); }
const twofish_ctx* Context(const unsigned char* storage) { return reinterpret_cast<const twofish_ctx*>(storage); }

}  // namespace

Twofish::Twofish(const uint8_t* key) {
  // Context() merely casts the raw bytes, so they must be large and aligned enough for Nettle's
  // struct.
  static_assert(sizeof(twofish_ctx) <= sizeof context_ && alignof(twofish_ctx) <= 8);
  twofish256_set_key(Context(context_), key);
}

Twofish::~Twofish() { explicit_bzero(context_, sizeof context_); }

void Twofish::Encrypt(uint8_t* dst, const uint8_t* src, size_t length) const {
  twofish_encrypt(Context(context_), length, dst, src);
}

void Twofish::CbcEncrypt(uint8_t* iv, uint8_t* dst, const uint8_t* src, size_t length) const {
  // The cast is needed because Nettle's generic CBC code expects a cipher taking an untyped
  // context pointer.
  cbc_encrypt(Context(context_), reinterpret_cast<nettle_cipher_func*>(twofish_encrypt), kBlockSize, iv, length, dst,
              src);
}

void Twofish::CbcDecrypt(uint8_t* iv, uint8_t* dst, const uint8_t* src, size_t length) const {
  cbc_decrypt(Context(context_), reinterpret_cast<nettle_cipher_func*>(twofish_decrypt), kBlockSize, iv, length, dst,
              src);
}

}  // namespace crypto
