#pragma once
// The button item: the cell of its picture strip that matches its state,
// with an optional caption, and a hint named after its command. The panel
// moves the state and runs the command.
#include <cstdint>
#include <string>

#include "panels/uItem.h"

class TItemButton : public TItem {
 public:
  using TItem::TItem;

  void LoadFromSkin() override;
  // Reads the strip's name and cell count at every paint.
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  // Key "Button_" + Command; without a Hint key, the message text named
  // after the command.
  void GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) override;

  uint8_t State = 0;  // 0 normal, 1 pressed, 2 hover, 3 down
  std::string Command;
  int NumOfComponents = 0;  // 0 while the picture is missing
  bool Checked = false;
  std::string Caption;
  std::string Font;
};

// The cell a strip of NumOfComponents cells shows in State.
int ButtonCell(int NumOfComponents, uint8_t State);
