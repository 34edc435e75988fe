#pragma once
// The main window's pages: their numbers and pictures, the pages' on-show
// steps, and the cache of the navigation pictures.
#include <QPixmap>
#include <array>
#include <functional>
#include <map>
#include <string>

inline constexpr int PageCount = 14;
// The pixels between two icons of the navigation column.
inline constexpr int NavIconStep = 42;

// The picture code of page PageNo (1 to 14): its icon's pictures are
// <code>0.png (normal), <code>1.png (selected) and <code>2.png (hover).
const char* NavPictureCode(int PageNo);

enum class TNavPicture { Normal = 0, Selected = 1, Hover = 2 };

// The navigation pictures of each folder asked for, each file decoded once:
// a skin switch back to a folder takes its pictures as they were decoded.
class TNavPictures {
 public:
  // Folder's picture of page PageNo; a null pixmap when its file is missing
  // or unreadable.
  const QPixmap& Picture(const std::string& Folder, int PageNo, TNavPicture Kind);

 private:
  using TFolderPictures = std::array<std::array<QPixmap, 3>, PageCount>;
  std::map<std::string, TFolderPictures> folders_;
};

// The folder of the navigation pictures for the window skin named SkinName
// (its file name without extension): manage/<SkinName>/ of the resource
// folder when that folder exists, else manage/ itself.
std::string NavImageFolder(const std::string& SkinName);

// The value for an address's query: every byte but letters, digits and
// "-._~" percent-encoded, so a value cannot add parameters of its own.
std::string QueryValue(const std::string& value);

class QAbstractItemView;
class QAction;
class QMenu;
class QObject;

// A named action of a page, owned by Owner.
QAction* PageAction(QObject* Owner, const char* Name, const char* Text);
// Right-clicking List pops Popup up at the pointer.
void AttachPopupMenu(QAbstractItemView* List, QMenu* Popup);

// The pages' on-show steps, each installed by the unit that builds its page.
struct TPageHooks {
  // The on-show step of the reminder, task and holiday pages.
  std::function<void()> FillRemindList, FillTaskList, FillHolidayList;
  // The on-show step of the TV guide, contacts, flights, trains, multi-city
  // weather, perpetual calendar and rates pages.
  std::function<void()> ShowTVPage, ShowContactsPage, ShowFlightsPage, ShowTrainsPage, ShowManyCityWeather,
      ShowCalendarPage, ShowRatesPage;
};
extern TPageHooks g_PageHooks;
