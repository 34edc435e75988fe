// The enciphered data files over a damaged or hostile file: the text is as
// long as the file without its salt (none for a file shorter than that),
// reads the same from a file, a stream at any position and as wide text,
// and enciphered again it deciphers back to itself.
#include <cstdlib>
#include <string>

#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"
#include "tests/fuzz/FuzzSupport.h"
#include "wkUnits/wkEncrypt.h"

namespace {

constexpr size_t kSaltSize = 8;

std::string Contents(TMemoryStream& Stream) { return std::string(Stream.Memory(), static_cast<size_t>(Stream.Size())); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz::WriteScratchFile("data.dat", data, size);
  std::string text = "unchanged";
  DecryptFileToText(file, g_DataPassPhrase, text);
  if (text.size() != (size < kSaltSize ? 0 : size - kSaltSize)) std::abort();

  TMemoryStream bytes;
  bytes.WriteBuffer(data, static_cast<int64_t>(size));
  bytes.SetPosition(static_cast<int64_t>(size / 2));
  std::string fromStream = "unchanged";
  const bool read = DecryptStreamToText(bytes, fromStream, g_DataPassPhrase);
  if (read != (size >= kSaltSize)) std::abort();
  if (read ? fromStream != text : fromStream != "unchanged") std::abort();

  TMemoryStream dest;
  dest.WriteBuffer("head", 4);
  if (size >= kSaltSize) {
    if (!DecryptFileToStream(dest, file, g_DataPassPhrase) || Contents(dest) != "head" + text) std::abort();
    std::u16string wide;
    if (!DecryptStreamToWideText(bytes, wide, GbkToUtf16(g_DataPassPhrase)) || wide != GbkToUtf16(text))
      std::abort();
  }

  TMemoryStream again;
  if (!EncryptTextToStream(text, again, g_DataPassPhrase)) std::abort();
  if (static_cast<size_t>(again.Size()) != text.size() + kSaltSize) std::abort();
  std::string back;
  if (!DecryptStreamToText(again, back, g_DataPassPhrase) || back != text) std::abort();
  return 0;
}
