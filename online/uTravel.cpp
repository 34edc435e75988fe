/*
 * Fetches flight and train timetables from the web service and shows them in a list. QueryFlights
 * and QueryTrains work alike: they build a request path from the kind, fetch it, let
 * ReadServiceList judge the reply, turn its XML entries into rows and hand these to FillList. The
 * list is touched only in that last step, so a failed query leaves the old rows and status texts
 * standing. The fare and time functions keep no state and answer unusable text with "-", -1 or 0.
 */
#include "online/uTravel.h"

#include <QStringList>
#include <QTreeWidgetItem>
#include <cmath>
#include <vector>

#include "online/uWebService.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/xml/Reply.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// The rows of Rows in place of List's, and the status texts of Count rows
// with Explain.
void FillList(vcl::TListView* List, const std::vector<QStringList>& Rows, const std::string& Explain,
              const TStatusText& Status) {
  // Updates stay off while the rows change, so the list repaints once and not for each row.
  List->setUpdatesEnabled(false);
  List->clear();
  // List is the parent and owns each item; the clear above deletes those of the previous query.
  for (const QStringList& row : Rows) new QTreeWidgetItem(List, row);
  List->setUpdatesEnabled(true);
  // Status may be empty; calling an empty std::function would throw.
  if (Status) {
    Status(1, GetLangString("rsRecords") + GetLangString("rsColon"));
    Status(2, IntToStr(static_cast<int64_t>(Rows.size())));
    Status(3, GetLangString(Explain));
  }
}

}  // namespace

bool ReadServiceList(const std::string& Body, xml::TReply& Reply) {
  // The order matters: the root is looked at only after a successful parse. A "list" root without
  // entries still passes and gives 0 records.
  return !Body.empty() && Reply.Parse(Body, xml::TReplyCharset::Gbk) && std::string(Reply.Root().name()) == "list" &&
         !Reply.Root().child("Exception");
}

bool QueryFlights(int Kind, const std::string& A, const std::string& B, bool Departures, vcl::TListView* List,
                  const TStatusText& Status) {
  std::string path;
  if (Kind == 0)
    path = "PLANE.pr.PlaneInterface.do?T_AIRPLANEINFO/FLYLOCUS/criteria/value=" + ServiceEscape(A) +
           "&T_AIRPLANEINFO/ARRIVELOCUS/criteria/value=" + ServiceEscape(B);
  else if (Kind == 1)
    path = "PLANE.pr.ScheduledFlightInterface.do?T_AIRPLANEINFO/PLANE/criteria/value=" + ServiceEscape(A);
  else if (Kind == 2 && Departures)
    path = "PLANE.pr.AirportInterface.do?T_AIRPLANEINFO/FLYLOCUS/criteria/value=" + ServiceEscape(A) +
           "&T_AIRPLANEINFO/ARRIVELOCUS=out";
  else if (Kind == 2)
    path = "PLANE.pr.AirportInterface.do?T_AIRPLANEINFO/ARRIVELOCUS/criteria/value=" + ServiceEscape(A);
  else
    return false;
  xml::TReply reply;
  // List is tested first, so a null list costs no request.
  if (!List || !ReadServiceList(ServiceFetch(path), reply)) return false;
  std::vector<QStringList> rows;
  for (pugi::xml_node flight : reply.Root().children("entity")) {
    // A missing child element gives an empty cell, since pugixml answers with an empty text.
    auto value = [&flight](const char* name) { return ToQ(flight.child(name).text().get()); };
    rows.push_back({QString(), value("PLANE"), value("AIRDROME"), QString(), value("FLYLOCUS"), value("FLYTIME"),
                    QString(), value("ARRIVELOCUS"), value("ARRIVETIME"), value("SCHEDULE"), value("AIRTYPE"),
                    value("COSTTIME")});
  }
  FillList(List, rows, "rsPlaneExplain", Status);
  return true;
}

bool QueryTrains(int Kind, const std::string& A, const std::string& B, vcl::TListView* List,
                 const TStatusText& Status) {
  std::string path;
  if (Kind == 0)
    path = "TRAINSINFO.pr.prQueryByStationToStation.do?T_TRAINDETAIL/CITYNAME/fromstation=" + ServiceEscape(A) +
           "&T_TRAINDETAIL/CITYNAME/tostation=" + ServiceEscape(B);
  else if (Kind == 1)
    path = "TRAINSINFO.pr.prQueryByTrainNo.do?T_TRAINNUMBER/TRAINNAME/criteria/value=" + ServiceEscape(A);
  else if (Kind == 2)
    path = "TRAINSINFO.pr.prQueryByStation.do?T_TRAINDETAIL/CITYNAME/criteria/value=" + ServiceEscape(A);
  else
    return false;
  xml::TReply reply;
  if (!List || !ReadServiceList(ServiceFetch(path), reply)) return false;
  // By train number the journey is the train's own; otherwise the query's.
  const char* from = Kind == 1 ? "STARTSTATION" : "fromstation";
  const char* to = Kind == 1 ? "ENDSTATION" : "tostation";
  std::vector<QStringList> rows;
  for (pugi::xml_node train : reply.Root().children("train")) {
    // Trains carry their data in attributes, where flights use child elements.
    auto value = [&train](const char* name) { return ToQ(train.attribute(name).value()); };
    auto fare = [&train](const char* name) { return ToQ(FormatFare(train.attribute(name).value())); };
    rows.push_back({value("TNID"), value("TRAINNAME"), value("STARTSTATION"), value("ENDSTATION"), value("TYPE"),
                    QString(), value(from), value("STARTTIME"), QString(), value(to), value("ENDTIME"),
                    value("MILIMETER"), value("PAYTIME"), fare("YZ_FARE"), fare("RZ_FARE"), fare("YW_FARE"),
                    fare("RW_FARE")});
  }
  FillList(List, rows, "rsTrainExplain", Status);
  return true;
}

std::string FormatFare(const std::string& Value) {
  double fare = 0;
  // The isfinite test is needed because a NaN would slip past "fare <= 0".
  if (!TryStrToFloat(Value, fare) || !std::isfinite(fare) || fare <= 0) return "-";
  // 45 gives "45" and 45.5 gives "45.5".
  return fare == std::floor(fare) ? FormatFloat("0", fare) : FormatFloat("#0.0", fare);
}

int TimeTextMinutes(const std::string& Time) {
  const size_t colon = Time.find(':');
  // One to four digits before the colon keep std::stoi in range, and exactly two must follow:
  // "8:05" has its colon at 1 and size 4. The loop below also refuses a second colon.
  if (colon == std::string::npos || colon == 0 || colon > 4 || Time.size() != colon + 3) return -1;
  for (size_t i = 0; i < Time.size(); ++i)
    if (i != colon && (Time[i] < '0' || Time[i] > '9')) return -1;
  const int minutes = std::stoi(Time.substr(colon + 1));
  // "8:05" gives 8 * 60 + 5 = 485 and "8:75" gives -1. The hours have no limit of 23.
  return minutes < 60 ? std::stoi(Time.substr(0, colon)) * 60 + minutes : -1;
}

int MinutesBetweenTimes(const std::string& T1, const std::string& T2) {
  const int from = TimeTextMinutes(T1), to = TimeTextMinutes(T2);
  if (from < 0 || to < 0) return 0;
  // From "23:30" (1410) to "0:15" (15) is 15 + 1440 - 1410 = 45. Equal times give 0, the same
  // answer as a malformed text.
  return to < from ? to + 1440 - from : to - from;
}
