#include "panels/uPanelHooks.h"

#include "panels/UFormWMPPlay.h"
#include "panels/USelectWMP.h"

TPanelHooks g_PanelHooks;

void InstallSideWindowHooks() {
  InstallMediaPlayerHooks();
  InstallStreamPickerHooks();
}
