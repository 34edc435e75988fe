/*
 * Wraps Nettle's Ed25519 calls so that callers deal in strings and a Secret seed, and converts
 * bytes to hex text and back. Signing derives the public key from the seed on each call, so a key
 * pair is held as its seed alone.
 */
#include "platform/crypto/Ed25519.h"

#include <nettle/eddsa.h>

#include "platform/crypto/Random.h"

namespace crypto {

// The buffers below are sized by our constants but filled by Nettle to its own sizes, so a
// mismatch must stop the build.
static_assert(kEd25519KeySize == ED25519_KEY_SIZE && kEd25519SignatureSize == ED25519_SIGNATURE_SIZE);

namespace {

const uint8_t* Bytes(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Gives -1 for a character that is no hex digit, which HexBytes tests before combining two digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

TEd25519PrivateKey NewEd25519PrivateKey() {
  TEd25519PrivateKey key;
  RandomBytes(key.data(), key.size());
  return key;
}

std::string Ed25519PublicKey(const TEd25519PrivateKey& PrivateKey) {
  std::string pub(kEd25519KeySize, '\0');
  ed25519_sha512_public_key(reinterpret_cast<uint8_t*>(pub.data()), PrivateKey.data());
  return pub;
}

std::string Ed25519Sign(const TEd25519PrivateKey& PrivateKey, std::string_view Message) {
  const std::string pub = Ed25519PublicKey(PrivateKey);
  std::string signature(kEd25519SignatureSize, '\0');
  ed25519_sha512_sign(Bytes(pub), PrivateKey.data(), Message.size(), Bytes(Message),
                      reinterpret_cast<uint8_t*>(signature.data()));
  return signature;
}

bool Ed25519Verify(std::string_view PublicKey, std::string_view Message, std::string_view Signature) {
  // Nettle takes bare pointers for the key and signature; a shorter string would be read past its
  // end.
  if (PublicKey.size() != kEd25519KeySize || Signature.size() != kEd25519SignatureSize) return false;
  return ed25519_sha512_verify(Bytes(PublicKey), Message.size(), Bytes(Message), Bytes(Signature)) == 1;
}

std::string HexText(std::string_view Bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(Bytes.size() * 2);
  // Unsigned, since a negative char would index before the digits: 0xAF splits into 10 and 15,
  // "af".
  for (const unsigned char b : Bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

std::optional<std::string> HexBytes(std::string_view Text) {
  if (Text.size() % 2) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < Text.size(); i += 2) {
    // "7f" gives 7 * 16 + 15 = 127. Empty text never gets here and yields an empty string, not
    // nullopt.
    const int high = HexDigit(Text[i]), low = HexDigit(Text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

}  // namespace crypto
