/*
 * Implements the sound device on Qt Multimedia and exports it through one C function. PlaySync
 * runs a sound effect in a local event loop, with a time limit worked out from the WAVE header.
 * The media player's file and the window's control each wrap a QMediaPlayer, which reports by
 * signals: QtPlayback forwards them to OnEnded, while QtMediaControl only notes a failure and
 * works out its state when asked.
 */
#include "platform/win/SoundQt.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>

namespace win {
namespace {

// How long a sound may take to load, and to end after its length.
constexpr int LoadLimitMs = 3000;
constexpr int EndMarginMs = 2000;

QUrl FileUrl(const std::string& nativeFileName) {
  return QUrl::fromLocalFile(QString::fromStdString(nativeFileName));
}

uint32_t LittleEndian32(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  // The bytes are unsigned so that none is sign-extended, and the last is widened before the shift
  // so that its top bit fits. 44 AC 00 00 gives 44100.
  return b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24;
}

// The length of a RIFF WAVE file in milliseconds, from its format and data
// chunks; -1 when it is none.
int64_t WaveDurationMs(const std::string& nativeFileName) {
  std::ifstream in(nativeFileName, std::ios::binary);
  char header[12];
  if (!in.read(header, sizeof header) || std::string(header, 4) != "RIFF" || std::string(header + 8, 4) != "WAVE")
    return -1;
  uint32_t byteRate = 0;
  char chunk[8];
  // Walks the chunks until "data". The "fmt " chunk has to come before it, as it supplies the byte
  // rate; without one the result is -1.
  while (in.read(chunk, sizeof chunk)) {
    const std::string id(chunk, 4);
    const uint32_t size = LittleEndian32(chunk + 4);
    // 176400 bytes at 88200 bytes a second give 2000 ms. The product is 64 bits wide, since 32
    // would overflow from about 4.3 million bytes.
    if (id == "data") return byteRate ? int64_t(size) * 1000 / byteRate : -1;
    if (id == "fmt " && size >= 16) {
      char format[16];
      if (!in.read(format, sizeof format)) return -1;
      byteRate = LittleEndian32(format + 8);
      // Skips what is left of the chunk, and the pad byte that follows an odd size: a size of 18
      // leaves 2 bytes after the 16 read.
      in.seekg(size - sizeof format + (size & 1), std::ios::cur);
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return -1;
}

bool HasAudioOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

// A media player's file on Qt's media player. The Qt player is deleted
// later, so that it may be closed from one of its own notifications.
class QtPlayback : public TSoundPlayback {
 public:
  explicit QtPlayback(const std::string& nativeFileName) : player_(new QMediaPlayer) {
    // The player is the parent of the output and deletes it along with itself.
    player_->setAudioOutput(new QAudioOutput(player_));
    QObject::connect(player_, &QMediaPlayer::mediaStatusChanged, player_, [this](QMediaPlayer::MediaStatus status) {
      if (status == QMediaPlayer::EndOfMedia) Notify(true);
      if (status == QMediaPlayer::InvalidMedia) Notify(false);
    });
    QObject::connect(player_, &QMediaPlayer::errorOccurred, player_, [this] { Notify(false); });
    player_->setSource(FileUrl(nativeFileName));
  }
  ~QtPlayback() override {
    // Disconnected before stop, so that no signal from stopping reaches an object being destroyed.
    QObject::disconnect(player_, nullptr, nullptr, nullptr);
    player_->stop();
    player_->deleteLater();
  }

  void Play() override { player_->play(); }
  // Qt's stop would go back to the start; pause keeps the position, as TSoundPlayback asks.
  void Stop() override { player_->pause(); }
  void Rewind() override { player_->setPosition(0); }

 private:
  void Notify(bool successful) {
    // OnEnded is still empty while the constructor runs. The handler may destroy this object, so
    // no member may be used after the call.
    if (OnEnded) OnEnded(successful);
  }
  QMediaPlayer* player_;
};

// The media player control: Qt's player with its picture in a video widget.
class QtMediaControl : public TMediaControl {
 public:
  explicit QtMediaControl(QWidget* parent) : video_(new QVideoWidget(parent)), player_(new QMediaPlayer(video_)) {
    player_->setAudioOutput(new QAudioOutput(player_));
    player_->setVideoOutput(video_);
    // Remembered until the next SetURL or Play, so that State reports the error whatever the
    // player's status is by then.
    QObject::connect(player_, &QMediaPlayer::errorOccurred, video_, [this] { failed_ = true; });
  }
  ~QtMediaControl() override {
    player_->stop();
    // Deletes the player and its output too, as they hang below the widget. The control has to go
    // before its parent widget, which would otherwise delete video_ first.
    delete video_;
  }

  QWidget* Widget() override { return video_; }
  void SetURL(const std::string& source) override {
    failed_ = false;
    const QUrl url(QString::fromStdString(source));
    // The name is shown to the user, so a login or query in the address is left out.
    name_ = url.isLocalFile() ? url.fileName() : url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    player_->setSource(url);
  }
  void Play() override {
    failed_ = false;
    player_->play();
  }
  void Stop() override { player_->stop(); }

  TState State() const override {
    const QMediaPlayer::MediaStatus status = player_->mediaStatus();
    // The order matters: failure wins over everything, and loading or buffering is tested before
    // the playback state, which can already be playing while data is awaited.
    if (failed_ || status == QMediaPlayer::InvalidMedia) return TState::Failed;
    if (status == QMediaPlayer::LoadingMedia) return TState::Connecting;
    if (status == QMediaPlayer::StalledMedia || status == QMediaPlayer::BufferingMedia) return TState::Buffering;
    switch (player_->playbackState()) {
      case QMediaPlayer::PlayingState:
        return TState::Playing;
      case QMediaPlayer::PausedState:
        return TState::Paused;
      default:
        return TState::Stopped;
    }
  }
  std::string SourceName() const override { return name_.toStdString(); }

 private:
  // Declared before player_, which is constructed with it as parent.
  QVideoWidget* video_;
  QMediaPlayer* player_;
  QString name_;
  bool failed_ = false;
};

class QtSoundDevice : public TSoundDevice {
 public:
  // A sound effect played in an event loop of the calling thread, bounded
  // by the file's length.
  bool PlaySync(const std::string& nativeFileName) override {
    // Also the format check: a file that is not a readable WAVE is refused before any audio is
    // touched.
    const int64_t durationMs = WaveDurationMs(nativeFileName);
    if (durationMs < 0 || !HasAudioOutput()) return false;
    QEventLoop loop;
    QSoundEffect effect(QMediaDevices::defaultAudioOutput());
    bool started = false, played = false;
    // Moves the play one step on: starts it once when loaded, and ends the loop when it has
    // stopped or failed. It runs on either signal, so started keeps a second Ready from playing
    // again.
    auto advance = [&] {
      if (effect.status() == QSoundEffect::Error) {
        loop.quit();
      } else if (!started && effect.status() == QSoundEffect::Ready) {
        started = true;
        effect.play();
      } else if (started && !effect.isPlaying()) {
        played = true;
        loop.quit();
      }
    };
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, advance);
    QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, advance);
    // A sound of 1500 ms gets 3000 + 1500 + 2000 = 6500 ms. When the timer fires first, played is
    // still false and so is the result.
    const int64_t limitMs = LoadLimitMs + durationMs + EndMarginMs;
    QTimer::singleShot(static_cast<int>(std::min<int64_t>(limitMs, INT_MAX)), &loop, &QEventLoop::quit);
    effect.setSource(FileUrl(nativeFileName));
    // Covers an effect that is ready or has failed already, for which no further signal might
    // come.
    advance();
    // A quit before exec has no effect, so a play that is already over must not enter the loop,
    // where it would wait for the timer.
    if (!played && effect.status() != QSoundEffect::Error) loop.exec();
    return played;
  }

  std::unique_ptr<TSoundPlayback> Open(const std::string& nativeFileName) override {
    if (!HasAudioOutput()) return nullptr;
    // Returned before the file has loaded; a file that turns out unplayable is reported later
    // through OnEnded with false.
    return std::make_unique<QtPlayback>(nativeFileName);
  }

  std::unique_ptr<TMediaControl> OpenControl(QWidget* parent) override {
    // Made even without an audio output, unlike Open, as the control can still show a picture.
    return std::make_unique<QtMediaControl>(parent);
  }
};

}  // namespace
}  // namespace win

// C linkage keeps the plain name under which MachineDevice looks the function up. The device
// belongs to this module; callers must not delete it.
extern "C" win::TSoundDevice* TandrelSoundDevice() {
  static win::QtSoundDevice device;
  return &device;
}
