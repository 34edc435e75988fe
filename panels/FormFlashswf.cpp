/*
 * Plays one Flash movie at a time in the window held by FrmFlash. Play hands a local file straight
 * to the web view, while a web address is fetched first and Fetched plays its body from a
 * temporary folder. A ticket ties each reply to the Play call that asked for it. The hooks bring
 * the panels' commands here and record skin and movie in the globals.
 */
#include "panels/FormFlashswf.h"

#include <QCloseEvent>

#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "platform/net/Http.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/WebView.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkGlobals.h"

TFrmFlash* FrmFlash = nullptr;

namespace {
constexpr uint8_t kLogError = 3;
}

TFrmFlash::TFrmFlash(int Left, int Top, int Width, int Height, const std::string& MovieFile)
    : TFrmWebWindow("FrmFlash", "ShockwaveFlash1", Qt::WindowStaysOnTopHint, Left, Top, Width, Height),
      ShockwaveFlash1(WebView()),
      Movie(MovieFile) {
  setAttribute(Qt::WA_DeleteOnClose);
}

TFrmFlash::~TFrmFlash() {
  // FrmFlash may be null or name a newer window by now, because CloseFlashWindow clears it before
  // this deferred destruction.
  if (FrmFlash == this) FrmFlash = nullptr;
}

void TFrmFlash::FirstShown() { Play(Movie); }

void TFrmFlash::closeEvent(QCloseEvent* Event) {
  StopPlay();
  Event->accept();
}

void TFrmFlash::Play(const std::string& NewMovie) {
  Movie = NewMovie;
  // Raised before a fetch starts, so a late reply fails the test in Fetched: with ticket_ at 2, a
  // body carrying 1 is dropped.
  ++ticket_;
  fetch_ = {};  // a fetch still running is given up
  if (vcl::IsWebAddress(Movie)) {
    net::THttpRequest request;
    request.Url = Movie;
    request.MaxReplyBytes = kMaxMovieBytes;
    request.TimeoutMs = 60000;
    fetch_ = StartHTTPGet(std::move(request), this,
                          [this, ticket = ticket_](const std::string& Body) { Fetched(ticket, Body); });
  } else if (FileExists(Movie)) {
    ShockwaveFlash1->PlayMovie(ExtractFilePath(Movie), ExtractFileName(Movie));
  } else {
    LogMessage("Flash movie refused, neither a file nor a web address: " + Movie, kLogError);
    ShockwaveFlash1->Navigate("about:blank");
  }
}

void TFrmFlash::Fetched(uint64_t Ticket, const std::string& Body) {
  if (Ticket != ticket_) return;
  if (Body.empty()) {
    LogMessage("Flash movie not fetched: " + Movie, kLogError);
    return;
  }
  // Replacing the holder removes the previous movie's folder.
  fetched_ = std::make_unique<QTemporaryDir>();
  const std::string folder = fetched_->path().toStdString() + "/";
  try {
    WriteFileAtomic(folder + "movie.swf", Body);
  } catch (const std::exception&) {
    return;
  }
  ShockwaveFlash1->PlayMovie(folder, "movie.swf");
}

void TFrmFlash::StopPlay() { ShockwaveFlash1->StopMovie(); }

bool ShowFlashWindow(int Left, int Top, int Width, int Height, const std::string& MovieFile) {
  if (FrmFlash) {
    FrmFlash->raise();
    FrmFlash->Play(MovieFile);
  } else {
    FrmFlash = new TFrmFlash(Left, Top, Width, Height, MovieFile);
    FrmFlash->show();
    FrmFlash->raise();
  }
  return true;
}

void CloseFlashWindow() {
  if (!FrmFlash) return;
  TFrmFlash* form = FrmFlash;
  FrmFlash = nullptr;
  form->close();
}

void InstallFlashHooks() {
  g_PanelHooks.PlayFlash = [](const std::string& SkinFile, const std::string& Movie, int X, int Y, int Width,
                              int Height) {
    std::string movie = Movie;
    if (!vcl::IsWebAddress(movie)) movie = ConfinedFileName(ExtractFilePath(SkinFile), Movie);
    // Compared before g_FlashSkinFile is overwritten below; afterwards the two names would always
    // match.
    if (FrmFlash && g_FlashSkinFile != SkinFile) CloseFlashWindow();
    g_FlashSkinFile = SkinFile;
    g_FlashMovie = movie;
    ShowFlashWindow(X, Y, Width, Height, movie);
  };
  g_PanelHooks.StopFlash = [] {
    if (FrmFlash) FrmFlash->StopPlay();
  };
}
