/*
 * Keeps the open panels as owned pointers paired with their keys, deletes them one at a time or
 * all together, and passes refresh requests to the panels that hold the item kind asked for.
 * Requests queued through vcl::Queue look up g_SkinsList only when they run. The panel methods at
 * the end load a panel's place and settings from its own section of g_SkinIniFile, most of them
 * with the global settings as defaults, and write changes back to it.
 */
#include "panels/uSkinsList.h"

#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkAppServices.h"

TSkinsList* g_SkinsList = nullptr;

TSkinsList::~TSkinsList() { Clear(); }

void TSkinsList::Clear() {
  while (!items_.empty()) {
    TFrmSkin* panel = items_.back().second;
    // The slot is emptied before the panel is destroyed, so a lookup made during the destructor
    // gets nullptr and not a half-destroyed panel.
    items_.back().second = nullptr;
    delete panel;
    items_.pop_back();
  }
}

int TSkinsList::Count() const { return static_cast<int>(items_.size()); }

TFrmSkin* TSkinsList::GetItem(int Index) const {
  return Index >= 0 && Index < Count() ? items_[Index].second : nullptr;
}

std::string TSkinsList::GetKey(int Index) const { return Index >= 0 && Index < Count() ? items_[Index].first : ""; }

int TSkinsList::Add(const std::string& SkinName) {
  auto* panel = new TFrmSkin();
  panel->SkinName = SkinName;
  // The key is stored as given, while IndexOf lower-cases only the name it looks for, so a panel
  // is found again only if SkinName comes in lower case.
  items_.emplace_back(SkinName, panel);
  return Count() - 1;
}

int TSkinsList::IndexOf(const std::string& SkinName) const {
  const std::string key = LowerCase(SkinName);
  for (int i = 0; i < Count(); ++i)
    if (items_[i].first == key) return i;
  return -1;
}

void TSkinsList::Delete(int Index) {
  TFrmSkin* panel = GetItem(Index);
  if (!panel) return;
  CloseSideWindows(*panel);
  if (!g_SoundSkinFile.empty() && g_SoundSkinFile == panel->SkinFileName) AppServices().StopSound();
  // Refreshes asked for while the panel goes are dropped, also when its
  // closing raises.
  Busy = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{Busy};
  // Declared after done, so it is destroyed first: the batch ends while Busy is still set.
  const win::TProfileWriteBatch batch(g_SkinIniFile);  // with the panel's place
  // Needs the key, so it must come before the erase.
  win::WritePrivateProfileString(items_[Index].first, "Enable", "0", g_SkinIniFile);
  // The entry goes before the panel does, so code run by the destructor no longer finds it; the
  // panels behind it move down one index.
  items_.erase(items_.begin() + Index);
  delete panel;
}

void TSkinsList::RefreshKind(int Index, unsigned Kind) {
  if (Busy || items_.empty() || Index >= Count()) return;
  // Index 2 visits only 2, while -1 visits 0 up to Count(), which is read again on each turn in
  // case a refresh changes the list.
  for (int i = Index < 0 ? 0 : Index; i < (Index < 0 ? Count() : Index + 1); ++i) {
    TFrmSkin* panel = GetItem(i);
    if (panel && panel->ItemKinds.Contains(Kind)) panel->RefreshSkin(true);
  }
}

void TSkinsList::RefreshKindByName(const std::string& SkinName, unsigned Kind) {
  // Matches the panel's own SkinName without regard to case, not the stored key, and stops at the
  // first match.
  for (int i = 0; i < Count(); ++i)
    if (items_[i].second && SameText(items_[i].second->SkinName, SkinName)) {
      RefreshKind(i, Kind);
      return;
    }
}

void QueueRefreshKind(int Index, unsigned Kind) {
  vcl::Queue([Index, Kind] {
    if (g_SkinsList) g_SkinsList->RefreshKind(Index, Kind);
  });
}

void QueueRefreshKindByName(const std::string& SkinName, unsigned Kind) {
  // The name is copied into the request and looked up when it runs, so a panel closed in the
  // meantime is simply not found.
  vcl::Queue([SkinName, Kind] {
    if (g_SkinsList) g_SkinsList->RefreshKindByName(SkinName, Kind);
  });
}

// --- The panel's section of the panel state file ---

void TFrmSkin::LoadPanelState() {
  const win::TIniFile ini(g_SkinIniFile);
  const TRect desktop = DesktopRect();
  const int left = ini.ReadInteger(SkinName, "Left", x()), top = ini.ReadInteger(SkinName, "Top", y());
  // A stored Left beyond either side of the desktop is ignored and the panel stays at its current
  // x; with a desktop of 0 to 1920, 2500 is refused. Top is checked against the upper edge only.
  move(left >= desktop.Left && left <= desktop.Right ? left : x(), top >= desktop.Top ? top : y());
  MoveFormEnable = ini.ReadBool(SkinName, "MoveFormEnable", ::MoveFormEnable);
  MousePenetrate = ini.ReadBool(SkinName, "MousePenetrate", ::MousePenetrate);
  FormShowStyle = ini.ReadInteger(SkinName, "FormShowStyle", ::FormShowStyle);
  ApplyStyleActions();
  AlphaBlendValue = static_cast<uint16_t>(ini.ReadInteger(SkinName, "AlphaBlendValue", ::AlphaBlendValue));
  SelAlphaBlendValue = static_cast<uint16_t>(ini.ReadInteger(SkinName, "SelAlphaBlendValue", ::SelAlphaBlendValue));
  ZoomSize = ini.ReadBool(SkinName, "ZoomEnable", ::ZoomEnable)
                 ? static_cast<uint16_t>(ini.ReadInteger(SkinName, "ZoomSize", ::ZoomSize))
                 : 100;
  Docked = ini.ReadBool(SkinName, "Docked", false);
  constantAlpha_ = 0;
  SetConstantAlpha(0);
  // Effects 1 and 2 leave the panel at alpha 0 and let the timer take over; otherwise the loaded
  // alpha is applied at once.
  if (SkinFormAniEffect == 1 || SkinFormAniEffect == 2)
    tmrFadeIn->SetEnabled(true);
  else
    SetPanelAlpha(AlphaBlendValue);
  ApplyShowStyle();
}

void TFrmSkin::SavePanelPosition() {
  const win::TIniFile ini(g_SkinIniFile);
  const win::TProfileWriteBatch batch(g_SkinIniFile);
  const TRect desktop = DesktopRect();
  try {
    // A place off the desktop is saved as 0, not as it is.
    ini.WriteInteger(SkinName, "Left", x() < desktop.Left || x() > desktop.Right ? 0 : x());
    ini.WriteInteger(SkinName, "Top", y() < desktop.Top ? 0 : y());
  } catch (const std::exception&) {
    // "Docked" is written all the same.
  }
  ini.WriteBool(SkinName, "Docked", Docked);
}

void TFrmSkin::SetShowStyle(int Style) {
  if (Style == FormShowStyle) return;
  // A style outside 0 to 2 becomes 0, so 5 is stored as 0.
  FormShowStyle = Style < 0 || Style > 2 ? 0 : Style;
  // While SettingsDialog is set, the change applies to the panel but is not written to the file.
  if (!SettingsDialog) win::TIniFile(g_SkinIniFile).WriteInteger(SkinName, "FormShowStyle", FormShowStyle);
  ApplyStyleActions();
  ApplyShowStyle();
}

void TFrmSkin::SetMousePenetrate(bool Value) {
  MousePenetrate = Value;
  if (!SettingsDialog) win::TIniFile(g_SkinIniFile).WriteBool(SkinName, "MousePenetrate", Value);
  ApplyStyleActions();
  ApplyShowStyle();
}

void TFrmSkin::SetMoveFormEnable(bool Value) {
  MoveFormEnable = Value;
  if (!SettingsDialog) win::TIniFile(g_SkinIniFile).WriteBool(SkinName, "MoveFormEnable", Value);
  ApplyStyleActions();
}
