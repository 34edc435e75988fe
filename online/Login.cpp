#include "online/Login.h"

#include "online/uWebService.h"
#include "panels/uPanelGlobals.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkMsgLangRes.h"

bool SignInToService(int, int) {
  if (!g_IsLogin && ServiceLogin(g_NickName, g_Password)) g_IsLogin = true;
  return g_IsLogin;
}

bool CheckVIP() {
  if (!g_IsVIP) AppServices().MessageBox(GetLangString("rsIsTekoniVIPmessage"), GetLangString("rsWarning"), false);
  return g_IsVIP;
}
