// A panel script over a damaged or hostile text: compiled and its main
// block run with the panel's step budget, then the routines a panel calls
// by name. It sees the standard library, the panel's variables and
// procedures (answered here, as by a panel without items), and writes and
// reads files only in a folder of its own, emptied after every run.
#include <filesystem>
#include <string>
#include <vector>

#include "panels/FormSkin.h"
#include "platform/rtl/Files.h"
#include "platform/script/Script.h"
#include "platform/script/StdLib.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The panel's procedures: a panel without items reads '' and 0 for them.
std::shared_ptr<const script::Library> PanelProcedures() {
  static const std::shared_ptr<const script::Library> library = [] {
    auto procedures = std::make_shared<script::Library>([](script::Call& c) {
      if (c.Name == "GETPROPERTY") c.Result = std::string();
      if (c.Name == "GETPROPERTYINT") c.Result = 0;
    });
    for (const char* declaration : PanelScriptProcedures) procedures->AddFunction(declaration);
    procedures->Freeze();
    return procedures;
  }();
  return library;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    const std::string path = fuzz::ScratchFolder() + "skin/";
    std::filesystem::create_directories(path);
    return path;
  }();
  script::RegisterStandardLibrary();
  {
    script::Engine engine;
    engine.SetStepBudget(PanelScriptSteps);
    engine.SetFileAccess([](const std::string& Path, bool) { return !ConfinedFileName(folder, Path).empty(); });
    size_t written = 0;
    engine.SetOutput([&written](const std::string& s) { written += s.size(); });
    engine.AddLibrary(PanelProcedures());
    const std::pair<const char*, std::string> variables[] = {
        {"SkinFileName", folder + "skin.ini"}, {"DataPath", folder},      {"ResClockHandIniFileName", ""},
        {"SkinFilePath", folder.substr(0, folder.size() - 1)},            {"SkinName", "fuzz\\skin.ini"},
        {"SkinPath", folder},                  {"SkinWMPiniFile", folder + "radio.ini"},
        {"ResPath", folder},                   {"SkinQQPathEXE", ""},     {"SkinMSNPathEXE", ""},
        {"MaxFontHeightWidth", ""},
    };
    for (const auto& [name, value] : variables) engine.AddVariable(name, "string", value);
    if (engine.Compile(fuzz::Text(data, size))) {
      engine.Execute();
      std::vector<std::pair<std::string, std::vector<script::Value>>> calls = {
          {"GetScriptParams", {script::Value("Value=1")}}, {"SkinOnClose", {}}};
      for (auto& [name, args] : calls) {
        if (!engine.FunctionExists(name)) continue;
        try {
          engine.CallFunction(name, args);
        } catch (const script::Error&) {
          // An error of the script stays in the script.
        }
      }
    }
  }
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
  return 0;
}
