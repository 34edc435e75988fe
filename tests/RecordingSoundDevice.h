#pragma once
// A sound device that plays nothing and records what it is asked to play:
// files played to their end (from any thread) and the calls of the media
// players' playbacks. It installs itself for its lifetime. Thread-safe.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/win/Sound.h"

class TRecordingSoundDevice : public win::TSoundDevice {
 public:
  TRecordingSoundDevice() { win::InstallSoundDevice(this); }
  ~TRecordingSoundDevice() override { win::InstallSoundDevice(nullptr); }

  // A file's name without its folder and extension ("/a/b/t08.wav" is "t08").
  static std::string SoundName(const std::string& fileName) {
    const std::string name = fileName.substr(fileName.find_last_of('/') + 1);
    return name.substr(0, name.rfind('.'));
  }

  // What PlaySync and Open answer from now on.
  void SetPlayable(bool playable) {
    std::lock_guard lock(mutex_);
    playable_ = playable;
  }

  // The files played to their end, in order (native paths), and their names.
  std::vector<std::string> SyncPlayed() const {
    std::lock_guard lock(mutex_);
    return syncPlayed_;
  }
  std::vector<std::string> SyncPlayedNames() const {
    std::vector<std::string> names;
    for (const std::string& file : SyncPlayed()) names.push_back(SoundName(file));
    return names;
  }
  // Waits until count files have been played to their end; true when they have.
  bool WaitForSyncPlays(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return syncPlayed_.size() >= count; });
  }
  // While held, each synchronous play is recorded and then waits for Release.
  void Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }

  // What the media players' playbacks were asked, in order: "open FILE",
  // "play FILE", "stop FILE", "rewind FILE", "close FILE" (native paths).
  std::vector<std::string> PlayerCalls() const {
    std::lock_guard lock(mutex_);
    return playerCalls_;
  }
  // Each playback now playing ends, as if its file had played to its end
  // (or, with successful false, as if playing it had failed). GUI thread.
  void FinishPlayback(bool successful = true) {
    std::vector<Playback*> ending;
    {
      std::lock_guard lock(mutex_);
      for (Playback* playback : playbacks_)
        if (playback->playing) ending.push_back(playback);
    }
    for (Playback* playback : ending) {
      {
        std::lock_guard lock(mutex_);
        if (!playbacks_.count(playback)) continue;  // closed by an earlier notification
        playback->playing = false;
      }
      if (playback->OnEnded) playback->OnEnded(successful);
    }
  }

  bool PlaySync(const std::string& NativeFileName) override {
    std::unique_lock lock(mutex_);
    syncPlayed_.push_back(NativeFileName);
    changed_.notify_all();
    changed_.wait(lock, [&] { return !held_; });
    return playable_;
  }

  std::unique_ptr<win::TSoundPlayback> Open(const std::string& NativeFileName) override {
    std::lock_guard lock(mutex_);
    if (!playable_) return nullptr;
    playerCalls_.push_back("open " + NativeFileName);
    auto playback = std::make_unique<Playback>(*this, NativeFileName);
    playbacks_.insert(playback.get());
    return playback;
  }

 private:
  struct Playback : win::TSoundPlayback {
    Playback(TRecordingSoundDevice& device, std::string file) : device(device), file(std::move(file)) {}
    ~Playback() override {
      std::lock_guard lock(device.mutex_);
      device.playbacks_.erase(this);
      device.playerCalls_.push_back("close " + file);
    }
    void Play() override { Call("play", true); }
    void Stop() override { Call("stop", false); }
    void Rewind() override { Call("rewind", std::nullopt); }
    void Call(const char* what, std::optional<bool> nowPlaying) {
      std::lock_guard lock(device.mutex_);
      device.playerCalls_.push_back(what + (" " + file));
      if (nowPlaying) playing = *nowPlaying;
    }

    TRecordingSoundDevice& device;
    const std::string file;
    bool playing = false;
  };

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> syncPlayed_, playerCalls_;
  std::set<Playback*> playbacks_;
  bool playable_ = true;
  bool held_ = false;
};
