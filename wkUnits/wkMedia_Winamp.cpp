#include "wkUnits/wkMedia_Winamp.h"

#include "platform/win/Shell.h"

using win::TPlayerMethod;

win::TPlayerPlace g_WinampPlayer{"org.mpris.MediaPlayer2.audacious", "audacious", 3000};

bool WinampLaunch(const std::string& ExeFile) { return win::StartProgram(ExeFile); }

bool WinampStart(bool Launch) {
  if (IsWinampRunning()) return true;
  if (Launch && WinampLaunch(g_WinampPlayer.Program)) {
    win::WaitForPlayer(g_WinampPlayer.BusName, g_WinampPlayer.LaunchWaitMs);
    return true;
  }
  return win::IsProgram(g_WinampPlayer.Program);
}

bool WinampSend(TPlayerMethod Method) {
  if (!IsWinampRunning()) {
    WinampStart(true);
    if (Method == TPlayerMethod::Pause || !IsWinampRunning()) return false;
  }
  return win::PlayerCall(g_WinampPlayer.BusName, Method);
}

bool IsWinampRunning() { return win::PlayerRunning(g_WinampPlayer.BusName); }

std::string WinampGetStatus() {
  if (!IsWinampRunning()) WinampStart(true);
  return win::PlayerStatus(g_WinampPlayer.BusName);
}

void WinampPrev() { WinampSend(TPlayerMethod::Previous); }
void WinampPlay() { WinampSend(TPlayerMethod::Play); }
void WinampPlayPause() { WinampSend(WinampGetStatus() == "Playing" ? TPlayerMethod::Pause : TPlayerMethod::Play); }
void WinampPause() { WinampSend(TPlayerMethod::Pause); }
void WinampStop() { WinampSend(TPlayerMethod::Stop); }
void WinampNext() { WinampSend(TPlayerMethod::Next); }
