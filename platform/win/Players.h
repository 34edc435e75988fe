#pragma once
// Outside media players, reached over the MPRIS interface on the session
// bus by their bus names ("org.mpris.MediaPlayer2.audacious"). Tests run a
// fake player on a private bus.
#include <functional>
#include <string>

namespace win {

// The player interface's methods the controllers send.
enum class TPlayerMethod { Play, Pause, Stop, Next, Previous };

// Whether a player owns BusName now.
bool PlayerRunning(const std::string& BusName);
// Sends Method to the player; true when it answered without an error.
bool PlayerCall(const std::string& BusName, TPlayerMethod Method);
// The player's PlaybackStatus: "Playing", "Paused" or "Stopped"; '' when it
// does not answer within half a second.
std::string PlayerStatus(const std::string& BusName);
// Starts Program (StartProgram) for the player of BusName and returns at
// once; when the player owns BusName within WaitMs, Appeared runs on the GUI
// thread. While a started player is awaited, another launch of it starts
// nothing. False when nothing was started.
bool LaunchPlayer(const std::string& BusName, const std::string& Program, int WaitMs,
                  std::function<void()> Appeared = {});
// True while a launched player of BusName is awaited.
bool AwaitingPlayer(const std::string& BusName);

// Where a controller finds its player: its bus name, the program that
// starts it and how long a launch waits for the player to appear.
struct TPlayerPlace {
  std::string BusName, Program;
  int LaunchWaitMs;
};

}  // namespace win
