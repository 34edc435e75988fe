#pragma once
// A fixed number of secret bytes (key material), wiped when they go.
#include <string.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace crypto {

template <size_t N>
class Secret {
 public:
  Secret() { bytes_.fill(0); }
  Secret(const Secret&) = default;
  Secret& operator=(const Secret&) = default;
  ~Secret() { explicit_bzero(bytes_.data(), N); }

  static constexpr size_t size() { return N; }
  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  uint8_t& operator[](size_t i) { return bytes_[i]; }
  uint8_t operator[](size_t i) const { return bytes_[i]; }

 private:
  std::array<uint8_t, N> bytes_;
};

}  // namespace crypto
