/*
 * Passes sound requests to a sound device and keeps the state of the media player. Device returns
 * the installed device or else the machine's own, which comes from a shared library loaded on
 * first use. File names become native paths of existing files before a device sees them.
 * TMediaPlayer owns one playback made by the device: Open has to succeed before the other calls do
 * anything, and the end of a play comes back through OnEnded to Ended and on to the owner's
 * OnNotify.
 */
#include "platform/win/Sound.h"

#include <QUrl>
#include <atomic>

#include "platform/rtl/Files.h"
#include "platform/rtl/SharedLibrary.h"
#include "platform/rtl/Text.h"
#include "platform/win/SoundQt.h"

namespace win {
namespace {

// Not owned: whoever installs a device keeps it alive while it is in use. Atomic because
// PlaySoundSync may run on another thread.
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
  // Runs once, even with several threads calling. The outcome is final: after a failed load the
  // silent device stays and the library is not tried again.
  static TSoundDevice& machine = []() -> TSoundDevice& {
    // Static, because the device's code lives in the library, which must stay loaded as long as
    // the device is used.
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

std::string MediaSource(const std::string& Address) {
  const QUrl url(ToQ(Address));
  const QString scheme = url.scheme().toLower();
  static const QStringList streams = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtsp"),
                                      QStringLiteral("rtsps"), QStringLiteral("rtspt"), QStringLiteral("rtspu")};
  // A stream needs a host; "http:" alone falls through to the scheme test below and gives ''.
  if (url.isValid() && !url.host().isEmpty() && streams.contains(scheme))
    return FromQ(url.toString(QUrl::FullyEncoded));
  // One letter before ':' is a drive, not a scheme.
  if (scheme.size() > 1) return "";
  const std::string file = ExistingFile(Address);
  return file.empty() ? "" : FromQ(QUrl::fromLocalFile(QString::fromStdString(file)).toString(QUrl::FullyEncoded));
}

std::string MediaStatusText(const TMediaControl& Control) {
  switch (Control.State()) {
    case TMediaControl::TState::Connecting:
      return "正在连接...";
    case TMediaControl::TState::Buffering:
      return "正在缓冲...";
    case TMediaControl::TState::Playing:
      return "正在播放: " + Utf8ToGbk(Control.SourceName());
    case TMediaControl::TState::Paused:
      return "已暂停";
    case TMediaControl::TState::Stopped:
      return "已停止";
    case TMediaControl::TState::Failed:
      break;
  }
  return "无法播放";
}

std::unique_ptr<TMediaControl> OpenMediaControl(QWidget* Parent) { return Device().OpenControl(Parent); }

void InstallSoundDevice(TSoundDevice* Device) { installed.store(Device); }

bool PlaySoundSync(const std::string& FileName) {
  const std::string file = ExistingFile(FileName);
  return !file.empty() && Device().PlaySync(file);
}

TMediaPlayer::TMediaPlayer(QObject* owner) : QObject(owner) {}

TMediaPlayer::~TMediaPlayer() = default;

bool TMediaPlayer::Open() {
  // The old file is closed first, so after a failure nothing is open. A name given to SetFileName
  // takes effect only here.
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
  // Set before the device is called: if the play ended within that call, Ended's false would
  // otherwise be overwritten.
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
  // Stopped() is false if the handler has already started a new play, which is then left alone.
  if (!Successful || !Stopped() || !playback_) return false;
  Rewind();
  Play();
  return true;
}

void TMediaPlayer::Ended(bool successful) {
  // Cleared before OnNotify, so that a handler calling PlayAgainAfterCompletion finds the player
  // stopped.
  playing_ = false;
  if (OnNotify) OnNotify(successful);
}

}  // namespace win
