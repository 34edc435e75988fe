// The panel's right-button menu and its actions.
#include "panels/FormSkin.h"

namespace {

void RefreshFromNet(TFrmSkin& Panel, TItemKind Kind) {
  if (!Panel.ItemKinds.Contains(Kind)) return;
  for (const auto& [section, item] : Panel.Items)
    if (item->Kind == Kind) item->RefreshFromNet();
}

}  // namespace

void TFrmSkin::actTools_RefreshWeatherExecute() { RefreshFromNet(*this, ikNetWeather); }
void TFrmSkin::actTools_RefreshRSSExecute() { RefreshFromNet(*this, ikRSS); }
