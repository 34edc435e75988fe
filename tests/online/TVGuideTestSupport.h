#pragma once
// The TV guide's tests: a data folder with the local tables and an event
// store on a stopped clock (Monday 2024-05-20 14:03:07), the TV state reset,
// programme replies as the service writes them, and the stored rows; the
// fake service with a week of programmes of three channels.
#include <string>
#include <utility>
#include <vector>

#include "online/DM.h"
#include "online/uTVGuide.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Text.h"
#include "online/uWebService.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "tests/events/EventsTestSupport.h"
#include "tools/fakeservice/FakeService.h"

inline void ResetTVState() {
  g_TVChannel.clear();
  g_TVDay.clear();
  g_TVFetchOK = false;
  g_TVWeekday.clear();
  g_TVShownWeekday.clear();
  g_TVWeekStart = 0;
  g_TVChannelsChanged = false;
}

class TVGuideTest : public StoreTest {
 protected:
  TVGuideTest() {
    g_DataPath = dir.Path();
    DataM = new TDataM;
    Open();
    ResetTVState();
  }
  ~TVGuideTest() override {
    delete DataM;
    DataM = nullptr;
    g_DataPath = savedDataPath_;
    ResetTVState();
  }

  // Every row of TVProgram as "Channel|Date|Time|Title|Weekday", in the
  // order stored.
  std::vector<std::string> StoredRows() {
    std::vector<std::string> rows;
    if (!DataM) return rows;
    db::TQuery& q = DataM->tempQry1;
    ConnectDatabase("TVProgram");
    RunQuery(q, "select * from TVProgram order by rowid", false, "TVProgram");
    for (; !q.Eof(); q.Next())
      rows.push_back(q.FieldByName("ChannelName").AsString() + "|" + q.FieldByName("StartDate").AsString() + "|" +
                     q.FieldByName("StartTime").AsString() + "|" + q.FieldByName("Programs").AsString() + "|" +
                     q.FieldByName("Weekn").AsString());
    return rows;
  }

  // Stores rows of Channel, each (start, title).
  void StoreRows(const std::string& Channel, const std::vector<std::pair<std::string, std::string>>& Programmes) {
    ASSERT_TRUE(StoreTVPrograms(Channel, ProgrammeReply(Programmes)));
  }

  // The service's reply, in UTF-8, with the programmes (start, title).
  static std::string ProgrammeReply(const std::vector<std::pair<std::string, std::string>>& Programmes) {
    std::string xml = "<channel><programs>";
    for (const auto& [start, title] : Programmes)
      xml += "<program><startTime>" + start + "</startTime><endTime></endTime><name>" + Escaped(title) +
             "</name></program>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + GbkToUtf8(xml + "</programs></channel>");
  }

 private:
  static std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return out;
  }
  const std::string savedDataPath_ = g_DataPath;
};

// The service's programme path.
inline constexpr const char* kQueryPrograms = "calendar/queryPrograms.action";

class TVServiceTest : public TVGuideTest {
 protected:
  TVServiceTest() {
    service.LoadFixture(TestDataFile("service/tv.sql"));
    service.Start();
    g_WebURL = service.Address();
  }
  ~TVServiceTest() override { g_WebURL = savedWebURL_; }

  fake::TFakeService service{dir.Path()};

 private:
  const std::string savedWebURL_ = g_WebURL;
  ScopedEnv httpProxy_{"http_proxy", nullptr}, allProxy_{"all_proxy", nullptr}, allProxyUpper_{"ALL_PROXY", nullptr};
};
