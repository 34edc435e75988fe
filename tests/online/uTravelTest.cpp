// The texts of fares and travel times; the flight and train queries against
// the fake service's timetables: what each kind asks for, the rows and
// status texts it gives, and a reply that changes nothing.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "online/uTravel.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "tests/online/TravelTestSupport.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

TEST(TravelTextsTest, AFareShowsADashUnlessItIsANumberAboveNought) {
  struct Case {
    const char* value;
    const char* shown;
  };
  for (const Case& c :
       {Case{"0", "-"}, Case{"0.0", "-"}, Case{"abc", "-"}, Case{"", "-"}, Case{"-5", "-"}, Case{"-0.5", "-"},
        Case{"12.5", "12.5"}, Case{"12", "12"}, Case{"12.0", "12"}, Case{"98.25", "98.3"}, Case{"0.4", "0.4"},
        Case{"1461", "1461"}, Case{"nan", "-"}, Case{"inf", "-"}})
    EXPECT_EQ(FormatFare(c.value), c.shown) << c.value;
}

// As texts "9:30" sorts after "10:15", so a text comparison would take the first case for a trip
// past midnight. An end before the start counts as the next day: 23:50 is 1430 and 00:20 is 20, so
// 20 - 1430 + 1440 = 30. A malformed time on either side gives 0, the same answer as two equal
// times; minutes need two digits below 60.
TEST(TravelTextsTest, MinutesBetweenTimesComparesTheTimesAsNumbers) {
  struct Case {
    const char* from;
    const char* to;
    int minutes;
  };
  for (const Case& c :
       {Case{"9:30", "10:15", 45}, Case{"23:50", "00:20", 30}, Case{"10:00", "10:30", 30}, Case{"09:58", "10:05", 7},
        Case{"8:05", "10:00", 115}, Case{"12:00", "12:00", 0}, Case{"10:15", "9:30", 1395}, Case{"", "10:30", 0},
        Case{"10:00", "", 0}, Case{"----", "20:05", 0}, Case{"10:60", "11:00", 0}, Case{"10:5", "11:00", 0},
        Case{"1030", "11:00", 0}, Case{"a:30", "11:00", 0}, Case{"10:30:00", "11:00", 0}, Case{"-1:30", "11:00", 0}})
    EXPECT_EQ(MinutesBetweenTimes(c.from, c.to), c.minutes) << c.from << " -> " << c.to;
}

// Hours have no upper limit here, unlike a time of day: "25:05" is 25 * 60 + 5 = 1505. A text that
// cannot be read gives -1 and not 0, because "0:00" is a valid elapsed time.
TEST(TravelTextsTest, AnElapsedTimeMayPassADay) {
  EXPECT_EQ(TimeTextMinutes("0:00"), 0);
  EXPECT_EQ(TimeTextMinutes("14:50"), 890);
  EXPECT_EQ(TimeTextMinutes("25:05"), 1505);
  EXPECT_EQ(TimeTextMinutes("100:00"), 6000);
  EXPECT_EQ(TimeTextMinutes(":30"), -1);
  EXPECT_EQ(TimeTextMinutes("5"), -1);
}

using TParamList = std::vector<std::pair<std::string, std::string>>;

// A list view to fill, the status texts it got, the service and the texts
// of the message table.
class TravelQueryTest : public ::testing::Test {
 protected:
  // The queries take their captions from the installed table, so it must stand before the first
  // query. The record caption is joined from two entries: rsRecords and rsColon give "Records:".
  TravelQueryTest() {
    TStringList lines;
    for (const char* line :
         {"rsRecords=Records", "rsColon=:", "rsPlaneExplain=About flights", "rsTrainExplain=About trains"})
      lines.Add(line);
    table_ = std::make_unique<TwkMsgLangRes>(&owner_, false, lines);
    InstallMessageTable(table_.get());
  }
  // A destructor's body runs before the members are destroyed, so the global pointer is taken back
  // while table_ still exists.
  ~TravelQueryTest() override { InstallMessageTable(nullptr); }

  // The rows' texts, column by column.
  std::vector<std::vector<std::string>> Rows() const {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
      std::vector<std::string>& row = rows.emplace_back();
      // The column count comes from the row itself, so a comparison with Rows() also fails when a
      // row has a cell too many or too few.
      for (int c = 0; c < list.topLevelItem(i)->columnCount(); ++c) row.push_back(FromQ(list.topLevelItem(i)->text(c)));
    }
    return rows;
  }
  std::vector<std::string> Column(int column) const {
    std::vector<std::string> texts;
    // at() throws on a row that is too short, which fails the test instead of reading past the
    // end.
    for (const auto& row : Rows()) texts.push_back(row.at(column));
    return texts;
  }
  // The parameters are a list of pairs, not a map: a comparison also checks their order and any
  // repeated name.
  static TParamList Params(const fake::TLoggedRequest& request) { return request.Params; }

  TempDir dir;
  // Built from dir's path, and service below refers into it, so these three members must keep this
  // order.
  TTravelService travel{dir.Path()};
  fake::TFakeService& service = travel.Service;
  vcl::TListView list;
  std::map<int, std::string> status;
  // Keeps the last text for each index. A test that wants to see what one query wrote must clear
  // status before it.
  const TStatusText setStatus = [this](int Index, const std::string& Text) { status[Index] = Text; };

 private:
  // table_ is given this widget's address. Declared first, the widget is destroyed after the
  // table.
  QWidget owner_;
  std::unique_ptr<TwkMsgLangRes> table_;
};

// Kind 0 asks by two places, kind 1 by flight number and kind 2 by one airport. Only kind 2 shows
// an effect of the departures flag here: it moves the place from the arrival criterion to the
// departure one and adds a second parameter with the value "out".
TEST_F(TravelQueryTest, EachFlightQuerySendsItsPathAndCriteria) {
  struct Case {
    int kind;
    std::string a, b;
    bool departures;
    std::string path;
    TParamList params;
    // Flight numbers expected in column 1, in row order. An empty list means that the query must
    // return false.
    std::vector<std::string> flights;
  };
  const std::vector<Case> cases = {
      {0,
       "北京",
       "上海",
       false,
       "PLANE.pr.PlaneInterface.do",
       {{"T_AIRPLANEINFO/FLYLOCUS/criteria/value", "北京"}, {"T_AIRPLANEINFO/ARRIVELOCUS/criteria/value", "上海"}},
       {"CA1501", "CZ3907"}},
      {1,
       "MU5102",
       "",
       false,
       "PLANE.pr.ScheduledFlightInterface.do",
       {{"T_AIRPLANEINFO/PLANE/criteria/value", "MU5102"}},
       {"MU5102"}},
      {2,
       "北京",
       "",
       false,
       "PLANE.pr.AirportInterface.do",
       {{"T_AIRPLANEINFO/ARRIVELOCUS/criteria/value", "北京"}},
       {"MU5102", "CA4176"}},
      {2,
       "北京",
       "",
       true,
       "PLANE.pr.AirportInterface.do",
       {{"T_AIRPLANEINFO/FLYLOCUS/criteria/value", "北京"}, {"T_AIRPLANEINFO/ARRIVELOCUS", "out"}},
       {"CA1501", "CZ3907"}},
      // A value that would add a parameter of its own arrives as it was typed.
      {0,
       "北京&T_AIRPLANEINFO/PLANE/criteria/value=x",
       "上 海",
       false,
       "PLANE.pr.PlaneInterface.do",
       {{"T_AIRPLANEINFO/FLYLOCUS/criteria/value", "北京&T_AIRPLANEINFO/PLANE/criteria/value=x"},
        {"T_AIRPLANEINFO/ARRIVELOCUS/criteria/value", "上 海"}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.a);
    // The log gathers requests over the rounds; without this the count of one below would fail
    // from the second case on.
    service.ClearLog();
    status.clear();
    const bool found = !c.flights.empty();
    EXPECT_EQ(QueryFlights(c.kind, c.a, c.b, c.departures, &list, setStatus), found);
    const std::vector<fake::TLoggedRequest> sent = service.Requests();
    // ASSERT and not EXPECT, since sent[0] is read next.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Method, "GET");
    EXPECT_EQ(sent[0].Path, c.path);
    EXPECT_EQ(Params(sent[0]), c.params);
    // Params compares the decoded values, so the escaping is checked on the raw target: Chinese
    // letters and the blank in "上 海" must not appear there as they are. The cast is for platforms
    // where char is signed and UTF-8 bytes are negative.
    EXPECT_TRUE(std::all_of(sent[0].Target.begin(), sent[0].Target.end(),
                            [](char ch) { return ch > ' ' && static_cast<unsigned char>(ch) < 0x80; }))
        << "escaped: " << sent[0].Target;
    // A query that finds nothing leaves the rows of the round before in the list, so there is
    // nothing of its own to compare.
    if (!found) continue;
    EXPECT_EQ(Column(1), c.flights);
    // The whole map is compared, so a text at any index other than 1, 2 and 3 would fail too.
    EXPECT_EQ(status, (std::map<int, std::string>{
                          {1, "Records:"}, {2, std::to_string(c.flights.size())}, {3, "About flights"}}));
  }
}

// Columns 0, 3 and 6 stay empty, one before the flight and one before each of the two places. The
// last cell is the span between the times: 07:30 to 09:40 is 2:10.
TEST_F(TravelQueryTest, AFlightRowHoldsTheFlightBetweenItsEmptyIconCells) {
  ASSERT_TRUE(QueryFlights(1, "CA1501", "", false, &list, setStatus));
  EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{{"", "CA1501", "中国国际航空", "", "北京", "07:30", "",
                                                            "上海", "09:40", "1234567", "波音737", "2:10"}}));
}

// Valid kinds run from 0 to 2, so the values just outside are tried. The refusal comes before
// anything is sent or shown.
TEST_F(TravelQueryTest, AnotherFlightKindAsksNothing) {
  for (int kind : {-1, 3}) EXPECT_FALSE(QueryFlights(kind, "北京", "上海", false, &list, setStatus));
  EXPECT_FALSE(QueryTrains(3, "北京", "上海", &list, setStatus));
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_TRUE(status.empty());
}

// "d321" goes out as typed, while the row shows the name from the reply, "D321". Columns 5 and 8
// are the empty cells, and the last four hold the fares, with a dash for none. Journeys may pass
// midnight: 21:23 to 07:26 is 10:03.
TEST_F(TravelQueryTest, EachTrainQuerySendsItsPathAndCriteria) {
  struct Case {
    int kind;
    std::string a, b, path;
    TParamList params;
    std::vector<std::vector<std::string>> rows;
  };
  const std::vector<Case> cases = {
      {0,
       "天津西",
       "南京",
       "TRAINSINFO.pr.prQueryByStationToStation.do",
       {{"T_TRAINDETAIL/CITYNAME/fromstation", "天津西"}, {"T_TRAINDETAIL/CITYNAME/tostation", "南京"}},
       {{"10109", "T109", "北京", "上海", "空调特快", "", "天津西", "21:32", "", "南京", "07:20", "1024", "9:48", "96",
         "-", "173", "271"}}},
      {1,
       "d321",
       "",
       "TRAINSINFO.pr.prQueryByTrainNo.do",
       {{"T_TRAINNUMBER/TRAINNAME/criteria/value", "d321"}},
       {{"10321", "D321", "北京", "上海", "动车组", "", "北京", "21:23", "", "上海", "07:26", "1463", "10:03", "-",
         "410", "-", "820"}}},
      {2,
       "南京",
       "",
       "TRAINSINFO.pr.prQueryByStation.do",
       {{"T_TRAINDETAIL/CITYNAME/criteria/value", "南京"}},
       {{"10321", "D321", "北京", "上海", "动车组", "", "南京", "05:19", "", "上海", "07:26", "302", "2:07", "-", "83",
         "-", "165"},
        {"10109", "T109", "北京", "上海", "空调特快", "", "南京", "07:30", "", "上海", "10:55", "302", "3:25", "28.5",
         "-", "42", "67"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    service.ClearLog();
    status.clear();
    EXPECT_TRUE(QueryTrains(c.kind, c.a, c.b, &list, setStatus));
    const std::vector<fake::TLoggedRequest> sent = service.Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Path, c.path);
    EXPECT_EQ(Params(sent[0]), c.params);
    // Comparing the full list also shows that each query replaces the rows of the one before.
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(status,
              (std::map<int, std::string>{{1, "Records:"}, {2, std::to_string(c.rows.size())}, {3, "About trains"}}));
  }
}

// One reply carries two pairs of stations. Kind 1 must show STARTSTATION and ENDSTATION, the other
// kinds fromstation and tostation. The fares "0" and "x" both become dashes, which also fixes the
// order of the fare columns: 5, -, -, 7.5.
TEST_F(TravelQueryTest, ByTrainNumberTheJourneyIsTheTrainsOwn) {
  const std::string reply =
      "<list><train TNID=\"7\" TRAINNAME=\"K7\" STARTSTATION=\"甲\" ENDSTATION=\"乙\" TYPE=\"快速\" "
      "fromstation=\"丙\" tostation=\"丁\" STARTTIME=\"8:00\" ENDTIME=\"9:00\" MILIMETER=\"60\" "
      "PAYTIME=\"1:00\" YZ_FARE=\"5\" RZ_FARE=\"0\" YW_FARE=\"x\" RW_FARE=\"7.5\"/></list>";
  // The same fixed answer on all three paths, so only the kind can make the rows differ.
  for (const char* path : {"TRAINSINFO.pr.prQueryByTrainNo.do", "TRAINSINFO.pr.prQueryByStationToStation.do",
                           "TRAINSINFO.pr.prQueryByStation.do"})
    service.Answer(path, reply);
  const struct {
    int kind;
    const char *from, *to;
  } cases[] = {{1, "甲", "乙"}, {0, "丙", "丁"}, {2, "丙", "丁"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(QueryTrains(c.kind, "K7", "", &list, setStatus));
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{{"7", "K7", "甲", "乙", "快速", "", c.from, "8:00", "",
                                                              c.to, "9:00", "60", "1:00", "5", "-", "-", "7.5"}}));
  }
}

TEST_F(TravelQueryTest, NothingFoundOrAFailedRequestLeavesTheRowsAndTheStatus) {
  // Fills the list first: "unchanged" can only be told from "cleared" when there are rows to keep.
  ASSERT_TRUE(QueryFlights(0, "北京", "上海", false, &list, setStatus));
  const auto flights = Rows();
  const std::string flightPath = "PLANE.pr.PlaneInterface.do";
  // Each fault takes the path as an argument, so one table serves the flight and the train query
  // alike.
  const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> faults = {
      {"nothing found", [this](const std::string& path) { service.Answer(path, "<list><Exception/></list>"); }},
      {"another root", [this](const std::string& path) { service.Answer(path, "<error/>"); }},
      {"no XML", [this](const std::string& path) { service.Answer(path, "Service unavailable"); }},
      {"empty", [this](const std::string& path) { service.Answer(path, ""); }},
      {"error status", [this](const std::string& path) { service.FailWith(path, 500); }},
      {"no answer", [this](const std::string& path) { service.Close(path); }},
  };
  for (const auto& [name, fault] : faults) {
    SCOPED_TRACE(name);
    status.clear();
    fault(flightPath);
    // The places are swapped, so this is not the query that filled the list.
    EXPECT_FALSE(QueryFlights(0, "上海", "北京", false, &list, setStatus));
    EXPECT_EQ(Rows(), flights);
    EXPECT_TRUE(status.empty());
  }
  service.ClearFaults();
  status.clear();
  ASSERT_TRUE(QueryTrains(1, "T109", "", &list, setStatus));
  const auto trains = Rows();
  for (const auto& [name, fault] : faults) {
    SCOPED_TRACE(name);
    status.clear();
    fault("TRAINSINFO.pr.prQueryByTrainNo.do");
    // Another train than T109 above, so rows written by mistake would not look like the kept ones.
    EXPECT_FALSE(QueryTrains(1, "D321", "", &list, setStatus));
    EXPECT_EQ(Rows(), trains);
    EXPECT_TRUE(status.empty());
  }
  // The service's empty list is a list: no rows.
  service.Answer("TRAINSINFO.pr.prQueryByTrainNo.do", "<list/>");
  // Unlike a list holding an Exception element, an empty list counts as success: the old rows go
  // and the count is written as "0".
  EXPECT_TRUE(QueryTrains(1, "D321", "", &list, setStatus));
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(status[2], "0");
}

}  // namespace
