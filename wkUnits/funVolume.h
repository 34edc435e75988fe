#pragma once
// The volume and the mute switch of one line of the first sound card's
// mixer. Line: 0 speakers (master output), 1 microphone, 2 wave output,
// 3 synthesizer. Volumes are 0..65535 whatever the card's own steps.
#include <cstdint>
#include <optional>

// The line's volume; nullopt when there is no mixer, line or volume control,
// or it cannot be read.
std::optional<uint16_t> GetMixerVolume(uint8_t Line);
// Sets the line's volume to Value. On a card with fewer steps than 65535 the
// step is chosen so that the volume read back moves from where it was
// toward Value: up to at least Value, down to at most Value. -1 (kNoMixer)
// without a sound card, the error of opening the mixer, else 0; a line
// without a volume control shows "GetLineInfo Error", a refused setting
// "SetControlDetails Error".
int SetMixerVolume(uint8_t Line, uint16_t Value);
// Sets (Mute) or clears the line's mute switch; results as SetMixerVolume.
int SetMixerMute(uint8_t Line, bool Mute);

// The percent a volume reads as, truncated (65535 is 100).
int PercentOfVolume(uint16_t Volume);
// The smallest volume that reads as Percent (0..100).
uint16_t VolumeOfPercent(int Percent);
