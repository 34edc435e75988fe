/*
 * Converts between text and numbers, folds and cuts strings, and splits paths, working on GBK
 * bytes. The integer parsers share ParseInteger, which takes the range and the hexadecimal width
 * of the target type; the raising and defaulting forms wrap the Try forms. The path functions
 * share LastDelimiter, which steps over double-byte characters. The functions keep no state
 * between calls.
 */
#include "platform/rtl/SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"

void RaiseLastOSError(int code) {
  throw EOSError(code, Format("System Error.  Code: %d.\r\n%s", {code, Utf8ToGbk(std::strerror(code))}));
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string IntToHex(int64_t value, int digits) {
  char buf[32];
  // digits is a minimum width, so 255 with 4 gives 00FF. A negative value prints as its 64-bit
  // two's complement, 16 digits long.
  std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(value));
  return buf;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Integer text as the runtime reads it: leading blanks, a sign, decimal
// digits or hexadecimal after "$", "0x" or "x"; nothing may follow.
bool ParseInteger(const std::string& s, int64_t min, int64_t max, uint64_t hexMax, int64_t& out) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  // Either sign is consumed, but just '-' sets negative.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  }
  // A sign or prefix with no digits after it, such as "-" or "$", is refused here, as is empty
  // text.
  if (i >= s.size()) return false;
  uint64_t value = 0;
  // A negative decimal may go one further than max, so that the lowest value can be read. For 32
  // bits, "2147483648" fails at its last digit, since 214748364 > (2147483647 - 8) / 10 =
  // 214748363; with a minus sign the limit is 2147483648 and it passes.
  const uint64_t limit = hex ? hexMax : static_cast<uint64_t>(max) + (negative ? 1 : 0);
  const uint64_t base = hex ? 16 : 10;
  for (; i < s.size(); ++i) {
    int d = hex ? HexDigit(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
    if (d < 0) return false;
    // value * base + d > limit, checked before it can wrap around
    if (value > (limit - static_cast<uint64_t>(d)) / base) return false;
    value = value * base + static_cast<uint64_t>(d);
  }
  if (hex) {
    // Hexadecimal fills the type's bits: $FFFFFFFF is -1 for a 32-bit integer.
    int64_t v = hexMax == 0xFFFFFFFFull ? static_cast<int32_t>(static_cast<uint32_t>(value))
                                        : static_cast<int64_t>(value);
    // Negating as unsigned avoids signed overflow; "-$FF" gives -255.
    out = negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(v)) : v;
    return true;
  }
  // The magnitude of the lowest 64-bit value, 2^63, does not fit int64_t, so it too is negated as
  // unsigned.
  out = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
  return out >= min && out <= max;
}

}  // namespace

bool TryStrToInt(const std::string& s, int& value) {
  int64_t v;
  if (!ParseInteger(s, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                    0xFFFFFFFFull, v))
    return false;
  value = static_cast<int>(v);
  return true;
}

int StrToInt(const std::string& s) {
  int v;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}

int StrToIntDef(const std::string& s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt64(const std::string& s, int64_t& value) {
  return ParseInteger(s, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                      0xFFFFFFFFFFFFFFFFull, value);
}

int64_t StrToInt64Def(const std::string& s, int64_t def) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

// The grammar is checked by hand before from_chars does the arithmetic, because from_chars would
// also take words such as "inf" and "nan" and would stop quietly at trailing text.
bool TryStrToFloat(const std::string& text, double& value) {
  // Blanks around the number are allowed, nothing else.
  size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
  if (b == std::string::npos) return false;
  const std::string_view s(text.data() + b, e - b + 1);
  size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != n) return false;
  // from_chars accepts a leading minus but no plus, so the plus is stepped over.
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  auto [end, ec] = std::from_chars(first, s.data() + n, value);
  // A number too large for a double, such as "1e999", is reported through ec and counts as a
  // failure.
  return ec == std::errc() && end == s.data() + n && std::isfinite(value);
}

double StrToFloatDef(const std::string& s, double def) {
  double v;
  return TryStrToFloat(s, v) ? v : def;
}

std::string FloatToStr(double value) { return FloatToStrF_General(value, 15); }

std::string Trim(const std::string& s) { return TrimLeft(TrimRight(s)); }

std::string TrimLeft(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return s.substr(i);
}

std::string TrimRight(const std::string& s) {
  size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  return s.substr(0, n);
}

// Trail bytes of double-byte characters are skipped: 體 (F3 77) is no 'w'.
std::string UpperCase(const std::string& s) {
  std::string r = s;
  for (size_t i = 0; i < r.size(); ++i) {
    if (IsLeadByte(r[i])) ++i;
    else if (r[i] >= 'a' && r[i] <= 'z') r[i] = static_cast<char>(r[i] - 32);
  }
  return r;
}

std::string LowerCase(const std::string& s) {
  std::string r = s;
  for (size_t i = 0; i < r.size(); ++i) {
    if (IsLeadByte(r[i])) ++i;
    else if (r[i] >= 'A' && r[i] <= 'Z') r[i] = static_cast<char>(r[i] + 32);
  }
  return r;
}

// Compares byte by byte with a-z folded to upper case. Each string has its own trail flag, since
// the two may be at different points of a double-byte character; a trail byte that looks like a
// letter is left unfolded. When one text is the start of the other, the shorter sorts first.
int CompareText(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  bool trailA = false, trailB = false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (!trailA && ca >= 'a' && ca <= 'z') ca -= 32;
    if (!trailB && cb >= 'a' && cb <= 'z') cb -= 32;
    trailA = !trailA && IsLeadByte(a[i]);
    trailB = !trailB && IsLeadByte(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

int Pos(const std::string& sub, const std::string& s, int offset) {
  // An empty sub is reported as absent, although std::string::find would match it at once.
  if (sub.empty() || offset < 1) return 0;
  size_t p = s.find(sub, static_cast<size_t>(offset - 1));
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

std::string Copy(const std::string& s, int index, int count) {
  // Raising the index to 1 does not shorten the count: index -1 and count 2 on "abc" give "ab". A
  // count running past the end is cut by substr.
  if (index < 1) index = 1;
  if (count <= 0 || static_cast<size_t>(index) > s.size()) return "";
  return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

std::string StringOfChar(char c, int count) { return count > 0 ? std::string(static_cast<size_t>(count), c) : ""; }

std::string QuotedStr(const std::string& s) {
  std::string r = "'";
  for (char c : s) {
    r += c;
    // Quotes inside the text are doubled: it's becomes 'it''s'.
    if (c == '\'') r += c;
  }
  return r + "'";
}

namespace {

bool IsDelimiter(char c) { return c == '/' || c == '\\'; }

// Byte index of the last delimiter (or of `extra`), skipping trail bytes; npos if none.
size_t LastDelimiter(const std::string& s, char extra = '\0') {
  // The scan has to run forward from the start. A GBK trail byte can be 5C, the code of a
  // backslash, and looking backward could not tell the two apart.
  size_t last = std::string::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsLeadByte(s[i])) {
      ++i;
      continue;
    }
    if (IsDelimiter(s[i]) || (extra && s[i] == extra)) last = i;
  }
  return last;
}

}  // namespace

std::string ExtractFilePath(const std::string& fileName) {
  size_t p = LastDelimiter(fileName);
  return p == std::string::npos ? "" : fileName.substr(0, p + 1);
}

std::string ExtractFileDir(const std::string& fileName) {
  size_t p = LastDelimiter(fileName);
  if (p == std::string::npos) return "";
  // A delimiter at the very start is the root and is kept: "/a" gives "/", while "/a/b" gives
  // "/a".
  return p == 0 ? fileName.substr(0, 1) : fileName.substr(0, p);
}

std::string ExtractFileName(const std::string& fileName) {
  size_t p = LastDelimiter(fileName);
  return p == std::string::npos ? fileName : fileName.substr(p + 1);
}

std::string ExtractFileExt(const std::string& fileName) {
  // Searching for delimiters and dots together means a dot counts just when no delimiter follows
  // it: "a.b/c" has no extension, "x/c.tar.gz" has ".gz".
  size_t p = LastDelimiter(fileName, '.');
  return p != std::string::npos && fileName[p] == '.' ? fileName.substr(p) : "";
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
  size_t p = LastDelimiter(fileName, '.');
  if (p == std::string::npos || fileName[p] != '.') return fileName + extension;
  return fileName.substr(0, p) + extension;
}

namespace {
bool EndsWithDelimiter(const std::string& path) {
  // The empty test matters: size() - 1 would wrap to npos and equal the "none found" result.
  return !path.empty() && LastDelimiter(path) == path.size() - 1;
}
}  // namespace

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  return EndsWithDelimiter(path) ? path : path + "/";
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  return EndsWithDelimiter(path) ? path.substr(0, path.size() - 1) : path;
}
