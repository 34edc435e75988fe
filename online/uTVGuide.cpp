/*
 * Turns a channel and a day into rows of the local programme table, and a programme into a
 * reminder. A button click leaves the channel in g_TVChannel; the queued download reads it
 * together with g_TVDay, asks the service, parses the XML reply and inserts its programmes in one
 * transaction. Service date-times and reminder times pass through one strict reader,
 * ReadTVDateTime. The inner functions raise on bad input, and FetchTVPrograms and AddTVReminder
 * turn those exceptions into false and 0.
 */
#include "online/uTVGuide.h"

#include <QBoxLayout>
#include <cctype>
#include <exception>
#include <vector>

#include "events/uRemindList.h"
#include "events/uRemindTime.h"
#include "online/DM.h"
#include "online/uWebService.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Threads.h"
#include "platform/xml/Reply.h"
#include "wkUnits/wkDateUtils.h"

std::string g_TVChannel;
std::string g_TVDay;
bool g_TVFetchOK = false;
std::string g_TVWeekday;
std::string g_TVShownWeekday;
TDateTime g_TVWeekStart = 0;
bool g_TVChannelsChanged = false;

// The size is fixed here and in the header: with fewer names than 39 the last entries would be
// null pointers.
const std::array<const char*, 39> TVBuiltInChannels{
    "CCTV-1",   "CCTV-2",   "CCTV-3",   "CCTV-4",   "CCTV-5",   "CCTV-6",   "CCTV-7",    "CCTV-8",
    "CCTV-10",  "CCTV-11",  "CCTV-新闻", "CCTV-少儿", "北京卫视", "东方卫视", "广东卫视",  "江苏卫视",
    "山东卫视", "安徽卫视", "湖北卫视", "浙江卫视", "重庆卫视", "天津卫视", "云南卫视",  "广西卫视",
    "江西卫视", "贵州卫视", "四川卫视", "河北卫视", "陕西卫视", "河南卫视", "东南卫视",  "辽宁卫视",
    "吉林卫视", "黑龙江卫视", "内蒙古卫视", "山西卫视", "新疆卫视", "西藏卫视", "甘肃卫视"};

namespace {

constexpr int kButtonHeight = 22;

// The digits of Text from From on, Count of them; false when one is not a digit.
bool Digits(const std::string& Text, size_t From, size_t Count, int& Value) {
  // The caller makes sure that From + Count lies within Text. "07" gives 0 * 10 + 0, then 0 * 10 +
  // 7 = 7.
  Value = 0;
  for (size_t i = From; i < From + Count; ++i) {
    // The cast matters for UTF-8 bytes above 127, which may be negative as plain char and are then
    // undefined input for isdigit.
    if (!std::isdigit(static_cast<unsigned char>(Text[i]))) return false;
    Value = Value * 10 + (Text[i] - '0');
  }
  return true;
}

// One programme of a reply, as its row stores it.
struct TProgramme {
  std::string StartDate, StartTime, Programs, Weekn;
};

// Runs one statement of Query; raises on failure.
void Exec(db::TQuery& Query, const std::string& SQL) {
  Query.SQL = SQL;
  Query.ExecSQL();
}

// Channel's programmes inserted in one transaction: all or, raising, none.
void InsertProgrammes(const std::string& Channel, const std::vector<TProgramme>& Rows) {
  ConnectDatabase("TVProgram");
  db::TQuery query;
  query.DatabaseName = "TVProgram";
  Exec(query, "begin");
  try {
    for (const TProgramme& row : Rows) {
      query.ParamByName("ChannelName").Value = Channel;
      query.ParamByName("StartDate").Value = row.StartDate;
      query.ParamByName("StartTime").Value = row.StartTime;
      query.ParamByName("Programs").Value = row.Programs;
      query.ParamByName("Weekn").Value = row.Weekn;
      Exec(query,
           "insert into TVProgram (ChannelName, StartDate, StartTime, Programs, Weekn) "
           "values (:ChannelName, :StartDate, :StartTime, :Programs, :Weekn)");
    }
    Exec(query, "commit");
  } catch (...) {
    // A failing rollback is swallowed so that the throw below still passes on the error that
    // stopped the insert.
    try {
      Exec(query, "rollback");
    } catch (const std::exception&) {
    }
    throw;
  }
}

}  // namespace

std::string TVWeekdayWord(int IsoWeekday) {
  static const char* const words[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
  // Checked before the table is indexed, as 0 or 8 would read outside it.
  if (IsoWeekday < 1 || IsoWeekday > 7) throw EConvertError("No weekday " + std::to_string(IsoWeekday));
  return words[IsoWeekday - 1];
}

TDateTime ReadTVDateTime(const std::string& Text) {
  int year, month, day, hour, minute, second;
  TDateTime date, time;
  // The length test comes first and the chain stops at the first failure, so the fixed positions
  // exist when they are read. Digits alone are not enough: "2024-02-30 10:00:00" has the right
  // shape but TryEncodeDate refuses it.
  const bool read = Text.size() == 19 && Text[4] == '-' && Text[7] == '-' && Text[10] == ' ' && Text[13] == ':' &&
                    Text[16] == ':' && Digits(Text, 0, 4, year) && Digits(Text, 5, 2, month) &&
                    Digits(Text, 8, 2, day) && Digits(Text, 11, 2, hour) && Digits(Text, 14, 2, minute) &&
                    Digits(Text, 17, 2, second) && TryEncodeDate(year, month, day, date) &&
                    TryEncodeTime(hour, minute, second, 0, time);
  if (!read) throw EConvertError("'" + Text + "' is not a valid date and time");
  // Whole days plus a fraction of a day: 18:00:00 adds 0.75.
  return date + time;
}

std::string WeekdayText(const std::string& DateText) { return TVWeekdayWord(IsoDayOfWeek(ReadTVDateTime(DateText))); }

// Both values are escaped, since a channel name may hold non-ASCII characters or a "&" that would
// split the query.
std::string ServiceQueryPrograms(const std::string& Channel, const std::string& Day) {
  return ServiceGet("calendar/queryPrograms.action?channelName=" + ServiceEscape(Channel) +
                    "&today=" + ServiceEscape(Day));
}

bool StoreTVPrograms(const std::string& Channel, const std::string& Reply) {
  xml::TReply reply;
  if (!reply.Parse(Reply, xml::TReplyCharset::Declared)) throw EConvertError("No programme reply: " + reply.Error());
  const pugi::xml_node root = reply.Root();
  if (std::string(root.name()) != "channel") return false;
  // The whole reply is read before anything is stored.
  std::vector<TProgramme> rows;
  // A "channel" reply without programmes skips the loop and still counts as a success with no
  // rows.
  for (const pugi::xml_node programme : root.child("programs").children("program")) {
    const std::string start = programme.child_value("startTime");
    // Raises unless start has exactly 19 characters, so the substr calls below stay in range; a
    // missing startTime reads as empty and rejects the whole reply. "2024-03-04 19:30:00" is
    // stored as "2024-03-04", "19:30:00" and "周一".
    const std::string weekday = WeekdayText(start);  // which reads it whole
    rows.push_back({start.substr(0, 10), start.substr(11, 8), programme.child_value("name"), weekday});
  }
  InsertProgrammes(Channel, rows);
  return true;
}

bool FetchTVPrograms(const std::string& Channel) {
  try {
    // The flag is assigned after the store returns, so true means that the rows are committed and
    // can be queried.
    g_TVFetchOK = StoreTVPrograms(Channel, ServiceQueryPrograms(Channel, g_TVDay));
    return g_TVFetchOK;
  } catch (const std::exception&) {
    return false;
  }
}

TTVButton::TTVButton(QWidget* Box) : QPushButton(Box) {
  setFlat(true);
  setFixedHeight(kButtonHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  SetLook(palette().color(QPalette::WindowText), false);
  ensurePolished();  // its box lays it out at its own height at once
  // Inserting at index 0 puts the newest button first, so buttons made in the order A, B appear as
  // B, A. In a box without a box layout the button is not placed.
  if (auto* layout = qobject_cast<QBoxLayout*>(Box->layout())) layout->insertWidget(0, this);
  connect(this, &QPushButton::clicked, this, &TTVButton::Click);
}

void TTVButton::SetLook(const QColor& FontColour, bool Emphasised) {
  QFont look = font();
  // Starts from the current font, so family and size stay and a later call with Emphasised false
  // takes bold and underline off again.
  look.setBold(Emphasised);
  look.setUnderline(Emphasised);
  setFont(look);
  // Its own sheet goes before the window skin's look of push buttons, its
  // height too.
  setStyleSheet(QStringLiteral("TTVButton { background: transparent; border: none; padding: 0px 4px; "
                               "min-height: %1px; max-height: %1px; color: %2; } "
                               "TTVButton:hover { background: rgba(0, 0, 255, 24); }")
                    .arg(kButtonHeight)
                    .arg(FontColour.name()));
}

void TTVButton::Click() {
  // The channel and the flag are set before OnClick, so the handler already sees the new choice.
  if (DataM) DataM->qryTV.Close();
  g_TVFetchOK = true;
  g_TVChannel = FromQ(text());
  if (OnClick) OnClick(this);
}

// The channel is read when the queued step runs, not here: if it changes in between, the later one
// is downloaded.
void TRunThread::Execute() { vcl::Queue(&TRunThread::DownloadChannel); }

void TRunThread::DownloadChannel() { FetchTVPrograms(g_TVChannel); }

TRemindRec BuildTVReminder(const std::string& Title, const std::string& DateText, const std::string& TimeText) {
  const TDateTime start = ReadTVDateTime(DateText + " " + TimeText);
  TRemindRec remind;
  remind.Caption = Title;
  remind.StartTime = start;
  remind.RecurringType = srkNone;
  remind.RecurringNum = 1;
  const TDateTime now = Now();
  // Computed from the record itself, so the start time and the recurrence fields have to be filled
  // in before this call.
  remind.RemindTime = NextRemindTime(remind, false, now);
  remind.LastModifiedTime = now;
  // Midnight after the start day: a programme at 19:30 on 4 March ends at 00:00 on 5 March.
  remind.EndTime = static_cast<TDateTime>(Trunc(start) + 1);
  return remind;
}

int AddTVReminder(const std::string& Programme, const std::string& Channel, const std::string& DateText,
                  const std::string& TimeText) {
  if (!g_EventDB) return 0;
  try {
    TRemindRec remind = BuildTVReminder(Programme + "[" + Channel + "]", DateText, TimeText);
    const int id = g_EventDB->AddRemind(remind);
    // The pending list is touched only after the database gave a positive id, so it never shows a
    // reminder that was not stored.
    if (id > 0 && g_RemindList) g_RemindList->ApplyRemind(remind, 0);
    return id;
  } catch (const std::exception&) {
    return 0;
  }
}
