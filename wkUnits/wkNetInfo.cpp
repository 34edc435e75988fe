#include "wkUnits/wkNetInfo.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/net/Sntp.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/Clock.h"
#include "platform/win/NetState.h"
#include "wkUnits/wkError.h"
#include "wkUnits/wkMsgLangRes.h"

std::string g_ScramblerKey = "Tq7#Lm2@Vx9!Rb";
std::string g_NetTimeServer = "pool.ntp.org";
unsigned short g_NetTimePort = 123;
int g_NetTimeReceiveTimeout = 3000;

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

// The server's time; nothing when no valid answer came.
std::optional<std::chrono::system_clock::time_point> QueryServerTime(const std::string& Host) {
  net::TSntpClient client;
  client.Host = Host.empty() ? g_NetTimeServer : Host;
  client.Port = g_NetTimePort;
  client.ReceiveTimeout = g_NetTimeReceiveTimeout;
  return client.QueryTime();
}

}  // namespace

std::string GetMacAddress(std::string& Mac) {
  Mac.clear();
  const std::vector<win::TAdapterAddress> addresses = win::AdapterAddresses();
  if (addresses.empty()) return Mac;
  const win::TAdapterAddress& a = addresses.back();
  char text[18];
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
  Mac = text;
  return Mac;
}

TDateTime QueryNetTime(const std::string& Host) {
  const auto time = QueryServerTime(Host);
  return time ? SystemTimeToDateTime(*time) : 0;
}

TDateTime AdjustClockFromNet(const std::string& Host) {
  try {
    const TDateTime t0 = Now();
    const auto T = QueryServerTime(Host);
    const TDateTime t1 = Now();
    // Set as a moment, not as a local time, which repeats an hour when summer
    // time ends.
    if (T) {
      const auto corrected = *T + std::chrono::milliseconds(std::llround((t1 - t0) / 2 * MSecsPerDay));
      if (win::SetSystemTime(corrected)) return t1 - SystemTimeToDateTime(corrected);
    }
  } catch (const std::exception&) {  // reported below like every other failure
  }
  throw EwkError(GetLangString("rsNetTimeAdjustFailed"));
}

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
