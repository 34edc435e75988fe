/*
 * Lets the user pick a radio station from an ini file and plays streams through a hidden media
 * control. A double-click stores the station name in the skin file and the address in
 * g_MediaStreamUrl, and the PickStream hook learns of the choice by comparing that global before
 * and after the modal run. The two Install functions connect all this to g_PanelHooks, which is
 * how the panels reach it. The player keeps its control from the first stream it can open.
 */
#include "panels/USelectWMP.h"

#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkGlobals.h"

std::string g_MediaStreamUrl;
TFrmSelectWMP* FrmSelectWMP = nullptr;

namespace {
constexpr int kWidth = 160, kHeight = 220;
}

std::string DefaultRadioURL() {
  return win::TIniFile(g_IniFile).ReadString("system", "DefaultRadioURL", kDefaultRadioURL);
}

std::vector<TMediaStream> ReadMediaStreams(const std::string& IniFile) {
  std::vector<TMediaStream> streams;
  if (IniFile.empty() || !FileExists(IniFile)) return streams;
  const win::TIniFile ini(IniFile);
  TStringList sections;
  ini.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    const std::string url = ini.ReadString(sections[i], "URL", "");
    // The default comes from the main settings file, not from IniFile, and is read afresh for each
    // station that lacks an address.
    streams.push_back({sections[i], url.empty() ? DefaultRadioURL() : url});
  }
  return streams;
}

TFrmSelectWMP::TFrmSelectWMP(const std::string& SkinFile, const std::string& CurrentName)
    : QDialog(nullptr, Qt::FramelessWindowHint),
      ListBox1(new QListWidget(this)),
      skinFile_(SkinFile),
      currentName_(CurrentName) {
  setObjectName(QStringLiteral("FrmSelectWMP"));
  setModal(true);
  resize(kWidth, kHeight);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  QFont font(QStringLiteral("SimSun"));
  font.setPixelSize(12);
  ListBox1->setFont(font);
  ListBox1->setToolTip(ToQ("双击选择"));
  ListBox1->setUniformItemSizes(true);
  ListBox1->setStyleSheet(QStringLiteral("QListWidget::item { height: 12px; padding: 0px; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ListBox1);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* Item) { ListBox1DblClick(ListBox1->row(Item)); });
}

TFrmSelectWMP::~TFrmSelectWMP() {
  if (FrmSelectWMP == this) FrmSelectWMP = nullptr;
}

void TFrmSelectWMP::showEvent(QShowEvent*) {
  // A filled list is kept when the dialog is shown again, and with it the match between list rows
  // and streams_ indexes that ListBox1DblClick relies on.
  if (ListBox1->count() > 0) return;
  streams_ = ReadMediaStreams(g_RadioIniFile);
  for (const TMediaStream& stream : streams_) ListBox1->addItem(ToQ(stream.Name));
  // An empty current name selects nothing. When two sections share the name, the later one ends up
  // selected.
  for (size_t i = 0; i < streams_.size() && !currentName_.empty(); ++i)
    if (streams_[i].Name == currentName_) ListBox1->setCurrentRow(static_cast<int>(i));
}

void TFrmSelectWMP::ListBox1DblClick(int Index) {
  if (Index < 0 || Index >= static_cast<int>(streams_.size())) return;
  win::TIniFile(skinFile_).WriteString("Item0", "Text", streams_[Index].Name);
  g_MediaStreamUrl = streams_[Index].URL;
  accept();
}

bool SelectMediaStream(int X, int Y, const std::string& SkinFile, const std::string& CurrentName) {
  if (FrmSelectWMP) {
    FrmSelectWMP->raise();
    return false;
  }
  // The picker lives on the stack and exec() blocks until it closes. Its destructor then clears
  // FrmSelectWMP, so the next call can open a new one.
  TFrmSelectWMP picker(SkinFile, CurrentName);
  FrmSelectWMP = &picker;
  picker.move(X - picker.width(), Y);
  picker.exec();
  return false;
}

void InstallStreamPickerHooks() {
  g_PanelHooks.StreamPickerOpen = [] { return FrmSelectWMP != nullptr; };
  g_PanelHooks.CloseStreamPicker = [] {
    if (FrmSelectWMP) FrmSelectWMP->reject();
  };
  g_PanelHooks.PickStream = [](int X, int Y, const std::string& SkinFile, const std::string& Station,
                               std::string& Url) {
    // The result tells whether the address changed, not whether a station was clicked: picking the
    // station that already plays, or another with the same address, gives false although the skin
    // file was written.
    const std::string before = g_MediaStreamUrl;
    SelectMediaStream(X, Y, SkinFile, Station);
    Url = g_MediaStreamUrl;
    return Url != before;
  };
}

TRadioPlayer::TRadioPlayer(QWidget* Owner) : QWidget(Owner) {
  setObjectName(QStringLiteral("RadioPlayer"));
  hide();
}

TRadioPlayer::~TRadioPlayer() = default;

bool TRadioPlayer::Play(const std::string& Url) {
  const std::string source = win::MediaSource(Url);
  if (source.empty()) return false;
  // The media module loads with the first stream.
  if (!player_) player_ = win::OpenMediaControl(this);
  // A control that could not be opened leaves player_ empty, so the next Play tries again.
  if (!player_) return false;
  player_->SetURL(source);
  player_->Play();
  return true;
}

void TRadioPlayer::Stop() {
  if (player_) player_->Stop();
}

std::string TRadioPlayer::Status() const { return player_ ? win::MediaStatusText(*player_) : "已停止"; }

void InstallRadioHooks(QWidget* Owner) {
  // A second install for the same owner takes up the player it already has, so two radios never
  // play side by side in one window.
  TRadioPlayer* held = Owner->findChild<TRadioPlayer*>(QString(), Qt::FindDirectChildrenOnly);
  // The owner deletes the player as its child. QPointer then turns null, which keeps the stored
  // hooks from calling into a freed object.
  const QPointer<TRadioPlayer> radio(held ? held : new TRadioPlayer(Owner));
  g_PanelHooks.PlayRadio = [radio](const std::string&, const std::string& Url) {
    if (radio) radio->Play(Url);
  };
  g_PanelHooks.StopRadio = [radio] {
    if (radio) radio->Stop();
  };
}
