// Switching the window skin with the main window shown at 900 x 600 on its
// reminder page, alone (argument 0) or with the options dialog open over it
// (argument 1): between the two built-in skins, and to the compressed sample
// skin (unpacked each time) and back; each switch ends with the layouts done
// and the windows repainted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "bench/BenchMain.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Skin.h"
#include "shell/FormMain.h"
#include "shell/FormPreference.h"
#include "shell/PubLib.h"
#include "wkUnits/wkGlobals.h"

namespace {

std::unique_ptr<TFrmMain> g_Window;
std::optional<TFrmPreference> g_Dialog;

TFrmMain& Window() {
  if (!g_Window) {
    static QTemporaryDir folder;
    g_AppPath = FromQ(folder.path()) + "/";
    g_IniFile = g_AppPath + "Tandrel.ini";
    g_DataPath = g_AppPath;
    g_ResPath = TANDREL_SOURCE_RES "Res/";
    g_ClassTableFile = g_DataPath + "ClassTable.xml";
    CopyFile(g_ResPath + "ClassTable.xml", g_ClassTableFile, false);
    for (const char* language : {"Chinese", "Chinese Traditional", "English"}) {
      ForceDirectories(g_AppPath + "Lang/" + language);
      CopyFile(std::string(TANDREL_SOURCE_RES "Lang/") + language + "/language.ini",
               g_AppPath + "Lang/" + language + "/language.ini", false);
    }
    // The page buttons' lists, which the main window's start makes (and its
    // end frees).
    for (TStringList** list : {&g_MainButtonFlags, &g_MainButtonCaptions, &g_MainButtonImages}) *list = new TStringList;
    g_Window = std::make_unique<TFrmMain>();
    g_Window->CreatePages();  // as the start does once the panels are shown
    FrmMain = g_Window.get();
    g_Window->SelectLanguage("Chinese");
    g_Window->resize(900, 600);
    g_Window->show();
    g_Window->SelectPage(2);
    QApplication::processEvents();
  }
  return *g_Window;
}

// The main window, with the options dialog open on its general page or not.
TFrmMain& Windows(bool WithOptions) {
  TFrmMain& form = Window();
  if (WithOptions && !g_Dialog) {
    g_Dialog.emplace(&form);
    g_Dialog->ShowPage(ppGeneral);
    g_Dialog->show();
    QApplication::processEvents();
  } else if (!WithOptions) {
    g_Dialog.reset();
  }
  return form;
}

// One switch: the skin chosen from the menu, the layouts it asks for done,
// then the windows painted.
void Switch(TFrmMain& Form, const std::string& FileName) {
  Form.ApplyFormSkin(Form.bsSkinData, FileName, true);
  QApplication::processEvents();
  Form.repaint();
  if (g_Dialog) g_Dialog->repaint();
}

void BM_BuiltInSkins(benchmark::State& state) {
  TFrmMain& form = Windows(state.range(0));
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
BENCHMARK(BM_BuiltInSkins)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CompressedSkin(benchmark::State& state) {
  TFrmMain& form = Windows(state.range(0));
  bool sample = false;
  for (auto _ : state) {
    sample = !sample;
    Switch(form, sample ? TANDREL_SOURCE_RES "FormSkins/Sample.skn" : vcl::SkinOffice2007);
  }
}
BENCHMARK(BM_CompressedSkin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The windows go before the application.
const TBenchSetup setup{nullptr, [] {
                          g_Dialog.reset();
                          FrmMain = nullptr;
                          g_Window.reset();
                        }};

}  // namespace
