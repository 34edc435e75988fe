// The panel's button commands.
#include "panels/FormSkin.h"
#include "panels/uItemTimer.h"

bool TFrmSkin::ButtonCommand(const TPoint& Pt, int State) {
  (void)State;
  // The button whose section stands later in the skin lies on top.
  for (auto it = Buttons.rbegin(); it != Buttons.rend(); ++it)
    if (PtInBounds(it->second->Bounds, Pt)) return true;
  return false;
}

TItemTimer* TFrmSkin::StopwatchItem() const {
  for (const auto& [section, item] : Items)
    if (auto* timer = dynamic_cast<TItemTimer*>(item.get())) return timer;
  return nullptr;
}
