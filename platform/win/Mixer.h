#pragma once
// The volume and mute switch of the first sound card's master playback
// control, through the ALSA mixer. Tests install a fake mixer, so no test
// changes the machine's volume.
#include <cstdint>

namespace win {

class TMixerDevice {
 public:
  virtual ~TMixerDevice() = default;
  virtual uint16_t Volume() = 0;
  virtual bool SetVolume(uint16_t Value) = 0;
  virtual bool SetMute(bool Mute) = 0;
};
// nullptr goes back to the sound card's mixer.
void InstallMixer(TMixerDevice* Mixer);

// The master playback volume scaled to 0..65535 (the loudest channel); 0 when
// there is no card, no master control or it cannot be read.
uint16_t MasterPlaybackVolume();
// Sets every channel of the master playback control to Value (0..65535
// scaled to the control's range, rounded); false when it cannot be set.
bool SetMasterPlaybackVolume(uint16_t Value);
// Turns the master playback switch off (Mute) or on; false when the control
// has no switch or it cannot be set.
bool SetMasterPlaybackMute(bool Mute);

}  // namespace win
