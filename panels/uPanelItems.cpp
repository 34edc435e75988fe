/*
 * Fills the item factory's table, tying each Type name to an item kind and to the function that
 * makes the item. Classes built from the skin file and the panel size alone share one templated
 * creator, the timers have their own because they also need the Type name, and some names come
 * without a creator. RegisterPanelItems has to run before the factory is asked for any of these
 * names.
 */
#include "panels/uPanelItems.h"

#include "panels/uItemAni.h"
#include "panels/uItemBitmap.h"
#include "panels/uItemButton.h"
#include "panels/uItemClock.h"
#include "panels/uItemEdit.h"
#include "panels/uItemEvent.h"
#include "panels/uItemItemList.h"
#include "panels/uItemLabel.h"
#include "panels/uItemMemoEdit.h"
#include "panels/uItemMonthCal.h"
#include "panels/uItemNews.h"
#include "panels/uItemNumberClock.h"
#include "panels/uItemPictureFrame.h"
#include "panels/uItemProgressBar.h"
#include "panels/uItemRSS.h"
#include "panels/uItemRemindList.h"
#include "panels/uItemSMSEdit.h"
#include "panels/uItemText.h"
#include "panels/uItemTimer.h"
#include "panels/uItemTransMemoEdit.h"
#include "panels/uItemWMPPanel.h"
#include "platform/rtl/SysUtils.h"

namespace {

// T must derive from TItem and have a constructor taking the skin file and the panel's width and
// height. The Type text is dropped, since the class already settles it.
template <class T>
TItemCreator Creator() {
  return [](const std::string&, const std::string& IniFile, int PanelWidth, int PanelHeight) {
    return std::make_unique<T>(IniFile, PanelWidth, PanelHeight);
  };
}

// Both timer names lead here, so the item has to be told which one it is: " TimerOrder+ " reaches
// it as "timerorder+".
std::unique_ptr<TItem> CreateTimer(const std::string& Type, const std::string& IniFile, int PanelWidth,
                                   int PanelHeight) {
  return std::make_unique<TItemTimer>(IniFile, PanelWidth, PanelHeight, LowerCase(Trim(Type)));
}

}  // namespace

void RegisterPanelItems() {
  RegisterItemClass("text", {ikText, Creator<TItemText>()});
  RegisterItemClass("bitmap", {ikBitmap, Creator<TItemBitmap>()});
  RegisterItemClass("button", {ikButton, Creator<TItemButton>()});
  RegisterItemClass("pictureframe", {ikPictureFrame, Creator<TItemPictureFrame>()});
  RegisterItemClass("progressbar", {ikProgressBar, Creator<TItemProgressBar>()});
  RegisterItemClass("ani", {ikAni, Creator<TItemAni>()});
  RegisterItemClass("event", {ikEvent, Creator<TItemEvent>()});
  RegisterItemClass("remindlist", {ikRemindList, Creator<TItemRemindList>()});
  RegisterItemClass("monthcal", {ikMonthCal, Creator<TItemMonthCal>()});
  RegisterItemClass("clock", {ikClock, Creator<TItemClock>()});
  RegisterItemClass("numberclock", {ikNumberClock, Creator<TItemNumberClock>()});
  RegisterItemClass("rss", {ikRSS, Creator<TItemRSS>()});
  RegisterItemClass("edit", {ikEdit, Creator<TItemEdit>()});
  RegisterItemClass("label", {ikLabel, Creator<TItemLabel>()});
  RegisterItemClass("news", {ikNews, Creator<TItemNews>()});
  // The same kind and creator twice; only the sign in the Type text passed on tells the two apart.
  RegisterItemClass("timerorder+", {ikTimer, CreateTimer});
  RegisterItemClass("timerorder-", {ikTimer, CreateTimer});
  RegisterItemClass("itemlist", {ikItemList, Creator<TItemItemList>()});
  RegisterItemClass("smsedit", {ikSMSEdit, Creator<TItemSMSEdit>()});
  RegisterItemClass("memoedit", {ikMemoEdit, Creator<TItemMemoEdit>()});
  RegisterItemClass("transparentmemoedit", {ikTransparentMemoEdit, Creator<TItemTransMemoEdit>()});
  RegisterItemClass("wmpplay", {ikWMPPlay, Creator<TItemWMPPanel>()});
  // A null creator records the kind alone. ikWMPRadio and ikFlashSWF are then what
  // CloseSideWindows and MoveSideWindows find in a panel's ItemKinds, though no item object stands
  // behind them.
  RegisterItemClass("wmpradio", {ikWMPRadio, nullptr});
  RegisterItemClass("gotoh", {ikGoto, nullptr});
  RegisterItemClass("gotov", {ikGoto, nullptr});
  RegisterItemClass("flashswf", {ikFlashSWF, nullptr});
}
