#pragma once
// The TTPlayer-like outside player, over MPRIS: found by its bus name,
// started from its program, sent the six panel commands.
#include <string>

#include "platform/win/Players.h"

// Bus name "org.mpris.MediaPlayer2.qmmp", program "qmmp", 3000 ms for a
// launch; the dispatch replaces the program and the bus name from the
// settings.
extern win::TPlayerPlace g_TTPlayerPlayer;

// TTPlayerGetState's answers.
enum : int { kTTPlayerNoAnswer = 0, kTTPlayerStopped = 1, kTTPlayerPlaying = 2, kTTPlayerPaused = 3 };

// Starts ExeFile, unless a start of the player is still awaited, without
// waiting for it; Appeared runs once the player appears within its launch
// wait. True when it started.
bool TTPlayerLaunch(const std::string& ExeFile, std::function<void()> Appeared = {});
// True when the player runs; else true only when Launch and a program
// starts: the current one, else the TTPlayerPath setting, else "qmmp" on the
// PATH; the one started becomes the current one.
bool TTPlayerStart(bool Launch);
// Sends Method to a running player. A missing one is started once, and when
// it appears within its launch wait Method goes to it only when it plays by
// then, and never when it is Play. True when the player answered.
bool TTPlayerSend(win::TPlayerMethod Method);
int TTPlayerGetState();
void TTPlayerPrev();
void TTPlayerPlay();
// Pause while the player plays, else play; like Play, nothing after a
// launch.
void TTPlayerPlayPause();
void TTPlayerPause();
void TTPlayerStop();
void TTPlayerNext();
