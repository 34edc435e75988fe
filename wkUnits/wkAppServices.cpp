/*
 * Gives callers one place to reach the main window's services, with a silent stand-by object while
 * nothing is installed.
 */
#include "wkUnits/wkAppServices.h"

int TAppServices::MessageBox(const std::string&, const std::string&, bool) { return 1; }

namespace {

class TSilentServices final : public TAppServices {
 public:
  void ShowBalloon(const std::string&, const std::string&, int) override {}
  void PlaySoundFile(const std::string&) override {}
  void StopSound() override {}
};

// Not owned: whoever installs an object must install nullptr before destroying it.
TAppServices* installed = nullptr;

}  // namespace

TAppServices& AppServices() {
  static TSilentServices silent;
  return installed ? *installed : silent;
}

void InstallAppServices(TAppServices* Services) { installed = Services; }
