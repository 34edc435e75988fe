#pragma once
// The TV guide's data: the state of the TV page, the download of a channel's
// programmes of one day from the service into the local table TVProgram, the
// channel buttons of the TV page with the download they start, and the
// reminder made from a programme.
#include <QPushButton>
#include <array>
#include <functional>
#include <string>

#include "events/uXml.h"
#include "platform/rtl/DateTime.h"

// --- The TV state ---

// The channel chosen last on the TV page: the caption of its button.
extern std::string g_TVChannel;
// The TV page's day, "yyyy-mm-dd".
extern std::string g_TVDay;
// True while a download for the chosen channel may still bring programmes:
// set by a channel click and by the page before a download, then to the
// download's result. The page stops waiting when it is false.
extern bool g_TVFetchOK;
// The weekday word of the page's day: the Weekn of every programme query.
extern std::string g_TVWeekday;
// The weekday word of the day in the page's caption; its weekday button is
// drawn pressed. '' until a weekday button is clicked.
extern std::string g_TVShownWeekday;
// The Monday of the current week, a whole day.
extern TDateTime g_TVWeekStart;
// Set by the channel dialog when it changed the extra channels; cleared by
// the page once it has rebuilt their buttons.
extern bool g_TVChannelsChanged;

// The user's extra channels, one name a line, in the data folder.
inline constexpr const char* TVChannelFileName = "Channel.txt";

// The channels that the channel dialog does not take as extra ones.
extern const std::array<const char*, 39> TVBuiltInChannels;

// "周一" .. "周六" for the ISO weekdays 1 (Monday) .. 6, "周日" for 7.
std::string TVWeekdayWord(int IsoWeekday);
// A service date-time, exactly "yyyy-mm-dd hh:nn:ss"; EConvertError for
// any other text.
TDateTime ReadTVDateTime(const std::string& Text);
// The weekday word of a service date-time; raises as ReadTVDateTime.
std::string WeekdayText(const std::string& DateText);

// The service's programmes of Channel on Day ("yyyy-mm-dd"): the reply, or
// ServiceErrorReply.
std::string ServiceQueryPrograms(const std::string& Channel, const std::string& Day);
// Stores the programmes of Reply as Channel's rows of TVProgram, all of
// them in one transaction: true for a reply "channel", false (nothing
// stored) for any other root. A programme already stored for its channel,
// day and start time is not added again. Raises, storing nothing, for a
// reply that is no document, a startTime that is no date-time and a
// failing database.
bool StoreTVPrograms(const std::string& Channel, const std::string& Reply);
// Downloads Channel's programmes of g_TVDay into TVProgram and gives
// g_TVFetchOK the result. False on any error, which leaves g_TVFetchOK as
// it was.
bool FetchTVPrograms(const std::string& Channel);

// A channel button of the TV page: transparent, at the top of its box, 22
// pixels high.
class TTVButton : public QPushButton {
  Q_OBJECT
 public:
  // The button goes on top of the buttons of Box, whose layout is a
  // vertical box.
  explicit TTVButton(QWidget* Box);

  // The programme query is closed, g_TVFetchOK set and the caption becomes
  // g_TVChannel; then OnClick. A click of the button runs it.
  void Click();
  std::function<void(TTVButton* Sender)> OnClick;

  // Its text in FontColour, and bold and underlined when Emphasised.
  void SetLook(const QColor& FontColour, bool Emphasised);
};

// The download of g_TVChannel's programmes of g_TVDay, handed to the GUI
// thread: it runs there once the current event has been handled.
class TRunThread {
 public:
  static void Execute();
  static void DownloadChannel();
};

// The one-off reminder of a programme: Title at DateText ("yyyy-mm-dd") and
// TimeText ("hh:nn:ss"), ending the next day, with its next alarm from now.
// EConvertError for texts that do not read.
TRemindRec BuildTVReminder(const std::string& Title, const std::string& DateText, const std::string& TimeText);
// Adds the reminder of Programme on Channel, titled Programme + "[" +
// Channel + "]", to g_EventDB and, once stored, to today's pending list.
// Its id; 0 when nothing was added.
int AddTVReminder(const std::string& Programme, const std::string& Channel, const std::string& DateText,
                  const std::string& TimeText);
