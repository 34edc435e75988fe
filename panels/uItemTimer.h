#pragma once
// The timer item: the hours, minutes and seconds of the panel's stopwatch
// ("timerorder+", counting up to a target) or countdown ("timerorder-",
// counting down from a start). The panel's menu drives the run state; the
// keys are read from [Item0] whatever the item's own section.
#include <string>

#include "panels/uItem.h"

class TItemTimer : public TItem {
 public:
  TItemTimer(const std::string& IniFile, int PanelWidth, int PanelHeight, const std::string& TimerType);

  void Paint(gdiplus::TGPGraphics* Graphics) override;

  // Opens RunFile (taken in the skin's folder) with the desktop's opener;
  // false when there is none or it could not be opened.
  bool OpenRunFile() const;

  bool CountsDown() const { return TimerType == "timerorder-"; }

  std::string TimerType;  // "timerorder+" or "timerorder-"
  std::string RunFile;    // as written in the skin
  int CurHH = 0, CurMM = 0, CurSS = 0;     // the time shown
  int ItemHH = 0, ItemMM = 0, ItemSS = 0;  // target of a count-up, start of a count-down
  int RunState = 0;    // 0 idle, 1 started, 2 paused, 3 continued, 4 finished
  int MenuState = 10;  // 10 ready to start, 11 running, 12 paused
};
