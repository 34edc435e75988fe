#include "wkUnits/wkEncrypt.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/crypto/Random.h"
#include "platform/crypto/Sha512.h"
#include "platform/crypto/Twofish.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"

std::string g_DataPassPhrase = "o)4x4]Ump}";
std::string g_CityCodePassPhrase = "LOS/q2dO}pJ5x:;vB";
std::string g_TravelListPassPhrase = "<ScQ>Q!uz[.";

namespace {

using crypto::Twofish;

constexpr size_t kSaltSize = 8;
// Text is enciphered in pieces of this size, a whole number of blocks.
constexpr size_t kPieceSize = 8192;
static_assert(kPieceSize % Twofish::kBlockSize == 0);

using Salt = uint8_t[kSaltSize];

// The cipher of one file: the key is the start of SHA-512 over the salt and
// the pass phrase, the chaining value starts at the cipher of a zero block
// and runs on from piece to piece. A final partial block is the plain bytes
// XOR the cipher of the last cipher block.
class TFileCipher {
 public:
  TFileCipher(const Salt& salt, const std::string& passPhrase)
      : cipher_(Key(salt, passPhrase).data()) {
    cipher_.Encrypt(chain_.data(), chain_.data(), Twofish::kBlockSize);
  }

  // Any length for the last piece, whole blocks for the others.
  void Encipher(uint8_t* dst, const uint8_t* src, size_t length) {
    const size_t whole = length - length % Twofish::kBlockSize;
    cipher_.CbcEncrypt(chain_.data(), dst, src, whole);
    PartialBlock(dst + whole, src + whole, length - whole);
  }

  void Decipher(uint8_t* dst, const uint8_t* src, size_t length) {
    const size_t whole = length - length % Twofish::kBlockSize;
    cipher_.CbcDecrypt(chain_.data(), dst, src, whole);
    PartialBlock(dst + whole, src + whole, length - whole);
  }

 private:
  static crypto::Secret<Twofish::kKeySize> Key(const Salt& salt, const std::string& passPhrase) {
    static_assert(Twofish::kKeySize <= crypto::kSha512Size);
    const crypto::Secret<crypto::kSha512Size> digest =
        crypto::Sha512({std::string_view(reinterpret_cast<const char*>(salt), kSaltSize), passPhrase});
    crypto::Secret<Twofish::kKeySize> key;
    std::copy_n(digest.data(), key.size(), key.data());
    return key;
  }

  void PartialBlock(uint8_t* dst, const uint8_t* src, size_t length) {
    if (length == 0) return;
    crypto::Secret<Twofish::kBlockSize> pad;
    cipher_.Encrypt(pad.data(), chain_.data(), Twofish::kBlockSize);
    for (size_t i = 0; i < length; ++i) dst[i] = src[i] ^ pad[i];
  }

  Twofish cipher_;
  crypto::Secret<Twofish::kBlockSize> chain_;
};

// Reads the salt at src's position and deciphers the rest of src. The
// cipher bytes are read whole and deciphered where they lie, so the text is
// held once and read at once.
std::string DecipherRest(TStream& src, const std::string& passPhrase) {
  Salt salt;
  src.ReadBuffer(salt, kSaltSize);
  std::string text(static_cast<size_t>(std::max<int64_t>(src.Size() - src.Position(), 0)), '\0');
  src.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  auto* bytes = reinterpret_cast<uint8_t*>(text.data());
  TFileCipher(salt, passPhrase).Decipher(bytes, bytes, text.size());
  return text;
}

}  // namespace

bool EncryptTextToStream(const std::string& Text, TStream& Dest, const std::string& PassPhrase) {
  try {
    Salt salt;
    // Readers take a file that begins with "{" as plain text.
    do crypto::RandomBytes(salt, kSaltSize);
    while (salt[0] == '{');
    Dest.WriteBuffer(salt, kSaltSize);
    TFileCipher cipher(salt, PassPhrase);
    const auto* plain = reinterpret_cast<const uint8_t*>(Text.data());
    uint8_t piece[kPieceSize];
    for (size_t done = 0; done < Text.size(); done += kPieceSize) {
      const size_t length = std::min(Text.size() - done, kPieceSize);
      cipher.Encipher(piece, plain + done, length);
      Dest.WriteBuffer(piece, static_cast<int64_t>(length));
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool EncryptTextToFile(const std::string& FileName, const std::string& Text, const std::string& PassPhrase) {
  TMemoryStream data;
  if (!EncryptTextToStream(Text, data, PassPhrase)) return false;
  try {
    WriteFileAtomic(FileName, std::string_view(data.Memory(), static_cast<size_t>(data.Size())));
  } catch (const EOSError& e) {
    throw EFCreateError(FileName, e.ErrorCode);
  }
  return true;
}

bool DecryptStreamToText(TStream& Src, std::string& Text, const std::string& PassPhrase) {
  try {
    if (Src.Size() == 0) return false;
    Src.SetPosition(0);
    Text = DecipherRest(Src, PassPhrase);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool DecryptStreamToWideText(TStream& Src, std::u16string& Text, const std::u16string& PassPhrase) {
  std::string plain;
  if (!DecryptStreamToText(Src, plain, Utf16ToGbk(PassPhrase))) return false;
  Text = GbkToUtf16(plain);
  return true;
}

bool DecryptFileToStream(TStream& Dest, const std::string& FileName, const std::string& PassPhrase) {
  TFileStream src(FileName, fmOpenRead);
  try {
    const std::string plain = DecipherRest(src, PassPhrase);
    Dest.WriteBuffer(plain.data(), static_cast<int64_t>(plain.size()));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void DecryptFileToText(const std::string& FileName, const std::string& PassPhrase, std::string& Text) {
  Text.clear();
  if (!FileExists(FileName)) return;
  TFileStream src(FileName, fmOpenRead);
  DecryptStreamToText(src, Text, PassPhrase);
}
