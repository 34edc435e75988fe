#pragma once
// What the built-in weather page parsers share: the capped page fetch, the
// parameter reader, a strict text cut, and the cache keys gathered in memory
// and written in one go.
#include <cstddef>
#include <string>
#include <vector>

// A weather page longer than this is refused.
inline constexpr size_t MaxWeatherPageBytes = size_t{4} << 20;

// The GET of Url that GetIDHTTPStrNoThread makes with aParams (its proxy and
// its CustomHeaders), with the header line Header added when not empty; ''
// on any failure and for a body over MaxWeatherPageBytes.
std::string FetchWeatherPage(const std::string& Url, const std::string& aParams, const std::string& Header = "");
// The value of Name in a ";"-separated parameter string ('' when missing).
std::string WeatherParam(const std::string& aParams, const std::string& Name);
// The text between the first Start in S (searched from From) and the next
// End; '' unless both are there.
std::string TextBetween(const std::string& S, const std::string& Start, const std::string& End, size_t From = 0);
// S with "A".."Z" in lower case; the bytes of double-byte characters stay.
std::string MbcsLowerCase(const std::string& S);
// A page split into its lines (CR LF, LF or CR).
std::vector<std::string> PageLines(const std::string& Page);

// Cache keys in the order they were given. Nothing reaches a file until
// Commit, so a page that turns out unreadable leaves the file as it was.
class TWeatherCacheWriter {
 public:
  struct TEntry {
    std::string Section, Key, Value;
    bool Erase = false;  // drops what the file holds in Section
  };

  // Section starts anew: keys the file held there and this page does not
  // give read as no data afterwards.
  void Replace(const std::string& Section);
  void Write(const std::string& Section, const std::string& Key, const std::string& Value);
  void WriteInteger(const std::string& Section, const std::string& Key, int Value);
  // [system] LastUpdate = now and DayNums.
  void Stamp(int DayNums);
  void Append(const TWeatherCacheWriter& More);

  const std::vector<TEntry>& Entries() const { return entries_; }
  // The last value given to Section/Key (names without case); '' when none.
  std::string Value(const std::string& Section, const std::string& Key) const;
  bool Has(const std::string& Section, const std::string& Key) const;

  // Writes the keys into IniFile in one replace of the file, or into the
  // buffer of the weather run when IniFile is its cache file; false when the
  // file could not be written, or inside a run for any other file.
  bool Commit(const std::string& IniFile) const;

 private:
  const TEntry* Find(const std::string& Section, const std::string& Key) const;

  std::vector<TEntry> entries_;
};
