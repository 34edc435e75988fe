#include "panels/uPanelItems.h"

#include "panels/uItemBitmap.h"
#include "panels/uItemEvent.h"
#include "panels/uItemLabel.h"
#include "panels/uItemNews.h"
#include "panels/uItemRSS.h"
#include "panels/uItemRemindList.h"
#include "panels/uItemText.h"
#include "panels/uItemTimer.h"
#include "platform/rtl/SysUtils.h"

namespace {

template <class T>
TItemCreator Creator() {
  return [](const std::string&, const std::string& IniFile, int PanelWidth, int PanelHeight) {
    return std::make_unique<T>(IniFile, PanelWidth, PanelHeight);
  };
}

std::unique_ptr<TItem> CreateTimer(const std::string& Type, const std::string& IniFile, int PanelWidth,
                                   int PanelHeight) {
  return std::make_unique<TItemTimer>(IniFile, PanelWidth, PanelHeight, LowerCase(Trim(Type)));
}

}  // namespace

void RegisterPanelItems() {
  RegisterItemClass("text", {ikText, Creator<TItemText>()});
  RegisterItemClass("bitmap", {ikBitmap, Creator<TItemBitmap>()});
  RegisterItemClass("event", {ikEvent, Creator<TItemEvent>()});
  RegisterItemClass("remindlist", {ikRemindList, Creator<TItemRemindList>()});
  RegisterItemClass("rss", {ikRSS, Creator<TItemRSS>()});
  RegisterItemClass("label", {ikLabel, Creator<TItemLabel>()});
  RegisterItemClass("news", {ikNews, Creator<TItemNews>()});
  RegisterItemClass("timerorder+", {ikTimer, CreateTimer});
  RegisterItemClass("timerorder-", {ikTimer, CreateTimer});
  RegisterItemClass("wmpradio", {ikWMPRadio, nullptr});
  RegisterItemClass("gotoh", {ikGoto, nullptr});
  RegisterItemClass("gotov", {ikGoto, nullptr});
  RegisterItemClass("flashswf", {ikFlashSWF, nullptr});
}
