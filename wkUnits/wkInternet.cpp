/*
 * Reports whether the machine is online, what its interfaces are called and how much traffic
 * passed since the last query. GetInterfaceTraffic subtracts the stored counters from the current
 * ones and then stores the current ones, so each successful call starts a new span, and two
 * independent callers would shorten each other's.
 */
#include "wkUnits/wkInternet.h"

#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/win/NetState.h"

namespace {

constexpr size_t kMaxInterfaces = 20;

// The counters seen at the previous traffic query, shared by all interfaces.
uint32_t g_LastInOctets = 0;
uint32_t g_LastOutOctets = 0;

bool ReadInterfaceTable(std::vector<win::TInterfaceRow>& rows) {
  return win::GetIfTable(rows) && rows.size() <= kMaxInterfaces;
}

// 5000 after 3000 gives 2000; for a counter that wrapped or restarted, the unsigned difference
// would be huge, so it gives 0.
uint32_t Since(uint32_t now, uint32_t before) { return now > before ? now - before : 0; }

}  // namespace

bool IsOnline() { return win::InternetGetConnectedState(); }

bool GetInterfaceTraffic(int IfIndex, uint32_t& InBytes, uint32_t& OutBytes) {
  std::vector<win::TInterfaceRow> rows;
  if (!ReadInterfaceTable(rows) || IfIndex < 1 || static_cast<size_t>(IfIndex) > rows.size()) return false;
  const win::TInterfaceRow& row = rows[static_cast<size_t>(IfIndex - 1)];
  const auto in = static_cast<uint32_t>(row.InOctets), out = static_cast<uint32_t>(row.OutOctets);
  InBytes = Since(in, g_LastInOctets);
  OutBytes = Since(out, g_LastOutOctets);
  g_LastInOctets = in;
  g_LastOutOctets = out;
  return true;
}

void GetInterfaceList(std::string& Text) {
  std::vector<win::TInterfaceRow> rows;
  TStringList lines;
  if (ReadInterfaceTable(rows))
    for (const win::TInterfaceRow& row : rows) lines.Add(row.Description);
  Text = lines.Text();
}
