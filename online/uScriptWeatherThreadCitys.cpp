#include "online/uScriptWeatherThreadCitys.h"

#include "online/uScriptWeatherThread.h"
#include "panels/uItem.h"
#include "panels/uSkinsList.h"

namespace {

// The run of a weather item with its own city: only the item's panel
// repaints, and the item reads its own cache file when it paints.
class TRunWeatherScriptThreadCitys : public TRunWeatherScriptThread {
 public:
  TRunWeatherScriptThreadCitys(std::string PluginFile, TWeatherParams Params, bool PanelMode)
      : TRunWeatherScriptThread(std::move(PluginFile), std::move(Params), PanelMode, false) {}

 protected:
  void Repaint(bool) override {
    const std::string skin = Params.Value("SkinName");
    if (g_SkinsList && !skin.empty()) g_SkinsList->RefreshKindByName(skin, ikNetWeather);
  }
  void Delivered() override { Repaint(false); }
  bool ReportsExceptions() const override { return false; }
};

}  // namespace

bool StartWeatherCitiesThread(const std::string& PluginFile, const std::string& Params, bool PanelMode) {
  TWeatherParams params;
  return params.Parse(Params, {}) && TRunWeatherScriptThread::Start(std::make_unique<TRunWeatherScriptThreadCitys>(
                                         PluginFile, std::move(params), PanelMode));
}

void RunWeatherPluginForCities(const std::string& Params) {
  TWeatherParams params;
  std::string plugin;
  if (ReadPanelWeatherParams(Params, params, plugin))
    TRunWeatherScriptThread::Start(std::make_unique<TRunWeatherScriptThreadCitys>(plugin, std::move(params), true));
}
