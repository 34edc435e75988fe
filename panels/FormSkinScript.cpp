// The panel's script host.
#include <QString>
#include <algorithm>
#include <filesystem>
#include <span>

#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/script/Script.h"
#include "platform/script/StdLib.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkFileUtils.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

constexpr uint8_t kLogError = 3;

// A value of HKEY_LOCAL_MACHINE; '' when it is missing.
std::string MachineValue(const std::string& Key, const std::string& Name) {
  win::TRegistry reg;
  reg.RootKey = win::HKEY_LOCAL_MACHINE;
  return reg.OpenKeyReadOnly(Key) ? reg.ReadString(Name) : "";
}

// Whether a file name starts at a root or a drive, or goes up a folder.
bool LeavesFolder(std::string Name) {
  // A colon as the second character counts as a drive, so "C:x" is caught even with no slash after
  // it. The name must not be empty for the first-character test to mean anything; SkinScriptFile
  // turns blank names away first.
  if (Name[0] == '/' || Name[0] == '\\' || (Name.size() > 1 && Name[1] == ':')) return true;
  std::replace(Name.begin(), Name.end(), '\\', '/');
  // The added slashes let one search find ".." as a whole folder name at the start, middle or end.
  // "..\x.txt" becomes "/../x.txt/" and matches, while "notes..txt" becomes "/notes..txt/" and
  // does not.
  return ("/" + Name + "/").find("/../") != std::string::npos;
}

bool InsideFolder(const std::string& Folder, const std::string& Path) {
  return !Folder.empty() && !ConfinedFileName(Folder, Path).empty();
}

// Whether Path lies in the skin's own folder. A skin in the skins folder
// itself has none: its scripts reach only the files beside it, never another
// skin's folder.
bool InSkinFolder(const std::string& SkinPath, const std::string& Path) {
  if (!InsideFolder(SkinPath, Path)) return false;
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path skins = fs::canonical(NativePath(g_SkinsPath), error);
  // If the skins folder cannot be resolved there is nothing to compare with, so the answer of
  // InsideFolder above stands.
  if (error) return true;
  const fs::path own = fs::canonical(NativePath(SkinPath), error);
  // A skin with a folder of its own gets that folder's whole tree. When its folder is the skins
  // folder, the file's direct parent must be the skins folder: "skins/a.txt" passes,
  // "skins/Other/a.txt" does not. The comparison is by path text, so Path has to arrive already
  // resolved.
  return error || own != skins || fs::path(NativePath(Path)).parent_path() == skins;
}

}  // namespace

// Turns a script name from a skin into the full path of an existing file, or "" when the name is
// blank, refused or missing. Callers need no further existence check.
std::string SkinScriptFile(const std::string& SkinPath, const std::string& Name, const std::string& What) {
  if (Trim(Name).empty()) return "";
  const bool leaves = LeavesFolder(Name);
  const std::string file = leaves ? "" : ConfinedFileName(SkinPath, Name);
  // Only a refusal is logged. A plain name that matches no file gives "" silently.
  if (file.empty() && (leaves || FileExists(SkinPath + Name)))
    LogMessage(What + " refused, it lies outside the skin's folder: " + Name, kLogError);
  return !file.empty() && FileExists(file) ? file : "";
}

// The skin's folder is tested first because it is the one place open to both reading and writing;
// everything after it answers read requests only.
bool SkinScriptMayAccess(const std::string& SkinPath, const std::string& Path, bool Write) {
  if (InSkinFolder(SkinPath, Path)) return true;
  // With an empty g_AppPath the language folder below would shrink to the relative "Lang/", so
  // nothing outside the skin's folder is granted then.
  if (Write || g_AppPath.empty()) return false;
  // The shipped resources and languages; of the data folder only the files
  // the host names to the scripts, and those read-only.
  const auto named = [&Path](const std::string& File) {
    // The match is exact string equality between resolved paths, so a neighbour of a named file in
    // the same folder is not let through.
    return !File.empty() && Path == ConfinedFileName("/", ExpandFileName(File));
  };
  return InsideFolder(g_ResPath, Path) || InsideFolder(g_AppPath + "Lang/", Path) || named(g_SkinIniFile) ||
         named(g_DataPath + "radio.ini") || named(g_DataPath + "netTV.ini");
}

bool ScriptMaySwitchTo(const std::string& NewSkinFile) {
  const std::string file = ConfinedFileName(g_SkinsPath, NewSkinFile);
  if (!file.empty() && FileExists(file)) return true;
  LogMessage("A script may not open a skin that is not in the skins folder: " + NewSkinFile, kLogError);
  return false;
}

// Serves the script's reads, writes and calls on the panel object. False means the name is not
// handled here; a write to the width or height returns true but changes nothing.
bool TFrmSkin::ScriptFormMember(script::Call& c) {
  const bool get = c.Kind == script::CallKind::GetProperty;
  if (c.Name == "CLOSE") {
    // Queued, because closing at once could take away the panel and its engine while the script
    // that asked is still running.
    QueuePanelAction(this, [](TFrmSkin* Panel) { CloseSkin(Panel->SkinName); });
  } else if (c.Name == "WIDTH" || c.Name == "HEIGHT") {
    // The size the panel shows at, also before its window first takes it;
    // the skin sets it.
    if (get) c.Result = c.Name == "WIDTH" ? ZoomedWidth() : ZoomedHeight();
  } else if (c.Name == "HINT") {
    if (get)
      c.Result = ScriptHint;
    else
      ScriptHint = c.Args.back().AsString();
  } else {
    return false;
  }
  return true;
}

// Builds the engine, compiles the skin's OnLoad script and runs its main block once. ScriptReady
// is set only at the very end, so after a missing, unreadable or uncompilable script this method
// leaves fs null and the next call tries again from the start.
void TFrmSkin::SetupPanelScript() {
  if (ScriptReady || ScriptMainRunning) return;
  // The controls are released while their engine still exists; the reset below destroys it.
  if (fs) ReleaseScriptControls(*fs);
  fs.reset();
  const std::string onLoad = win::TIniFile(SkinFileName).ReadString("system", "OnLoad", "");
  // Two messenger programs' paths; nothing on this system writes these
  // keys, so they read as ''.
  SkinQQPathEXE = MachineValue("\\SOFTWARE\\TENCENT\\PLATFORM_TYPE_LIST\\2", "TypePath");
  SkinMSNPathEXE = MachineValue("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MSNMSGR.EXE", "");
  const std::string file = SkinScriptFile(SkinPath, onLoad, "Panel script");
  if (file.empty()) return;

  script::RegisterStandardLibrary();
  auto engine = std::make_unique<script::Engine>();
  engine->SetStepBudget(PanelScriptSteps);
  // Skins come from strangers: their scripts write only in the skin's
  // folder and read the program's shipped files besides.
  engine->SetFileAccess(
      [this](const std::string& Path, bool Write) { return SkinScriptMayAccess(SkinPath, Path, Write); });
  engine->SetOnStop([this](const script::Error& Reason) {
    AppServices().ShowBalloon(GetLangString("rsAppName"), Reason.Message + " Pos:" + Reason.Position(), 15);
    LogMessage("Panel script stopped: " + Reason.Message + " (" + SkinFileName + ")", kLogError);
    // The panel goes on without its script.
    QueuePanelAction(this, [](TFrmSkin* Panel) {
      // By the time this runs the engine may have been dropped or never handed over to fs, hence
      // the test. Clearing waits in the queue because the stop is reported from within the
      // engine's own run.
      if (Panel->fs) Panel->fs->Clear();
    });
  });
  engine->AddLibrary(ScriptControlsLibrary());
  // Script calls to the procedures declared here all arrive in ScriptMethodCall, which tells them
  // apart by name. A new procedure needs both a declaration and a branch there.
  auto procedures = std::make_shared<script::Library>([this](script::Call& c) { ScriptMethodCall(c); });
  for (const char* declaration : PanelScriptProcedures) procedures->AddFunction(declaration);
  engine->AddLibrary(procedures);
  AddScriptControl(*engine, "self", this, ScriptControlClass("TForm"));
  const std::pair<const char*, std::string> variables[] = {
      {"SkinFileName", SkinFileName},
      {"DataPath", g_DataPath},
      {"ResClockHandIniFileName", GetFileList(g_ResPath + "ClockHand/", "*.ini", false, false)},
      {"SkinFilePath", ExcludeTrailingPathDelimiter(SkinPath)},
      {"SkinName", SkinName},
      {"SkinPath", SkinPath},
      {"SkinWMPiniFile", g_DataPath + "radio.ini"},
      {"ResPath", g_ResPath},
      {"SkinQQPathEXE", SkinQQPathEXE},
      {"SkinMSNPathEXE", SkinMSNPathEXE},
      {"MaxFontHeightWidth", ""},
  };
  // The variables go in before Compile, so that the script text can refer to them by name.
  for (const auto& [name, value] : variables) engine->AddVariable(name, "string", value);

  std::string text;
  try {
    text = ReadFileBytes(file);
  } catch (const Exception& e) {
    LogMessage("Panel script unreadable: " + e.Message, kLogError);
    return;
  }
  if (!engine->Compile(text)) {
    const script::Error& error = engine->LastError();
    AppServices().ShowBalloon(GetLangString("rsAppName"), error.Message + " Pos:" + error.Position(), 15);
    return;
  }
  // The panel takes ownership before the main block runs, so code reached from that block already
  // finds the engine through fs.
  fs = std::move(engine);
  // While this is set, a nested call of SetupPanelScript returns at once. Without it, the reset at
  // its top would destroy the engine that is executing.
  ScriptMainRunning = true;
  fs->Execute();  // an error of the main block stays in the script
  ScriptMainRunning = false;
  ScriptReady = true;
}

// Arguments are read by position without checking their number, so each branch must agree with its
// declaration in PanelScriptProcedures. Work that could remove items or the panel is queued; the
// rest runs before the script continues.
void TFrmSkin::ScriptMethodCall(script::Call& Call) {
  const std::string& name = Call.Name;
  const std::span<script::Value> args = Call.Args;
  const auto item = [&]() -> TItem* {
    // The script addresses items by zero-based position: with three items, 0 to 2 are valid. Any
    // other index gives null, which setters ignore and getters answer with "" or 0.
    const int64_t index = args[0].AsInteger();
    return index >= 0 && index < static_cast<int64_t>(Items.size()) ? Items[static_cast<size_t>(index)].second.get()
                                                                    : nullptr;
  };
  if (name == "REFRESHSKIN") {
    // Runs at once, but RefreshSkin ignores the request if a refresh is already under way, as when
    // an item's paint led to this script.
    RefreshSkin(args[0].AsBoolean());
  } else if (name == "MOVESKINFORMHV") {
    MoveSkinFormHV(args[0].AsString(), static_cast<int>(args[1].AsInteger()));
  } else if (name == "INITSKIN") {
    // The items the running script may be using go only after it returns.
    QueuePanelAction(this, [](TFrmSkin* Panel) {
      Panel->InitSkin();
      Panel->RefreshSkin(true);
    });
  } else if (name == "SHOWFORMSETTING") {
    QueuePanelAction(this, [](TFrmSkin* Panel) {
      if (g_PanelHooks.ShowSkinSettings) g_PanelHooks.ShowSkinSettings(Panel);
    });
  } else if (name == "SETPROPERTY") {
    if (TItem* it = item()) it->SetStrProp(args[1].AsString(), args[2].AsString());
  } else if (name == "SETPROPERTYINT") {
    if (TItem* it = item()) it->SetIntProp(args[1].AsString(), static_cast<int>(args[2].AsInteger()));
  } else if (name == "GETPROPERTY") {
    TItem* it = item();
    Call.Result = it ? it->GetStrProp(args[1].AsString()) : std::string();
  } else if (name == "GETPROPERTYINT") {
    TItem* it = item();
    Call.Result = it ? it->GetIntProp(args[1].AsString()) : 0;
  } else if (name == "REFRESHNETWEATHER") {
    actTools_RefreshWeatherExecute();
  } else if (name == "REFRESHRSS") {
    actTools_RefreshRSSExecute();
  } else if (name == "SWITCHSKINFORM") {
    const std::string oldSkin = args[0].AsString(), newSkin = args[1].AsString();
    // A missing skin would close the panel and open nothing.
    if (!ScriptMaySwitchTo(newSkin)) return;
    // The names are captured by value because the call and its arguments are gone when the queued
    // action runs.
    QueuePanelAction(this, [oldSkin, newSkin](TFrmSkin*) { SwitchSkinFormAndOpen(oldSkin, newSkin); });
  }
}

// Does nothing when the panel has no engine or the script lacks the function, so callers may name
// optional functions freely.
void TFrmSkin::CallScriptFunction(const std::string& Name, const std::vector<std::string>& Args) {
  if (!fs || !fs->FunctionExists(Name)) return;
  std::vector<script::Value> args(Args.begin(), Args.end());
  try {
    fs->CallFunction(Name, args);
  } catch (const script::Error&) {
    // An error of the script stays in the script.
  }
}

// The result is "" for a missing engine, a missing function and a script error alike; the caller
// cannot tell them apart.
std::string TFrmSkin::GetScriptParams(const std::string& Text) {
  if (!fs || !fs->FunctionExists("GetScriptParams")) return "";
  script::Value args[] = {script::Value(Text)};
  try {
    return fs->CallFunction("GetScriptParams", args).AsString();
  } catch (const script::Error&) {
    return "";
  }
}

// Works out the new top-left corner from the arguments alone, without moving anything. A zero
// count or an unknown direction gives the present position back.
TPoint TFrmSkin::MovedSkinFormPos(const std::string& hvType, int counts, const TRect& Window, const TRect& Screen) {
  TPoint pos{Window.Left, Window.Top};
  const int width = Window.Width(), height = Window.Height();
  if (counts == 0) return pos;
  if (hvType == "gotoh") {
    pos.X += counts;
    // The panel wraps once only a third of it would remain on screen. Width 300 on a 1920 screen,
    // moving 10 right from 1815: 1825 + 100 reaches 1920, so X becomes -200 and the last third
    // shows at the left. Moving left, -200 or less leads to 1920 - 100 = 1820.
    if (counts > 0 && pos.X + Round(width / 3.0) >= Screen.Width())
      pos.X = static_cast<int>(-Round(2.0 * width / 3));
    else if (counts < 0 && pos.X <= -Round(2.0 * width / 3))
      pos.X = Screen.Width() - static_cast<int>(Trunc(width / 3.0));
  } else if (hvType == "gotov") {
    pos.Y += counts;
    // The same rule by height: 90 high on a 1080 screen, moving up 5 from -58 gives -63, which is
    // past -60, so Y becomes 1080 - 30 = 1050.
    if (counts < 0 && pos.Y <= -Round(2.0 * height / 3))
      pos.Y = Screen.Height() - static_cast<int>(Round(height / 3.0));
    else if (counts > 0 && pos.Y + Round(height / 3.0) >= Screen.Height())
      pos.Y = static_cast<int>(-Trunc(2.0 * height / 3));
  }
  return pos;
}

void TFrmSkin::MoveSkinFormHV(const std::string& hvType, int counts) {
  // The rectangle uses the zoomed skin size, the same one scripts read as width and height, so the
  // thirds match what a script calculates.
  const TPoint pos =
      MovedSkinFormPos(hvType, counts, TRect{x(), y(), x() + ZoomedWidth(), y() + ZoomedHeight()}, DesktopRect());
  move(pos.X, pos.Y);
}
