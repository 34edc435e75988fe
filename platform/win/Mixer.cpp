/*
 * Binds the ALSA library at run time and presents its playback elements through the TMixer and
 * TMixerControl interfaces. OpenMixer asks the installed opener if there is one; otherwise
 * OpenAlsaMixer fetches the function table, looks for a card and builds a loaded mixer. The mixer
 * owns the ALSA handle and the control objects it hands out, so a control pointer must not be used
 * after its mixer is gone. The function table and the installed opener are shared by the whole
 * process.
 */
#include "platform/win/Mixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <map>

#include "platform/rtl/SharedLibrary.h"

namespace win {
namespace {

// Each field takes its exact signature from the ALSA header without linking to the library. A
// field is named after its function without the "snd_" prefix, because BIND builds the symbol name
// from it; a new function needs both a field and a BIND entry.
struct AlsaApi {
  decltype(&snd_lib_error_set_handler) lib_error_set_handler;
  decltype(&snd_card_next) card_next;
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
  // Runs once, and its result is kept either way: after a failed load later calls get nullptr
  // without trying again.
  static const AlsaApi* const api = []() -> const AlsaApi* {
    // Static, so that the library object lives on with the pointers taken from it.
    static const TSharedLibrary lib("libasound.so.2");
    static AlsaApi a;
// BIND(card_next) becomes lib.Bind(a.card_next, "snd_card_next").
#define BIND(name) lib.Bind(a.name, "snd_" #name)
    const bool bound = BIND(lib_error_set_handler) && BIND(card_next) && BIND(mixer_open) && BIND(mixer_close) &&
                       BIND(mixer_attach) && BIND(mixer_selem_register) && BIND(mixer_load) &&
                       BIND(mixer_selem_id_malloc) && BIND(mixer_selem_id_free) && BIND(mixer_selem_id_set_index) &&
                       BIND(mixer_selem_id_set_name) && BIND(mixer_find_selem) &&
                       BIND(mixer_selem_has_playback_volume) && BIND(mixer_selem_has_playback_channel) &&
                       BIND(mixer_selem_get_playback_volume_range) && BIND(mixer_selem_get_playback_volume) &&
                       BIND(mixer_selem_set_playback_volume_all) && BIND(mixer_selem_has_playback_switch) &&
                       BIND(mixer_selem_set_playback_switch_all);
#undef BIND
    // The chain stops at the first symbol that fails to bind, leaving the table half filled, so it
    // is handed out only when complete.
    return bound ? &a : nullptr;
  }();
  return api;
}

// A machine without a card is normal here: the library's messages stay quiet.
void QuietErrors(const char*, int, const char*, int, const char*, ...) {}

class TAlsaControl : public TMixerControl {
 public:
  TAlsaControl(const AlsaApi& alsa, snd_mixer_elem_t* elem) : alsa_(alsa), elem_(elem) {}

  bool VolumeRange(long& Low, long& High) override {
    // High > Low also refuses a range of a single value, so a caller may divide by High - Low.
    return alsa_.mixer_selem_has_playback_volume(elem_) &&
           alsa_.mixer_selem_get_playback_volume_range(elem_, &Low, &High) >= 0 && High > Low;
  }
  bool Volume(long& Raw) override {
    bool read = false;
    for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel) {
      const auto ch = static_cast<snd_mixer_selem_channel_id_t>(channel);
      long value = 0;
      if (!alsa_.mixer_selem_has_playback_channel(elem_, ch) ||
          alsa_.mixer_selem_get_playback_volume(elem_, ch, &value) < 0)
        continue;
      // The first readable channel is taken as it is, since raw values can be negative and Raw
      // holds nothing meaningful yet. Channels at 40 and 55 give 55; with no readable channel Raw
      // stays untouched.
      Raw = read ? std::max(Raw, value) : value;
      read = true;
    }
    return read;
  }
  bool SetVolume(long Raw) override { return alsa_.mixer_selem_set_playback_volume_all(elem_, Raw) >= 0; }
  bool HasSwitch() override { return alsa_.mixer_selem_has_playback_switch(elem_); }
  bool SetSwitch(bool On) override { return alsa_.mixer_selem_set_playback_switch_all(elem_, On ? 1 : 0) >= 0; }

 private:
  const AlsaApi& alsa_;
  snd_mixer_elem_t* elem_;
};

class TAlsaMixer : public TMixer {
 public:
  TAlsaMixer(const AlsaApi& alsa, snd_mixer_t* mixer) : alsa_(alsa), mixer_(mixer) {}
  ~TAlsaMixer() override {
    // The controls point at elements that mixer_close frees, so they go first; left to member
    // destruction they would outlive the handle.
    controls_.clear();
    alsa_.mixer_close(mixer_);
  }

  // Repeated calls with one name return the same object. A name that is not found is not
  // remembered, so the next call searches again.
  TMixerControl* Control(const std::string& Name) override {
    auto found = controls_.find(Name);
    if (found != controls_.end()) return found->second.get();
    snd_mixer_selem_id_t* id = nullptr;
    if (alsa_.mixer_selem_id_malloc(&id) < 0) return nullptr;
    alsa_.mixer_selem_id_set_index(id, 0);
    alsa_.mixer_selem_id_set_name(id, Name.c_str());
    snd_mixer_elem_t* elem = alsa_.mixer_find_selem(mixer_, id);
    // The id serves only the search, so it is freed before the result is checked and neither
    // outcome leaks it.
    alsa_.mixer_selem_id_free(id);
    if (!elem) return nullptr;
    return (controls_[Name] = std::make_unique<TAlsaControl>(alsa_, elem)).get();
  }

 private:
  const AlsaApi& alsa_;
  snd_mixer_t* mixer_;
  std::map<std::string, std::unique_ptr<TAlsaControl>> controls_;
};

int OpenAlsaMixer(std::unique_ptr<TMixer>& Mixer) {
  // Emptied first, so the caller holds no mixer after any failure.
  Mixer.reset();
  const AlsaApi* alsa = Alsa();
  if (!alsa) return kNoMixer;
  // Set before the first call that could print a message; the handler applies to the whole
  // library.
  alsa->lib_error_set_handler(QuietErrors);
  // Starting from -1 asks for the first card, and card is still -1 when there is none.
  int card = -1;
  if (alsa->card_next(&card) < 0 || card < 0) return kNoMixer;
  snd_mixer_t* raw = nullptr;
  int error = alsa->mixer_open(&raw, 0);
  // ALSA reports errors as negative numbers. Turned positive, they cannot be mistaken for
  // kNoMixer.
  if (error < 0) return -error;
  // Wrapped at once, so the error return below closes the handle through the destructor.
  auto mixer = std::make_unique<TAlsaMixer>(*alsa, raw);
  // The order matters: load creates the elements for the attached device through the registered
  // class. Each step runs only if the one before succeeded, and error keeps the code of the one
  // that failed.
  if ((error = alsa->mixer_attach(raw, "default")) < 0 ||
      (error = alsa->mixer_selem_register(raw, nullptr, nullptr)) < 0 || (error = alsa->mixer_load(raw)) < 0)
    return -error;
  Mixer = std::move(mixer);
  return 0;
}

// A static inside the function is constructed on first use, so an opener can be installed even
// during static initialisation.
TMixerOpener& Installed() {
  static TMixerOpener opener;
  return opener;
}

}  // namespace

// Affects later OpenMixer calls only; mixers already open keep working as they were.
void InstallMixerOpener(TMixerOpener Opener) { Installed() = std::move(Opener); }

int OpenMixer(std::unique_ptr<TMixer>& Mixer) {
  return Installed() ? Installed()(Mixer) : OpenAlsaMixer(Mixer);
}

}  // namespace win
