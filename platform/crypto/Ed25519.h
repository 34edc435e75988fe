#pragma once
// Ed25519 signatures (RFC 8032, pure form) over whole messages, and the hex
// text in which keys are written down.
#include <optional>
#include <string>
#include <string_view>

#include "platform/crypto/Secret.h"

namespace crypto {

constexpr size_t kEd25519KeySize = 32;
constexpr size_t kEd25519SignatureSize = 64;

using TEd25519PrivateKey = Secret<kEd25519KeySize>;  // the 32-byte seed

// A fresh private key from the system's random source.
TEd25519PrivateKey NewEd25519PrivateKey();
// The public key (kEd25519KeySize bytes) of PrivateKey.
std::string Ed25519PublicKey(const TEd25519PrivateKey& PrivateKey);
// PrivateKey's signature (kEd25519SignatureSize bytes) of Message.
std::string Ed25519Sign(const TEd25519PrivateKey& PrivateKey, std::string_view Message);
// True when Signature is PublicKey's signature of Message; false also when
// either has the wrong length.
bool Ed25519Verify(std::string_view PublicKey, std::string_view Message, std::string_view Signature);

// Bytes as lower-case hex digits, and back: nothing when Text holds anything
// but an even number of hex digits (either case).
std::string HexText(std::string_view Bytes);
std::optional<std::string> HexBytes(std::string_view Text);

}  // namespace crypto
