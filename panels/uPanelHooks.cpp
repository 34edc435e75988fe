/*
 * Ties the panels to the windows that float beside them. Installing fills g_PanelHooks, and a
 * press on a panel or its move then comes back through those hooks to raise or move the windows.
 * Whether a window belongs to a panel is settled by comparing the panel's skin file with the
 * global that names the window's owner, together with the item kinds the panel holds. The window
 * pointers may be null, so they are tested before use.
 */
#include "panels/uPanelHooks.h"

#include <QWindow>
#include <initializer_list>
#include <utility>

#include "panels/FormFind.h"
#include "panels/FormFlashswf.h"
#include "panels/FormSkin.h"
#include "panels/UFormWMPPlay.h"
#include "panels/USelectWMP.h"
#include "panels/uEditMemo.h"
#include "panels/uPanelGlobals.h"
#include "platform/win/Profile.h"

TPanelHooks g_PanelHooks;

namespace {

// Window put at the place of a rectangle key of Panel's skin file, the
// key's first two fields counted from the panel's top-left corner.
void PutAtSkinRect(QWidget* Window, const TFrmSkin& Panel, const std::string& Section, const std::string& Key,
                   const std::string& Default) {
  // The window's size is left alone: with the panel at (100, 50) and a key starting "10/20", it
  // moves to (110, 70).
  const TRectRec r = ParseRectRec(win::TIniFile(Panel.SkinFileName).ReadString(Section, Key, Default));
  Window->move(Panel.x() + r.Left, Panel.y() + r.Top);
}

// A shown window is restacked by the window manager, not shown again.
void MakeStayOnTop(QWidget* Window) {
  // QWidget::setWindowFlags would hide a visible window, so the flag is set on the widget without
  // that and then handed to the native window. A widget with no native window yet just keeps the
  // flag.
  const Qt::WindowFlags flags = Window->windowFlags() | Qt::WindowStaysOnTopHint;
  if (flags == Window->windowFlags()) return;
  Window->overrideWindowFlags(flags);
  if (QWindow* handle = Window->windowHandle()) handle->setFlags(flags);
}

}  // namespace

void InstallSideWindowHooks() {
  InstallMediaPlayerHooks();
  InstallStreamPickerHooks();
  InstallFlashHooks();
  InstallFindBrowserHooks();
  // The window pointers are read when the hook runs, so it may be installed before any of the
  // windows exists.
  g_PanelHooks.RaiseSideWindows = [](TFrmSkin*) {
    for (QWidget* window : std::initializer_list<QWidget*>{FrmFind, FrmSelectWMP, FormWMPPlay, FrmFlash})
      if (window) window->raise();
  };
  g_PanelHooks.PanelMoved = [](TFrmSkin* Panel) { MoveSideWindows(*Panel); };
}

void CloseSideWindows(const TFrmSkin& Panel) {
  const std::string& skinFile = Panel.SkinFileName;
  if (Panel.ItemKinds.Contains(ikWMPPlay) && FormWMPPlay) {
    // Playback is stopped only for the panel that owns it; the window is closed for any media
    // panel.
    if (g_MediaSkinFile == skinFile) {
      FormWMPPlay->Stop();
      if (g_PanelHooks.TrimMemory) g_PanelHooks.TrimMemory();
    }
    CloseMediaPlayerWindow();
  }
  if (Panel.ItemKinds.Contains(ikWMPRadio)) {
    // An empty g_RadioSkinFile means that no panel started the radio, so a panel without a file
    // name must not match it.
    if (g_RadioSkinFile == skinFile && !skinFile.empty()) {
      if (g_PanelHooks.StopRadio) g_PanelHooks.StopRadio();
      if (g_PanelHooks.TrimMemory) g_PanelHooks.TrimMemory();
    }
    if (FrmSelectWMP) FrmSelectWMP->reject();
  }
  if (FrmFind && g_FindSkinFile == skinFile) {
    if (!g_FindRectSection.empty()) win::TIniFile(skinFile).WriteString(g_FindRectSection, "Enable", "0");
    CloseFindBrowser();
    // Forgets the owner, so this panel no longer counts as the one whose find box opened last.
    g_FindSkinFile.clear();
  }
  if (Panel.ItemKinds.Contains(ikSMSEdit) && g_PanelHooks.CloseContactChooser)
    g_PanelHooks.CloseContactChooser(skinFile);
  if (Panel.ItemKinds.Contains(ikFlashSWF) && FrmFlash && g_FlashSkinFile == skinFile) CloseFlashWindow();
}

void MoveSideWindows(const TFrmSkin& Panel) {
  const std::string& skinFile = Panel.SkinFileName;
  if (Panel.ItemKinds.Contains(ikSMSEdit)) {
    // The chooser starts 160 pixels left of the panel's right edge: a panel at x 500, 300 wide,
    // puts it at 640.
    if (g_PanelHooks.MoveContactChooser)
      g_PanelHooks.MoveContactChooser(skinFile, Panel.x() + Panel.width() - 160, Panel.y());
  } else if (g_PanelHooks.CloseContactChooser) {
    g_PanelHooks.CloseContactChooser(skinFile);
  }
  if (FrmFind && g_FindSkinFile == skinFile && !g_FindRectSection.empty())
    PutAtSkinRect(FrmFind, Panel, g_FindRectSection, "FindRect", "0/0/0/0/0/0");
  // While no panel plays the radio the picker follows any radio panel; after that only the one
  // that plays. Its own width is subtracted, so its right side meets the panel's left.
  if (FrmSelectWMP && Panel.ItemKinds.Contains(ikWMPRadio) && (g_RadioSkinFile.empty() || g_RadioSkinFile == skinFile))
    FrmSelectWMP->move(Panel.x() - FrmSelectWMP->width(), Panel.y());
  if (FormWMPPlay && g_MediaSkinFile == skinFile && Panel.ItemKinds.Contains(ikWMPPlay))
    PutAtSkinRect(FormWMPPlay, Panel, "Item0", "Rect", "0/0/0/0/0/1");
  if (FrmFlash && g_FlashSkinFile == skinFile && Panel.ItemKinds.Contains(ikFlashSWF))
    FrmFlash->move(Panel.x() + g_FlashRect.Left, Panel.y() + g_FlashRect.Top);
}

void RaiseSideWindowsOnTop(const TFrmSkin& Panel) {
  const std::string& skinFile = Panel.SkinFileName;
  // The list is raised from first to last, so where these windows overlap the media pop-up ends
  // uppermost.
  const std::pair<QWidget*, bool> windows[] = {
      {FormEditMemo, true},
      {FrmSelectWMP, true},
      {FrmFlash, true},
      {FrmFind, g_FindSkinFile == skinFile},
      {FormWMPPlay, g_MediaSkinFile == skinFile},
  };
  for (auto [window, onTop] : windows) {
    if (!window) continue;
    if (onTop) MakeStayOnTop(window);
    window->raise();
  }
}
