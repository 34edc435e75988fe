// The TV guide's route: a channel's programmes of one day.
#include <string>
#include <vector>

#include "tools/fakeservice/FakeService.h"
#include "tools/fakeservice/FakeServiceRoutes.h"

namespace fake {

namespace {

// The programmes of channelName starting on today ("yyyy-mm-dd"), in time
// order; "exceptions" when there are none.
TAnswer QueryPrograms(const TLoggedRequest& Request, TFakeService& Service) {
  const std::vector<TRow> programmes = Service.Select(
      "select * from TVPrograms where Channel = :Channel and substr(StartTime, 1, 10) = :Day order by StartTime",
      {{"Channel", Request.Param("channelName")}, {"Day", Request.Param("today")}});
  if (programmes.empty()) return Utf8Xml("<exceptions/>");
  std::string xml = "<channel><programs>";
  for (const TRow& p : programmes)
    xml += "<program><startTime>" + XmlEscape(p.at("StartTime")) + "</startTime><endTime>" +
           XmlEscape(p.at("EndTime")) + "</endTime><name>" + XmlEscape(p.at("Name")) + "</name></program>";
  return Utf8Xml(xml + "</programs></channel>");
}

}  // namespace

void AddTVRoutes(TFakeService& Service) {
  // StartTime and EndTime: "yyyy-mm-dd hh:nn:ss".
  Service.Exec(
      "create table if not exists TVPrograms (Channel text, StartTime text, EndTime text, Name text, "
      "primary key (Channel, StartTime))");
  Service.Route("calendar/queryPrograms.action", QueryPrograms);
}

}  // namespace fake
