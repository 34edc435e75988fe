/*
 * Brings the local reminders and the service's list into agreement, the newer edit or deletion
 * winning. SyncReminders fetches the list, has CollectSyncIds index both sides, and lets TMerge
 * carry out the differences on the store and the service. BuildReminderFields and
 * ReminderFromServer translate a reminder into the service's fields and back. An unreadable date
 * or interval raises ESyncValueError, which stops the merge but keeps the changes made so far. The
 * deletion logs of both sides are what tells a deleted reminder from a new one, so they are
 * cleared last, after the store has been saved.
 */
#include "online/uRemindSync.h"

#include <cctype>
#include <iterator>
#include <string_view>

#include "events/ItemMgr.h"
#include "events/uEventText.h"
#include "events/uEventTime.h"
#include "events/uFormClosePC.h"
#include "events/uRemindTime.h"
#include "online/uWebService.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Reply.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"

namespace {

// Separates the name=value entries inside a reminder's Params, both when they are read and when
// they are built.
const char* const kParamSep = "\x01";
const char* const kTimeFormat = "yyyy-mm-dd hh:nn:ss";
// The end sent for a reminder without one: 4333-09-09 00:00:00.
constexpr TDateTime kNoEndTime = 888888;
// Stands in for an unreadable time in the local deletion log. It is older than practically any
// edit, so the service's copy is restored rather than deleted.
const char* const kNeverDeleted = "1980-01-01 00:00:01";

std::string ServiceTime(TDateTime Value) { return FormatDateTime(kTimeFormat, Value); }

std::string Flag(bool Value) { return Value ? "1" : "0"; }

// A non-zero number or the word True.
bool ServiceFlag(const std::string& Text) {
  int value = 0;
  return SameText(Text, "True") || (TryStrToInt(Text, value) && value != 0);
}

std::string Attr(pugi::xml_node Element, const char* Name) { return Element.attribute(Name).value(); }

// Whole seconds of a service time, for comparisons.
int64_t ServiceSeconds(const std::string& Text, const std::string& Field) {
  return DateTimeToSeconds(ServiceDateTime(Text, Field));
}

// Reads up to MaxDigits digits at Pos; false when there is none.
bool ReadNumber(std::string_view Text, size_t& Pos, size_t MaxDigits, int& Value) {
  const size_t start = Pos;
  Value = 0;
  while (Pos < Text.size() && Pos - start < MaxDigits && isdigit(static_cast<unsigned char>(Text[Pos])))
    Value = Value * 10 + (Text[Pos++] - '0');
  return Pos > start;
}

bool Expect(std::string_view Text, size_t& Pos, char Ch) {
  if (Pos >= Text.size() || Text[Pos] != Ch) return false;
  ++Pos;
  return true;
}

// Takes a date alone, or one followed by hours and minutes with optional seconds; "2024-3-5 7:05"
// is 07:05:00 on March 5. Text left over after the seconds, such as ".0", is refused, and Value is
// untouched on false.
bool TryServiceDateTime(std::string_view Text, TDateTime& Value) {
  while (!Text.empty() && Text.front() == ' ') Text.remove_prefix(1);
  while (!Text.empty() && Text.back() == ' ') Text.remove_suffix(1);
  size_t pos = 0;
  int year, month, day, hour = 0, minute = 0, second = 0;
  if (!ReadNumber(Text, pos, 4, year) || !Expect(Text, pos, '-') || !ReadNumber(Text, pos, 2, month) ||
      !Expect(Text, pos, '-') || !ReadNumber(Text, pos, 2, day))
    return false;
  if (pos < Text.size()) {
    if (!Expect(Text, pos, ' ') || !ReadNumber(Text, pos, 2, hour) || !Expect(Text, pos, ':') ||
        !ReadNumber(Text, pos, 2, minute))
      return false;
    if (pos < Text.size() && (!Expect(Text, pos, ':') || !ReadNumber(Text, pos, 2, second))) return false;
    if (pos != Text.size()) return false;
  }
  TDateTime date, time;
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time)) return false;
  // For 06:00 on 1899-12-29 the date is -1 and the time 0.25, which gives -1.25; adding them would
  // give -0.75, another moment.
  Value = date < 0 ? date - time : date + time;  // before 1899-12-30 the fraction counts back
  return true;
}

// Sound and note skin are names inside the program's own folders; anything
// else the service names is dropped.
std::string OwnSound(const std::string& Sound) {
  return !Sound.empty() && !ConfinedFileName(g_ResPath + "Sounds/", Sound).empty() ? Sound : std::string();
}

std::string OwnNoteSkin(const std::string& Skin) {
  return !Skin.empty() && !ConfinedFileName(g_ResPath + "WinRemind/", Skin + ".ini").empty() ? Skin : std::string();
}

std::string OwnAction(const std::string& Action) { return IsBuiltInAction(Action) ? Action : std::string(); }

// The automatic shutdown reminder stays local: it is not sent, not overwritten or deleted by the
// service, and its id is not accepted from a reply.
bool IsReserved(const std::string& ID) { return ID == AutoShutdownRemindID; }

// The stored reminder takes the id of an add's or update's reply.
bool TakeReplyId(TRemindRec& Rec, const std::string& Reply) {
  const std::string id = ReadAddedReminderId(Reply);
  if (id.empty() || IsReserved(id)) return false;
  // The store is renamed before Rec, so a failed rename leaves both with the old id. An unchanged
  // id needs no store.
  if (id != Rec.ID && !(g_EventDB && g_EventDB->RenameRemind(Rec, id))) return false;
  Rec.ID = id;
  return true;
}

// One run over the lists; raises ESyncValueError.
class TMerge {
 public:
  TMerge(pugi::xml_node Root, TSyncLists& Lists, const std::string& UserID, const TSyncCallbacks& Callbacks)
      : root_(Root), lists_(Lists), userID_(UserID), callbacks_(Callbacks) {}

  void Run() {
    TEventDB& store = *g_EventDB;
    const int count = store.RemindCount();
    // This loop walks the store by index, so nothing is deleted inside it: LocalReminder notes the
    // ids in ToDelete, and they go once the loop is done.
    for (int i = 0; i < count; ++i) {
      TRemindRec remind;
      store.GetRemindByIndex(i, remind);
      LocalReminder(remind);
      Step();
    }
    for (const std::string& id : lists_.ToDelete) store.DeleteRemind(id);
    for (pugi::xml_node remind : root_.children("Remind")) {
      ServerReminder(remind);
      Step();
    }
    for (pugi::xml_node deletion : root_.children("DeleteRemind")) {
      ServerDeletion(Attr(deletion, "CALENDARID"), Attr(deletion, "DeleteTime"));
      Step();
    }
  }

 private:
  void Step() const {
    if (callbacks_.StepGauge) callbacks_.StepGauge();
  }

  void LocalReminder(TRemindRec& R) {
    if (R.isNoSyncData || IsReserved(R.ID)) return;
    const int64_t t = DateTimeToSeconds(R.LastModifiedTime);
    if (const auto server = lists_.ServerIds.find(R.ID); server != lists_.ServerIds.end()) {
      const pugi::xml_node e = server->second;
      const std::string timeUnit = Attr(e, "TIMEUNIT");
      // A finished reminder is sent with e-mail and SMS switched off. That is done on a copy, so
      // the local record keeps its flags.
      if (R.isFinished) {
        TRemindRec quiet = R;
        quiet.isEmail = quiet.isSMS = false;
        UpdateReminderOnServer(quiet, timeUnit, userID_);
        // The reply may have given the reminder a new id in the store; what follows must use that
        // one.
        R.ID = quiet.ID;
      }
      const std::string s = Attr(e, "LASTEDITTIME");
      const int64_t serverTime = ServiceSeconds(s, "LASTEDITTIME");
      // Equal seconds mean both sides hold the same edit, and nothing is sent or stored.
      if (t > serverTime) {
        UpdateReminderOnServer(R, timeUnit, userID_);
      } else if (t < serverTime) {
        TRemindRec fromServer = ReminderFromServer(e);
        // The element still carries the id from before a possible rename, so the local id is put
        // back.
        fromServer.ID = R.ID;
        g_EventDB->UpdateRemind(fromServer, ServiceDateTime(s, "LASTEDITTIME"));
      }
      return;
    }
    // A finished reminder that the service does not hold is not worth adding there.
    if (R.isFinished) return;
    const auto deletion = lists_.ServerDeletions.find(R.ID);
    // The deletion wins only when it is later than the edit. A reminder edited at 10:00:05 and
    // deleted on the service at 10:00:05 or before is added there again.
    if (deletion != lists_.ServerDeletions.end() && t < ServiceSeconds(deletion->second, "DeleteTime"))
      lists_.ToDelete.push_back(R.ID);
    else
      AddReminderOnServer(R, userID_);
  }

  void ServerReminder(pugi::xml_node E) {
    const std::string id = Attr(E, "CALENDARID");
    // LocalIds was taken before the merge. A reminder that got a new id in the first pass is still
    // found under its old one, so the service's copy is not added a second time.
    if (id.empty() || IsReserved(id) || lists_.LocalIds.count(id)) return;
    const auto deleted = lists_.LocalDeletions.find(id);
    if (deleted != lists_.LocalDeletions.end() &&
        ServiceSeconds(Attr(E, "LASTEDITTIME"), "LASTEDITTIME") < ServiceSeconds(deleted->second, "DeleteTime")) {
      // The service sorts its units as texts; "1" stands for all above.
      const std::string unit = Attr(E, "TIMEUNIT");
      // A unit of "4" goes out as "1", while "0" and an empty one are sent as they are.
      DeleteReminderOnServer(userID_, id, unit > "1" ? "1" : unit);
      return;
    }
    g_EventDB->AddRemindWithId(ReminderFromServer(E), id);
  }

  void ServerDeletion(const std::string& ID, const std::string& DeleteTime) {
    // LocalIds may name a reminder that this run has already deleted or renamed, hence the second
    // question to the store itself.
    if (IsReserved(ID) || !lists_.LocalIds.count(ID) || !g_EventDB->RemindExists(ID)) return;
    TRemindRec local;
    g_EventDB->GetRemind(ID, local);
    if (DateTimeToSeconds(local.LastModifiedTime) < ServiceSeconds(DeleteTime, "DeleteTime"))
      g_EventDB->DeleteRemind(ID);
  }

  pugi::xml_node root_;
  TSyncLists& lists_;
  const std::string& userID_;
  const TSyncCallbacks& callbacks_;
};

// Hides the gauge however the run ends.
struct TGaugeShown {
  const TSyncCallbacks& Callbacks;
  TGaugeShown(const TSyncCallbacks& C, int Max) : Callbacks(C) {
    if (Callbacks.ShowGauge) Callbacks.ShowGauge(Max);
  }
  ~TGaugeShown() {
    if (Callbacks.HideGauge) Callbacks.HideGauge();
  }
};

}  // namespace

// Field is kept apart from the message because SyncReminders shows it to the user.
ESyncValueError::ESyncValueError(const std::string& Field_, const std::string& Value)
    : EConvertError("'" + Value + "' is not a valid " + Field_ + " value"), Field(Field_) {}

TDateTime ServiceDateTime(const std::string& Text, const std::string& Field) {
  TDateTime value = 0;
  if (!TryServiceDateTime(Text, value)) throw ESyncValueError(Field, Text);
  return value;
}

// The text begins with "&", as each field does, so it can be appended to a query directly. With
// Held false the id gets a minus sign, "17" becoming "-17", for a reminder the service does not
// hold yet; the id to keep comes with the reply.
std::string BuildReminderFields(const TRemindRec& Rec, const std::string& UserID, bool Held) {
  auto param = [&Rec](const char* Name) { return GetDelimitedValue(Rec.Params, Name, kParamSep); };
  const std::pair<const char*, std::string> fields[] = {
      {"d/USERID", UserID},
      {"d/CALENDARID", Held ? Rec.ID : "-" + Rec.ID},
      {"d/SUBJECT", Rec.Caption},
      {"d/NOTES", Rec.Desc},
      {"d/STARTTIME", ServiceTime(Rec.StartTime)},
      {"d/ENDTIME", ServiceTime(Rec.EndTime == 0 ? kNoEndTime : Rec.EndTime)},
      {"d/REMINDERBEFORE", IntToStr(Rec.AheadMinutes)},
      {"d/REMINDERBEFORETYPE", IntToStr(Rec.AheadType)},
      {"d/VELLORAREMINDWINDOW", param("SkinFile")},
      {"d/VELLORAREMINDMUSIC", param("PlaySound")},
      {"d/VELLORAREMINDACTION", param("Action")},
      {"d/WBEMAIL", Flag(Rec.isEmail)},
      {"d/WBSMS", Flag(Rec.isSMS)},
      {"e/TIMEUNIT", IntToStr(RecurringToFile(Rec.RecurringType))},
      {"e/INTERVAL", IntToStr(Rec.RecurringNum)},
      {"e/WEEKSELECT", Rec.WeekN},
      {"d/CALENDRIC", Flag(Rec.isLunar)},
      {"d/LASTEDITTIME", ServiceTime(Rec.LastModifiedTime)},
  };
  std::string text;
  for (const auto& [name, value] : fields) text += std::string("&") + name + "=" + ServiceEscape(value);
  return text;
}

// The three times and the interval must be readable, or ESyncValueError is raised before anything
// is stored. The other numbers fall back to 0.
TRemindRec ReminderFromServer(pugi::xml_node Element) {
  auto attr = [Element](const char* Name) { return Attr(Element, Name); };
  TRemindRec r;
  r.ID = attr("CALENDARID");
  r.Caption = attr("SUBJECT");
  r.Desc = attr("NOTES");
  r.StartTime = ServiceDateTime(attr("STARTTIME"), "STARTTIME");
  r.EndTime = ServiceDateTime(attr("ENDTIME"), "ENDTIME");
  r.LastModifiedTime = ServiceDateTime(attr("LASTEDITTIME"), "LASTEDITTIME");
  r.AheadMinutes = StrToIntDef(attr("REMINDERBEFORE"), 0);
  r.AheadType = StrToIntDef(attr("REMINDERBEFORETYPE"), 0);
  TStringList params;
  // A name that was dropped leaves no entry at all, not an empty one.
  for (const auto& [name, value] : {std::pair{"SkinFile=", OwnNoteSkin(attr("VELLORAREMINDWINDOW"))},
                                    std::pair{"PlaySound=", OwnSound(attr("VELLORAREMINDMUSIC"))},
                                    std::pair{"Action=", OwnAction(attr("VELLORAREMINDACTION"))}})
    if (!value.empty()) params.Add(name + value);
  r.Params = StringsToStr(&params, kParamSep);
  r.isEmail = ServiceFlag(attr("WBEMAIL"));
  r.isSMS = ServiceFlag(attr("WBSMS"));
  r.isLunar = ServiceFlag(attr("CALENDRIC"));
  r.RecurringType = RecurringFromFile(StrToIntDef(attr("TIMEUNIT"), 0));
  // A missing INTERVAL counts as 1, but a text that is no number stops the run.
  const std::string interval = NullToDefault(attr("INTERVAL"), "1");
  if (!TryStrToInt(interval, r.RecurringNum)) throw ESyncValueError("INTERVAL", interval);
  r.WeekN = attr("WEEKSELECT");
  // Worked out from the start time and recurrence set above, so this has to come after them.
  r.RemindTime = NextRemindTime(r, false, Now());
  return r;
}

// ServerIds holds handles into the parsed reply, not copies, so the reply must live as long as the
// lists. The store and the log are only read here.
TSyncLists CollectSyncIds(pugi::xml_node Root, const TEventDB& Store, const ItemManager& Log) {
  TSyncLists lists;
  for (pugi::xml_node remind : Root.children("Remind"))
    if (const std::string id = Attr(remind, "CALENDARID"); !id.empty()) lists.ServerIds.emplace(id, remind);
  for (pugi::xml_node deletion : Root.children("DeleteRemind"))
    lists.ServerDeletions.emplace(Attr(deletion, "CALENDARID"), Attr(deletion, "DeleteTime"));
  const int count = Store.RemindCount();
  for (int i = 0; i < count; ++i) {
    TRemindRec remind;
    Store.GetRemindByIndex(i, remind);
    lists.LocalIds.insert(remind.ID);
  }
  TDateTime readable;
  // The time is parsed just to see whether it can be; the text itself is what is kept, for
  // ServiceSeconds to read again without raising.
  for (const auto& [id, time] : Log.Items())
    lists.LocalDeletions.emplace(id, TryServiceDateTime(time, readable) ? time : kNeverDeleted);
  return lists;
}

std::string ReadAddedReminderId(const std::string& Reply) {
  xml::TReply reply;
  if (!reply.Parse(Reply, xml::TReplyCharset::Declared) || std::string_view(reply.Root().name()) != "success")
    return "";
  // A missing element or attribute reads as an empty string, which callers take as a failure.
  return reply.Root().child("addmind").attribute("addmindID").value();
}

bool AddReminderOnServer(TRemindRec& Rec, const std::string& UserID) {
  return TakeReplyId(
      Rec, ServicePostQuery("EVEN.pr.synchronizationAddCalendar.do?" + BuildReminderFields(Rec, UserID, false)));
}

// OldTimeUnit is the unit the service holds now; the one in Rec may differ after a local edit.
// Rec.ID may change, as with an add.
bool UpdateReminderOnServer(TRemindRec& Rec, const std::string& OldTimeUnit, const std::string& UserID) {
  return TakeReplyId(
      Rec, ServicePostQuery("EVEN.pr.synchronizationUpdataCalendar.do?" + BuildReminderFields(Rec, UserID, true) +
                            "&OLDTIMEUNIT=" + ServiceEscape(OldTimeUnit)));
}

// The reply is not looked at, so a failure goes unnoticed here.
void DeleteReminderOnServer(const std::string& UserID, const std::string& CalendarID, const std::string& TimeUnit) {
  ServicePost("EVEN.pr.synchronizationDeleCalendar.do", "USERID=" + ServiceEscape(UserID) +
                                                            "&CALENDARID=" + ServiceEscape(CalendarID) +
                                                            "&TIMEUNIT=" + ServiceEscape(TimeUnit));
}

void ClearServerDeleteLog(const std::string& UserID) {
  ServicePost("EVEN.pr.sysnchronizationDeleLogCalendar.do", "USERID=" + ServiceEscape(UserID));
}

bool SyncReminders(const std::string& UserID, const TSyncCallbacks& Callbacks) {
  if (!g_EventDB || !g_RemindItemMgr) return false;
  xml::TReply reply;
  const std::string list =
      ServiceFetch("calendarSynchronization/seleUserAllCalendar.action?userid=" + ServiceEscape(UserID));
  // Without a proper list nothing may be merged: an empty one would make the local reminders look
  // absent from the service.
  if (list.empty() || !reply.Parse(list, xml::TReplyCharset::Gbk) || std::string_view(reply.Root().name()) != "success")
    return false;
  const pugi::xml_node root = reply.Root();
  TSyncLists lists = CollectSyncIds(root, *g_EventDB, *g_RemindItemMgr);
  const auto count = [root](const char* Name) {
    const auto children = root.children(Name);
    return static_cast<int>(std::distance(children.begin(), children.end()));
  };
  // One step for each turn of the three loops in TMerge::Run: 5 reminders and 1 deletion on the
  // service with 4 local reminders make 10.
  const int steps = count("Remind") + count("DeleteRemind") + g_EventDB->RemindCount();
  if (steps == 0) return false;
  std::string badField;
  bool saved = false;
  {
    const TGaugeShown gauge(Callbacks, steps);
    // One save of the store for the run; what was changed before a stop is
    // saved all the same.
    TEventDB::TSaveBatch batch(*g_EventDB);
    try {
      TMerge(root, lists, UserID, Callbacks).Run();
      // The logs go only once the store holds what they told.
      saved = batch.Flush();
      // If the save failed, both logs stay, and the next run meets the same deletions again.
      if (saved) {
        ClearServerDeleteLog(UserID);
        g_RemindItemMgr->ClearItems();
      }
    } catch (const ESyncValueError& error) {
      // Remembered instead of shown at once, so that the message box opens after the gauge is
      // hidden and the list refilled. Saved stays false and the logs are kept.
      badField = error.Field;
    }
  }
  // What was changed before a stop is listed too.
  if (Callbacks.FillRemindList) Callbacks.FillRemindList();
  if (badField.empty()) return saved;
  AppServices().MessageBox(FormatLangString("rsSyncBadValue", {badField}), GetLangString("rsWarning"), false);
  return false;
}
