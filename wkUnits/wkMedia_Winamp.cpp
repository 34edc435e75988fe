/*
 * Controls one outside player by its bus name: commands meet in WinampSend, which calls a running
 * player or hands WinampLaunch a callback that delivers the command later. g_WinampPlayer is read
 * on each call, so a changed bus name or program takes effect with the next command.
 */
#include "wkUnits/wkMedia_Winamp.h"

#include "platform/win/Shell.h"

using win::TPlayerMethod;

win::TPlayerPlace g_WinampPlayer{"org.mpris.MediaPlayer2.audacious", "audacious", 3000};

bool WinampLaunch(const std::string& ExeFile, std::function<void()> Appeared) {
  return win::LaunchPlayer(g_WinampPlayer.BusName, ExeFile, g_WinampPlayer.LaunchWaitMs, std::move(Appeared));
}

bool WinampStart(bool Launch) {
  if (IsWinampRunning()) return true;
  if (Launch && WinampLaunch(g_WinampPlayer.Program)) return true;
  return win::IsProgram(g_WinampPlayer.Program);
}

bool WinampSend(TPlayerMethod Method) {
  const std::string bus = g_WinampPlayer.BusName;
  if (IsWinampRunning()) return win::PlayerCall(bus, Method);
  if (Method == TPlayerMethod::Pause)
    WinampLaunch(g_WinampPlayer.Program);
  else
    WinampLaunch(g_WinampPlayer.Program, [bus, Method] { win::PlayerCall(bus, Method); });
  return false;
}

bool IsWinampRunning() { return win::PlayerRunning(g_WinampPlayer.BusName); }

std::string WinampGetStatus() { return win::PlayerStatus(g_WinampPlayer.BusName); }

void WinampPrev() { WinampSend(TPlayerMethod::Previous); }
void WinampPlay() { WinampSend(TPlayerMethod::Play); }
// A missing player has an empty status, which is not "Playing", so this asks for Play and thereby
// launches it.
void WinampPlayPause() { WinampSend(WinampGetStatus() == "Playing" ? TPlayerMethod::Pause : TPlayerMethod::Play); }
void WinampPause() { WinampSend(TPlayerMethod::Pause); }
void WinampStop() { WinampSend(TPlayerMethod::Stop); }
void WinampNext() { WinampSend(TPlayerMethod::Next); }
