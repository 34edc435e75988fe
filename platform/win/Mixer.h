#pragma once
// The volume of the first sound card's master playback control, through the
// ALSA mixer.
#include <cstdint>

namespace win {

// The master playback volume scaled to 0..65535 (the loudest channel); 0 when
// there is no card, no master control or it cannot be read.
uint16_t MasterPlaybackVolume();

}  // namespace win
