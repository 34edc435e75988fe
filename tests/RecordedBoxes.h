#pragma once
// Application services that record the warning boxes asked for, as
// "Title|Text", answer Answer (OK unless a test says) and run OnShow
// meanwhile; no balloon, no sound. They install themselves for their
// lifetime.
#include <functional>
#include <string>
#include <vector>

#include "wkUnits/wkAppServices.h"

class TRecordedBoxes final : public TAppServices {
 public:
  TRecordedBoxes() { InstallAppServices(this); }
  ~TRecordedBoxes() override { InstallAppServices(nullptr); }
  void ShowBalloon(const std::string&, const std::string&, int) override {}
  void PlaySoundFile(const std::string&) override {}
  void StopSound() override {}
  int MessageBox(const std::string& Msg, const std::string& Title, bool) override {
    Shown.push_back(Title + "|" + Msg);
    if (OnShow) OnShow();
    return Answer;
  }
  std::vector<std::string> Shown;
  int Answer = 1;
  std::function<void()> OnShow;
};
