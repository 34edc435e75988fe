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
  decltype(&snd_mixer_selem_set_playback_volume_all) mixer_selem_set_playback_volume_all;
  decltype(&snd_mixer_selem_has_playback_switch) mixer_selem_has_playback_switch;
  decltype(&snd_mixer_selem_set_playback_switch_all) mixer_selem_set_playback_switch_all;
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
                       BIND(mixer_selem_id_free) && BIND(mixer_selem_id_set_index) && BIND(mixer_selem_id_set_name) &&
                       BIND(mixer_find_selem) && BIND(mixer_selem_has_playback_volume) &&
                       BIND(mixer_selem_has_playback_channel) && BIND(mixer_selem_get_playback_volume_range) &&
                       BIND(mixer_selem_get_playback_volume) && BIND(mixer_selem_set_playback_volume_all) &&
                       BIND(mixer_selem_has_playback_switch) && BIND(mixer_selem_set_playback_switch_all);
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
using TMixerHandle = std::unique_ptr<snd_mixer_t, TMixerCloser>;

TMixerHandle OpenDefaultMixer(const AlsaApi& alsa) {
  alsa.lib_error_set_handler(QuietErrors);
  snd_mixer_t* raw = nullptr;
  if (alsa.mixer_open(&raw, 0) < 0) return nullptr;
  TMixerHandle mixer(raw);
  if (alsa.mixer_attach(raw, "default") < 0 || alsa.mixer_selem_register(raw, nullptr, nullptr) < 0 ||
      alsa.mixer_load(raw) < 0)
    return nullptr;
  return mixer;
}

// The open default mixer and its master playback control; Master is
// nullptr when either is missing.
struct TMaster {
  TMixerHandle Mixer;
  snd_mixer_elem_t* Master = nullptr;
};

TMaster OpenMaster(const AlsaApi& alsa) {
  TMaster m;
  m.Mixer = OpenDefaultMixer(alsa);
  if (!m.Mixer) return m;
  snd_mixer_selem_id_t* id = nullptr;
  if (alsa.mixer_selem_id_malloc(&id) < 0) return m;
  const std::unique_ptr<snd_mixer_selem_id_t, decltype(&snd_mixer_selem_id_free)> idOwner(id, alsa.mixer_selem_id_free);
  alsa.mixer_selem_id_set_index(id, 0);
  alsa.mixer_selem_id_set_name(id, "Master");
  m.Master = alsa.mixer_find_selem(m.Mixer.get(), id);
  return m;
}

class TAlsaMixer : public TMixerDevice {
 public:
  uint16_t Volume() override {
    const AlsaApi* alsa = Alsa();
    if (!alsa) return 0;
    const TMaster m = OpenMaster(*alsa);
    long low = 0, high = 0;
    if (!VolumeRange(*alsa, m, low, high)) return 0;
    long loudest = low;
    for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel) {
      const auto ch = static_cast<snd_mixer_selem_channel_id_t>(channel);
      long value = 0;
      if (alsa->mixer_selem_has_playback_channel(m.Master, ch) &&
          alsa->mixer_selem_get_playback_volume(m.Master, ch, &value) >= 0)
        loudest = std::max(loudest, value);
    }
    return static_cast<uint16_t>((std::clamp(loudest, low, high) - low) * 65535 / (high - low));
  }

  bool SetVolume(uint16_t Value) override {
    const AlsaApi* alsa = Alsa();
    if (!alsa) return false;
    const TMaster m = OpenMaster(*alsa);
    long low = 0, high = 0;
    if (!VolumeRange(*alsa, m, low, high)) return false;
    const long value = low + (static_cast<long>(Value) * (high - low) + 32767) / 65535;
    return alsa->mixer_selem_set_playback_volume_all(m.Master, value) >= 0;
  }

  bool SetMute(bool Mute) override {
    const AlsaApi* alsa = Alsa();
    if (!alsa) return false;
    const TMaster m = OpenMaster(*alsa);
    if (!m.Master || !alsa->mixer_selem_has_playback_switch(m.Master)) return false;
    return alsa->mixer_selem_set_playback_switch_all(m.Master, Mute ? 0 : 1) >= 0;
  }

 private:
  static bool VolumeRange(const AlsaApi& alsa, const TMaster& m, long& low, long& high) {
    return m.Master && alsa.mixer_selem_has_playback_volume(m.Master) &&
           alsa.mixer_selem_get_playback_volume_range(m.Master, &low, &high) >= 0 && high > low;
  }
};

TMixerDevice*& Installed() {
  static TMixerDevice* mixer = nullptr;
  return mixer;
}

TMixerDevice& Device() {
  static TAlsaMixer alsa;
  return Installed() ? *Installed() : alsa;
}

}  // namespace

void InstallMixer(TMixerDevice* Mixer) { Installed() = Mixer; }

uint16_t MasterPlaybackVolume() { return Device().Volume(); }
bool SetMasterPlaybackVolume(uint16_t Value) { return Device().SetVolume(Value); }
bool SetMasterPlaybackMute(bool Mute) { return Device().SetMute(Mute); }

}  // namespace win
