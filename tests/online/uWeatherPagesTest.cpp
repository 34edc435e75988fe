/*
 * Checks how weather pages are fetched and taken apart and how a forecast reaches its ini cache.
 * The text helpers are called as plain functions with short inputs. The cache writer collects a
 * day's keys in memory and Commit merges them into a file, directly when no run is active, or
 * through the run's profile buffer inside a TWeatherRunScope. The download goes to a local HTTP
 * peer, which also records the headers it was sent.
 */
#include "online/uWeatherPages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/fs_iPubLibRtti.h"
#include "platform/rtl/Files.h"
#include "platform/win/Profile.h"
#include "tests/HttpPeer.h"
#include "tests/TestSupport.h"
#include "tests/online/WeatherPagesSupport.h"

namespace {

TEST(WeatherPagesTest, TextBetweenNeedsBothMarkers) {
  struct Case {
    std::string text, start, end, between;
  };
  // In the fifth case an end marker stands before the start marker. The end is looked for after
  // the start, so the result is x and not empty.
  const std::vector<Case> cases = {
      {"<b>hi</b>", "<b>", "</b>", "hi"}, {"<b>hi", "<b>", "</b>", ""},       {"hi</b>", "<b>", "</b>", ""},
      {"<b></b>", "<b>", "</b>", ""},     {"</b><b>x</b>", "<b>", "</b>", "x"}, {"a高温：28℃<", "高温：", "℃<", "28"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextBetween(c.text, c.start, c.end), c.between) << c.text;
}

TEST(WeatherPagesTest, LowerCaseLeavesDoubleByteCharactersAlone) {
  // In a double-byte code page the second byte of a character can equal an ASCII capital, so
  // lowering byte by byte would turn it into another character.
  EXPECT_EQ(MbcsLowerCase("Light 轉 RAIN 霧"), "light 轉 rain 霧");
  // CR LF, LF and CR each end one line, and the break after d adds no empty line.
  EXPECT_EQ(PageLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(WeatherPagesTest, TheParamsAreReadWithTheFirstEntryCounting) {
  EXPECT_EQ(WeatherParam("CityCode=1;WeatherInfoFile=a;weatherinfofile=b", "WeatherInfoFile"), "a");
  EXPECT_EQ(WeatherParam("CityCode=1", "WeatherInfoFile"), "");
}

class CacheWriterTest : public ::testing::Test {
 protected:
  // Stamps three days but gives keys for Day0 alone, so the day count and the sections written can
  // be told apart.
  TWeatherCacheWriter Sample() const {
    TWeatherCacheWriter out;
    out.Stamp(3);
    out.Replace("Day0");
    out.Write("Day0", "hi", "20");
    out.WriteInteger("Day0", "low", 8);
    return out;
  }
  std::string Cache() const { return dir_ / "c.ini"; }

  TempDir dir_;
};

TEST_F(CacheWriterTest, ACommitReplacesTheDaysItGivesAndKeepsTheRest) {
  // The sample has no night_Wind_Speed, so its absence afterwards shows that Day0 was replaced as
  // a whole and not merged.
  WriteBytes(Cache(), "; note\r\n[Day0]\r\nnight_Wind_Speed=5\r\n[Day1]\r\nhi=3\r\n");
  ASSERT_TRUE(Sample().Commit(Cache()));
  const win::TIniFile ini(Cache());
  EXPECT_EQ(SectionText(Cache(), "Day0"), "hi=20\nlow=8\n");
  EXPECT_EQ(ini.ReadString("Day1", "hi", ""), "3");
  EXPECT_EQ(ini.ReadInteger("system", "DayNums", 0), 3);
  // With position 0, rfind can match at the very start and nowhere else.
  EXPECT_EQ(ReadBytes(Cache()).rfind("; note\r\n", 0), 0u);
  EXPECT_FALSE(Sample().Commit(dir_ / "no such folder/c.ini"));
}

TEST_F(CacheWriterTest, InsideARunTheKeysGoIntoTheRunsBufferAndNoOtherFile) {
  const std::string other = dir_ / "other.ini";
  {
    win::TProfileWriteBuffer buffer(Cache());
    const TWeatherRunScope run(Cache());
    ASSERT_TRUE(Sample().Commit(Cache()));
    ASSERT_TRUE(Sample().Commit(dir_ / "./c.ini"));  // the same file under another name
    EXPECT_FALSE(FileExists(Cache())) << "the run writes it when it delivers";
    // Reading through the profile layer already sees the buffered 20 while the file itself does
    // not exist yet.
    EXPECT_EQ(win::TIniFile(Cache()).ReadString("Day0", "hi", ""), "20");
    EXPECT_FALSE(Sample().Commit(other));
    ASSERT_TRUE(buffer.Flush());
  }
  EXPECT_EQ(win::TIniFile(Cache()).ReadString("Day0", "low", ""), "8");
  EXPECT_FALSE(FileExists(other));
}

TEST(WeatherPageFetchTest, PagesAreCappedAndTheHeaderLineIsSent) {
  // A page of exactly the limit passes whole; one byte more gives empty text, not a cut page.
  const std::string limit(MaxWeatherPageBytes, 'x');
  THttpPeer peer;
  peer.Page("/limit", limit);
  peer.Page("/over", limit + "x");
  peer.Start();
  EXPECT_EQ(FetchWeatherPage(peer.Url("/limit"), "").size(), MaxWeatherPageBytes);
  EXPECT_EQ(FetchWeatherPage(peer.Url("/over"), ""), "");
  EXPECT_EQ(FetchWeatherPage(peer.Url("/missing"), ""), "");
  // This is the fourth request, index 3 below. One header comes from the CustomHeaders parameter,
  // the other from the header line argument.
  FetchWeatherPage(peer.Url("/limit"), "CustomHeaders=X-Run: 1", "Referer: http://site.example/a?b=1");
  ASSERT_EQ(peer.Requests().size(), 4u);
  EXPECT_EQ(peer.Requests()[3].Header("Referer"), "http://site.example/a?b=1");
  EXPECT_EQ(peer.Requests()[3].Header("X-Run"), "1");
}

}  // namespace
