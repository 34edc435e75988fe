/*
 * Fetches weather pages, cuts text out of them and gathers the cache keys that result. The page
 * helpers report failure as an empty string, so a caller cannot tell a failed fetch from an empty
 * body. The writer keeps one ordered list of entries, in which erasures and values stand side by
 * side; lookups read it from the end and Commit replays it from the start, so both agree on which
 * entry wins. Replace therefore has to come before the writes meant to survive it.
 */
#include "online/uWeatherPages.h"

#include <optional>

#include "online/fs_iPubLibRtti.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Profile.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkStrings.h"

std::string FetchWeatherPage(const std::string& Url, const std::string& aParams, const std::string& Header) {
  try {
    net::THttpRequest request = IDHTTPRequest(Url, aParams);
    // No time limit of its own: the connection gives up when it stalls.
    const net::THttpRequest plain;
    request.TimeoutMs = plain.TimeoutMs;
    request.ConnectTimeoutMs = plain.ConnectTimeoutMs;
    // The reply is capped here because the two limits above are those of a default request.
    request.MaxReplyBytes = static_cast<int64_t>(MaxWeatherPageBytes);
    if (!Header.empty())
      request.CustomHeaders += (request.CustomHeaders.empty() ? "" : "\r\n") + Header;
    net::THttpResult result = net::HttpGet(request);
    return result.Ok ? std::move(result.Body) : "";
  } catch (...) {
    return "";
  }
}

std::string WeatherParam(const std::string& aParams, const std::string& Name) {
  return GetDelimitedValue(aParams, Name, ";");
}

std::string TextBetween(const std::string& S, const std::string& Start, const std::string& End, size_t From) {
  const size_t from = S.find(Start, From);
  if (from == std::string::npos) return "";
  const size_t begin = from + Start.size();
  const size_t end = S.find(End, begin);
  return end == std::string::npos ? "" : S.substr(begin, end - begin);
}

// Works on bytes but steps over both halves of a double-byte character: a trail byte can have the
// value of an ASCII capital, and lowering it would turn the character into another one.
std::string MbcsLowerCase(const std::string& S) {
  std::string out = S;
  for (size_t i = 0; i < out.size(); ++i) {
    if (IsLeadByte(out[i]))
      ++i;
    else if (out[i] >= 'A' && out[i] <= 'Z')
      out[i] = static_cast<char>(out[i] - 'A' + 'a');
  }
  return out;
}

std::vector<std::string> PageLines(const std::string& Page) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < Page.size()) {
    const size_t end = Page.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(Page.substr(start));
      break;
    }
    lines.push_back(Page.substr(start, end - start));
    // CR LF counts as one break, so "a\r\n\r\nb" gives "a", "" and "b". A break at the very end
    // adds no empty last line.
    start = end + (Page[end] == '\r' && end + 1 < Page.size() && Page[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

void TWeatherCacheWriter::Replace(const std::string& Section) { entries_.push_back({Section, "", "", true}); }

void TWeatherCacheWriter::Write(const std::string& Section, const std::string& Key, const std::string& Value) {
  entries_.push_back({Section, Key, Value, false});
}

void TWeatherCacheWriter::WriteInteger(const std::string& Section, const std::string& Key, int Value) {
  Write(Section, Key, IntToStr(Value));
}

void TWeatherCacheWriter::Stamp(int DayNums) {
  Write("system", "LastUpdate", FloatToStr(Now()));
  WriteInteger("system", "DayNums", DayNums);
}

const TWeatherCacheWriter::TEntry* TWeatherCacheWriter::Find(const std::string& Section,
                                                          const std::string& Key) const {
  for (auto e = entries_.rbegin(); e != entries_.rend(); ++e) {
    if (!SameText(e->Section, Section)) continue;
    // An erasure hides what was written to the section before it, just as it will in the file.
    if (e->Erase) return nullptr;
    if (SameText(e->Key, Key)) return &*e;
  }
  return nullptr;
}

void TWeatherCacheWriter::Append(const TWeatherCacheWriter& More) {
  // The other writer's entries go last, so its values win and its erasures also drop sections
  // gathered here.
  entries_.insert(entries_.end(), More.entries_.begin(), More.entries_.end());
}

bool TWeatherCacheWriter::Has(const std::string& Section, const std::string& Key) const {
  return Find(Section, Key) != nullptr;
}

std::string TWeatherCacheWriter::Value(const std::string& Section, const std::string& Key) const {
  const TEntry* e = Find(Section, Key);
  return e ? e->Value : "";
}

bool TWeatherCacheWriter::Commit(const std::string& IniFile) const {
  const bool inRun = IsRunningWeatherCacheFile(IniFile);
  if (!inRun && !RunningWeatherCacheFile().empty()) return false;  // a run writes its own file alone
  const std::string file = inRun ? RunningWeatherCacheFile() : IniFile;
  try {
    // A run buffers its cache file itself and writes it when it delivers.
    std::optional<win::TProfileWriteBuffer> buffer;
    if (!inRun) buffer.emplace(file);
    bool written = true;
    // The call stands before "&& written" so that one failed entry does not keep the later ones
    // from being tried.
    for (const TEntry& e : entries_)
      written = (e.Erase ? win::DeletePrivateProfileSection(e.Section, file)
                         : win::WritePrivateProfileString(e.Section, e.Key, e.Value, file)) &&
                written;
    // With a buffer of its own, Flush is reached only when each entry was accepted.
    return written && (!buffer || buffer->Flush());
  } catch (const Exception&) {
    return false;  // this thread already buffers the file
  }
}
