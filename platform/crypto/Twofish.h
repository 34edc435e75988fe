#pragma once
// The Twofish block cipher with a 256-bit key: 16-byte blocks, enciphered
// one by one or with cipher block chaining. The key schedule is wiped when
// the object goes.
#include <cstddef>
#include <cstdint>

namespace crypto {

class Twofish {
 public:
  static constexpr size_t kBlockSize = 16;
  static constexpr size_t kKeySize = 32;

  explicit Twofish(const uint8_t* key);  // kKeySize bytes
  ~Twofish();
  Twofish(const Twofish&) = delete;
  Twofish& operator=(const Twofish&) = delete;

  // Each block of src on its own; length is a multiple of kBlockSize.
  // dst may be src.
  void Encrypt(uint8_t* dst, const uint8_t* src, size_t length) const;
  // Cipher block chaining from the chaining value iv (kBlockSize bytes),
  // which is left at the last cipher block for the next call. length is a
  // multiple of kBlockSize; dst may be src.
  void CbcEncrypt(uint8_t* iv, uint8_t* dst, const uint8_t* src, size_t length) const;
  void CbcDecrypt(uint8_t* iv, uint8_t* dst, const uint8_t* src, size_t length) const;

 private:
  // The library's key schedule, held in place (its size is checked where
  // the library is seen).
  alignas(8) unsigned char context_[4256];
};

}  // namespace crypto
