#pragma once
// The event store, the settings and the language texts that the event and
// reminder boards read, with a board skin and the board's own drawing of
// given sections to compare the items' pictures with.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "panels/uItem.h"
#include "panels/uListBoard.h"
#include "panels/uPanelGlobals.h"
#include "tests/events/EventsTestSupport.h"
#include "tests/panels/ItemsTestSupport.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkMsgLangRes.h"

// A vertical board of 100 x 60 for an item at (10, 10): the title piece red
// (rows 0..19), the row piece green (20..37), the end piece blue (38..59);
// row texts in boxes of the row's size.
inline std::string BoardKeys(const std::string& Type, const std::string& Rect = "10/10/100/60/0/0") {
  return "[Item1]\r\nType=" + Type + "\r\nRect=" + Rect +
         "\r\nBitmapName=board.png\r\nItemRect=0/20/100/18\r\nTitleRect=2/2/96/16\r\nItemTextRect=2/1/96/16\r\n"
         "TitleTextFont=Arial/12/clWhite/0/0/0/0\r\nItemTextFont=Arial/12/clBlack/0/0/0/0\r\nHint=board hint\r\n";
}
inline void WriteBoard(const TSkinFixture& Skin) {
  Skin.WritePicture("board.png", 100, 60, [](int, int y) {
    return y < 20 ? QColor(255, 0, 0) : y < 38 ? QColor(0, 255, 0) : QColor(0, 0, 255);
  });
}

// One section as the board draws it.
struct TSectionSpec {
  TSectionSpec(std::string Title, std::vector<std::string> Rows, std::vector<bool> Struck = {})
      : Title(std::move(Title)), Rows(std::move(Rows)), Struck(std::move(Struck)) {}
  std::string Title;
  std::vector<std::string> Rows;
  std::vector<bool> Struck;
};

// The sections and the end piece drawn by a board of the item's skin,
// loaded for the item as it is (after a paint), on a Width x Height bitmap.
inline std::unique_ptr<gdiplus::TGPBitmap> DrawSections(TItem& Item, const std::vector<TSectionSpec>& Sections,
                                                        int Width, int Height) {
  TListBoard board;
  board.LoadFromSkin(Item);
  auto bitmap = std::make_unique<gdiplus::TGPBitmap>(Width, Height);
  gdiplus::TGPGraphics graphics(*bitmap);
  TBoardExtent at;
  for (const TSectionSpec& s : Sections)
    board.DrawSection(
        &graphics, Item, s.Title, int(s.Rows.size()),
        [&s](int i, bool& strikeOut) -> const std::string& {
          strikeOut = i < int(s.Struck.size()) && s.Struck[i];
          return s.Rows[i];
        },
        at);
  board.DrawEnd(&graphics, Item, at);
  return bitmap;
}

// The store of StoreTest, the panel date, the board settings (all lists on,
// finished entries hidden, three days ahead), no holidays and no solar
// terms, and the texts "To-do", "Holiday", "Reminder", ":" and "Today".
class EventBoardTest : public StoreTest {
 protected:
  EventBoardTest() {
    TStringList lines;
    for (const char* line : {"rsTodo=To-do", "rsHoliday=Holiday", "rsRemind=Reminder", "rsColon=:", "rsToday=Today"})
      lines.Add(line);
    table_ = std::make_unique<TwkMsgLangRes>(&owner_, false, lines);
    InstallMessageTable(table_.get());
    ShowTodoList = ShowHolidayList = ShowRemindList = HideFinishedTodoOrRemind = true;
    ShowRemindDays = 3;
    ShowHolidayDays = 3;
    SolarHolidayList.Clear();
    LunarHolidayList.Clear();
    SolarTermList.Clear();
    g_CurDate = DT(2024, 5, 10, 12, 0);
    g_PanelHooks = {};
    WriteBoard(skin_);
    Open();
  }
  ~EventBoardTest() override {
    g_PanelHooks = {};
    InstallMessageTable(nullptr);
    ShowTodoList = saved_.todo;
    ShowHolidayList = saved_.holiday;
    ShowRemindList = saved_.remind;
    HideFinishedTodoOrRemind = saved_.hide;
    ShowRemindDays = saved_.remindDays;
    ShowHolidayDays = saved_.holidayDays;
    SolarHolidayList.Clear();
    g_CurDate = saved_.date;
  }

  // Writes the skin file (the board picture stays).
  void WriteSkin(const std::string& Ini) { WriteBytes(skin_.IniFile(), Ini); }
  template <class T>
  std::unique_ptr<T> Create(int PanelWidth = 200, int PanelHeight = 400) {
    return skin_.Create<T>("Item1", PanelWidth, PanelHeight);
  }

  std::string AddTask(const std::string& Caption, TDateTime Created, int Status = 0, const std::string& Desc = "",
                      TDateTime Planned = 0) {
    TTodoRec todo;
    todo.Caption = Caption;
    todo.Desc = Desc;
    todo.Status = Status;
    todo.CreateDate = Created;
    todo.PlanDate = Planned == 0 ? Created : Planned;
    todo.FinallyDate = Created;
    return std::to_string(store->AddTodo(todo));
  }
  // A one-off reminder whose alarm is At.
  std::string AddRemind(const std::string& Caption, TDateTime At, bool Finished = false, const std::string& Desc = "") {
    TRemindRec remind = MakeRemind(srkNone, 1, At, Caption);
    remind.RemindTime = At;
    remind.isFinished = Finished;
    remind.Desc = Desc;
    store->AddRemind(remind);
    return remind.ID;
  }

  TSkinFixture skin_{BoardKeys("event")};

 private:
  struct {
    bool todo = ShowTodoList, holiday = ShowHolidayList, remind = ShowRemindList, hide = HideFinishedTodoOrRemind;
    int remindDays = ShowRemindDays, holidayDays = ShowHolidayDays;
    TDateTime date = g_CurDate;
  } saved_;
  QWidget owner_;
  std::unique_ptr<TwkMsgLangRes> table_;
};

// What the hooks of the task and reminder editors were asked, with the
// answer they give.
struct THookRecorder {
  explicit THookRecorder(bool Saves) {
    g_PanelHooks.EditTaskFromPanel = [this, Saves](const std::string& ID) {
      Calls.push_back("task " + ID);
      return Saves;
    };
    g_PanelHooks.EditRemindFromPanel = [this, Saves](const TRemindRec& Remind) {
      Calls.push_back("remind " + Remind.ID + " " + Remind.Caption + " " +
                      FormatDateTime("yyyy-mm-dd hh:nn", Remind.RemindTime));
      return Saves;
    };
    g_PanelHooks.RefreshEventPanels = [this] { Calls.push_back("refresh"); };
    g_PanelHooks.RunCommand = [this](const std::string& Command) { Calls.push_back("run " + Command); };
  }
  ~THookRecorder() { g_PanelHooks = {}; }
  std::vector<std::string> Calls;
};
