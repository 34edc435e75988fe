#pragma once
// The media panel's item: it marks the panel as one that holds the media
// pop-up and draws nothing of its own.
#include "panels/uItem.h"

class TItemWMPPanel : public TItem {
 public:
  using TItem::TItem;
};
