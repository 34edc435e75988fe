#include "platform/rtl/Text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// A conversion descriptor per thread and direction, opened once.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t get() {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return cd_;
  }

 private:
  iconv_t cd_;
};

// One conversion; an invalid input sequence is replaced by `replacement`
// (already in the target encoding) and the scan goes on.
std::string Convert(Converter& converter, const char* in, size_t inLen, const std::string& replacement,
                    size_t unitSize) {
  iconv_t cd = converter.get();
  std::string out;
  out.resize(inLen * 4 + 16);
  char* src = const_cast<char*>(in);
  size_t srcLeft = inLen;
  size_t used = 0;
  while (srcLeft > 0) {
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else {  // EILSEQ or EINVAL: skip one input unit
      out.replace(used, replacement.size(), replacement);
      used += replacement.size();
      size_t skip = std::min(unitSize, srcLeft);
      src += skip;
      srcLeft -= skip;
      if (out.size() - used < 16) out.resize(out.size() * 2);
    }
  }
  out.resize(used);
  return out;
}

Converter& GbkToUtf8Converter() {
  thread_local Converter c("UTF-8", "GB18030");
  return c;
}
Converter& Utf8ToGbkConverter() {
  thread_local Converter c("GB18030", "UTF-8");
  return c;
}
Converter& GbkToUtf16Converter() {
  thread_local Converter c("UTF-16LE", "GB18030");
  return c;
}
Converter& Utf16ToGbkConverter() {
  thread_local Converter c("GB18030", "UTF-16LE");
  return c;
}

// The two-byte code that iconv writes for each character below U+10000
// given in UTF-8, from one conversion of all of them; 0 for a character
// written otherwise.
const std::vector<uint16_t>& TwoByteCodes() {
  static const std::vector<uint16_t> table = [] {
    const auto isSurrogate = [](uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; };
    std::string utf8;
    for (uint32_t c = 0x80; c <= 0xFFFF; ++c) {
      if (isSurrogate(c)) continue;
      if (c < 0x800)
        utf8 += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
      else
        utf8 += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                 static_cast<char>(0x80 | (c & 0x3F))};
    }
    const std::string codes = Convert(Utf8ToGbkConverter(), utf8.data(), utf8.size(), "?", 1);
    const auto byte = [&codes](size_t i) { return i < codes.size() ? static_cast<unsigned char>(codes[i]) : 0; };
    std::vector<uint16_t> t(0x10000, 0);
    size_t at = 0;
    for (uint32_t c = 0x80; c <= 0xFFFF; ++c) {
      if (isSurrogate(c)) continue;
      // A "?" for each of its bytes when iconv cannot write it, else four
      // bytes (a digit second) or two.
      const bool digitSecond = byte(at + 1) >= '0' && byte(at + 1) <= '9';
      const size_t length = byte(at) < 0x80 ? (c < 0x800 ? 2 : 3) : digitSecond ? 4 : 2;
      if (length == 2) t[c] = static_cast<uint16_t>(byte(at) << 8 | byte(at + 1));
      at += length;
    }
    if (at != codes.size()) std::fill(t.begin(), t.end(), 0);  // not read as expected: iconv does it all
    return t;
  }();
  return table;
}

// The length of the UTF-8 sequence at i of a character below U+10000 and
// the character; 0 when no such sequence starts there.
size_t BmpSequence(const std::string& utf8, size_t i, uint32_t& code) {
  const auto lead = static_cast<unsigned char>(utf8[i]);
  const size_t length = lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : 0;
  if (length == 0 || utf8.size() - i < length) return 0;
  code = lead & (length == 2 ? 0x1F : 0x0F);
  for (size_t k = 1; k < length; ++k) {
    const auto trail = static_cast<unsigned char>(utf8[i + k]);
    if ((trail & 0xC0) != 0x80) return 0;
    code = code << 6 | (trail & 0x3F);
  }
  return length == 3 && code < 0x800 ? 0 : length;
}

// 4 when the four bytes of a sequence above U+FFFF start at i, else 1: what
// iconv is given alone.
size_t AloneLength(const std::string& utf8, size_t i) {
  const auto lead = static_cast<unsigned char>(utf8[i]);
  if (lead < 0xF0 || lead > 0xF4 || utf8.size() - i < 4) return 1;
  for (size_t k = 1; k < 4; ++k)
    if ((static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) return 1;
  return 4;
}

// The UTF-16 character of each two-byte code (lead << 8 | trail) that
// iconv reads as one character below U+10000, from one conversion of all
// of them, each followed by a line feed; 0 for any other code.
const std::vector<char16_t>& TwoByteChars() {
  static const std::vector<char16_t> table = [] {
    std::string gbk;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int trail = 0x40; trail <= 0xFE; ++trail)
        if (trail != 0x7F) gbk += {static_cast<char>(lead), static_cast<char>(trail), '\n'};
    const std::string bytes = Convert(GbkToUtf16Converter(), gbk.data(), gbk.size(), std::string("\0\0", 2), 1);
    std::vector<char16_t> t(0x10000, 0);
    size_t at = 0;
    for (size_t i = 0; i < gbk.size() && at + 1 < bytes.size(); i += 3) {
      std::u16string units;
      for (; at + 1 < bytes.size(); at += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                                static_cast<unsigned char>(bytes[at + 1]) << 8);
        if (unit == u'\n') break;
        units += unit;
      }
      at += 2;
      const char16_t c = units.size() == 1 ? units[0] : 0;
      if (c != 0 && (c < 0xD800 || c > 0xDFFF) && c != 0xFFFD)
        t[static_cast<unsigned char>(gbk[i]) << 8 | static_cast<unsigned char>(gbk[i + 1])] = c;
    }
    return t;
  }();
  return table;
}

}  // namespace

std::string GbkToUtf8(const std::string& gbk) {
  return Convert(GbkToUtf8Converter(), gbk.data(), gbk.size(), "\xEF\xBF\xBD", 1);
}

// ASCII and the characters of GBK's range go through the table; iconv
// takes each other character, and each byte of an invalid sequence, alone,
// which converts them as it would in the whole text.
std::string Utf8ToGbk(const std::string& utf8) {
  const std::vector<uint16_t>& table = TwoByteCodes();
  std::string gbk;
  gbk.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t ascii = i;
    while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
    gbk.append(utf8, i, ascii - i);
    if ((i = ascii) == utf8.size()) break;
    uint32_t code = 0;
    const size_t length = BmpSequence(utf8, i, code);
    if (length > 0 && table[code] != 0) {
      gbk += static_cast<char>(table[code] >> 8);
      gbk += static_cast<char>(table[code] & 0xFF);
      i += length;
      continue;
    }
    const size_t alone = length > 0 ? length : AloneLength(utf8, i);
    gbk += Convert(Utf8ToGbkConverter(), utf8.data() + i, alone, "?", 1);
    i += alone;
  }
  return gbk;
}

namespace {

// ASCII and the two-byte codes go through the table. Any other text runs
// to the next byte below 0x30, which no sequence holds, and iconv takes it
// alone, which converts it as it would in the whole text. Writes to out,
// which has room for gbk.size() units (no text takes more); the number of
// units written.
size_t DecodeGbk(const std::string& gbk, char16_t* out) {
  const std::vector<char16_t>& table = TwoByteChars();
  const auto byte = [&gbk](size_t i) { return static_cast<unsigned char>(gbk[i]); };
  char16_t* const begin = out;
  for (size_t i = 0; i < gbk.size();) {
    if (byte(i) < 0x80) {
      *out++ = byte(i++);
      continue;
    }
    if (i + 1 < gbk.size()) {
      if (const char16_t c = table[byte(i) << 8 | byte(i + 1)]; c != 0) {
        *out++ = c;
        i += 2;
        continue;
      }
    }
    size_t end = i + 1;
    while (end < gbk.size() && byte(end) >= 0x30) ++end;
    const std::string bytes = Convert(GbkToUtf16Converter(), gbk.data() + i, end - i, std::string("\xFD\xFF", 2), 1);
    for (size_t k = 0; k + 1 < bytes.size(); k += 2)
      *out++ =
          static_cast<char16_t>(static_cast<unsigned char>(bytes[k]) | static_cast<unsigned char>(bytes[k + 1]) << 8);
    i = end;
  }
  return static_cast<size_t>(out - begin);
}

}  // namespace

std::u16string GbkToUtf16(const std::string& gbk) {
  std::u16string out(gbk.size(), u'\0');
  out.resize(DecodeGbk(gbk, out.data()));
  return out;
}

std::string Utf16ToGbk(const std::u16string& utf16) {
  std::string bytes(utf16.size() * 2, '\0');
  for (size_t i = 0; i < utf16.size(); ++i) {
    bytes[2 * i] = static_cast<char>(utf16[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(utf16[i] >> 8);
  }
  return Convert(Utf16ToGbkConverter(), bytes.data(), bytes.size(), "?", 2);
}

QString ToQ(const std::string& gbk) {
  QString text(static_cast<qsizetype>(gbk.size()), Qt::Uninitialized);
  text.resize(static_cast<qsizetype>(DecodeGbk(gbk, reinterpret_cast<char16_t*>(text.data()))));
  return text;
}

std::string FromQ(const QString& text) {
  return Utf16ToGbk(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

namespace {

// The position of the first byte from At on that is no ASCII, or the size.
size_t NextWide(const std::string& Text, size_t At) {
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  for (uint64_t word; At + sizeof word <= Text.size(); At += sizeof word) {
    std::memcpy(&word, Text.data() + At, sizeof word);
    if (word & kHighBits) break;
  }
  while (At < Text.size() && static_cast<unsigned char>(Text[At]) < 0x80) ++At;
  return At;
}

}  // namespace

bool IsUtf8(const std::string& Text) {
  constexpr size_t kBad = 4;
  for (size_t i = NextWide(Text, 0); i < Text.size(); i = NextWide(Text, i)) {
    const auto c = static_cast<unsigned char>(Text[i]);
    const size_t extra = c < 0xC2 ? kBad : c < 0xE0 ? 1 : c < 0xF0 ? 2 : c < 0xF5 ? 3 : kBad;
    if (extra == kBad || Text.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(Text[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}
