#pragma once
// The media pop-up: a borderless window on top that plays one stream or
// file with the media player control, and a status line below it. One at a
// time; FormWMPPlay holds it while it is open.
#include <QWidget>
#include <memory>
#include <string>

#include "platform/win/Sound.h"

class QLabel;
namespace vcl {
class TTimer;
}

class TFormWMPPlay : public QWidget {
  Q_OBJECT
 public:
  TFormWMPPlay(int Left, int Top, int Width, int Height, const std::string& URL);
  ~TFormWMPPlay() override;

  // The player takes URL, plays it and the status timer starts. An address
  // the player does not play shows "无法播放".
  void Play(const std::string& URL);
  // The player stops; the window stays.
  void Stop();
  // The window takes Width x Height and its player is shown again.
  void Stretch(int Width, int Height);

  // Every 2000 ms while playing: the player's status in the status line.
  void Timer1Timer();

  QWidget* WindowsMediaPlayer1;  // the control's place
  QLabel* Label1;                // the status line
  vcl::TTimer* Timer1;
  std::string URL;

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void Layout();
  std::unique_ptr<win::TMediaControl> player_;
  bool shown_ = false;
};

extern TFormWMPPlay* FormWMPPlay;

// The status line's text for the player's status: a blank, then the status,
// or only "正在播放" when it holds that.
std::string MediaStatusLine(const std::string& Status);

// Shows URL playing in the media pop-up: an open one is brought to the top
// and switched to URL where it stands; otherwise one is made at the
// rectangle. Always true.
bool ShowMediaPlayerWindow(int Left, int Top, int Width, int Height, const std::string& URL);
// Stops and closes the media pop-up, when there is one.
void CloseMediaPlayerWindow();
// The panels' media commands on this pop-up: one that belongs to another
// skin file is closed before it shows a stream.
void InstallMediaPlayerHooks();

// The TV channel's stream when netTV.ini has none: the main setting
// [system] "DefaultTVURL", this when it is not set.
inline constexpr char kDefaultTVURL[] =
    "https://download.blender.org/peach/bigbuckbunny_movies/BigBuckBunny_320x180.mp4";
