#pragma once
// The transparent memo item: the text of its own section's "TransText",
// line breaks kept as "#$D#$A", drawn top-left with "TransFont".
#include "panels/uItemMemoEdit.h"

class TItemTransMemoEdit : public TItemWithMemo {
 public:
  using TItemWithMemo::TItemWithMemo;
  void Paint(gdiplus::TGPGraphics* Graphics) override;
};
