#pragma once
// Sound files: one played to its end on the calling thread, and the media
// player that the main window keeps for the reminder sound. Both reach the
// sound device, which tests replace with a recording one, so no test makes a
// sound. File names are the system's (GBK, '/' or '\'), found through
// NativePath; the device gets the native path of an existing file.
#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace win {

// One opened file of a media player, used on the GUI thread.
class TSoundPlayback {
 public:
  virtual ~TSoundPlayback() = default;
  virtual void Play() = 0;    // from the current position
  virtual void Stop() = 0;    // keeps the position
  virtual void Rewind() = 0;  // back to the start
  // Set by the player: called when a play ends by itself, true when the file
  // played to its end, false when playing it failed.
  std::function<void(bool Successful)> OnEnded;
};

// The media player control of a window: one address at a time, its picture
// (if any) in Widget, its sound on the device's output.
class TMediaControl {
 public:
  virtual ~TMediaControl() = default;
  virtual QWidget* Widget() = 0;
  // A source as MediaSource gives it.
  virtual void SetURL(const std::string& Source) = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  enum class TState { Connecting, Buffering, Playing, Paused, Stopped, Failed };
  virtual TState State() const = 0;
  // The file name, or the address without query, of the source (UTF-8).
  virtual std::string SourceName() const = 0;
};

// What Control does now, as the player's status line (GBK): "正在连接...",
// "正在缓冲...", "正在播放: " + the source's name, "已暂停", "已停止",
// "无法播放".
std::string MediaStatusText(const TMediaControl& Control);

class TSoundDevice {
 public:
  virtual ~TSoundDevice() = default;
  // Plays the file to its end on the calling thread (any thread); false when
  // it cannot be played.
  virtual bool PlaySync(const std::string& NativeFileName) = 0;
  // The file opened for a media player; nullptr when it cannot be played.
  virtual std::unique_ptr<TSoundPlayback> Open(const std::string& NativeFileName) = 0;
  // The media player control for a window, inside Parent; nullptr when the
  // device has none.
  virtual std::unique_ptr<TMediaControl> OpenControl(QWidget*) { return nullptr; }
};

// nullptr goes back to the machine's own device.
void InstallSoundDevice(TSoundDevice* Device);

// Plays a sound file to its end and returns; false at once when the file is
// missing, cannot be played or there is no audio output. Never waits much
// longer than the sound lasts.
bool PlaySoundSync(const std::string& FileName);

// What the media player control plays of Address: an http, https or RTSP
// address (as it stands), or an existing file (a file URL of its native
// path). '' for anything else: other schemes, missing files, folders.
std::string MediaSource(const std::string& Address);

// The media player control of the machine's device (loading the sound
// module), nullptr when there is none.
std::unique_ptr<TMediaControl> OpenMediaControl(QWidget* Parent);

// The media player of a window: one file at a time, opened, played, stopped,
// rewound. Playing never loops by itself; OnNotify tells the owner how a play
// ended.
class TMediaPlayer : public QObject {
  Q_OBJECT
 public:
  explicit TMediaPlayer(QObject* owner = nullptr);
  ~TMediaPlayer() override;

  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& FileName) { fileName_ = FileName; }
  // Closes what is open and opens FileName, stopped at its start; false when
  // the file is missing or cannot be played.
  bool Open();
  // Play, Stop and Rewind do nothing while no file is open.
  void Play();
  void Stop();
  void Rewind();
  // True while not playing, also when no file is open.
  bool Stopped() const { return !playing_; }

  // Called when a play ends by itself: Successful when the file played to its
  // end (the player is then stopped), false when playing it failed.
  std::function<void(bool Successful)> OnNotify;

  // For an OnNotify handler that loops: after a successful completion while
  // stopped, plays the file again from its start; true when it did.
  bool PlayAgainAfterCompletion(bool Successful);

 private:
  void Ended(bool successful);

  std::string fileName_;
  std::unique_ptr<TSoundPlayback> playback_;
  bool playing_ = false;
};

}  // namespace win
