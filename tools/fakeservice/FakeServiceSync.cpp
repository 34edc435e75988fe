// The service's reminders of each user and its log of their deletions: the
// list the client fetches, the add, update and delete of one reminder, and
// the clearing of the log. Service ids start at 500. An add under a
// negative id (the client's own) that the user sent before answers the id
// given then and adds nothing, so a repeated add whose reply was lost makes
// no duplicate.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "tools/fakeservice/FakeService.h"
#include "tools/fakeservice/FakeServiceRoutes.h"

namespace fake {

namespace {

// The reminder fields as the client sends them (without their d/ or e/
// prefix) and as the list names its attributes, in the list's order.
constexpr struct {
  // The full request name, prefix included, from which FieldParams reads the value.
  const char* Param;
  // Serves as table column, statement parameter and XML attribute alike, so it must be a plain
  // identifier and must also stand in kSchema.
  const char* Column;
} kFields[] = {
    {"d/SUBJECT", "SUBJECT"},
    {"d/NOTES", "NOTES"},
    {"d/STARTTIME", "STARTTIME"},
    {"d/ENDTIME", "ENDTIME"},
    {"d/REMINDERBEFORE", "REMINDERBEFORE"},
    {"d/REMINDERBEFORETYPE", "REMINDERBEFORETYPE"},
    {"d/VELLORAREMINDWINDOW", "VELLORAREMINDWINDOW"},
    {"d/VELLORAREMINDMUSIC", "VELLORAREMINDMUSIC"},
    {"d/VELLORAREMINDACTION", "VELLORAREMINDACTION"},
    {"d/WBEMAIL", "WBEMAIL"},
    {"d/WBSMS", "WBSMS"},
    {"e/TIMEUNIT", "TIMEUNIT"},
    {"e/INTERVAL", "INTERVAL"},
    {"e/WEEKSELECT", "WEEKSELECT"},
    {"d/CALENDRIC", "CALENDRIC"},
    {"d/LASTEDITTIME", "LASTEDITTIME"},
};

// The indexes on CALENDARID alone serve Add's search for the highest id over all users, which the
// primary key, led by USERID, cannot. The one on USERID and CLIENTID serves the check for a
// repeated add. CLIENTID may be null, for a reminder added without a negative id.
const char* const kSchema =
    "create table if not exists SyncRemind (USERID text not null, CALENDARID integer not null,"
    " CLIENTID integer, SUBJECT text, NOTES text, STARTTIME text, ENDTIME text, REMINDERBEFORE text,"
    " REMINDERBEFORETYPE text, VELLORAREMINDWINDOW text, VELLORAREMINDMUSIC text, VELLORAREMINDACTION text,"
    " WBEMAIL text, WBSMS text, TIMEUNIT text, INTERVAL text, WEEKSELECT text, CALENDRIC text,"
    " LASTEDITTIME text, primary key (USERID, CALENDARID));"
    "create index if not exists SyncRemindIds on SyncRemind (CALENDARID);"
    "create index if not exists SyncRemindClientIds on SyncRemind (USERID, CLIENTID);"
    "create table if not exists SyncDeleteLog (USERID text not null, CALENDARID integer not null,"
    " DeleteTime text not null);"
    "create index if not exists SyncDeleteLogIds on SyncDeleteLog (CALENDARID)";

// The fields of an add or update as statement parameters.
TParams FieldParams(const TLoggedRequest& Request) {
  TParams params;
  for (const auto& field : kFields) params.emplace_back(field.Column, Request.Param(field.Param));
  return params;
}

// Answers a new add, a repeated add and an update alike; the update returns the id it was sent.
TAnswer AddedId(const std::string& ID) { return Utf8Xml("<success><addmind addmindID=\"" + ID + "\"/></success>"); }

// The one answer to every refused request: it does not tell a missing parameter from a reminder
// the user does not have.
TAnswer Failure() { return Utf8Xml("<error/>"); }

TAnswer Done() { return Utf8Xml("<success/>"); }

// With "" this gives "SUBJECT, NOTES, ..." and with ":" it gives ":SUBJECT, :NOTES, ...". Both
// follow kFields, so the insert's columns and values stay paired.
std::string ColumnList(const char* Prefix) {
  std::string text;
  for (const auto& field : kFields) text += std::string(text.empty() ? "" : ", ") + Prefix + field.Column;
  return text;
}

// Sends the user's reminders first and then the logged deletions, in one element. The user is not
// checked: an unknown one gets an empty success.
TAnswer List(const TLoggedRequest& Request, TFakeService& Service) {
  const TParams user{{"USERID", Request.Param("userid")}};
  std::string xml = "<success>";
  for (TRow& row : Service.Select("select * from SyncRemind where USERID = :USERID order by rowid", user)) {
    xml += "<Remind CALENDARID=\"" + XmlEscape(row["CALENDARID"]) + "\"";
    for (const auto& field : kFields)
      xml += std::string(" ") + field.Column + "=\"" + XmlEscape(row[field.Column]) + "\"";
    xml += "/>";
  }
  // Reading the log does not empty it, so the same deletions come with every list until ClearLog
  // runs.
  for (TRow& row : Service.Select("select * from SyncDeleteLog where USERID = :USERID order by rowid", user))
    xml += "<DeleteRemind CALENDARID=\"" + XmlEscape(row["CALENDARID"]) + "\" DeleteTime=\"" +
           XmlEscape(row["DeleteTime"]) + "\"/>";
  return GbkXml(xml + "</success>");
}

TAnswer Add(const TLoggedRequest& Request, TFakeService& Service) {
  const std::string user = Request.Param("d/USERID");
  int64_t clientId = 0;
  if (user.empty() || !TryStrToInt64(Request.Param("d/CALENDARID"), clientId)) return Failure();
  // Only negative ids are checked for repeats; an add under zero or a positive id makes a new
  // reminder each time. The check reads the reminders themselves, so once a reminder is deleted,
  // its client id counts as unused again.
  if (clientId < 0) {
    std::vector<TRow> given =
        Service.Select("select CALENDARID from SyncRemind where USERID = :USERID and CLIENTID = :CLIENTID",
                       {{"USERID", user}, {"CLIENTID", clientId}});
    if (!given.empty()) return AddedId(given[0]["CALENDARID"]);
  }
  // One more than the highest of 499, the ids in use and the logged deleted ids, over all users.
  // An empty store gives 500; with 500 in use and 501 in the log the next is 502. Counting the log
  // keeps a new reminder from taking an id that a list still reports as deleted. The coalesce is
  // needed because max over an empty table is null, which would make the whole result null.
  const std::string id = Service.Select(
      "select max(499, coalesce((select max(CALENDARID) from SyncRemind), 0),"
      " coalesce((select max(CALENDARID) from SyncDeleteLog), 0)) + 1 as NEXTID")[0]["NEXTID"];
  TParams params = FieldParams(Request);
  params.emplace_back("USERID", user);
  params.emplace_back("CALENDARID", StrToInt64Def(id, 0));
  // Other ids are stored as null, so the column holds nothing but the client's own negative ids.
  params.emplace_back("CLIENTID", clientId < 0 ? db::TValue(clientId) : db::TValue());
  Service.Exec("insert into SyncRemind (USERID, CALENDARID, CLIENTID, " + ColumnList("") +
                   ") values (:USERID, :CALENDARID, :CLIENTID, " + ColumnList(":") + ")",
               params);
  return AddedId(id);
}

// An id that is not a number becomes -1, below any id that Add gives out, and so is normally not
// found. The user is part of the test, so nobody can change or delete another user's reminder by
// its id.
bool Holds(TFakeService& Service, const std::string& User, const std::string& ID) {
  return !Service
              .Select("select 1 from SyncRemind where USERID = :USERID and CALENDARID = :CALENDARID",
                      {{"USERID", User}, {"CALENDARID", StrToInt64Def(ID, -1)}})
              .empty();
}

TAnswer Update(const TLoggedRequest& Request, TFakeService& Service) {
  const std::string user = Request.Param("d/USERID"), id = Request.Param("d/CALENDARID");
  // OLDTIMEUNIT only has to be present; its value is not used.
  if (!Request.Has("OLDTIMEUNIT") || !Holds(Service, user, id)) return Failure();
  TParams params = FieldParams(Request);
  params.emplace_back("USERID", user);
  params.emplace_back("CALENDARID", StrToInt64Def(id, -1));
  std::string set;
  // Builds "SUBJECT = :SUBJECT, NOTES = :NOTES, ...". Every field is overwritten, so the request
  // must carry the whole reminder and not just the changes. CLIENTID is left alone, so a late
  // repeat of the add still finds this reminder.
  for (const auto& field : kFields) set += std::string(set.empty() ? "" : ", ") + field.Column + " = :" + field.Column;
  Service.Exec("update SyncRemind set " + set + " where USERID = :USERID and CALENDARID = :CALENDARID", params);
  return AddedId(id);
}

// The parameters carry no d/ prefix here, unlike those of Add and Update. Deleting the same
// reminder again fails and logs nothing, because Holds no longer finds it.
TAnswer Delete(const TLoggedRequest& Request, TFakeService& Service) {
  const std::string user = Request.Param("USERID"), id = Request.Param("CALENDARID");
  if (!Request.Has("TIMEUNIT") || !Holds(Service, user, id)) return Failure();
  const TParams params{{"USERID", user}, {"CALENDARID", StrToInt64Def(id, -1)}};
  Service.Exec("delete from SyncRemind where USERID = :USERID and CALENDARID = :CALENDARID", params);
  TParams logged = params;
  // In this format nn stands for the minutes and mm for the month.
  logged.emplace_back("DeleteTime", FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()));
  Service.Exec("insert into SyncDeleteLog (USERID, CALENDARID, DeleteTime) values (:USERID, :CALENDARID, :DeleteTime)",
               logged);
  return Done();
}

// Succeeds even if there was nothing to clear. The ids dropped from the log no longer hold back
// Add's numbering, so the highest of them can be given out again.
TAnswer ClearLog(const TLoggedRequest& Request, TFakeService& Service) {
  const std::string user = Request.Param("USERID");
  if (user.empty()) return Failure();
  Service.Exec("delete from SyncDeleteLog where USERID = :USERID", {{"USERID", user}});
  return Done();
}

}  // namespace

void AddSyncRoutes(TFakeService& Service) {
  // Existing tables are kept, so reminders and log survive a restart on the same store.
  Service.Exec(kSchema);
  Service.Route("calendarSynchronization/seleUserAllCalendar.action", List);
  Service.Route("EVEN.pr.synchronizationAddCalendar.do", Add);
  Service.Route("EVEN.pr.synchronizationUpdataCalendar.do", Update);
  Service.Route("EVEN.pr.synchronizationDeleCalendar.do", Delete);
  Service.Route("EVEN.pr.sysnchronizationDeleLogCalendar.do", ClearLog);
}

}  // namespace fake
