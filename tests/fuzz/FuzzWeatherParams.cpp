// A plug-in parameter string as a panel's weather item or a custom city of
// the main window hands it over (its values from skins and from pages): the
// free parse and the panel's five entries with the proxy ones. A parsed
// string written again reads back the same; the plug-in file found for a
// name lies in the program's weather plug-in folder.
#include <cstdlib>
#include <string>
#include <vector>

#include "online/uScriptWeatherThread.h"
#include "wkUnits/wkGlobals.h"
#include "platform/rtl/Files.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string pluginFolder = [] {
    g_AppPath = fuzz::ScratchFolder() + "app/";
    const std::string folder = g_AppPath + "Plugins/Weather/";
    ForceDirectories(folder);
    fuzz::WriteScratchFile("app/Plugins/Weather/WeatherTekoni.tnp", nullptr, 0);
    fuzz::WriteScratchFile("app/Plugins/Weather/Other", nullptr, 0);
    return folder;
  }();
  const std::string text = fuzz::Text(data, size);
  TWeatherParams params;
  if (params.Parse(text, {})) {
    TWeatherParams again;
    if (!again.Parse(params.Text(), {}) || again.Text() != params.Text()) std::abort();
    params.Refused();
  }
  TWeatherParams panel;
  std::string plugin;
  if (ReadPanelWeatherParams(text, panel, plugin)) {
    if (plugin.compare(0, pluginFolder.size(), pluginFolder) != 0 || !FileExists(plugin)) std::abort();
    panel.Refused();
  }
  return 0;
}
