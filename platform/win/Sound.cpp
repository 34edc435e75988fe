#include "platform/win/Sound.h"

#include <atomic>

#include "platform/rtl/Files.h"
#include "platform/rtl/SharedLibrary.h"
#include "platform/win/SoundQt.h"

namespace win {
namespace {

std::atomic<TSoundDevice*> installed{nullptr};

// Plays nothing, as on a machine without audio output.
class SilentSoundDevice : public TSoundDevice {
 public:
  bool PlaySync(const std::string&) override { return false; }
  std::unique_ptr<TSoundPlayback> Open(const std::string&) override { return nullptr; }
};

// The sound module's device, opened on first use; the silent one when the
// module cannot be loaded.
TSoundDevice& MachineDevice() {
  static TSoundDevice& machine = []() -> TSoundDevice& {
    static const TSharedLibrary module(SoundModuleFileName);
    decltype(&TandrelSoundDevice) entry = nullptr;
    if (module.Bind(entry, "TandrelSoundDevice")) return *entry();
    static SilentSoundDevice silent;
    return silent;
  }();
  return machine;
}

TSoundDevice& Device() {
  TSoundDevice* device = installed.load();
  return device ? *device : MachineDevice();
}

// The native path of an existing file; '' otherwise.
std::string ExistingFile(const std::string& fileName) {
  if (fileName.empty() || !FileExists(fileName)) return "";
  return NativePath(fileName);
}

}  // namespace

void InstallSoundDevice(TSoundDevice* Device) { installed.store(Device); }

bool PlaySoundSync(const std::string& FileName) {
  const std::string file = ExistingFile(FileName);
  return !file.empty() && Device().PlaySync(file);
}

TMediaPlayer::TMediaPlayer(QObject* owner) : QObject(owner) {}

TMediaPlayer::~TMediaPlayer() = default;

bool TMediaPlayer::Open() {
  playback_.reset();
  playing_ = false;
  const std::string file = ExistingFile(fileName_);
  if (file.empty()) return false;
  playback_ = Device().Open(file);
  if (!playback_) return false;
  playback_->OnEnded = [this](bool successful) { Ended(successful); };
  return true;
}

void TMediaPlayer::Play() {
  if (!playback_) return;
  playing_ = true;
  playback_->Play();
}

void TMediaPlayer::Stop() {
  if (!playback_) return;
  playing_ = false;
  playback_->Stop();
}

void TMediaPlayer::Rewind() {
  if (playback_) playback_->Rewind();
}

bool TMediaPlayer::PlayAgainAfterCompletion(bool Successful) {
  if (!Successful || !Stopped() || !playback_) return false;
  Rewind();
  Play();
  return true;
}

void TMediaPlayer::Ended(bool successful) {
  playing_ = false;
  if (OnNotify) OnNotify(successful);
}

}  // namespace win
