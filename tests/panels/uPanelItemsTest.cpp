/*
 * Checks the table that maps a type word from a skin to an item class. FindItemClass gives an
 * entry with a kind and, for some types, a Create function; the tests call it and identify the
 * object by its dynamic type. Kind and class are checked apart because some kinds have no Create,
 * and Create must be tested before it is called.
 */
#include <gtest/gtest.h>

#include "panels/uItemAni.h"
#include "panels/uItemBitmap.h"
#include "panels/uItemButton.h"
#include "panels/uItemClock.h"
#include "panels/uItemEvent.h"
#include "panels/uItemLabel.h"
#include "panels/uItemMonthCal.h"
#include "panels/uItemNews.h"
#include "panels/uItemNumberClock.h"
#include "panels/uItemPictureFrame.h"
#include "panels/uItemProgressBar.h"
#include "panels/uItemRSS.h"
#include "panels/uItemRemindList.h"
#include "panels/uItemText.h"
#include "panels/uItemTimer.h"
#include "panels/uItemWMPPanel.h"
#include "panels/uPanelItems.h"

namespace {

// None stands both for a null item and for a class that MadeBy does not list; in the case table it
// marks types whose Create is empty.
enum class Made {
  None,
  Text,
  Bitmap,
  Timer,
  Button,
  PictureFrame,
  ProgressBar,
  Ani,
  Event,
  RemindList,
  MonthCal,
  Clock,
  NumberClock,
  Label,
  News,
  RSS,
  WMPPanel
};

// The first cast that succeeds decides, so a class derived from another one listed here has to be
// tried before its base.
Made MadeBy(const TItem* Item) {
  if (!Item) return Made::None;
  if (dynamic_cast<const TItemText*>(Item)) return Made::Text;
  if (dynamic_cast<const TItemBitmap*>(Item)) return Made::Bitmap;
  if (dynamic_cast<const TItemTimer*>(Item)) return Made::Timer;
  if (dynamic_cast<const TItemButton*>(Item)) return Made::Button;
  if (dynamic_cast<const TItemPictureFrame*>(Item)) return Made::PictureFrame;
  if (dynamic_cast<const TItemProgressBar*>(Item)) return Made::ProgressBar;
  if (dynamic_cast<const TItemAni*>(Item)) return Made::Ani;
  if (dynamic_cast<const TItemEvent*>(Item)) return Made::Event;
  if (dynamic_cast<const TItemRemindList*>(Item)) return Made::RemindList;
  if (dynamic_cast<const TItemMonthCal*>(Item)) return Made::MonthCal;
  if (dynamic_cast<const TItemClock*>(Item)) return Made::Clock;
  if (dynamic_cast<const TItemNumberClock*>(Item)) return Made::NumberClock;
  if (dynamic_cast<const TItemLabel*>(Item)) return Made::Label;
  if (dynamic_cast<const TItemWMPPanel*>(Item)) return Made::WMPPanel;
  if (dynamic_cast<const TItemNews*>(Item)) return Made::News;
  if (dynamic_cast<const TItemRSS*>(Item)) return Made::RSS;
  return Made::None;
}

TEST(PanelItemsTest, TypesGiveTheirClassAndKind) {
  struct Case {
    const char* type;
    TItemKind kind;
    Made made;
  } cases[] = {
      {"text", ikText, Made::Text},
      {"Bitmap", ikBitmap, Made::Bitmap},
      {"timerorder+", ikTimer, Made::Timer},
      {" TimerOrder- ", ikTimer, Made::Timer},
      {"WMPPlay", ikWMPPlay, Made::WMPPanel},
      {"wmpradio", ikWMPRadio, Made::None},
      {"gotoh", ikGoto, Made::None},
      {"GotoV", ikGoto, Made::None},
      {"flashswf", ikFlashSWF, Made::None},
      {"button", ikButton, Made::Button},
      {"PictureFrame", ikPictureFrame, Made::PictureFrame},
      {"progressbar", ikProgressBar, Made::ProgressBar},
      {"ANI", ikAni, Made::Ani},
      {"event", ikEvent, Made::Event},
      {"RemindList", ikRemindList, Made::RemindList},
      {"MonthCal", ikMonthCal, Made::MonthCal},
      {"Clock", ikClock, Made::Clock},
      {"numberclock", ikNumberClock, Made::NumberClock},
      {"label", ikLabel, Made::Label},
      {"News", ikNews, Made::News},
      {"RSS", ikRSS, Made::RSS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TItemClass* cls = FindItemClass(c.type);
    // Ends the whole test on a missing entry, since the lines below dereference it.
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->Kind, c.kind);
    ASSERT_EQ(bool(cls->Create), c.made != Made::None);
    if (!cls->Create) continue;
    // The test makes no such skin file, so the items have to be built without any settings to
    // read.
    const std::unique_ptr<TItem> item = cls->Create(c.type, "/no/skin.ini", 200, 100);
    EXPECT_EQ(MadeBy(item.get()), c.made);
    // Width and height differ so that swapped arguments would show.
    EXPECT_EQ(item->ExtentWidth, 200);
    EXPECT_EQ(item->ExtentHeight, 100);
  }
}

TEST(PanelItemsTest, TimerTakesItsType) {
  struct Case {
    const char* type;
    const char* timerType;
  } cases[] = {{"timerorder+", "timerorder+"}, {" TimerOrder- ", "timerorder-"}};
  for (const Case& c : cases) {
    const auto item = FindItemClass(c.type)->Create(c.type, "/no/skin.ini", 10, 10);
    // The type is stored trimmed and in lower case, with its sign kept: " TimerOrder- " becomes
    // "timerorder-".
    EXPECT_EQ(static_cast<TItemTimer&>(*item).TimerType, c.timerType);
  }
}

TEST(PanelItemsTest, UnknownTypesHaveNoClass) {
  // The whole word has to match: "texts" begins with a known type and still finds nothing.
  for (const char* type : {"unknown", "texts", ""}) EXPECT_EQ(FindItemClass(type), nullptr) << type;
}

}  // namespace
