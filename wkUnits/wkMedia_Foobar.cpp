/*
 * Turns four switches into player calls: FoobarRun checks the switch, then Send maps it at once
 * for a running player, or from a callback once a launched one appears. The commands without a
 * parameter are thin wrappers around FoobarRun.
 */
#include "wkUnits/wkMedia_Foobar.h"

#include "platform/win/Shell.h"

using win::TPlayerMethod;

win::TPlayerPlace g_FoobarPlayer{"org.mpris.MediaPlayer2.strawberry", "strawberry", 3000};

namespace {

// The switch handed to the running player.
void Send(const std::string& Bus, const std::string& Switch) {
  TPlayerMethod method = TPlayerMethod::Next;
  if (Switch == "/prev") method = TPlayerMethod::Previous;
  if (Switch == "/stop") method = TPlayerMethod::Stop;
  // The status is read when the command is sent, so a player that has just been launched is judged
  // by its state on appearing, not at the time of the request.
  if (Switch == "/playpause") method = win::PlayerStatus(Bus) == "Playing" ? TPlayerMethod::Pause : TPlayerMethod::Play;
  win::PlayerCall(Bus, method);
}

}  // namespace

void FoobarRun(const std::string& Switch) {
  const std::string bus = g_FoobarPlayer.BusName;
  if (Switch != "/prev" && Switch != "/playpause" && Switch != "/stop" && Switch != "/next") return;
  if (win::PlayerRunning(bus))
    Send(bus, Switch);
  else
    win::LaunchPlayer(bus, g_FoobarPlayer.Program, g_FoobarPlayer.LaunchWaitMs, [bus, Switch] { Send(bus, Switch); });
}

bool FoobarStart(bool Launch) {
  if (!win::IsProgram(g_FoobarPlayer.Program)) return false;
  if (Launch) win::StartProgram(g_FoobarPlayer.Program);
  return true;
}

void FoobarPrev() { FoobarRun("/prev"); }
void FoobarPlay() { FoobarRun("/playpause"); }
void FoobarPlayPause() { FoobarRun("/playpause"); }
void FoobarPause() { FoobarRun("/playpause"); }
void FoobarStop() { FoobarRun("/stop"); }
void FoobarNext() { FoobarRun("/next"); }
