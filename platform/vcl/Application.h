#pragma once
// What the application object keeps for the whole program: its title and
// the pauses of hint windows.
#include <string>

namespace vcl {

struct TApplication {
  std::string Title;
  int HintPause = 500;       // ms before a hint appears
  int HintHidePause = 2500;  // ms a hint stays
};

TApplication& Application();

}  // namespace vcl
