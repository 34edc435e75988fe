#pragma once
// The first sound card's mixer, through ALSA: its simple controls by name,
// in the card's own raw units. Tests install a fake mixer, so no test
// changes the machine's volume.
#include <functional>
#include <memory>
#include <string>

namespace win {

// One playback control of the mixer ("Master", "PCM", ...).
class TMixerControl {
 public:
  virtual ~TMixerControl() = default;
  // The raw volume range (Low < High); false when the control has no volume.
  virtual bool VolumeRange(long& Low, long& High) = 0;
  // The loudest channel's raw volume; false when it cannot be read.
  virtual bool Volume(long& Raw) = 0;
  // Every channel to Raw; false when it cannot be set.
  virtual bool SetVolume(long Raw) = 0;
  // Whether the control has an on/off switch, and setting it (off mutes).
  virtual bool HasSwitch() = 0;
  virtual bool SetSwitch(bool On) = 0;
};

class TMixer {
 public:
  virtual ~TMixer() = default;
  // The playback control Name, owned by the mixer; nullptr when the card has
  // none.
  virtual TMixerControl* Control(const std::string& Name) = 0;
};

// No sound card, the result of OpenMixer.
constexpr int kNoMixer = -1;

// Opens the first card's mixer into Mixer: 0; kNoMixer when the machine has
// no sound card (or no sound library); otherwise the positive error number
// of opening it.
int OpenMixer(std::unique_ptr<TMixer>& Mixer);

// Replaces OpenMixer; an empty opener goes back to the sound card's mixer.
using TMixerOpener = std::function<int(std::unique_ptr<TMixer>& Mixer)>;
void InstallMixerOpener(TMixerOpener Opener);

}  // namespace win
