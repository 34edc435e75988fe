#include "platform/win/Mixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <memory>

namespace win {
namespace {

struct TMixerCloser {
  void operator()(snd_mixer_t* mixer) const { snd_mixer_close(mixer); }
};
using TMixer = std::unique_ptr<snd_mixer_t, TMixerCloser>;

// A machine without a card is normal here: the library's messages stay quiet.
void QuietErrors(const char*, int, const char*, int, const char*, ...) {}

TMixer OpenDefaultMixer() {
  snd_lib_error_set_handler(QuietErrors);
  snd_mixer_t* raw = nullptr;
  if (snd_mixer_open(&raw, 0) < 0) return nullptr;
  TMixer mixer(raw);
  if (snd_mixer_attach(raw, "default") < 0 || snd_mixer_selem_register(raw, nullptr, nullptr) < 0 ||
      snd_mixer_load(raw) < 0)
    return nullptr;
  return mixer;
}

}  // namespace

uint16_t MasterPlaybackVolume() {
  TMixer mixer = OpenDefaultMixer();
  if (!mixer) return 0;
  snd_mixer_selem_id_t* id = nullptr;
  snd_mixer_selem_id_alloca(&id);
  snd_mixer_selem_id_set_index(id, 0);
  snd_mixer_selem_id_set_name(id, "Master");
  snd_mixer_elem_t* master = snd_mixer_find_selem(mixer.get(), id);
  if (!master || !snd_mixer_selem_has_playback_volume(master)) return 0;
  long low = 0, high = 0;
  if (snd_mixer_selem_get_playback_volume_range(master, &low, &high) < 0 || high <= low) return 0;
  long loudest = low;
  for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel) {
    const auto ch = static_cast<snd_mixer_selem_channel_id_t>(channel);
    long value = 0;
    if (snd_mixer_selem_has_playback_channel(master, ch) && snd_mixer_selem_get_playback_volume(master, ch, &value) >= 0)
      loudest = std::max(loudest, value);
  }
  return static_cast<uint16_t>((std::clamp(loudest, low, high) - low) * 65535 / (high - low));
}

}  // namespace win
