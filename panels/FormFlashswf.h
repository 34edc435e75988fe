#pragma once
// The Flash window: a borderless window on top playing one Flash movie in
// the web view's movie player, networking off. A movie is a file (served
// from its folder) or an http(s) address (fetched first, then played from
// a folder of the window's own). One at a time; FrmFlash holds it while it
// is open.
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "panels/FormWebWindow.h"

class TFrmFlash : public TFrmWebWindow {
  Q_OBJECT
 public:
  TFrmFlash(int Left, int Top, int Width, int Height, const std::string& MovieFile);
  ~TFrmFlash() override;

  // Plays Movie: an existing file or an http(s) address; anything else
  // shows nothing.
  void Play(const std::string& Movie);
  void StopPlay();

  vcl::TWebView* ShockwaveFlash1;
  std::string Movie;

 protected:
  // Plays Movie.
  void FirstShown() override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  void Fetched(uint64_t Ticket, const std::string& Body);
  std::unique_ptr<QTemporaryDir> fetched_;
  std::jthread fetch_;
  uint64_t ticket_ = 0;
};

extern TFrmFlash* FrmFlash;

// A movie is at most this large.
inline constexpr int64_t kMaxMovieBytes = 32 << 20;

// Shows MovieFile playing in the Flash window: an open one is raised and
// switched to it; otherwise one is made at the rectangle. Always true.
bool ShowFlashWindow(int Left, int Top, int Width, int Height, const std::string& MovieFile);
// Stops and closes the Flash window, when there is one.
void CloseFlashWindow();
// The panels' Flash commands on this window: a movie file is played only
// when it lies inside the panel's skin folder; an open window of another
// skin file is closed first.
void InstallFlashHooks();
