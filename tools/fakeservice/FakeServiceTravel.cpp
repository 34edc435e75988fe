// The timetable routes: flights between cities, by number and by airport;
// trains between stations, by number and by station; a train's stops. A
// train is its stops in travelling order; a journey between two of them
// takes the first one's departure, the second one's arrival and the
// differences of their distances, elapsed times and fares.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "tools/fakeservice/FakeService.h"
#include "tools/fakeservice/FakeServiceRoutes.h"

namespace fake {

namespace {

const char* const kFlightFields[] = {"PLANE",      "AIRDROME", "FLYLOCUS", "FLYTIME", "ARRIVELOCUS",
                                     "ARRIVETIME", "SCHEDULE", "AIRTYPE",  "COSTTIME"};
const char* const kFares[] = {"YZ_FARE", "RZ_FARE", "YW_FARE", "RW_FARE"};

TAnswer NothingFound() { return GbkXml("<list><Exception/></list>"); }

TAnswer FlightList(const std::vector<TRow>& Flights) {
  if (Flights.empty()) return NothingFound();
  std::string xml = "<list>";
  for (const TRow& flight : Flights) {
    xml += "<entity>";
    for (const char* field : kFlightFields)
      xml += std::string("<") + field + ">" + XmlEscape(flight.at(field)) + "</" + field + ">";
    xml += "</entity>";
  }
  return GbkXml(xml + "</list>");
}

TAnswer FlightsBetween(const TLoggedRequest& Request, TFakeService& Service) {
  return FlightList(
      Service.Select("select * from Flights where FLYLOCUS = :From and ARRIVELOCUS = :To order by FLYTIME",
                     {{"From", Request.Param("T_AIRPLANEINFO/FLYLOCUS/criteria/value")},
                      {"To", Request.Param("T_AIRPLANEINFO/ARRIVELOCUS/criteria/value")}}));
}

TAnswer FlightByNumber(const TLoggedRequest& Request, TFakeService& Service) {
  return FlightList(Service.Select("select * from Flights where upper(PLANE) = upper(:Plane)",
                                   {{"Plane", Request.Param("T_AIRPLANEINFO/PLANE/criteria/value")}}));
}

// Departures with "ARRIVELOCUS=out" and the airport as FLYLOCUS, else arrivals.
TAnswer FlightsOfAirport(const TLoggedRequest& Request, TFakeService& Service) {
  const bool departures = Request.Param("T_AIRPLANEINFO/ARRIVELOCUS") == "out";
  const std::string airport = Request.Param(departures ? "T_AIRPLANEINFO/FLYLOCUS/criteria/value"
                                                       : "T_AIRPLANEINFO/ARRIVELOCUS/criteria/value");
  return FlightList(Service.Select(std::string("select * from Flights where ") +
                                       (departures ? "FLYLOCUS" : "ARRIVELOCUS") + " = :Airport order by FLYTIME",
                                   {{"Airport", airport}}));
}

// The minutes of "h:mm"; 0 for any other text.
int Minutes(const std::string& Time) {
  const size_t colon = Time.find(':');
  if (colon == std::string::npos) return 0;
  return StrToIntDef(Time.substr(0, colon), 0) * 60 + StrToIntDef(Time.substr(colon + 1), 0);
}

std::string TimeText(int Minutes) {
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", Minutes / 60, Minutes % 60);
  return text;
}

// A fare as the service writes it.
std::string Number(double Value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", Value);
  return text;
}

std::string Attribute(const char* Name, const std::string& Value) {
  return std::string(" ") + Name + "=\"" + XmlEscape(Value) + "\"";
}

// The stay of a train at stop S ("a" or "b") of a journey: 0 where it starts.
int Stay(const TRow& Journey, const std::string& S) {
  const std::string arrival = Journey.at(S + "_ENDTIME");
  if (arrival.find(':') == std::string::npos) return 0;
  return (Minutes(Journey.at(S + "_STARTTIME")) - Minutes(arrival) + 1440) % 1440;
}

// A journey's train element: the train's columns, its first and last
// stations, and the a_ and b_ columns of the stops it runs between.
std::string TrainElement(const TRow& j) {
  std::string xml =
      "<train" + Attribute("TNID", j.at("TNID")) + Attribute("TRAINNAME", j.at("TRAINNAME")) +
      Attribute("STARTSTATION", j.at("STARTSTATION")) + Attribute("ENDSTATION", j.at("ENDSTATION")) +
      Attribute("TYPE", j.at("TYPE")) + Attribute("fromstation", j.at("a_CITYNAME")) +
      Attribute("tostation", j.at("b_CITYNAME")) + Attribute("STARTTIME", j.at("a_STARTTIME")) +
      Attribute("ENDTIME", j.at("b_ENDTIME")) +
      Attribute("MILIMETER", IntToStr(StrToIntDef(j.at("b_MILIMETER"), 0) - StrToIntDef(j.at("a_MILIMETER"), 0)));
  // The elapsed times are the arrivals': the stay at the first stop is no
  // part of the journey.
  xml += Attribute("PAYTIME",
                   TimeText(Minutes(j.at("b_NEWTIMELENGTH")) - Minutes(j.at("a_NEWTIMELENGTH")) - Stay(j, "a")));
  for (const char* fare : kFares) {
    const std::string a = j.at(std::string("a_") + fare), b = j.at(std::string("b_") + fare);
    xml += Attribute(fare, b.empty() ? "" : Number(StrToFloatDef(b, 0) - StrToFloatDef(a, 0)));
  }
  return xml + "/>";
}

// The journeys from a stop a to a later stop b of the same train that meet
// Where (an SQL condition on the train t and the stops a and b).
TAnswer TrainList(TFakeService& Service, const std::string& Where, const TParams& Params) {
  std::string columns;
  for (const char* stop : {"a", "b"})
    for (const char* name :
         {"CITYNAME", "ENDTIME", "STARTTIME", "MILIMETER", "NEWTIMELENGTH", "YZ_FARE", "RZ_FARE", "YW_FARE", "RW_FARE"})
      columns += std::string(", ") + stop + "." + name + " as " + stop + "_" + name;
  const std::vector<TRow> journeys = Service.Select(
      "select t.TNID, t.TRAINNAME, t.TYPE,"
      " (select CITYNAME from TrainStops where TNID = t.TNID order by Seq limit 1) as STARTSTATION,"
      " (select CITYNAME from TrainStops where TNID = t.TNID order by Seq desc limit 1) as ENDSTATION" +
          columns +
          " from Trains t join TrainStops a on a.TNID = t.TNID join TrainStops b on b.TNID = t.TNID"
          " where a.Seq < b.Seq and " +
          Where + " order by a.STARTTIME",
      Params);
  if (journeys.empty()) return NothingFound();
  std::string xml = "<list>";
  for (const TRow& journey : journeys) xml += TrainElement(journey);
  return GbkXml(xml + "</list>");
}

const char* const kFirstStop = "a.Seq = (select min(Seq) from TrainStops where TNID = t.TNID)";
const char* const kLastStop = "b.Seq = (select max(Seq) from TrainStops where TNID = t.TNID)";

TAnswer TrainsBetween(const TLoggedRequest& Request, TFakeService& Service) {
  return TrainList(Service, "a.CITYNAME = :From and b.CITYNAME = :To",
                   {{"From", Request.Param("T_TRAINDETAIL/CITYNAME/fromstation")},
                    {"To", Request.Param("T_TRAINDETAIL/CITYNAME/tostation")}});
}

TAnswer TrainByNumber(const TLoggedRequest& Request, TFakeService& Service) {
  return TrainList(Service, std::string("upper(t.TRAINNAME) = upper(:Train) and ") + kFirstStop + " and " + kLastStop,
                   {{"Train", Request.Param("T_TRAINNUMBER/TRAINNAME/criteria/value")}});
}

TAnswer TrainsOfStation(const TLoggedRequest& Request, TFakeService& Service) {
  return TrainList(Service, std::string("a.CITYNAME = :Station and ") + kLastStop,
                   {{"Station", Request.Param("T_TRAINDETAIL/CITYNAME/criteria/value")}});
}

TAnswer Stops(const TLoggedRequest& Request, TFakeService& Service) {
  const std::vector<TRow> stops =
      Service.Select("select * from TrainStops where TNID = :TNID order by Seq", {{"TNID", Request.Param("TNID")}});
  if (stops.empty()) return NothingFound();
  std::string xml = "<list>";
  for (const TRow& stop : stops) {
    xml += "<train";
    for (const char* name : {"CITYNAME", "ENDTIME", "STARTTIME", "MILIMETER", "NEWTIMELENGTH", "SPEED", "YZ_FARE",
                             "RZ_FARE", "YW_FARE", "RW_FARE"})
      xml += Attribute(name, stop.at(name));
    xml += "/>";
  }
  return GbkXml(xml + "</list>");
}

}  // namespace

void AddTravelRoutes(TFakeService& Service) {
  Service.Exec(
      "create table if not exists Flights (PLANE text, AIRDROME text, FLYLOCUS text, FLYTIME text, ARRIVELOCUS text,"
      " ARRIVETIME text, SCHEDULE text, AIRTYPE text, COSTTIME text);"
      "create table if not exists Trains (TNID text primary key, TRAINNAME text, TYPE text);"
      "create table if not exists TrainStops (TNID text, Seq integer, CITYNAME text, ENDTIME text, STARTTIME text,"
      " MILIMETER integer, NEWTIMELENGTH text, SPEED text, YZ_FARE text, RZ_FARE text, YW_FARE text, RW_FARE text,"
      " primary key (TNID, Seq))");
  Service.Route("PLANE.pr.PlaneInterface.do", FlightsBetween);
  Service.Route("PLANE.pr.ScheduledFlightInterface.do", FlightByNumber);
  Service.Route("PLANE.pr.AirportInterface.do", FlightsOfAirport);
  Service.Route("TRAINSINFO.pr.prQueryByStationToStation.do", TrainsBetween);
  Service.Route("TRAINSINFO.pr.prQueryByTrainNo.do", TrainByNumber);
  Service.Route("TRAINSINFO.pr.prQueryByStation.do", TrainsOfStation);
  Service.Route("TRAINSINFO.pr.prQueryByTNID.do", Stops);
}

}  // namespace fake
