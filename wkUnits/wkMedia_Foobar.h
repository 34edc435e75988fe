#pragma once
// The foobar2000-like outside player, over MPRIS: each command is one of
// the player's switches, handed to the running player or to one started
// for it.
#include <string>

#include "platform/win/Players.h"

// Bus name "org.mpris.MediaPlayer2.strawberry", program "strawberry",
// 3000 ms for a launch; the dispatch replaces the program and the bus name
// from the settings.
extern win::TPlayerPlace g_FoobarPlayer;

// Switch: "/prev", "/playpause" (pause while playing, else play), "/stop"
// or "/next"; a missing player is started once and handed the switch when
// it appears within its launch wait. Any other switch sends nothing.
void FoobarRun(const std::string& Switch);
// True when the player's program exists; with Launch it is also started.
bool FoobarStart(bool Launch);
void FoobarPrev();
void FoobarPlay();
void FoobarPlayPause();
void FoobarPause();
void FoobarStop();
void FoobarNext();
