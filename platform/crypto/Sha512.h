#pragma once
// SHA-512 (FIPS 180-2).
#include <initializer_list>
#include <string_view>

#include "platform/crypto/Secret.h"

namespace crypto {

constexpr size_t kSha512Size = 64;

// The digest of the parts fed in order, as if they were one message.
Secret<kSha512Size> Sha512(std::initializer_list<std::string_view> parts);

}  // namespace crypto
