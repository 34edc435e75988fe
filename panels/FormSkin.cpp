/*
 * Opens, loads, switches and closes the skin panels, each built from a skin's ini file. OpenSkin
 * resolves the name, checks the size, finds or adds the panel in g_SkinsList, loads its state, and
 * has InitSkin turn the file's sections into items before the panel is drawn and shown. The list
 * and the sections of g_SkinIniFile share one key, which SkinKeyOf makes from the path.
 * SwitchSkinForm carries a section over to another key; CloseSkin undocks and removes a panel.
 * Items owns the items, while Buttons and EventItem only point into it.
 */
#include "panels/FormSkin.h"

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <exception>

#include "panels/FormSidebar.h"
#include "panels/uItemEdit.h"
#include "panels/uItemMemoEdit.h"
#include "panels/uPanelGlobals.h"
#include "panels/uSkinFile.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/script/Script.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkFileUtils.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"

std::string g_FindRectSection;
TRectRec g_FlashRect;

// Gives the resolved path when Url names an existing file of the skin. Anything else comes back
// unchanged, so a web address passes through, and so does the name of a missing file.
std::string FlashMovieOf(const std::string& SkinPath, const std::string& Url) {
  const std::string file = Url.empty() ? "" : ResolveSkinFile(SkinPath, Url);
  return !file.empty() && FileExists(file) ? file : Url;
}

namespace {

constexpr uint8_t kLogError = 3;

// Keys hold '\' between their parts, as the panel state file has them.
std::string BackslashPath(std::string Path) {
  std::replace(Path.begin(), Path.end(), '/', '\\');
  return Path;
}

// Path lower-cased, the skins folder taken out.
std::string SkinKeyOf(const std::string& Path) {
  std::string key = BackslashPath(LowerCase(Path));
  const std::string skins = BackslashPath(LowerCase(g_SkinsPath));
  // With the skins folder C:/W/Skins/, the file C:/W/Skins/Clock/A.ini gets the key clock\a.ini. A
  // file outside the folder keeps its whole path as key.
  if (!skins.empty() && key.compare(0, skins.size(), skins) == 0) key.erase(0, skins.size());
  return key;
}

// Path relative to the skins folder, or as it is outside it.
std::string RelativeToSkins(const std::string& Path) {
  const std::string skins = BackslashPath(LowerCase(g_SkinsPath));
  // The prefix is compared in lower case but cut from the path as given, so the remembered name
  // keeps its spelling, unlike the key.
  if (!skins.empty() && BackslashPath(LowerCase(Path)).compare(0, skins.size(), skins) == 0)
    return BackslashPath(Path.substr(skins.size()));
  return Path;
}

// An existing file as given; else the name in the skins folder (the last
// skin for ''), a folder standing for its first "*.ini". '' when none.
// The name comes as the disk spells it: a name matched without regard to
// case is looked up again, folder by folder, on every read of the skin.
std::string ResolveSkin(const std::string& SkinFile) {
  const auto onDisk = [](const std::string& File) { return Utf8ToGbk(NativePath(File)); };
  if (!SkinFile.empty() && FileExists(SkinFile)) return onDisk(SkinFile);
  std::string candidate = g_SkinsPath + (SkinFile.empty() ? g_LastSkinFile : SkinFile);
  if (DirectoryExists(candidate)) {
    TStringList files;
    // files[0] is read only when the listing reports success; otherwise candidate stays a folder
    // and fails the FileExists test below.
    if (ListFilesInto(WithTrailingBackslash(candidate), "*.ini", &files, false, true)) candidate = files[0];
  }
  // The joined name may carry parent-folder parts, so it counts only when ConfinedFileName accepts
  // it under the skins folder.
  if (ConfinedFileName(g_SkinsPath, candidate).empty() || !FileExists(candidate)) return "";
  return onDisk(candidate);
}

bool IsShortNoteCommand(const std::string& Command) {
  const std::string c = LowerCase(Command);
  return c == "<!shortnote_del>" || c == "<!shortnote_turn->" || c == "<!shortnote_turn+>" || c == "<!shortnote_add>";
}

// The background picture that a skin in SkinPath names, '' for none.
std::string BackgroundFileOf(const std::string& SkinPath, const std::string& Name) {
  return Name.empty() ? "" : ResolveSkinFile(SkinPath, Name);
}

bool InPanelRange(int Side) { return Side >= 0 && Side <= MaxPanelSide; }

// The panel size of SkinFile: [system] Width and Height, or when both are 0
// the size of its background picture Background (100 x 100 without one).
// False, with an error logged, when a side is out of 0..MaxPanelSide or the
// picture is larger; the picture is measured before it is decoded.
bool ReadPanelSize(const std::string& SkinFile, const std::string& Background, int& Width, int& Height) {
  const win::TIniFile ini(SkinFile);
  int width = ini.ReadInteger("system", "Width", 0), height = ini.ReadInteger("system", "Height", 0);
  int pictureWidth = 0, pictureHeight = 0;
  // The full picture is loaded here only when ReadSize cannot tell its size.
  if (!Background.empty() && !gdiplus::TGPBitmap::ReadSize(Background, pictureWidth, pictureHeight))
    if (const auto picture = gdiplus::TGPBitmap::FromFile(Background)) {
      pictureWidth = picture->GetWidth();
      pictureHeight = picture->GetHeight();
    }
  // All four numbers are tested, so a skin with a modest Width and Height is still refused for an
  // oversized background.
  if (!InPanelRange(width) || !InPanelRange(height) || !InPanelRange(pictureWidth) || !InPanelRange(pictureHeight)) {
    LogMessage(Format("Skin refused, its panel would be %d x %d with a background of %d x %d, at most %d a side: %s",
                      {width, height, pictureWidth, pictureHeight, MaxPanelSide, SkinFile}),
               kLogError);
    return false;
  }
  // Only 0 and 0 together fall back to the picture. A skin with Width 200 and no Height stays 200
  // x 0, which InitSkin logs as having nothing to draw.
  if (width == 0 && height == 0) {
    const auto picture = Background.empty() ? nullptr : gdiplus::TGPBitmap::FromFile(Background);
    width = picture ? picture->GetWidth() : 100;
    height = picture ? picture->GetHeight() : 100;
  }
  // The results are written only on success, so a refused skin leaves the caller's former size
  // alone.
  Width = width;
  Height = height;
  return true;
}

QAction* NewAction(QObject* Owner, const char* Name, const char* Caption, bool Checkable) {
  auto* action = new QAction(QString::fromUtf8(Caption), Owner);
  action->setObjectName(QString::fromLatin1(Name));
  action->setCheckable(Checkable);
  return action;
}

}  // namespace

TRect DesktopRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The available geometry leaves out task bars and the like. Without a screen the rectangle is
  // empty, with all sides 0.
  const QRect r = screen ? screen->availableGeometry() : QRect();
  return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

TFrmSkin::TFrmSkin() {
  // A click makes the panel active (its edit controls, its keys); showing
  // and painting it never do.
  SetTakesFocus(true);
  // Moves without a button down reach the panel too: they light its
  // buttons and show its hints.
  setMouseTracking(true);
  tmr = new vcl::TTimer(this, 1000, false);
  // A clock shows the new second as it begins, in the main loop's wake-up.
  tmr->SetAlignedToSecond(true);
  tmr->OnTimer = [this] { tmrTimer(); };
  tmrFadeIn = new vcl::TTimer(this, 10, false);
  tmrFadeIn->OnTimer = [this] { tmrFadeInTimer(); };
  tmrFadeOut = new vcl::TTimer(this, 10, false);
  tmrFadeOut->OnTimer = [this] { tmrFadeOutTimer(); };

  actMoveFormEnable = NewAction(this, "actViewStyle_MoveEnable", "Move Enable", true);
  actMoveFormEnable->setChecked(true);
  actMousePenetrate = NewAction(this, "actViewStyle_MousePenetrate", "Mouse Penetrate", true);
  actNormal = NewAction(this, "actViewStyle_Normal", "Normal", true);
  actEmbedDesktop = NewAction(this, "actViewStyle_EmbeddedDesktop", "Embedded Desktop", true);
  actStayOnTop = NewAction(this, "actViewStyle_StayOnTop", "Stay On Top", true);
  auto* styles = new QActionGroup(this);
  // An action group is exclusive by default, so ticking one of the three styles clears the other
  // two.
  for (QAction* action : {actStayOnTop, actNormal, actEmbedDesktop}) styles->addAction(action);
  actStayOnTop->setChecked(true);
  actFormSetting = NewAction(this, "actTools_FormSetting", "Form Setting...", false);
  actFormSetting->setEnabled(false);
  actCloseSkin = NewAction(this, "actCloseSkin", "Close Skin Form", false);

  // Qt emits triggered for a user's choice but not for setChecked, so ApplyStyleActions can set
  // the ticks without running these setters.
  connect(actMoveFormEnable, &QAction::triggered, this, [this](bool checked) { SetMoveFormEnable(checked); });
  connect(actMousePenetrate, &QAction::triggered, this, [this](bool checked) { SetMousePenetrate(checked); });
  connect(actNormal, &QAction::triggered, this, [this] { SetShowStyle(0); });
  connect(actEmbedDesktop, &QAction::triggered, this, [this] { SetShowStyle(1); });
  connect(actStayOnTop, &QAction::triggered, this, [this] { SetShowStyle(2); });
  connect(actCloseSkin, &QAction::triggered, this, [this] { actCloseSkinExecute(); });
  CreateMenu();
}

TFrmSkin::~TFrmSkin() {
  CloseSettingsDialog();
  // The script hears of the end while the items are still there.
  CallScriptFunction("SkinOnClose", {});
  // The script's controls are released while the script still exists, and both go before
  // ClearItems frees the items.
  if (fs) ReleaseScriptControls(*fs);
  fs.reset();
  CloseEditorsOf(SkinFileName);
  // SkinName stays empty until OpenSkin assigns the key; without it there is no name to save the
  // position under.
  if (!SkinName.empty()) SavePanelPosition();
  ClearItems();
  // Leaves the side bar's list so that it keeps no pointer to a freed panel. FreeSidebar may have
  // set g_DockedPanels to null already.
  if (g_DockedPanels) std::erase(g_DockedPanels->Panels, this);
}

void TFrmSkin::CloseSettingsDialog() const {
  // Queued, so the dialog is rejected from the event loop and not inside the caller. Qt drops the
  // call if the dialog is destroyed first.
  if (SettingsDialog) QMetaObject::invokeMethod(SettingsDialog, &QDialog::reject, Qt::QueuedConnection);
}

void TFrmSkin::ClearItems() {
  backBuffer_.reset();
  // The plain pointers to items are dropped before Items frees what they point to.
  Buttons.clear();
  EventItem = nullptr;
  firstTimedItem_ = nullptr;
  Items.clear();
}

bool TFrmSkin::ReadSkinSize() {
  const std::string name = win::TIniFile(SkinFileName).ReadString("system", "BackgroundBitmapName", "");
  // Resolved again only when the name changes or was not found: a clock
  // reads it every second.
  if (backgroundFile_.empty() || backgroundName_ != SkinPath + "|" + name) {
    backgroundName_ = SkinPath + "|" + name;
    backgroundFile_ = BackgroundFileOf(SkinPath, name);
  }
  // A picture deleted since the last read empties the path, which makes the next call resolve the
  // name again.
  if (!backgroundFile_.empty() && !FileExists(backgroundFile_)) backgroundFile_.clear();
  return ReadPanelSize(SkinFileName, backgroundFile_, SkinWidth, SkinHeight);
}

void TFrmSkin::InitSkin() {
  // Every section is read many times over.
  const win::TProfileSnapshot skinFile;
  // Returning before ClearItems keeps the items of an earlier load when the new size is refused.
  if (!ReadSkinSize()) return;
  const std::vector<std::string> sections = win::GetPrivateProfileSectionNames(SkinFileName);
  // Such a panel shows nothing and takes no input.
  if (sections.empty() || SkinWidth == 0 || SkinHeight == 0)
    LogMessage("Skin unreadable or without anything to draw: " + SkinFileName, kLogError);
  ClearItems();
  ItemKinds.Clear();
  ItemKinds.Include(ikAny);
  const win::TIniFile ini(SkinFileName);
  for (size_t i = 0; i < sections.size(); ++i) {
    const std::string& section = sections[i];
    try {
      // The first section with a FindRect sets the global, and later ones leave it while it is not
      // empty. This comes before the Enable test, so a disabled section counts too.
      if (g_FindRectSection.empty() && !ini.ReadString(section, "FindRect", "").empty()) g_FindRectSection = section;
      // The search for Item minds the case and looks anywhere in the name: Item3 and MyItem pass,
      // system and item3 do not.
      if (!ini.ReadBool(section, "Enable", true) || section.find("Item") == std::string::npos) continue;
      if (IsShortNoteCommand(ini.ReadString(section, "Command", ""))) ItemKinds.Include(ikShortNote);
      const std::string type = ini.ReadString(section, "Type", "");
      const TItemClass* itemClass = FindItemClass(type);
      if (!itemClass) continue;
      // Some kinds may have no Create; they make no item, but their kind is still recorded below.
      if (itemClass->Create) {
        std::unique_ptr<TItem> item = itemClass->Create(LowerCase(Trim(type)), SkinFileName, SkinWidth, SkinHeight);
        if (item) {
          item->SetSection(section);
          // Counts all sections, also the skipped ones: in a file with system, Item1 and Item2,
          // the item of Item2 gets 2.
          item->SectionIndex = static_cast<int>(i);
          item->SkinName = SkinName;
          item->Panel = this;
          item->Kind = itemClass->Kind;
          if (auto* edit = dynamic_cast<TItemEdit*>(item.get())) edit->CreateEdit();
          if (auto* memo = dynamic_cast<TItemWithMemo*>(item.get()))
            memo->CreateMemo(itemClass->Kind != ikTransparentMemoEdit);
          // The raw pointer stays good after the move into Items, since moving a unique_ptr does
          // not move the object itself.
          if (itemClass->Kind == ikButton) Buttons.emplace_back(section, item.get());
          // With several event sections the last one read is kept.
          if (itemClass->Kind == ikEvent) EventItem = item.get();
          Items.emplace_back(section, std::move(item));
        }
      }
      if (itemClass->Kind == ikFlashSWF) {
        // These globals are shared by all panels, so the Flash section read last, in whichever
        // skin, sets them.
        g_FlashRect = ParseRectRec(ini.ReadString(section, "Rect", "0/0/0/0/0/1"));
        g_FlashSkinFile = SkinFileName;
        g_FlashMovie = FlashMovieOf(SkinPath, LowerCase(ini.ReadString(section, "URL", "")));
      }
      ItemKinds.Include(itemClass->Kind);
    } catch (const std::exception&) {
      // The rest of this section is skipped.
    }
  }
  SetupPanelScript();
  // A panel saved docked goes back into the side bar when it is shown.
  if (Docked && g_SidebarShown && g_DockedPanels) {
    ZoomForSidebar();
    auto& list = g_DockedPanels->Panels;
    // InitSkin can run again on the same panel, and the search keeps it from being listed twice.
    if (std::find(list.begin(), list.end(), this) == list.end()) DockPanel(*g_DockedPanels, this);
  }
}

void TFrmSkin::ReadSkinString(const std::string& Section, const std::string& Key, std::string& Value,
                              const std::string& IniFile, const std::string& Default) {
  // A blank key yields Default without reading a file. An empty IniFile stands for the panel's own
  // skin file, here and in WriteSkinString, where a blank key writes nothing.
  if (Trim(Key).empty()) {
    Value = Default;
    return;
  }
  Value = win::GetPrivateProfileString(Section, Key, Default, IniFile.empty() ? SkinFileName : IniFile);
}

void TFrmSkin::WriteSkinString(const std::string& Section, const std::string& Key, const std::string& Value,
                               const std::string& IniFile) {
  if (Trim(Key).empty()) return;
  win::WritePrivateProfileString(Section, Key, Value, IniFile.empty() ? SkinFileName : IniFile);
}

void TFrmSkin::ApplyOpenParams(const std::string& Params) {
  if (Trim(Params).empty()) return;
  TStringList params;
  // Params holds name=value pairs parted by the character 1: X=100 and Y=50 move the panel to 100,
  // 50. A name that is absent leaves its setting as it was.
  StrToStrings(Params, &params, "\x01");
  const TRect desktop = DesktopRect();
  if (params.IndexOfName("X") >= 0) {
    const int x = StrToIntDef(params.Values("X"), 0);
    // A position off the desktop is ignored and not clamped, and X and Y are judged separately, so
    // one can apply without the other. Text that is not a number reads as 0.
    if (x >= desktop.Left && x <= desktop.Right) move(x, y());
  }
  if (params.IndexOfName("Y") >= 0) {
    const int y = StrToIntDef(params.Values("Y"), 0);
    if (y >= desktop.Top && y <= desktop.Bottom) move(x(), y);
  }
  if (params.IndexOfName("MousePenetrate") >= 0 || params.IndexOfName("FormShowStyle") >= 0) {
    const std::string penetrate = params.Values("MousePenetrate");
    if (penetrate == "1") MousePenetrate = true;
    if (penetrate == "0") MousePenetrate = false;
    int style = 0;
    // A missing, unreadable or negative style keeps the current one, just as a MousePenetrate
    // other than 0 or 1 changes nothing.
    if (TryStrToInt(params.Values("FormShowStyle"), style) && style >= 0) FormShowStyle = style;
    ApplyStyleActions();
    ApplyShowStyle();
  }
  if (params.IndexOfName("AlphaBlendValue") >= 0)
    AlphaBlendValue = static_cast<uint16_t>(StrToIntDef(params.Values("AlphaBlendValue"), 100));
}

void TFrmSkin::ApplyStyleActions() {
  actMoveFormEnable->setChecked(MoveFormEnable);
  actMousePenetrate->setChecked(MousePenetrate);
  // Every number but 1 and 2 ticks Normal, so a style of 7 from the open parameters still leaves
  // one entry ticked.
  actNormal->setChecked(FormShowStyle != 1 && FormShowStyle != 2);
  actEmbedDesktop->setChecked(FormShowStyle == 1);
  actStayOnTop->setChecked(FormShowStyle == 2);
}

void TFrmSkin::actTools_RefreshExecute() {
  g_ReloadSkins = true;
  RefreshSkin(true);
  g_ReloadSkins = false;
}

bool OpenSkin(const std::string& SkinFile, bool Activate, const std::string& Params) {
  const std::string file = ResolveSkin(SkinFile);
  if (file.empty() || !g_SkinsList) return false;
  // The skin file is parsed once for all that opening it reads.
  const win::TProfileSnapshot skinFile;
  // A skin refused for its size makes no panel; an open one stays as it is.
  const std::string path = ExtractFilePath(file);
  const std::string background =
      BackgroundFileOf(path, win::TIniFile(file).ReadString("system", "BackgroundBitmapName", ""));
  int width, height;
  if (!ReadPanelSize(file, background, width, height)) return false;
  const std::string key = SkinKeyOf(file);
  const int index = g_SkinsList->IndexOf(key);
  // A docked panel is not opened a second time; the caller gets false and the panel stays in its
  // place.
  if (index >= 0 && g_SkinsList->GetItem(index)->Docked) return false;
  TFrmSkin* panel = nullptr;
  if (!AllowMultiWin && g_SkinsList->Count() > 0) {
    // With one window allowed, the first panel gives way to the new skin. SwitchSkinForm calls
    // OpenSkin again, but closes the old panel first, so with a single panel open the inner call
    // finds an empty list and does not switch once more.
    SwitchSkinForm(g_SkinsList->GetKey(0), key);
    // The inner OpenSkin has done the opening by now, so only the panel's presence in the list is
    // reported.
    if (index < 0) return g_SkinsList->IndexOf(key) >= 0;
    panel = g_SkinsList->GetItem(index);
    if (!panel) return false;
  } else {
    panel = g_SkinsList->GetItem(index >= 0 ? index : g_SkinsList->Add(key));
  }

  bool result = false;
  try {
    // The order matters: the key names the state to load, Params then override what was loaded,
    // and InitSkin reads SkinFileName and SkinPath.
    panel->SkinName = key;
    panel->LoadPanelState();
    panel->ApplyOpenParams(Params);
    panel->SkinFileName = file;
    panel->SkinPath = path;
    panel->InitSkin();
    panel->RefreshSkin(true);
    panel->show();
    if (Activate) panel->raise();
    // Set once the panel is on screen. An exception from the steps after it still brings a
    // balloon, but the caller gets true.
    result = true;
    g_LastSkinFile = RelativeToSkins(file);
    win::WritePrivateProfileString(key, "Enable", "1", g_SkinIniFile);
    if (g_PanelHooks.SkinOpened) g_PanelHooks.SkinOpened(panel);
  } catch (const std::exception& e) {
    AppServices().ShowBalloon(GetLangString("rsAppName"), e.what(), 15);
  }
  return result;
}

void SwitchSkinForm(const std::string& OldSkinName, const std::string& NewSkinFile) {
  // NewSkinFile may be a file's path or already a key. A key is relative to the skins folder, so
  // it normally fails FileExists and is only normalised.
  const std::string key = FileExists(NewSkinFile) ? SkinKeyOf(NewSkinFile) : BackslashPath(LowerCase(NewSkinFile));
  if (!g_SkinsList || g_SkinsList->IndexOf(OldSkinName) < 0) {
    OpenSkin(key, true, "");
    return;
  }
  const win::TIniFile ini(g_SkinIniFile);
  TStringList lines;
  try {
    ini.ReadSectionValues(OldSkinName, lines);
  } catch (const std::exception&) {
    // What was read is handed over.
  }
  // Both sections are erased after the old lines are in memory. The new key thus starts with the
  // old panel's settings alone, and when both keys are equal the section is simply written back.
  ini.EraseSection(OldSkinName);
  ini.EraseSection(key);
  for (int i = 0; i < lines.Count(); ++i) ini.WriteString(key, lines.Names(i), lines.ValueFromIndex(i));
  CloseSkin(OldSkinName);
  OpenSkin(key, false, "");
}

std::string SwitchSkinFormAndOpen(const std::string& OldSkinName, const std::string& NewSkinFile) {
  SwitchSkinForm(OldSkinName, NewSkinFile);
  // SwitchSkinForm opens the new skin with Activate off when it replaces a panel, so this second
  // call asks for it to be raised.
  OpenSkin(NewSkinFile, true, "");
  const std::string file = ResolveSkin(NewSkinFile);
  return file.empty() ? "" : SkinKeyOf(file);
}

void CloseSkin(const std::string& SkinName) {
  if (!g_SkinsList || g_SkinsList->Count() == 0) return;
  const int index = g_SkinsList->IndexOf(SkinName);
  if (index < 0) return;
  // SkinName may be the closing panel's own member.
  const std::string name = SkinName;
  TFrmSkin* panel = g_SkinsList->GetItem(index);
  // Undocked while the panel still exists. With the side bar hidden this is passed over, and the
  // panel's destructor takes it off the docked list.
  if (panel && panel->Docked && g_SidebarShown && g_DockedPanels) UndockPanel(*g_DockedPanels, panel);
  g_SkinsList->Delete(index);
  // The hook runs after the removal, so a lookup by this name in g_SkinsList no longer finds the
  // panel.
  if (g_PanelHooks.SkinClosed) g_PanelHooks.SkinClosed(name);
}

void QueuePanelAction(TFrmSkin* Panel, std::function<void(TFrmSkin* Panel)> Action) {
  // The QPointer turns null if the panel is destroyed while the action waits, and the action is
  // then skipped.
  vcl::Queue([panel = QPointer<TFrmSkin>(Panel), action = std::move(Action)] {
    if (panel) action(panel.data());
  });
}
