// Switching the window skin with the main window shown at 900 x 600 on its
// reminder page: between the two built-in skins, and to the compressed
// sample skin (unpacked each time) and back; each switch ends with the
// window repainted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "bench/BenchMain.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Skin.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "wkUnits/wkGlobals.h"

namespace {

std::unique_ptr<TFrmMain> g_Window;

TFrmMain& Window() {
  if (!g_Window) {
    static QTemporaryDir folder;
    g_AppPath = FromQ(folder.path()) + "/";
    g_IniFile = g_AppPath + "Tandrel.ini";
    g_DataPath = g_AppPath;
    g_ResPath = TANDREL_SOURCE_RES "Res/";
    g_Window = std::make_unique<TFrmMain>();
    g_Window->resize(900, 600);
    g_Window->show();
    g_Window->SelectPage(2);
    QApplication::processEvents();
  }
  return *g_Window;
}

// One switch: the skin chosen from the menu, then the window painted.
void Switch(TFrmMain& Form, const std::string& FileName) {
  Form.ApplyFormSkin(Form.bsSkinData, FileName, true);
  Form.repaint();
}

void BM_BuiltInSkins(benchmark::State& state) {
  TFrmMain& form = Window();
  bool office = false;
  for (auto _ : state) {
    office = !office;
    if (office) {
      Switch(form, vcl::SkinOffice2007);
    } else {
      form.bsSkinData.LoadBuiltIn(vcl::SkinVista2);
      Switch(form, "");
    }
  }
}
BENCHMARK(BM_BuiltInSkins)->Unit(benchmark::kMillisecond);

void BM_CompressedSkin(benchmark::State& state) {
  TFrmMain& form = Window();
  bool sample = false;
  for (auto _ : state) {
    sample = !sample;
    Switch(form, sample ? TANDREL_SOURCE_RES "FormSkins/Sample.skn" : vcl::SkinOffice2007);
  }
}
BENCHMARK(BM_CompressedSkin)->Unit(benchmark::kMillisecond);

// The window goes before the application.
const TBenchSetup setup{nullptr, [] { g_Window.reset(); }};

}  // namespace
