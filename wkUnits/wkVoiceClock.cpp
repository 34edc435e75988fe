/*
 * Turns a time into a list of sound names and plays the matching files in turn on a detached
 * thread. Create copies the request into that thread, where Execute claims the shared speaking
 * flag for mode 0 and plays the sequence. Chimes neither test nor set the flag, so they can sound
 * during speech.
 */
#include "wkUnits/wkVoiceClock.h"

#include <atomic>
#include <thread>

#include "platform/win/Sound.h"

namespace {

std::atomic<bool> speaking{false};

// "t" and the number as two digits ("t08").
std::string Number(int n) { return std::string("t") + char('0' + n / 10) + char('0' + n % 10); }

// The hour as a 24-hour clock says it.
void AddHour24(std::vector<std::string>& names, int hour) {
  if (hour >= 13 && hour <= 19) {
    names.insert(names.end(), {"t10", Number(hour % 10)});
  } else if (hour >= 20) {
    names.insert(names.end(), {"t20", Number(hour % 10)});
  } else if (hour == 1 || hour == 2) {
    names.push_back("t" + std::to_string(hour));
  } else {
    names.push_back(Number(hour));
  }
}

// The part of the day and the hour as a 12-hour clock says them.
void AddHour12(std::vector<std::string>& names, int hour) {
  // Hours 13 to 18 are pm and later ones em: 21 gives em, t09. Noon keeps its 12, which the
  // remainder would turn into 0.
  names.push_back(hour <= 6 ? "am0" : hour <= 12 ? "am1" : hour > 18 ? "em" : "pm");
  if (hour != 12) hour %= 12;
  names.push_back(hour == 1 || hour == 2 ? "t" + std::to_string(hour) : Number(hour));
}

void AddMinute(std::vector<std::string>& names, int minute) {
  // Nothing is added on the full hour. 5 gives t00, t05, min; 30 gives t30, min; 42 gives t40,
  // t02, min.
  if (minute == 0) return;
  if (minute < 10) {
    names.insert(names.end(), {"t00", Number(minute)});
  } else {
    names.push_back(Number(minute / 10 * 10));
    if (minute % 10) names.push_back(Number(minute % 10));
  }
  names.push_back("min");
}

}  // namespace

std::vector<std::string> VoiceClockSequence(bool Use24Hour, int Mode, TDateTime Time) {
  int hour, minute, second, msec;
  DecodeTime(Time, hour, minute, second, msec);
  std::vector<std::string> names;
  switch (Mode) {
    case 0:
      names.push_back("timenow");
      Use24Hour ? AddHour24(names, hour) : AddHour12(names, hour);
      names.push_back("point");
      AddMinute(names, minute);
      break;
    case 1:
      names.push_back("westminster");
      // At 14:59 this is 2 + 1 = 3 strokes, at 23:59 it is 12.
      names.insert(names.end(), hour % 12 + 1, "toll");
      break;
    case 2:
      names.push_back("toll");
      break;
  }
  return names;
}

void StartVoiceClock(const std::string& SoundDir, bool Use24Hour, int Mode, TDateTime Time) {
  TPlayClockVoiceTimeThread::Create(SoundDir, Use24Hour, Time, Mode);
}

bool VoiceClockSpeaking() { return speaking.load(); }

void TPlayClockVoiceTimeThread::Create(const std::string& SoundDir, bool Use24Hour, TDateTime Time, int Mode) {
  TPlayClockVoiceTimeThread self;
  self.SoundDir = SoundDir;
  self.Use24Hour = Use24Hour;
  // Now is read here, on the caller's thread: the moment of the request.
  self.Time = Time == 0 ? Now() : Time;
  self.Mode = Mode;
  // An exception leaving the thread function would end the whole program, so a failed announcement
  // just stops.
  std::thread([self] {
    try {
      self.Execute();
    } catch (...) {
    }
  }).detach();
}

void TPlayClockVoiceTimeThread::Execute() const {
  const bool spoken = Mode == 0;
  // The exchange tests and claims the flag in one step, so two threads cannot both start. The
  // early return comes before endOfSpeech exists, so a dropped request does not clear the other
  // speaker's flag.
  if (spoken && speaking.exchange(true)) return;
  struct EndOfSpeech {
    bool spoken;
    ~EndOfSpeech() {
      if (spoken) speaking.store(false);
    }
  } endOfSpeech{spoken};
  for (const std::string& name : VoiceClockSequence(Use24Hour, Mode, Time == 0 ? Now() : Time))
    win::PlaySoundSync(SoundDir + name + ".wav");
}
