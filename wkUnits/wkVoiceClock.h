#pragma once
// The spoken clock and the chimes. Each announcement is one sequence of sound
// files, SoundDir + name + ".wav", played one after the other on a thread of
// its own; spoken announcements never overlap, a request made while one is
// being spoken is dropped.
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"

// Mode 0 speaks the time, 1 is the hour chime (started shortly before the
// full hour: it strikes the hour about to begin), 2 the half-hour chime.
std::vector<std::string> VoiceClockSequence(bool Use24Hour, int Mode, TDateTime Time);

// Starts a thread for one announcement and returns at once; Time 0 is now.
void StartVoiceClock(const std::string& SoundDir, bool Use24Hour, int Mode, TDateTime Time);

// True while a spoken announcement (mode 0) is being played.
bool VoiceClockSpeaking();

// One announcement; Create runs it on a thread that frees itself.
class TPlayClockVoiceTimeThread {
 public:
  static void Create(const std::string& SoundDir, bool Use24Hour, TDateTime Time, int Mode);

  std::string SoundDir;
  bool Use24Hour = false;
  TDateTime Time = 0;  // 0 is now
  int Mode = 0;

  // Plays the sequence on the calling thread (nothing for a spoken one while
  // another is being spoken).
  void Execute() const;
};
