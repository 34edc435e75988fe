// The skins' text macros over a hostile panel text, on a stopped clock with
// fixed system figures; the first byte picks the moment and the language.
// A text without "<#" stays as it is. After a NUL, the rest is a search
// text for the double-byte searches, cut to the length of the program's own
// (a marker or a typed word): a hit is the search text and starts a
// character.
#include <cstdlib>
#include <cstring>

#include "panels/uReplaceMacros.h"
#include "panels/uSystemFigures.h"
#include "platform/rtl/DateTime.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/panels/FakeSystemFigures.h"
#include "wkUnits/FReplace.h"
#include "wkUnits/wkGlobals.h"

namespace {

// The searches compare the search text at every start: a long one only
// measures that.
constexpr size_t kMaxSearchText = 64;

bool StartsCharacter(const std::string& s, int hit) {
  size_t i = 0;
  while (i + 1 < size_t(hit)) i += static_cast<unsigned char>(s[i]) >= 0x80 ? 2 : 1;
  return i + 1 == size_t(hit);
}

bool UpperEqual(const std::string& a, size_t at, const std::string& b) {
  if (at + b.size() > a.size()) return false;
  for (size_t k = 0; k < b.size(); ++k) {
    auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    if (fold(static_cast<unsigned char>(a[at + k])) != fold(static_cast<unsigned char>(b[k]))) return false;
  }
  return true;
}

void CheckHit(const std::string& s, const std::string& sub, int hit, int start, bool caseSensitive) {
  if (hit == 0) return;
  if (hit < start || !StartsCharacter(s, hit)) std::abort();
  if (caseSensitive ? s.compare(size_t(hit - 1), sub.size(), sub) != 0 : !UpperEqual(s, size_t(hit - 1), sub))
    std::abort();
}

// The character start at or after the 1-based position at.
int CharacterStart(const std::string& s, size_t at) {
  size_t i = 0;
  while (i + 1 < at) i += static_cast<unsigned char>(s[i]) >= 0x80 ? 2 : 1;
  return int(i + 1);
}

void Searches(const std::string& s, const std::string& sub) {
  const int len = int(s.size()), lenSub = int(sub.size());
  // The program starts a search at a character start only.
  for (int start : {1, CharacterStart(s, 2), CharacterStart(s, s.size() / 2)}) {
    CheckHit(s, sub, MbcsPos(s, sub, len, lenSub, start), std::max(start, 1), true);
    CheckHit(s, sub, MbcsPosNoCase(s, sub, len, lenSub, start), std::max(start, 1), false);
  }
  for (int n = 1; n <= 3; ++n) {
    CheckHit(s, sub, PosOfOccurrence(s, sub, n, true), 1, true);
    CheckHit(s, sub, PosOfOccurrence(s, sub, n, false), 1, false);
  }
  MbcsReplaceAll(s, sub, "<#Year>", true);
  MbcsReplaceAll(s, sub, "", false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TDateTime moments[] = {EncodeDate(2024, 5, 20) + EncodeTime(14, 5, 9, 0),
                                      EncodeDate(1901, 2, 19) + EncodeTime(0, 0, 0, 0),
                                      EncodeDate(2099, 12, 31) + EncodeTime(23, 59, 59, 999),
                                      EncodeDate(2000, 2, 29) + EncodeTime(12, 0, 0, 0)};
  static TFakeClock clock{moments[0]};
  static FakeFigures figures = [] {
    FakeFigures f;
    f.Memory = {42, 8ull << 30, 3ull << 30, 12ull << 30, 5ull << 30, 128ull << 40, 100ull << 40};
    f.Disks['C'] = {100.0 * (1 << 30), 40.0 * (1 << 30)};
    f.Cpu = 17;
    f.In = 123456;
    f.Out = 654321;
    f.Uptime = 3723000;
    f.Volume = 32768;
    return f;
  }();
  static const bool installed = [] {
    g_IniFile = fuzz::ScratchFolder() + "Tandrel.ini";
    g_AskOpenFileName = [](const TOpenDialogRequest&) { return std::string(); };
    InstallSystemFigures(&figures);
    return true;
  }();
  (void)installed;
  InstallClock(&clock);
  figures.AskedInterfaces.clear();
  if (size == 0) return 0;
  clock.Set(moments[data[0] & 3]);
  g_LangName = data[0] & 4 ? "chinese" : data[0] & 8 ? "chinese traditional" : "english";

  const std::string input = fuzz::Text(data + 1, size - 1);
  const size_t nul = input.find('\0');
  const std::string text = input.substr(0, nul);
  const std::string expanded = ReplaceMacros(text, data[0] & 16 ? clock.Now() : 0);
  if (text.find("<#") == std::string::npos && expanded != text) std::abort();
  g_CountdownReached = false;
  if (nul != std::string::npos) Searches(text, input.substr(nul + 1, kMaxSearchText));
  return 0;
}
