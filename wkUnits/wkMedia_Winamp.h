#pragma once
// The Winamp-like outside player, over MPRIS: found by its bus name,
// started from its program, sent the six panel commands.
#include <string>

#include "platform/win/Players.h"

// Bus name "org.mpris.MediaPlayer2.audacious", program "audacious", 3000 ms
// for a launch; the dispatch replaces the program and the bus name from the
// settings.
extern win::TPlayerPlace g_WinampPlayer;

// Starts ExeFile, unless a start of the player is still awaited, without
// waiting for it; Appeared runs once the player appears within its launch
// wait. True when it started.
bool WinampLaunch(const std::string& ExeFile, std::function<void()> Appeared = {});
// True when the player runs; else, with Launch, starts it (true once
// started); else true when its program exists.
bool WinampStart(bool Launch);
// Sends Method to a running player. A missing one is started once and sent
// Method when it appears within its launch wait, a pause excepted; while it
// is awaited commands are dropped. True when the player answered.
bool WinampSend(win::TPlayerMethod Method);
bool IsWinampRunning();
// The player's playback status ("Playing", ...); '' when it is missing.
std::string WinampGetStatus();
void WinampPrev();
void WinampPlay();
// Play when the player is not playing, else pause.
void WinampPlayPause();
void WinampPause();
void WinampStop();
void WinampNext();
