// The train window against the fake service's stops: the rows, the section
// between the user's stations in blue and its travel times, each window's
// own section, the header groups; the weather of a chosen stop through the
// city's weather run and the station weather window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/USelTrain.h"
#include "online/UShowTrainWeather.h"
#include "online/uScriptWeatherThread.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Profile.h"
#include "tests/ShownText.h"
#include "tests/online/TravelTestSupport.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

using namespace std::chrono_literals;

// Blue marks the stops of the user's section, red those outside it.
const QColor kBlue(0, 0, 255), kRed(255, 0, 0);
// Used both to read what the window sent and to make the service answer badly.
const char* const kStopsPath = "TRAINSINFO.pr.prQueryByTNID.do";

// Finds the visible top-level windows of one class. Hidden and closed ones don't count, and Qt
// promises no order, so callers make sure a window is there before they take the first.
template <typename T>
std::vector<T*> Windows() {
  std::vector<T*> windows;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* w = qobject_cast<T*>(window); w && w->isVisible()) windows.push_back(w);
  return windows;
}

// The program's folders and a signed-in user, the service's stops and the
// texts of the message table; the windows a test opened are closed after it.
class TrainWindowTest : public ::testing::Test {
 protected:
  // Builds the surroundings a train window reads from globals: message table, folders, user name
  // and city codes. The old globals are already in saved_, whose initialisers run before this
  // body.
  TrainWindowTest() {
    TStringList lines;
    // Short texts make the panels easy to predict: "Section " with its trailing blank, 14, "h", 50
    // and "m" give "Section 14h50m".
    for (const char* line :
         {"rsSelTrainStat1=Section ", "rsSelTrainStat2=Journey ", "rsSelTrainStat3=Double to show Weather",
          "rsSelTrainHour=h", "rsSelTrainMinute=m", "rsWarning=Warning"})
      lines.Add(line);
    table_ = std::make_unique<TwkMsgLangRes>(&owner_, false, lines);
    InstallMessageTable(table_.get());
    g_AppPath = dir.Path();
    g_DataPath = dir / "Data/";
    g_NickName = "tester";
    // WriteBytes puts the station file in this folder, so it is made before a test starts.
    ForceDirectories(g_DataPath + "tester");
    ForceDirectories(dir / "Plugins/Weather");
    // Only these two cities get a weather code. 天津西 has none, which the test of the warning box
    // relies on.
    WriteCityCodes(g_AppPath, {"上海", "南京"});
  }
  // The order matters: windows go first, then running weather work is waited for, and only then
  // are the message table and the globals put back, so nothing still running sees them change.
  ~TrainWindowTest() override {
    // Goes over a copy of Qt's list and, unlike Windows(), takes hidden windows too.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (qobject_cast<TFrmSelTrain*>(window) || qobject_cast<TFrmShowTrainWeather*>(window)) delete window;
    EXPECT_TRUE(vcl::WaitUntil(WeatherRunsIdle, 10s));
    InstallMessageTable(nullptr);
    g_AppPath = saved_.appPath;
    g_DataPath = saved_.dataPath;
    g_NickName = saved_.nick;
  }

  // ShowTrainDetail hands back no window, so the new one is found by its train id and both
  // stations. With two alike open, either may be returned, so tests close or delete one before
  // asking for the same again. Returns nullptr if none matches.
  static TFrmSelTrain* Open(const std::string& TNID, const std::string& Name, const std::string& From,
                            const std::string& To, int Kind) {
    ShowTrainDetail(TNID, Name, From, To, Kind);
    const auto windows = Windows<TFrmSelTrain>();
    for (TFrmSelTrain* window : windows)
      if (window->TNID == TNID && window->FromStation == From && window->ToStation == To) return window;
    return nullptr;
  }
  // Reads the colour of column 1, the station name, as the sign for the whole row.
  static std::vector<QColor> Colours(const TFrmSelTrain* w) {
    std::vector<QColor> colours;
    for (int row = 0; row < w->lvTrain->topLevelItemCount(); ++row)
      colours.push_back(w->lvTrain->topLevelItem(row)->foreground(1).color());
    return colours;
  }
  // Both ends belong to the section: Expected(6, 1, 4) is red, four blues, red.
  static std::vector<QColor> Expected(int Rows, int From, int To) {
    std::vector<QColor> colours;
    for (int row = 0; row < Rows; ++row) colours.push_back(row >= From && row <= To ? kBlue : kRed);
    return colours;
  }
  static std::string Panel(const TFrmSelTrain* w, int i) { return FromQ(w->StatusPanels[i]->text()); }
  static std::vector<std::string> Row(const TFrmSelTrain* w, int row) {
    std::vector<std::string> texts;
    for (int c = 0; c < w->lvTrain->columnCount(); ++c) texts.push_back(FromQ(w->lvTrain->topLevelItem(row)->text(c)));
    return texts;
  }
  // Qt reports a change of the current item only when it really changes, so choosing the row that
  // is already current does nothing.
  static void Choose(TFrmSelTrain* w, int row) { w->lvTrain->setCurrentItem(w->lvTrain->topLevelItem(row)); }
  // One file serves all stations, so what it holds may belong to the stop chosen before.
  std::string StationFile() const { return g_DataPath + "tester/tWeather.ini"; }

  TempDir dir;
  // Built from dir, which therefore has to be declared above it.
  TTravelService travel{dir / ""};
  fake::TFakeService& service = travel.Service;
  TRecordingBoxes boxes;

 private:
  // Handed to table_, so declared before it: members are destroyed in reverse, and the table goes
  // while its owner still exists.
  QWidget owner_;
  std::unique_ptr<TwkMsgLangRes> table_;
  struct {
    std::string appPath = g_AppPath, dataPath = g_DataPath, nick = g_NickName;
  } saved_;
};

TEST_F(TrainWindowTest, ByTrainNumberEveryStopIsBlueAndBothPanelsShowTheWholeJourney) {
  TFrmSelTrain* w = Open("10109", "T109", "", "", 1);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(FromQ(w->windowTitle()), "车次：T109");
  const auto sent = service.Requests(kStopsPath);
  // One request per window; the ASSERT also guards the sent[0] below.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Param("TNID"), "10109");
  ASSERT_EQ(w->lvTrain->topLevelItemCount(), 6);
  // The first stop has no arrival and the last no departure, shown as dashes. From 20:05 to
  // midnight is 3:55, and 10:55 more makes the 14:50 of the last row.
  EXPECT_EQ(Row(w, 0), (std::vector<std::string>{"", "北京", "----", "20:05", "0", "0:00", "", "-", "-", "-", "-"}));
  EXPECT_EQ(Row(w, 5),
            (std::vector<std::string>{"", "上海", "10:55", "----", "1463", "14:50", "88", "140.5", "-", "253", "398"}));
  // Here -1 means that no section was picked out; the whole list is then blue.
  EXPECT_EQ(w->From, -1);
  EXPECT_EQ(w->To, -1);
  EXPECT_EQ(Colours(w), std::vector<QColor>(6, kBlue));
  EXPECT_EQ(Panel(w, 0), "Section 14h50m");
  EXPECT_EQ(Panel(w, 1), "Journey 14h50m");
  EXPECT_EQ(Panel(w, 2), "Double to show Weather");
  EXPECT_EQ(w->DayCaptions, NextDayCaptions());
}

TEST_F(TrainWindowTest, TheSectionRunsBetweenTheStationsOfTheQuery) {
  // Kind 0 names both ends, kind 2 only one station. first and last are row numbers from 0, or -1
  // for the whole journey.
  struct Case {
    int kind;
    std::string from, to;
    int first, last;
    std::string section;
  };
  // In the first case 2:28 remain from 21:32 to midnight, and 7:20 more gives 09h48m. Counting
  // from the arrival, six minutes earlier, would give 09h54m. Hours are padded to two digits.
  const std::vector<Case> cases = {
      // Boarding at 21:32 after a 6-minute stop, arriving at 07:20.
      {0, "天津西", "南京", 1, 4, "Section 09h48m"},
      {0, "北京", "上海", 0, 5, "Section 14h50m"},
      // The station the query named, to the end of the journey.
      {2, "济南", "", 2, 5, "Section 09h49m"},
      // Where the train starts or ends the section is the whole journey.
      {2, "北京", "", -1, -1, "Section 14h50m"},
      {2, "上海", "", -1, -1, "Section 14h50m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " " + c.to);
    TFrmSelTrain* w = Open("10109", "T109", c.from, c.to, c.kind);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->From, c.first);
    EXPECT_EQ(w->To, c.last);
    EXPECT_EQ(Colours(w), c.first == -1 ? std::vector<QColor>(6, kBlue) : Expected(6, c.first, c.last));
    EXPECT_EQ(Panel(w, 0), c.section);
    // The journey panel doesn't depend on the section.
    EXPECT_EQ(Panel(w, 1), "Journey 14h50m");
    w->close();
  }
}

// The first window is checked only after the other two have opened. If the section were shared
// between windows, it would show the third one's rows 1 to 2 instead of its own 1 to 4.
TEST_F(TrainWindowTest, EachWindowKeepsItsOwnSection) {
  TFrmSelTrain* first = Open("10109", "T109", "天津西", "南京", 0);
  TFrmSelTrain* second = Open("10109", "T109", "济南", "上海", 0);
  TFrmSelTrain* third = Open("10011", "Z11", "石家庄", "郑州", 0);
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(Windows<TFrmSelTrain>().size(), 3u) << "several windows may be open";
  EXPECT_EQ(std::pair(first->From, first->To), std::pair(1, 4));
  EXPECT_EQ(std::pair(second->From, second->To), std::pair(2, 5));
  EXPECT_EQ(std::pair(third->From, third->To), std::pair(1, 2));
  // Row 5 lies outside rows 1 to 4 but inside 2 to 5, so the same stop of the same train has to
  // differ in colour between the two windows.
  EXPECT_EQ(first->RowColour(5), kRed);
  EXPECT_EQ(second->RowColour(5), kBlue);
  EXPECT_EQ(Colours(first), Expected(6, 1, 4));
  EXPECT_EQ(Colours(second), Expected(6, 2, 5));
  EXPECT_EQ(Panel(third, 0), "Section 03h19m");
}

TEST_F(TrainWindowTest, StopsThatDoNotComeLeaveTheListEmpty) {
  // An error status, an exception in the answer and text that is no list must all end the same
  // way. The lambdas are wrapped in std::function because each has a type of its own and the list
  // needs a single one.
  for (auto fault : {std::function<void()>([this] { service.FailWith(kStopsPath, 500); }),
                     std::function<void()>([this] { service.Answer(kStopsPath, "<list><Exception/></list>"); }),
                     std::function<void()>([this] { service.Answer(kStopsPath, "garbage"); })}) {
    fault();
    TFrmSelTrain* w = Open("10109", "T109", "天津西", "南京", 0);
    // The window opens even without stops; only the rows and the section panel stay empty, while
    // the hint is still set.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lvTrain->topLevelItemCount(), 0);
    EXPECT_EQ(Panel(w, 0), "");
    EXPECT_EQ(Panel(w, 2), "Double to show Weather");
    // The next round asks for the same train and stations, and Open() could otherwise find this
    // window again.
    delete w;
  }
}

TEST_F(TrainWindowTest, TheHeaderGroupsCoverTheirStopColumns) {
  TFrmSelTrain* w = Open("10109", "T109", "", "", 1);
  ASSERT_NE(w, nullptr);
  // Both lambdas read the widths anew at each call, so the same expression can be checked before
  // and after a change.
  auto widths = [w] {
    std::vector<int> sizes;
    for (int c = 0; c < 4; ++c) sizes.push_back(w->lvCaptions->columnWidth(c));
    return sizes;
  };
  auto sum = [w](int from, int to) {
    int width = 0;
    for (int c = from; c <= to; ++c) width += w->lvTrain->columnWidth(c);
    return width;
  };
  // Group 0 stays at 20; the others span columns 1 to 3, 4 to 6 and 7 to 10 of the stop list.
  EXPECT_EQ(widths(), (std::vector<int>{20, sum(1, 3), sum(4, 6), sum(7, 10)}));
  // One column in group 1 and one in group 3 are changed, so the realigning has to reach more than
  // one group.
  w->lvTrain->setColumnWidth(2, 90);
  w->lvTrain->setColumnWidth(8, 100);
  EXPECT_NE(widths()[1], sum(1, 3)) << "until the next press";
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // A scroll area gets its mouse events on the viewport, so the press is sent there and not to the
  // list itself.
  QApplication::sendEvent(w->lvTrain->viewport(), &press);
  EXPECT_EQ(widths(), (std::vector<int>{20, sum(1, 3), sum(4, 6), sum(7, 10)}));
  w->lvTrain->setColumnWidth(5, 120);
  // A click on the header is the other way to realign; column 5 belongs to group 2.
  emit w->lvTrain->header()->sectionClicked(5);
  EXPECT_EQ(widths()[2], sum(4, 6));
}

TEST_F(TrainWindowTest, AStopWithoutAWeatherCodeGetsTheBoxAndStartsNothing) {
  // Written beforehand to show that a stop without a code leaves an older file alone.
  WriteBytes(StationFile(), "[Day0]\nTmpHigh=1\n");
  TFrmSelTrain* w = Open("10109", "T109", "", "", 1);
  ASSERT_NE(w, nullptr);
  Choose(w, 1);
  // The station is taken over even though it has no code.
  EXPECT_EQ(w->Station, "天津西");
  EXPECT_EQ(boxes.Shown, (std::vector<TRecordingBoxes::TBox>{{"没有[天津西]的天气预报信息！", "Warning"}}));
  EXPECT_FALSE(w->Timer_TrainWeather->Enabled());
  EXPECT_TRUE(FileExists(StationFile())) << "the last station's file stays";
  EXPECT_TRUE(WeatherRunsIdle());
}

TEST_F(TrainWindowTest, AStopsWeatherOpensOnceItsFileIsWrittenAndAnOpenOneIsRaised) {
  WriteBytes(dir / "Plugins/Weather/WeatherTekoni.tnp", kWeatherPlugin);
  // A file left by another station. It has to be gone before the wait begins, or the timer could
  // take the old weather for that of the new stop.
  WriteBytes(StationFile(), "[Day0]\nTmpHigh=1\n");
  TFrmSelTrain* w = Open("10109", "T109", "", "", 1);
  ASSERT_NE(w, nullptr);
  Choose(w, 5);
  EXPECT_TRUE(w->Timer_TrainWeather->Enabled());
  EXPECT_FALSE(FileExists(StationFile())) << "the last station's file is deleted";
  // The run works in the background, so the window is waited for; 15 seconds is the limit, not the
  // expected time.
  ASSERT_TRUE(vcl::WaitUntil([] { return !Windows<TFrmShowTrainWeather>().empty(); }, 15s));
  // Once the window is open, both the polling timer and the give-up timer have to be off, or the
  // wait would go on without a purpose.
  EXPECT_FALSE(w->Timer_TrainWeather->Enabled());
  EXPECT_FALSE(w->tmrCloseWait->Enabled());
  TFrmShowTrainWeather* weather = Windows<TFrmShowTrainWeather>()[0];
  EXPECT_EQ(FromQ(weather->windowTitle()), "上海");
  EXPECT_EQ(FromQ(weather->lblCity->text()), "上海");
  // The plug-in's highs run from 20 and its lows from 10, one degree more each day, so a shifted
  // column would show. The captions are those of the train window.
  for (int d = 0; d < 5; ++d) {
    EXPECT_EQ(FromQ(weather->lblDay[d]->text()), w->DayCaptions[d]);
    EXPECT_EQ(FromQ(weather->lblDesc[0][d]->text()), std::to_string(20 + d) + "°C");
    EXPECT_EQ(FromQ(weather->lblDesc[1][d]->text()), std::to_string(10 + d) + "°C");
  }
  // The same stop again: its window comes to the top, nothing else.
  ASSERT_TRUE(vcl::WaitUntil(WeatherRunsIdle, 10s));
  // Row 5 is still current, so another row has to be chosen first. Row 1 has no weather code and
  // brings up a box, which is why the recorded boxes are cleared next.
  Choose(w, 1);
  boxes.Shown.clear();
  Choose(w, 5);
  EXPECT_TRUE(boxes.Shown.empty());
  EXPECT_FALSE(w->Timer_TrainWeather->Enabled());
  EXPECT_TRUE(WeatherRunsIdle());
  EXPECT_EQ(Windows<TFrmShowTrainWeather>().size(), 1u);
}

TEST_F(TrainWindowTest, TheWaitForAStopsWeatherEndsAfterItsGiveUp) {
  // No plug-in: the run writes no file.
  TFrmSelTrain* w = Open("10109", "T109", "", "", 1);
  ASSERT_NE(w, nullptr);
  // Set before the choice that starts the timers: a look every 20 ms and giving up after 200 ms
  // keep the test short.
  w->Timer_TrainWeather->SetInterval(20);
  w->tmrCloseWait->SetInterval(200);
  // 南京 has a weather code, so the wait really starts, but no file will ever end it.
  Choose(w, 4);
  EXPECT_EQ(w->Station, "南京");
  EXPECT_TRUE(w->Timer_TrainWeather->Enabled());
  ASSERT_TRUE(vcl::WaitUntil([w] { return !w->Timer_TrainWeather->Enabled(); }, 5s));
  // The give-up timer has to stop as well, not only the polling it ends.
  EXPECT_FALSE(w->tmrCloseWait->Enabled());
  EXPECT_TRUE(Windows<TFrmShowTrainWeather>().empty());
}

TEST_F(TrainWindowTest, TheWeatherWindowShowsTheStationFileDayByDay) {
  // Day0 is complete, Day4 has two keys, and the days between have no section at all.
  WriteBytes(StationFile(),
             "[Day0]\nTmpHigh=25°C\nTmpLow=12°C\nAm=晴\nPm=多云\nNight=小雨\nWind=北风3级\n"
             "[Day4]\nTmpHigh=29°C\nWind=南风\n");
  const TDayCaptions days{"06月01日", "06月02日", "06月03日", "06月04日", "06月05日"};
  ShowTrainWeather("南京", days);
  ASSERT_EQ(Windows<TFrmShowTrainWeather>().size(), 1u);
  TFrmShowTrainWeather* w = Windows<TFrmShowTrainWeather>()[0];
  EXPECT_EQ(FromQ(w->windowTitle()), "南京");
  const char* const day0[] = {"25°C", "12°C", "晴", "多云", "小雨", "北风3级"};
  const char* const day4[] = {"29°C", "", "", "", "", "南风"};
  // The first index is the kind of value, the second the day. A missing key or section leaves an
  // empty label.
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(FromQ(w->lblDesc[row][0]->text()), day0[row]) << row;
    EXPECT_EQ(FromQ(w->lblDesc[row][4]->text()), day4[row]) << row;
    for (int d = 1; d < 4; ++d) EXPECT_EQ(w->lblDesc[row][d]->text(), QString()) << row << " " << d;
  }
  for (int d = 0; d < 5; ++d) EXPECT_EQ(FromQ(w->lblDay[d]->text()), days[d]);
  // Windows are told apart by station name; false tells the caller that none is open for it.
  EXPECT_TRUE(BringTrainWeatherToTop("南京"));
  EXPECT_FALSE(BringTrainWeatherToTop("上海"));
  // QPointer turns null when the window is destroyed, so it can be asked afterwards, which w
  // cannot. The freeing may come after close() returns, hence the wait.
  const QPointer<TFrmShowTrainWeather> window(w);
  w->close();
  EXPECT_TRUE(vcl::WaitUntil([&window] { return window.isNull(); }, 5s)) << "freed when closed";
}

TEST_F(TrainWindowTest, TheServicesTextsShowAsTheyAreNeverAsMarkup) {
  // Tags that a label guessing its text format would render. Some values hold an equals sign
  // themselves, so the file's lines have to be split at the first one only.
  const char* const marked[] = {"<b>25°C</b>", "<img src=\"/etc/x.png\">", "<a href=\"http://x.test\">晴</a>",
                                "<font size=7>多云</font>", "<i>小雨</i>", "<h1>北风</h1>"};
  std::string file = "[Day0]\n";
  // In the order of the rows of lblDesc, so that marked[row] is expected in row number row.
  const char* const keys[] = {"TmpHigh", "TmpLow", "Am", "Pm", "Night", "Wind"};
  for (int row = 0; row < 6; ++row) file += std::string(keys[row]) + "=" + marked[row] + "\n";
  WriteBytes(StationFile(), file);
  ShowTrainWeather("<u>南京</u>", {"06月01日", "06月02日", "06月03日", "06月04日", "06月05日"});
  ASSERT_EQ(Windows<TFrmShowTrainWeather>().size(), 1u);
  TFrmShowTrainWeather* w = Windows<TFrmShowTrainWeather>()[0];
  // ShownText is used because a label's text() returns the string it was given even when it is
  // drawn as markup.
  for (int row = 0; row < 6; ++row) EXPECT_EQ(ShownText(w->lblDesc[row][0]), marked[row]);
  EXPECT_EQ(ShownText(w->lblCity), "<u>南京</u>");
}

TEST(TrainDayCaptionsTest, TodayAndTheFourDaysAfterIt) {
  const TDayCaptions days = NextDayCaptions();
  const TDateTime today = Date();
  for (int d = 0; d < 5; ++d) {
    int year, month, day;
    // Adding whole days to the date carries over the month's end: from January 30 the third
    // caption is 02月01日.
    DecodeDate(today + d, year, month, day);
    // Four digits and two three-byte characters in UTF-8 take 10 bytes, 11 with the closing zero.
    char caption[16];
    std::snprintf(caption, sizeof caption, "%02d月%02d日", month, day);
    EXPECT_EQ(days[d], caption);
  }
}

}  // namespace
