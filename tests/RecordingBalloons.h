#pragma once
// Application services that record the tray balloons asked for and play no
// sound. They install themselves for their lifetime.
#include <string>
#include <vector>

#include "wkUnits/wkAppServices.h"

class TRecordingBalloons : public TAppServices {
 public:
  TRecordingBalloons() { InstallAppServices(this); }
  ~TRecordingBalloons() override { InstallAppServices(nullptr); }
  void ShowBalloon(const std::string& Title, const std::string& Text, int Seconds) override {
    Shown.push_back({Title, Text, Seconds});
  }
  void PlaySoundFile(const std::string&) override {}
  void StopSound() override {}

  struct TBalloon {
    std::string Title, Text;
    int Seconds;
  };
  std::vector<TBalloon> Shown;
};
