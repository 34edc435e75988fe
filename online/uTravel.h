#pragma once
// The flight and train timetables of the web service: the queries that fill
// the main window's lists, and the texts of fares and times they show.
#include <functional>
#include <string>

namespace vcl {
class TListView;
}

namespace xml {
class TReply;
}

// Reads Body into Reply; true for a reply that lists what was asked for: a
// "list" root without an Exception element.
bool ReadServiceList(const std::string& Body, xml::TReply& Reply);

// Sets status text Index (1 to 3) of the window that shows the list.
using TStatusText = std::function<void(int Index, const std::string& Text)>;

// Asks for flights and, for a reply that lists them, puts one row per flight
// into List (an empty caption; flight number, airline, an empty icon cell,
// departure city and time, an empty icon cell, arrival city and time,
// schedule, aircraft, flight time) and sets the three status texts. Kind 0:
// from city A to city B; 1: flight number A; 2: the flights arriving at
// airport A, or with Departures those leaving it; any other kind asks
// nothing. False, the list and the texts unchanged, when nothing was asked
// or the reply was empty, no list or found nothing.
bool QueryFlights(int Kind, const std::string& A, const std::string& B, bool Departures, vcl::TListView* List,
                  const TStatusText& Status);

// The same for trains: kind 0 from station A to station B, 1 train number A,
// 2 the trains passing station A. A row's caption is the train's id; then
// train name, first and last station, type, an empty icon cell, departure
// station and time, an empty icon cell, arrival station and time, distance,
// travel time and the four fares.
bool QueryTrains(int Kind, const std::string& A, const std::string& B, vcl::TListView* List, const TStatusText& Status);

// A fare as shown: "-" when Value is no number or not above 0; one decimal
// when it has a fraction, else the whole number.
std::string FormatFare(const std::string& Value);

// The minutes of an "h:mm" text; -1 when the text is not of that form.
int TimeTextMinutes(const std::string& Time);

// The minutes from time T1 to time T2 ("h:mm"), across midnight when T2 is
// the earlier time of the day; 0 when either text is not of that form.
int MinutesBetweenTimes(const std::string& T1, const std::string& T2);
