#include "wkUnits/wkMedia_Foobar.h"

#include "platform/win/Shell.h"

using win::TPlayerMethod;

win::TPlayerPlace g_FoobarPlayer{"org.mpris.MediaPlayer2.strawberry", "strawberry", 3000};

void FoobarRun(const std::string& Switch) {
  const std::string& bus = g_FoobarPlayer.BusName;
  if (Switch != "/prev" && Switch != "/playpause" && Switch != "/stop" && Switch != "/next") return;
  if (!win::PlayerRunning(bus) &&
      !(win::StartProgram(g_FoobarPlayer.Program) && win::WaitForPlayer(bus, g_FoobarPlayer.LaunchWaitMs)))
    return;
  TPlayerMethod method = TPlayerMethod::Next;
  if (Switch == "/prev") method = TPlayerMethod::Previous;
  if (Switch == "/stop") method = TPlayerMethod::Stop;
  if (Switch == "/playpause") method = win::PlayerStatus(bus) == "Playing" ? TPlayerMethod::Pause : TPlayerMethod::Play;
  win::PlayerCall(bus, method);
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
