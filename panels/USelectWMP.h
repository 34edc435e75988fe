#pragma once
// The stream picker: the stations of "radio.ini" in a list, one chosen by a
// double-click. Modal; FrmSelectWMP holds it while it runs.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Sound.h"

class QListWidget;

// The stream chosen last, read by the panels' radio commands.
extern std::string g_MediaStreamUrl;

// A section of "radio.ini" without "URL" plays the main setting [system]
// "DefaultRadioURL", this when it is not set.
inline constexpr char kDefaultRadioURL[] = "http://stream.live.vc.bbcmedia.co.uk/bbc_world_service";
std::string DefaultRadioURL();

struct TMediaStream {
  std::string Name, URL;
};
// The stations of IniFile in file order; none when it is missing.
std::vector<TMediaStream> ReadMediaStreams(const std::string& IniFile);

class TFrmSelectWMP : public QDialog {
  Q_OBJECT
 public:
  TFrmSelectWMP(const std::string& SkinFile, const std::string& CurrentName);
  ~TFrmSelectWMP() override;

  // The entry Index chosen: its name to [Item0] "Text" of the skin file, its
  // address to g_MediaStreamUrl, and the picker closes. Nothing for no entry.
  void ListBox1DblClick(int Index);

  QListWidget* ListBox1;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  std::string skinFile_, currentName_;
  std::vector<TMediaStream> streams_;
};

extern TFrmSelectWMP* FrmSelectWMP;

// Runs the picker with its right edge at X and its top at Y, for the panel of
// SkinFile whose station is CurrentName; an open picker is only raised.
// Always false: g_MediaStreamUrl tells whether a station was chosen.
bool SelectMediaStream(int X, int Y, const std::string& SkinFile, const std::string& CurrentName);
// The panels' radio picker commands on this picker.
void InstallStreamPickerHooks();

// The radio: a hidden media player inside its owner window that plays the
// panels' radio streams.
class TRadioPlayer : public QWidget {
  Q_OBJECT
 public:
  explicit TRadioPlayer(QWidget* Owner);
  ~TRadioPlayer() override;

  // Plays Url (an address or a file); false when the player cannot play it.
  bool Play(const std::string& Url);
  void Stop();
  // What the player does now, as its status line gives it ("已停止" before
  // the first stream).
  std::string Status() const;

 private:
  std::unique_ptr<win::TMediaControl> player_;
};
// The panels' radio commands on a radio player that Owner (the main window)
// holds from now on; they do nothing once Owner is gone.
void InstallRadioHooks(QWidget* Owner);
