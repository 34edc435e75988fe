/*
 * Turns numbers and argument lists into text. ToDecimal expands a double into decimal digits and
 * an exponent, and RoundDigits shortens them, so rounding works on decimal digits and not on the
 * binary value. The FloatToStrF functions lay the digits out; Format parses specifiers and passes
 * float arguments to them, while FormatFloat splits a picture into sections and fills the one that
 * applies. Infinities and NaN must be turned away before ToDecimal.
 */
#include "platform/rtl/Format.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A finite value as 18 significant decimal digits d1 d2 ... and the exponent
// e of d1.d2... x 10^e, the way the runtime renders floating-point values.
struct Decimal {
  bool negative = false;
  std::string digits;  // 18 digits, or "0" for zero
  int exponent = 0;
};

Decimal ToDecimal(double value) {
  Decimal d;
  d.negative = std::signbit(value);
  value = std::fabs(value);
  if (value == 0) {
    d.digits = "0";
    return d;
  }
  char buf[64];
  // Precision 17 counts the digits after the point: 1250 gives "1.2500...e+03", which is split
  // into the digits "12500..." and exponent 3.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 17);
  std::string s(buf, ec == std::errc() ? end : buf);
  size_t e = s.find('e');
  d.digits = s.substr(0, 1) + s.substr(2, e - 2);
  d.exponent = std::stoi(s.substr(e + 1));
  return d;
}

// Keeps the first `keep` digits, rounding half away from zero; may carry
// into a new leading digit (the exponent then grows).
void RoundDigits(Decimal& d, int keep) {
  // The value is too small to reach the last wanted place: 0.001 to one decimal gives keep = -3 +
  // 1 + 1 = -1.
  if (keep < 0) {
    d.digits = "0";
    return;
  }
  // Callers test for the "0" of a zero value first, because padding here would turn it into
  // several digits.
  if (static_cast<size_t>(keep) >= d.digits.size()) {
    d.digits.append(static_cast<size_t>(keep) - d.digits.size(), '0');
    return;
  }
  // keep can be 0: for 0.6 without decimals the first digit, 6, decides, and the carry below puts
  // a 1 into the empty text.
  bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++d.digits[static_cast<size_t>(i)];
    } else {
      // Every kept digit was 9: 9.99 kept to two digits becomes "100" with exponent 1. The text is
      // now one digit longer than keep, so callers with a fixed digit count must cut it.
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    }
  }
}

// Also true for an empty text, which the picture "#" gives for zero.
bool AllZero(const std::string& s) { return s.find_first_not_of("0.,") == std::string::npos; }

std::string GroupThousands(const std::string& intPart) {
  std::string r;
  int n = static_cast<int>(intPart.size());
  for (int i = 0; i < n; ++i) {
    r += intPart[static_cast<size_t>(i)];
    int left = n - 1 - i;
    if (left > 0 && left % 3 == 0) r += ',';
  }
  return r;
}

std::string NonFinite(double value) {
  // NaN is tested first because it compares false with 0 and would come out as INF.
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

}  // namespace

namespace {

// The digits of d in fixed notation with the given decimals.
std::string FixedText(Decimal d, int decimals, bool thousands) {
  std::string intPart, fracPart;
  if (d.digits != "0") {
    // Keeps the digits before the point plus the decimals: 1234.5 with 2 decimals keeps 3 + 1 + 2
    // = 6, "123450". pointAt must be computed after this, since a carry raises the exponent.
    RoundDigits(d, d.exponent + 1 + decimals);
    // The digits now stand for d.digits x 10^(exponent + 1 - size).
    int pointAt = d.exponent + 1;  // digits before the decimal point
    std::string all = d.digits;
    // Below 1 the missing leading zeros are put in: 0.05 with 2 decimals has "5" and pointAt -1,
    // becomes "005", and splits into "0" and "05".
    if (pointAt <= 0) {
      all.insert(0, static_cast<size_t>(-pointAt) + 1, '0');
      pointAt = 1;
    }
    if (all.size() < static_cast<size_t>(pointAt + decimals)) all.append(static_cast<size_t>(pointAt + decimals) - all.size(), '0');
    intPart = all.substr(0, static_cast<size_t>(pointAt));
    fracPart = all.substr(static_cast<size_t>(pointAt), static_cast<size_t>(decimals));
    size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  } else {
    intPart = "0";
    fracPart.assign(static_cast<size_t>(decimals), '0');
  }
  std::string r = thousands ? GroupThousands(intPart) : intPart;
  if (decimals > 0) r += "." + fracPart;
  // A negative value that rounds to zero loses its sign: -0.001 with 2 decimals gives "0.00".
  if (d.negative && !AllZero(r)) r.insert(0, "-");
  return r;
}

}  // namespace

std::string FloatToStrF_Fixed(double value, int decimals, bool thousands) {
  if (!std::isfinite(value)) return NonFinite(value);
  return FixedText(ToDecimal(value), decimals, thousands);
}

std::string FloatToStrF_Exponent(double value, int precision) {
  if (!std::isfinite(value)) return NonFinite(value);
  if (precision < 1) precision = 1;
  Decimal d = ToDecimal(value);
  if (d.digits == "0") {
    d.digits.assign(static_cast<size_t>(precision), '0');
  } else {
    RoundDigits(d, precision);
    d.digits.resize(static_cast<size_t>(precision));  // a carry added a digit: 9.99 -> 1.0E+001
  }
  std::string r = d.digits.substr(0, 1);
  if (precision > 1) r += "." + d.digits.substr(1);
  char exp[16];
  std::snprintf(exp, sizeof exp, "E%c%03d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
  r += exp;
  if (d.negative && !AllZero(d.digits)) r.insert(0, "-");
  return r;
}

std::string FloatToStrF_General(double value, int precision) {
  if (!std::isfinite(value)) return NonFinite(value);
  // An out-of-range precision becomes 15 and is not clamped, so "%.0g" shows up to 15 digits.
  if (precision < 1 || precision > 18) precision = 15;
  Decimal d = ToDecimal(value);
  if (d.digits == "0") return "0";
  RoundDigits(d, precision);
  std::string digits = d.digits;
  // This also removes the extra zero left by a carry; the first digit is nonzero, so something
  // remains.
  digits.erase(digits.find_last_not_of('0') + 1);
  std::string r;
  // At precision 15, 1e15 and 0.000001 become 1E15 and 1E-6, while 0.00001 is still written out.
  if (d.exponent >= precision || d.exponent < -5) {
    r = digits.substr(0, 1);
    if (digits.size() > 1) r += "." + digits.substr(1);
    r += "E" + std::to_string(d.exponent);
  } else if (d.exponent < 0) {
    r = "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + digits;
  } else {
    size_t intLen = static_cast<size_t>(d.exponent) + 1;
    if (digits.size() <= intLen) {
      r = digits + std::string(intLen - digits.size(), '0');
    } else {
      r = digits.substr(0, intLen) + "." + digits.substr(intLen);
    }
  }
  if (d.negative) r.insert(0, "-");
  return r;
}

namespace {

[[noreturn]] void Invalid(const std::string& spec) {
  throw EConvertError("Format '" + spec + "' invalid or incompatible with argument");
}

[[noreturn]] void Missing(const std::string& spec) {
  throw EConvertError("No argument for format '" + spec + "'");
}

std::string ZeroPadDigits(std::string digits, int minDigits) {
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
  return digits;
}

}  // namespace

// Copies literal runs and replaces each specifier. argIndex moves on with each argument taken,
// including a width or precision given as "*", and an index such as "2:" moves it for the
// specifiers that follow as well.
std::string Format(const std::string& format, std::span<const TVarRec> args) {
  std::string out;
  size_t argIndex = 0;
  size_t i = 0;
  const size_t n = format.size();
  while (i < n) {
    if (format[i] != '%') {
      size_t next = format.find('%', i);
      if (next == std::string::npos) next = n;
      out.append(format, i, next - i);
      i = next;
      continue;
    }
    size_t specStart = i++;
    if (i < n && format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Reads i at the time of the error, so the message quotes the specifier up to the failing
    // character.
    auto specText = [&] { return format.substr(specStart, std::min(i + 1, n) - specStart); };
    // A number or "*" (taken from the arguments); -1 when absent.
    auto readNumber = [&]() -> int {
      if (i < n && format[i] == '*') {
        ++i;
        if (argIndex >= args.size()) Missing(specText());
        const TVarRec& a = args[argIndex++];
        if (!a.IsInteger() || a.AsInteger() > 100000 || a.AsInteger() < -100000) Invalid(specText());
        return static_cast<int>(a.AsInteger());
      }
      if (i >= n || format[i] < '0' || format[i] > '9') return -1;
      int v = 0;
      while (i < n && format[i] >= '0' && format[i] <= '9') {
        v = v * 10 + (format[i++] - '0');
        // Checking after each digit keeps v from overflowing and limits the padding a format can
        // request.
        if (v > 100000) Invalid(specText());
      }
      return v;
    };
    // This number is an index or a width, and only a following ':' tells which: in "%1:8d" 1 is
    // the index and 8 the width.
    int first = readNumber();
    if (i < n && format[i] == ':') {
      ++i;
      if (first < 0) first = 0;
      argIndex = static_cast<size_t>(first);
      first = -1;
    }
    bool leftAlign = false;
    if (first < 0 && i < n && format[i] == '-') {
      leftAlign = true;
      ++i;
    }
    int width = first >= 0 ? first : readNumber();
    // -1 records that there was no dot, so each type can apply its own default: "%f" shows two
    // decimals, "%.f" none.
    int precision = -1;
    if (i < n && format[i] == '.') {
      ++i;
      precision = readNumber();
      if (precision < 0) precision = 0;
    }
    if (i >= n) Invalid(specText());
    char type = format[i];
    if (type >= 'a' && type <= 'z') type = static_cast<char>(type - 32);
    if (argIndex >= args.size()) Missing(specText());
    const TVarRec& arg = args[argIndex++];
    std::string text;
    switch (type) {
      case 'D': {
        if (!arg.IsInteger()) Invalid(specText());
        int64_t v = arg.AsInteger();
        // Negating as unsigned also works for the lowest int64, whose magnitude
        // 9223372036854775808 does not fit int64_t.
        uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        // Padding comes before the sign, so precision counts digits only: "%.5d" shows -42 as
        // -00042.
        text = ZeroPadDigits(std::to_string(mag), precision);
        if (v < 0) text.insert(0, "-");
        break;
      }
      case 'U': {
        if (!arg.IsInteger()) Invalid(specText());
        // A 32-bit argument is narrowed first; otherwise sign extension would show an int -1 as
        // 18446744073709551615 and not as 4294967295.
        uint64_t v = arg.kind() == TVarRec::Kind::Integer ? static_cast<uint32_t>(arg.AsInteger())
                                                          : static_cast<uint64_t>(arg.AsInteger());
        text = ZeroPadDigits(std::to_string(v), precision);
        break;
      }
      case 'X': {
        if (!arg.IsInteger()) Invalid(specText());
        uint64_t v = arg.kind() == TVarRec::Kind::Integer ? static_cast<uint32_t>(arg.AsInteger())
                                                          : static_cast<uint64_t>(arg.AsInteger());
        char buf[24];
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
        text = ZeroPadDigits(buf, precision);
        break;
      }
      case 'P': {
        if (arg.kind() != TVarRec::Kind::Pointer) Invalid(specText());
        char buf[24];
        std::snprintf(buf, sizeof buf, "%08llX", static_cast<unsigned long long>(arg.AsInteger()));
        text = buf;
        break;
      }
      case 'E':
      case 'F':
      case 'G':
      case 'N': {
        if (arg.kind() != TVarRec::Kind::Float) Invalid(specText());
        double v = arg.AsFloat();
        if (type == 'E') text = FloatToStrF_Exponent(v, precision < 0 ? 15 : precision);
        else if (type == 'F') text = FloatToStrF_Fixed(v, precision < 0 ? 2 : precision);
        else if (type == 'N') text = FloatToStrF_Fixed(v, precision < 0 ? 2 : precision, true);
        else text = FloatToStrF_General(v, precision < 0 ? 15 : precision);
        break;
      }
      case 'S': {
        if (arg.kind() != TVarRec::Kind::String && arg.kind() != TVarRec::Kind::Char) Invalid(specText());
        text = arg.AsString();
        // Precision is a maximum length in bytes: "%.3s" cuts "abcdef" to "abc" and leaves "ab"
        // alone.
        if (precision >= 0 && static_cast<size_t>(precision) < text.size()) text.resize(static_cast<size_t>(precision));
        break;
      }
      default:
        Invalid(specText());
    }
    ++i;
    // Width is a minimum: longer text is kept whole, and numbers too are padded with spaces.
    if (width > 0 && static_cast<size_t>(width) > text.size()) {
      std::string pad(static_cast<size_t>(width) - text.size(), ' ');
      text = leftAlign ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}

namespace {

// One section of a FormatFloat picture, read into its parts.
struct Picture {
  std::string prefix, suffix;
  // minInt counts the '0's before the point, maxFrac the placeholders after it, and minFrac runs
  // to the last '0' among those: "0.0#" gives 1, 2 and 1.
  int minInt = 0, minFrac = 0, maxFrac = 0;
  bool thousands = false, scientific = false, expPlus = false;
  char expChar = 'E';
  int expDigits = 0;
};

Picture ReadPicture(const std::string& s) {
  Picture p;
  bool seenDigit = false, afterPoint = false, done = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      size_t end = s.find(c, i + 1);
      if (end == std::string::npos) end = s.size();
      (seenDigit ? p.suffix : p.prefix) += s.substr(i + 1, end - i - 1);
      i = end;
    } else if (!done && (c == '0' || c == '#')) {
      if (!p.suffix.empty()) continue;  // text between placeholders is dropped
      seenDigit = true;
      if (afterPoint) {
        ++p.maxFrac;
        if (c == '0') p.minFrac = p.maxFrac;
      } else if (c == '0') {
        ++p.minInt;
      }
    } else if (!done && c == '.' && !afterPoint) {
      afterPoint = seenDigit = true;
    } else if (!done && c == ',') {
      p.thousands = true;
    } else if (!done && seenDigit && (c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      p.scientific = true;
      p.expChar = c;
      p.expPlus = s[i + 1] == '+';
      i += 2;
      while (i < s.size() && s[i] == '0') ++p.expDigits, ++i;
      // Steps back because the loop's own ++i would skip the character after the exponent's zeros.
      --i;
      done = true;
    } else {
      (seenDigit ? p.suffix : p.prefix) += c;
    }
  }
  return p;
}

std::vector<std::string> Sections(const std::string& format) {
  std::vector<std::string> out(1);
  // A ';' inside quotes does not split. The quotes stay in the text for ReadPicture to strip, and
  // the result has at least one section.
  char quote = 0;
  for (char c : format) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

std::string Digits(const Picture& p, double magnitude) {
  if (p.scientific) {
    const int precision = std::max(1, p.minInt + p.maxFrac);
    Decimal d = ToDecimal(magnitude);
    int exponent = 0;
    std::string digits(static_cast<size_t>(precision), '0');
    if (d.digits != "0") {
      RoundDigits(d, precision);
      d.digits.resize(static_cast<size_t>(precision));
      digits = d.digits;
      // Each integer digit beyond the first lowers the exponent by one: "00.0E+00" shows 12345 as
      // 12.3E+03, with exponent 4 - 1 = 3.
      exponent = d.exponent - (std::max(1, p.minInt) - 1);
    }
    const size_t intLen = static_cast<size_t>(std::max(1, p.minInt));
    std::string r = digits.substr(0, intLen);
    std::string frac = digits.substr(intLen);
    while (static_cast<int>(frac.size()) > p.minFrac && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) r += "." + frac;
    r += p.expChar;
    if (exponent < 0) r += '-';
    else if (p.expPlus) r += '+';
    std::string e = std::to_string(std::abs(exponent));
    if (static_cast<int>(e.size()) < p.expDigits) e.insert(0, static_cast<size_t>(p.expDigits) - e.size(), '0');
    return r + e;
  }
  // The value is taken to 15 significant digits first: 1.005 shows as 1.01.
  Decimal d = ToDecimal(magnitude);
  if (d.digits != "0") RoundDigits(d, 15);
  // Rounds a second time, from the 15-digit result: 1.005 is held as 1.00499..., becomes
  // 1.00500... above and 1.01 here. Grouping is off because the integer part may still be padded.
  std::string fixed = FixedText(d, p.maxFrac, false);
  std::string intPart = fixed.substr(0, fixed.find('.'));
  std::string frac = p.maxFrac > 0 ? fixed.substr(fixed.find('.') + 1) : "";
  while (static_cast<int>(frac.size()) > p.minFrac && frac.back() == '0') frac.pop_back();
  // Without a '0' before the point, a zero integer part disappears: "#.##" shows 0.5 as .5.
  if (intPart == "0" && p.minInt == 0) intPart.clear();
  if (static_cast<int>(intPart.size()) < p.minInt) intPart.insert(0, static_cast<size_t>(p.minInt) - intPart.size(), '0');
  // Grouping follows the padding so that added zeros get commas too: "0,000" shows 5 as 0,005.
  if (p.thousands) intPart = GroupThousands(intPart);
  std::string r = intPart;
  if (!frac.empty()) r += "." + frac;
  return r;
}

}  // namespace

std::string FormatFloat(const std::string& format, double value) {
  if (!std::isfinite(value)) return NonFinite(value);
  if (format.empty()) return FloatToStrF_General(value, 15);
  const std::vector<std::string> sections = Sections(format);
  Picture p = ReadPicture(sections[0]);
  std::string digits = Digits(p, std::fabs(value));
  // Zero is judged on the text rounded by the first section, without the exponent, whose letter
  // would fail the test. With "0;(0.00)", -0.4 counts as zero and shows as 0, not (0.40).
  const bool zero = AllZero(digits.substr(0, digits.find_first_of("eE")));
  if (zero && sections.size() >= 3 && !sections[2].empty()) {
    p = ReadPicture(sections[2]);
    return p.prefix + Digits(p, 0) + p.suffix;
  }
  if (value < 0 && !zero) {
    if (sections.size() >= 2 && !sections[1].empty()) {
      // The negative section supplies its own sign: "0.00;(0.00)" shows -3.5 as (3.50).
      p = ReadPicture(sections[1]);
      return p.prefix + Digits(p, std::fabs(value)) + p.suffix;
    }
    // Without a negative section the minus goes before the prefix.
    return "-" + p.prefix + digits + p.suffix;
  }
  return p.prefix + digits + p.suffix;
}
