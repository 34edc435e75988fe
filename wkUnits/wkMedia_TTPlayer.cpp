/*
 * Controls one outside player through its bus name and, when it is missing, starts it from the
 * first candidate that is a program. Commands pass through TTPlayerSend, which either calls the
 * running player or goes by way of StartOnce and TTPlayerLaunch. g_TTPlayerPlayer is the shared
 * state: it supplies the bus name and the wait, and a successful start changes its program.
 */
#include "wkUnits/wkMedia_TTPlayer.h"

#include "platform/win/Shell.h"
#include "wkUnits/wkIni.h"

using win::TPlayerMethod;

namespace {
constexpr const char* kProgramName = "qmmp";

bool Running() { return win::PlayerRunning(g_TTPlayerPlayer.BusName); }

// What a launch starts: the current program, else the TTPlayerPath setting,
// else the program's name on the PATH; '' when none of them is a program.
std::string LaunchProgram() {
  // The list is built before the loop starts, so the setting is read even when the current program
  // is usable.
  for (const std::string& program : {g_TTPlayerPlayer.Program,
                                     ReadIniString("system", "TTPlayerPath", ""),
                                     std::string(kProgramName)})
    if (win::IsProgram(program)) return program;
  return "";
}

// Starts the player, which becomes the current program; Appeared runs when
// it appears within its launch wait.
bool StartOnce(std::function<void()> Appeared) {
  const std::string program = LaunchProgram();
  // The program is stored only after a successful launch; a failed one leaves the current choice
  // unchanged.
  if (program.empty() || !TTPlayerLaunch(program, std::move(Appeared))) return false;
  g_TTPlayerPlayer.Program = program;
  return true;
}
}  // namespace

win::TPlayerPlace g_TTPlayerPlayer{"org.mpris.MediaPlayer2.qmmp", kProgramName, 3000};

bool TTPlayerLaunch(const std::string& ExeFile, std::function<void()> Appeared) {
  return win::LaunchPlayer(g_TTPlayerPlayer.BusName, ExeFile, g_TTPlayerPlayer.LaunchWaitMs, std::move(Appeared));
}

bool TTPlayerStart(bool Launch) { return Running() || (Launch && StartOnce({})); }

bool TTPlayerSend(TPlayerMethod Method) {
  if (Running()) return win::PlayerCall(g_TTPlayerPlayer.BusName, Method);
  if (Method == TPlayerMethod::Play) {
    StartOnce({});
  } else {
    // The callback runs later, so it keeps its own copy of the bus name; the settings may replace
    // the global one meanwhile.
    const std::string bus = g_TTPlayerPlayer.BusName;
    StartOnce([bus, Method] {
      if (TTPlayerGetState() == kTTPlayerPlaying) win::PlayerCall(bus, Method);
    });
  }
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
