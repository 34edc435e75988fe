#pragma once
// What the application object keeps for the whole program: its title, the
// pauses of hint windows, and where the mouse pointer is.
#include <QPoint>
#include <functional>
#include <string>

namespace vcl {

struct TApplication {
  std::string Title;
  int HintPause = 500;       // ms before a hint appears
  int HintShortPause = 50;   // ms before the next one, while a hint shows
  int HintHidePause = 2500;  // ms a hint stays
};

TApplication& Application();

// The mouse pointer's place on the screen.
QPoint CursorPos();
// Tests put the pointer where they want it; nullptr goes back to the real one.
void InstallCursorPos(std::function<QPoint()> Source);

}  // namespace vcl
