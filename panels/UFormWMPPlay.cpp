/*
 * Runs a media popup that the panels reach through g_PanelHooks. The global FormWMPPlay holds the
 * open window, and a further request reuses it with a new URL. Playback begins at the first show
 * event, and a timer then copies the player's status to the label under the picture every two
 * seconds.
 */
#include "panels/UFormWMPPlay.h"

#include <QCloseEvent>
#include <QLabel>

#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Timer.h"

TFormWMPPlay* FormWMPPlay = nullptr;

namespace {

constexpr int kStatusHeight = 11;
const char kPlaying[] = "正在播放";

}  // namespace

// A status that contains the playing text is cut down to just that; others stay whole. Both get a
// leading space.
std::string MediaStatusLine(const std::string& Status) {
  return " " + (Status.find(kPlaying) != std::string::npos ? std::string(kPlaying) : Status);
}

TFormWMPPlay::TFormWMPPlay(int Left, int Top, int Width, int Height, const std::string& URL)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      Label1(new QLabel(this)),
      Timer1(new vcl::TTimer(this, 2000, false)),
      URL(URL),
      player_(win::OpenMediaControl(this)) {
  setObjectName(QStringLiteral("FormWMPPlay"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Without a media control a plain widget takes its place, so Layout and Stretch need no null
  // test.
  WindowsMediaPlayer1 = player_ ? player_->Widget() : new QWidget(this);
  WindowsMediaPlayer1->setObjectName(QStringLiteral("WindowsMediaPlayer1"));
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont font(QStringLiteral("SimSun"));
  font.setPixelSize(12);
  Label1->setFont(font);
  Label1->setStyleSheet(QStringLiteral("color: lime;"));
  Label1->setText(ToQ(" 正在连接"));
  Timer1->OnTimer = [this] { Timer1Timer(); };
  setGeometry(Left, Top, Width, Height);
  Layout();
}

TFormWMPPlay::~TFormWMPPlay() {
  if (FormWMPPlay == this) FormWMPPlay = nullptr;
}

void TFormWMPPlay::Layout() {
  // A window of 200 gives 189 to the player and 11 to the status line; one of 8 gives all 8 to the
  // status line.
  const int status = std::min(kStatusHeight, height());
  WindowsMediaPlayer1->setGeometry(0, 0, width(), height() - status);
  Label1->setGeometry(0, height() - status, width(), status);
}

void TFormWMPPlay::resizeEvent(QResizeEvent*) { Layout(); }

void TFormWMPPlay::showEvent(QShowEvent*) {
  if (shown_) return;
  shown_ = true;
  Play(URL);
}

void TFormWMPPlay::closeEvent(QCloseEvent* Event) {
  Timer1->SetEnabled(false);
  Stop();
  Event->accept();
}

void TFormWMPPlay::Play(const std::string& Url) {
  URL = Url;
  const std::string source = win::MediaSource(Url);
  if (!player_ || source.empty()) {
    // The timer is stopped so that the next tick does not overwrite the failure text.
    Timer1->SetEnabled(false);
    Label1->setText(ToQ(MediaStatusLine("无法播放")));
    return;
  }
  player_->SetURL(source);
  player_->Play();
  Timer1->SetEnabled(true);
}

void TFormWMPPlay::Stop() {
  if (player_) player_->Stop();
}

void TFormWMPPlay::Stretch(int Width, int Height) {
  resize(Width, Height);
  WindowsMediaPlayer1->show();
}

void TFormWMPPlay::Timer1Timer() {
  if (player_) Label1->setText(ToQ(MediaStatusLine(win::MediaStatusText(*player_))));
}

bool ShowMediaPlayerWindow(int Left, int Top, int Width, int Height, const std::string& URL) {
  // An open window keeps its place and size; only the URL is taken over.
  if (FormWMPPlay) {
    FormWMPPlay->raise();
    FormWMPPlay->Play(URL);
  } else {
    FormWMPPlay = new TFormWMPPlay(Left, Top, Width, Height, URL);
    FormWMPPlay->show();
    FormWMPPlay->raise();
  }
  return true;
}

void CloseMediaPlayerWindow() {
  if (!FormWMPPlay) return;
  TFormWMPPlay* form = FormWMPPlay;
  // Cleared before close, which also deletes the window, so nothing called meanwhile finds it
  // through the global.
  FormWMPPlay = nullptr;
  form->close();
}

void InstallMediaPlayerHooks() {
  g_PanelHooks.ShowMediaPopup = [](const std::string& SkinFile, const std::string& Url, int X, int Y, int Width,
                                   int Height) {
    // Another skin's popup is closed first, so the new one opens at its own rectangle.
    if (FormWMPPlay && g_MediaSkinFile != SkinFile) CloseMediaPlayerWindow();
    g_MediaSkinFile = SkinFile;
    ShowMediaPlayerWindow(X, Y, Width, Height, Url);
  };
  g_PanelHooks.StopMediaPopup = [] {
    if (FormWMPPlay) FormWMPPlay->Stop();
  };
  g_PanelHooks.StretchMediaPopup = [](int Width, int Height) {
    if (FormWMPPlay) FormWMPPlay->Stretch(Width, Height);
  };
}
