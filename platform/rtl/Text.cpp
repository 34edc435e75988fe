#include "platform/rtl/Text.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>
#include <algorithm>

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

}  // namespace

std::string GbkToUtf8(const std::string& gbk) {
  return Convert(GbkToUtf8Converter(), gbk.data(), gbk.size(), "\xEF\xBF\xBD", 1);
}

std::string Utf8ToGbk(const std::string& utf8) {
  return Convert(Utf8ToGbkConverter(), utf8.data(), utf8.size(), "?", 1);
}

std::u16string GbkToUtf16(const std::string& gbk) {
  std::string bytes = Convert(GbkToUtf16Converter(), gbk.data(), gbk.size(), std::string("\xFD\xFF", 2), 1);
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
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
  std::u16string u = GbkToUtf16(gbk);
  return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

std::string FromQ(const QString& text) {
  return Utf16ToGbk(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                                   static_cast<size_t>(text.size())));
}
