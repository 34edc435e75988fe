#pragma once
// A sound card's mixer that a test sets up: controls by name with their raw
// range and value, recording what they are set to. While it lives it is the
// mixer that win::OpenMixer opens.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Mixer.h"

class TFakeMixerControl : public win::TMixerControl {
 public:
  bool VolumeRange(long& L, long& H) override {
    L = Low;
    H = High;
    return HasVolume;
  }
  bool Volume(long& R) override {
    R = Raw;
    return Readable;
  }
  bool SetVolume(long R) override {
    Sets.push_back(R);
    if (Settable) Raw = R;
    return Settable;
  }
  bool HasSwitch() override { return Switch; }
  bool SetSwitch(bool SwitchOn) override {
    Switches.push_back(SwitchOn);
    On = SwitchOn;
    return true;
  }

  long Low = 0, High = 65535, Raw = 0;
  bool HasVolume = true, Readable = true, Settable = true, Switch = true, On = true;
  std::vector<long> Sets;
  std::vector<bool> Switches;
};

class TFakeMixer {
 public:
  TFakeMixer() {
    win::InstallMixerOpener([this](std::unique_ptr<win::TMixer>& Mixer) {
      ++Opens;
      if (OpenResult == 0) Mixer = std::make_unique<TView>(*this);
      return OpenResult;
    });
  }
  ~TFakeMixer() { win::InstallMixerOpener(nullptr); }
  TFakeMixer(const TFakeMixer&) = delete;
  TFakeMixer& operator=(const TFakeMixer&) = delete;

  // 0: it opens; win::kNoMixer: no card; else the error of opening.
  int OpenResult = 0;
  int Opens = 0;
  std::map<std::string, TFakeMixerControl> Controls;

 private:
  class TView : public win::TMixer {
   public:
    explicit TView(TFakeMixer& Owner) : owner_(Owner) {}
    win::TMixerControl* Control(const std::string& Name) override {
      auto found = owner_.Controls.find(Name);
      return found == owner_.Controls.end() ? nullptr : &found->second;
    }

   private:
    TFakeMixer& owner_;
  };
};
