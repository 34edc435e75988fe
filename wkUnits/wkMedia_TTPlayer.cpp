#include "wkUnits/wkMedia_TTPlayer.h"

#include "platform/win/Shell.h"

using win::TPlayerMethod;

win::TPlayerPlace g_TTPlayerPlayer{"org.mpris.MediaPlayer2.qmmp", "qmmp", 3000};

namespace {
bool Running() { return win::PlayerRunning(g_TTPlayerPlayer.BusName); }
}  // namespace

bool TTPlayerLaunch(const std::string& ExeFile) { return win::StartProgram(ExeFile); }

bool TTPlayerStart(bool Launch) {
  if (Running()) return true;
  if (!Launch || !win::IsProgram(g_TTPlayerPlayer.Program) || !TTPlayerLaunch(g_TTPlayerPlayer.Program)) return false;
  win::WaitForPlayer(g_TTPlayerPlayer.BusName, g_TTPlayerPlayer.LaunchWaitMs);
  return true;
}

bool TTPlayerSend(TPlayerMethod Method) {
  if (Running()) return win::PlayerCall(g_TTPlayerPlayer.BusName, Method);
  if (TTPlayerStart(true) && TTPlayerGetState() == kTTPlayerPlaying && Method != TPlayerMethod::Play)
    return win::PlayerCall(g_TTPlayerPlayer.BusName, Method);
  return false;
}

int TTPlayerGetState() {
  const std::string status = win::PlayerStatus(g_TTPlayerPlayer.BusName);
  if (status == "Stopped") return kTTPlayerStopped;
  if (status == "Playing") return kTTPlayerPlaying;
  if (status == "Paused") return kTTPlayerPaused;
  return kTTPlayerNoAnswer;
}

void TTPlayerPrev() { TTPlayerSend(TPlayerMethod::Previous); }
void TTPlayerPlay() { TTPlayerSend(TPlayerMethod::Play); }
void TTPlayerPlayPause() {
  if (!Running()) {
    TTPlayerSend(TPlayerMethod::Play);
    return;
  }
  TTPlayerSend(TTPlayerGetState() == kTTPlayerPlaying ? TPlayerMethod::Pause : TPlayerMethod::Play);
}
void TTPlayerPause() { TTPlayerSend(TPlayerMethod::Pause); }
void TTPlayerStop() { TTPlayerSend(TPlayerMethod::Stop); }
void TTPlayerNext() { TTPlayerSend(TPlayerMethod::Next); }
