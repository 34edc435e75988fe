#include "platform/win/Mixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <memory>

#include "platform/rtl/SharedLibrary.h"

namespace win {
namespace {

struct AlsaApi {
  decltype(&snd_lib_error_set_handler) lib_error_set_handler;
  decltype(&snd_mixer_open) mixer_open;
  decltype(&snd_mixer_close) mixer_close;
  decltype(&snd_mixer_attach) mixer_attach;
  decltype(&snd_mixer_selem_register) mixer_selem_register;
  decltype(&snd_mixer_load) mixer_load;
  decltype(&snd_mixer_selem_id_malloc) mixer_selem_id_malloc;
  decltype(&snd_mixer_selem_id_free) mixer_selem_id_free;
  decltype(&snd_mixer_selem_id_set_index) mixer_selem_id_set_index;
  decltype(&snd_mixer_selem_id_set_name) mixer_selem_id_set_name;
  decltype(&snd_mixer_find_selem) mixer_find_selem;
  decltype(&snd_mixer_selem_has_playback_volume) mixer_selem_has_playback_volume;
  decltype(&snd_mixer_selem_has_playback_channel) mixer_selem_has_playback_channel;
  decltype(&snd_mixer_selem_get_playback_volume_range) mixer_selem_get_playback_volume_range;
  decltype(&snd_mixer_selem_get_playback_volume) mixer_selem_get_playback_volume;
};

// The ALSA library's functions, bound on first use; nullptr when it cannot be
// loaded.
const AlsaApi* Alsa() {
  static const AlsaApi* const api = []() -> const AlsaApi* {
    static const TSharedLibrary lib("libasound.so.2");
    static AlsaApi a;
#define BIND(name) lib.Bind(a.name, "snd_" #name)
    const bool bound = BIND(lib_error_set_handler) && BIND(mixer_open) && BIND(mixer_close) && BIND(mixer_attach) &&
                       BIND(mixer_selem_register) && BIND(mixer_load) && BIND(mixer_selem_id_malloc) &&
                       BIND(mixer_selem_id_free) && BIND(mixer_selem_id_set_index) &&
                       BIND(mixer_selem_id_set_name) && BIND(mixer_find_selem) &&
                       BIND(mixer_selem_has_playback_volume) && BIND(mixer_selem_has_playback_channel) &&
                       BIND(mixer_selem_get_playback_volume_range) && BIND(mixer_selem_get_playback_volume);
#undef BIND
    return bound ? &a : nullptr;
  }();
  return api;
}

// A machine without a card is normal here: the library's messages stay quiet.
void QuietErrors(const char*, int, const char*, int, const char*, ...) {}

// A mixer exists only once the library is loaded.
struct TMixerCloser {
  void operator()(snd_mixer_t* mixer) const { Alsa()->mixer_close(mixer); }
};
using TMixer = std::unique_ptr<snd_mixer_t, TMixerCloser>;

TMixer OpenDefaultMixer(const AlsaApi& alsa) {
  alsa.lib_error_set_handler(QuietErrors);
  snd_mixer_t* raw = nullptr;
  if (alsa.mixer_open(&raw, 0) < 0) return nullptr;
  TMixer mixer(raw);
  if (alsa.mixer_attach(raw, "default") < 0 || alsa.mixer_selem_register(raw, nullptr, nullptr) < 0 ||
      alsa.mixer_load(raw) < 0)
    return nullptr;
  return mixer;
}

}  // namespace

uint16_t MasterPlaybackVolume() {
  const AlsaApi* alsa = Alsa();
  if (!alsa) return 0;
  TMixer mixer = OpenDefaultMixer(*alsa);
  if (!mixer) return 0;
  snd_mixer_selem_id_t* id = nullptr;
  if (alsa->mixer_selem_id_malloc(&id) < 0) return 0;
  const std::unique_ptr<snd_mixer_selem_id_t, decltype(&snd_mixer_selem_id_free)> idOwner(
      id, alsa->mixer_selem_id_free);
  alsa->mixer_selem_id_set_index(id, 0);
  alsa->mixer_selem_id_set_name(id, "Master");
  snd_mixer_elem_t* master = alsa->mixer_find_selem(mixer.get(), id);
  if (!master || !alsa->mixer_selem_has_playback_volume(master)) return 0;
  long low = 0, high = 0;
  if (alsa->mixer_selem_get_playback_volume_range(master, &low, &high) < 0 || high <= low) return 0;
  long loudest = low;
  for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel) {
    const auto ch = static_cast<snd_mixer_selem_channel_id_t>(channel);
    long value = 0;
    if (alsa->mixer_selem_has_playback_channel(master, ch) &&
        alsa->mixer_selem_get_playback_volume(master, ch, &value) >= 0)
      loudest = std::max(loudest, value);
  }
  return static_cast<uint16_t>((std::clamp(loudest, low, high) - low) * 65535 / (high - low));
}

}  // namespace win
