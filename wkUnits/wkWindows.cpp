#include "wkUnits/wkWindows.h"

#include "platform/rtl/SysUtils.h"
#include "platform/win/Instance.h"

void SendCopyData(int dwData, const std::string& Text, const std::string& ClassName, const std::string& WindowName) {
  win::TCopyDataStruct data;
  data.dwData = dwData;
  data.cbData = static_cast<uint32_t>(Text.size() + 1);
  data.lpData = Text.c_str();
  win::SendCopyDataMessage(ClassName, Trim(WindowName).empty() ? "" : WindowName, data);
}
