#pragma once
// The fixture pages of the built-in weather parsers, and the check that
// every prefix of a page parses only what it holds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "online/uWeatherPages.h"
#include "platform/win/Profile.h"
#include "tests/TestSupport.h"

inline std::string WeatherPage(const std::string& Name) { return ReadBytes(TestDataFile("weather/pages/" + Name)); }

using TPageParser = std::function<bool(const std::string& Page, TWeatherCacheWriter& Out)>;

// Each prefix of Page either gives nothing (false, no key) or keys that the
// whole page gives too, with its values; MayDiffer names keys whose value
// may still change with what was cut off. Returns how many prefixes parsed.
inline size_t ExpectPrefixesParseWhatTheyHold(const std::string& Page, const TPageParser& Parse,
                                              const std::function<bool(const std::string& Key)>& MayDiffer = {}) {
  TWeatherCacheWriter full;
  EXPECT_TRUE(Parse(Page, full));
  size_t parsed = 0;
  for (size_t n = 0; n < Page.size(); ++n) {
    TWeatherCacheWriter part;
    const bool ok = Parse(Page.substr(0, n), part);
    if (!ok) {
      if (part.Entries().empty()) continue;
      ADD_FAILURE() << "a failed prefix of " << n << " bytes gave keys";
      return parsed;
    }
    ++parsed;
    for (const TWeatherCacheWriter::TEntry& e : part.Entries()) {
      if (e.Erase || e.Key == "LastUpdate") continue;
      const bool same = full.Has(e.Section, e.Key) &&
                        (full.Value(e.Section, e.Key) == e.Value || (MayDiffer && MayDiffer(e.Key)));
      if (!same) {
        ADD_FAILURE() << "the prefix of " << n << " bytes gave [" << e.Section << "] " << e.Key << "=" << e.Value
                      << ", the page " << full.Value(e.Section, e.Key);
        return parsed;
      }
    }
  }
  return parsed;
}

// The keys and values of a section of a cache file, as "key=value" lines.
inline std::string SectionText(const std::string& File, const std::string& Section) {
  std::string text;
  for (const auto& [key, value] : win::GetPrivateProfileSection(Section, File)) text += key + "=" + value + "\n";
  return text;
}
