#include "panels/uPanelHooks.h"

#include <initializer_list>

#include "panels/FormFind.h"
#include "panels/FormFlashswf.h"
#include "panels/FormSkin.h"
#include "panels/UFormWMPPlay.h"
#include "panels/USelectWMP.h"
#include "panels/uPanelGlobals.h"

TPanelHooks g_PanelHooks;

void InstallSideWindowHooks() {
  InstallMediaPlayerHooks();
  InstallStreamPickerHooks();
  InstallFlashHooks();
  InstallFindBrowserHooks();
  g_PanelHooks.RaiseSideWindows = [](TFrmSkin*) {
    for (QWidget* window : std::initializer_list<QWidget*>{FrmFind, FrmSelectWMP, FormWMPPlay, FrmFlash})
      if (window) window->raise();
  };
}

void CloseSideWindows(const TFrmSkin& Panel) {
  if (Panel.ItemKinds.Contains(ikWMPPlay) && FormWMPPlay) {
    if (g_MediaSkinFile == Panel.SkinFileName) {
      FormWMPPlay->Stop();
      if (g_PanelHooks.TrimMemory) g_PanelHooks.TrimMemory();
    }
    CloseMediaPlayerWindow();
  }
  if (Panel.ItemKinds.Contains(ikWMPRadio) && FrmSelectWMP) FrmSelectWMP->reject();
  if (Panel.ItemKinds.Contains(ikFlashSWF) && FrmFlash && g_FlashSkinFile == Panel.SkinFileName) CloseFlashWindow();
}
