#include "wkUnits/wkNetInfo.h"

#include <cstdio>

#include "platform/rtl/Exceptions.h"

std::string g_ScramblerKey = "Tq7#Lm2@Vx9!Rb";

namespace {

unsigned char KeyAt(size_t position) {  // position counts from 1
  size_t k = position % 14;
  if (k == 0) k = 14;
  return static_cast<unsigned char>(k <= g_ScramblerKey.size() ? g_ScramblerKey[k - 1] : 0);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string ScrambleString(const std::string& S) {
  std::string out;
  out.reserve(S.size() * 3);
  for (size_t i = 0; i < S.size(); ++i) {
    char group[4];
    std::snprintf(group, sizeof group, "%03X", static_cast<unsigned char>(S[i]) ^ KeyAt(i + 1));
    out += group;
  }
  return out;
}

std::string UnscrambleString(const std::string& S) {
  std::string out;
  for (size_t g = 0; g + 3 <= S.size(); g += 3) {
    int n = 0;
    for (size_t k = 0; k < 3; ++k) {
      const int v = HexValue(S[g + k]);
      if (v < 0) throw EConvertError("'" + S.substr(g, 3) + "' is not a valid integer value");
      n = n * 16 + v;
    }
    out += static_cast<char>((n & 0xFF) ^ KeyAt(g / 3 + 1));
  }
  return out;
}
