// The panel's button commands and its stopwatch.
#include <QCursor>
#include <QPointer>
#include <cctype>
#include <exception>
#include <optional>

#include "events/uXml.h"
#include "panels/FormSkin.h"
#include "panels/uEditMemo.h"
#include "panels/uItemButton.h"
#include "panels/uItemTimer.h"
#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "panels/uReplaceMacros.h"
#include "panels/uShortNote.h"
#include "panels/uSkinFile.h"
#include "panels/UFormWMPPlay.h"
#include "panels/USelectWMP.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Profile.h"
#include "platform/win/Shell.h"
#include "wkUnits/funVolume.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

constexpr uint8_t kLogInfo = 1, kLogError = 3;

bool Contains(const std::string& Text, const char* Part) { return Text.find(Part) != std::string::npos; }

// What stands between Prefix and the last character of Command (its ">").
std::string ArgumentOf(const std::string& Command, const std::string& Prefix) {
  // Prefix must occur in Command, which holds for callers because their command family was found
  // by that same prefix. The last character is dropped whatever it is: "<!Voice_mute>" has 13
  // characters and its prefix 8, so the 4 characters from index 8 remain, "mute".
  const size_t start = Command.find(Prefix) + Prefix.size();
  return Command.size() > start ? Command.substr(start, Command.size() - 1 - start) : "";
}

// Button may be null, because ButtonCommand passes on the result of a dynamic_cast. Dirty is set
// only on a real change, so a following RefreshSkin(false) has nothing to repaint for a button
// that already had the state.
void SetState(TItemButton* Button, uint8_t State) {
  if (!Button || Button->State == State) return;
  Button->State = State;
  Button->Dirty = true;
}

TItem* ItemOfSection(const TFrmSkin& Panel, const std::string& Section, TItemKind Kind) {
  // Both the kind and the section must match, so an item of another kind in the same section is
  // passed over. The first match in file order wins.
  for (const auto& [section, item] : Panel.Items)
    if (item->Kind == Kind && SameText(section, Section)) return item.get();
  return nullptr;
}

// The empty file name makes ReadSkinString read the panel's own skin file. Default comes back when
// the key is blank, and nothing is written.
std::string SkinValue(TFrmSkin& Panel, const std::string& Section, const std::string& Key, const std::string& Default) {
  std::string value;
  Panel.ReadSkinString(Section, Key, value, "", Default);
  return value;
}

// The first four fields of a "Rect" key, moved by the panel's place on the
// screen.
TRectRec ScreenRect(TFrmSkin& Panel, const std::string& Section, const std::string& Key, const std::string& Default) {
  // Only Left and Top are moved to screen coordinates; Width and Height stay as the skin file
  // gives them, without the zoom.
  TRectRec r = ParseRectRec(SkinValue(Panel, Section, Key, Default));
  r.Left += Panel.x();
  r.Top += Panel.y();
  return r;
}

// --- Typed texts in run and find targets ---

// A macro of a target that stands for what the user typed, and that text.
struct TTyped {
  // Macro is the exact piece of the target, from "<#" to ">", because WithPlaceholders searches
  // for it literally.
  std::string Macro, Text;
};

// The SMS editor's macro Prefix + "ItemN_Key>" of Target ("<#Edit" in run
// targets, "<#Find" in find targets): the editor's text when it is open,
// else the text of the panel's SMS item of that section. EditorTaken is set
// when the editor gave it (and was closed).
void AddSMSText(const TFrmSkin& Panel, const std::string& Target, const std::string& Prefix, std::vector<TTyped>& Typed,
                bool& EditorTaken) {
  // With prefix "<#Edit", the target "<#EditItem0_SMS0EditText>" gives section "Item0" and key
  // "SMS0EditText", and the whole 25 characters become the macro. The section starts right behind
  // the prefix, so "Item" is part of its name.
  const size_t at = Target.find(Prefix + "Item");
  if (at == std::string::npos) return;
  const size_t sectionAt = at + Prefix.size(), underscore = Target.find('_', sectionAt);
  // A missing underscore is carried on as npos, so the one test below covers both an absent "_"
  // and an absent ">". Either way the target is left as it is.
  const size_t close = underscore == std::string::npos ? underscore : Target.find('>', underscore);
  if (close == std::string::npos) return;
  const std::string section = Target.substr(sectionAt, underscore - sectionAt);
  const std::string key = Target.substr(underscore + 1, close - underscore - 1);
  TTyped typed{Target.substr(at, close - at + 1), ""};
  // The open editor is asked first, since its text may not be in the item yet. The item's own text
  // is the fallback.
  if (g_PanelHooks.TakeSMSEditorText && g_PanelHooks.TakeSMSEditorText(section, key, typed.Text)) {
    EditorTaken = true;
  } else if (const TItem* item = ItemOfSection(Panel, section, ikSMSEdit)) {
    typed.Text = item->EditText();
  } else {
    // With neither an editor nor an item there is no typed text, so the macro stays in the target
    // and goes through ReplaceMacros with the rest.
    return;
  }
  Typed.push_back(std::move(typed));
}

// "<#Edit_Section>": the text of the panel's edit item of that section.
void AddEditText(const TFrmSkin& Panel, const std::string& Target, std::vector<TTyped>& Typed) {
  // The underscore directly after "Edit" keeps this form apart from the SMS form "<#EditItem...",
  // so one macro is not collected by both functions.
  const std::string prefix = "<#Edit_";
  const size_t at = Target.find(prefix);
  const size_t close = at == std::string::npos ? at : Target.find('>', at);
  if (close == std::string::npos) return;
  const std::string section = Target.substr(at + prefix.size(), close - at - prefix.size());
  if (const TItem* item = ItemOfSection(Panel, section, ikEdit))
    Typed.push_back({Target.substr(at, close - at + 1), item->EditText()});
}

// The result is three characters long, and WithTypedTexts replaces exactly three. The index has to
// stay a single digit; RunCommand collects at most two texts, so 0 and 1 are the indexes in use.
std::string Placeholder(size_t Index) { return std::string("\x01") + char('0' + Index) + "\x01"; }

// Text's typed-text macros by placeholders that neither the split nor the
// macro engine touch.
std::string WithPlaceholders(std::string Text, const std::vector<TTyped>& Typed) {
  // The position in Typed is the placeholder's number, so the same list in the same order must be
  // handed to WithTypedTexts afterwards.
  for (size_t i = 0; i < Typed.size(); ++i) {
    const size_t at = Text.find(Typed[i].Macro);
    if (at != std::string::npos) Text.replace(at, Typed[i].Macro.size(), Placeholder(i));
  }
  return Text;
}

// Text (GBK) as UTF-8 with every byte but the unreserved ones as %XX.
std::string PercentEncoded(const std::string& Text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string result;
  for (const char ch : GbkToUtf8(Text)) {
    // The cast matters for bytes from 0x80 up: a negative char is not a valid argument for
    // isalnum, and shifting it would give an index outside kHex. A blank, 0x20, becomes "%20" from
    // kHex[2] and kHex[0].
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      result += ch;
    } else {
      result += '%';
      result += kHex[c >> 4];
      result += kHex[c & 15];
    }
  }
  return result;
}

// Text with the typed texts put back in place of their placeholders, as
// they stand or percent-encoded.
std::string WithTypedTexts(std::string Text, const std::vector<TTyped>& Typed, bool Encoded) {
  for (size_t i = 0; i < Typed.size(); ++i) {
    const size_t at = Text.find(Placeholder(i));
    // Encoding happens here, on the typed text alone. The address around it is already written as
    // an address and would be broken by having its ":" and "/" escaped.
    if (at != std::string::npos) Text.replace(at, 3, Encoded ? PercentEncoded(Typed[i].Text) : Typed[i].Text);
  }
  return Text;
}

// The parameters of a run target: words parted by blanks, a double-quoted
// part kept together (its quotes dropped).
std::vector<std::string> SplitParameters(const std::string& Text) {
  std::vector<std::string> args;
  std::string arg;
  // inArg tells an empty argument from no argument. In /x "a b" "" the last pair of quotes adds no
  // character but still counts, so the result is three arguments: /x, a b and an empty one.
  // Several blanks in a row add nothing.
  bool quoted = false, inArg = false;
  for (const char c : Text) {
    if (c == '"') {
      // A quote only switches the mode and does not end the argument, so a"b c"d becomes the
      // single argument ab cd. A quote left open runs to the end of the text.
      quoted = !quoted;
      inArg = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArg) args.push_back(arg);
      arg.clear();
      inArg = false;
    } else {
      arg += c;
      inArg = true;
    }
  }
  // The last argument has no blank behind it to push it, so it is added here.
  if (inArg) args.push_back(arg);
  return args;
}

// A run or find target: the skin's text split at " /" into the target and
// its parameters, each with its macros expanded for now, then the typed
// texts put in literally (percent-encoded in an address).
struct TTarget {
  std::string Target;
  std::vector<std::string> Args;
  bool EditorTaken = false;
};

TTarget ExpandTarget(const std::string& Text, const std::vector<TTyped>& Typed) {
  // The typed texts are hidden before the split and before the macros are expanded. Otherwise a
  // typed " /" would cut the target in two, and typed text that looks like a macro would be
  // expanded.
  const std::string marked = WithPlaceholders(Text, Typed);
  // The blank is dropped and the slash kept: "notepad.exe /A b.txt" gives the target "notepad.exe"
  // and the parameters "/A" and "b.txt". Without " /" the split is npos and the whole text is the
  // target.
  const size_t split = marked.find(" /");
  TTarget result;
  // One moment serves the target and its parameters, so date and time macros in them agree even
  // when the clock ticks in between.
  const TDateTime now = Now();
  result.Target = ReplaceMacros(marked.substr(0, split), now);
  // The test for an address looks at the target with its macros expanded but its placeholders
  // still in, so what the user typed cannot decide whether it gets percent-encoded.
  result.Target = WithTypedTexts(result.Target, Typed, win::IsAddress(result.Target));
  if (split != std::string::npos)
    for (const std::string& arg : SplitParameters(marked.substr(split + 1)))
      result.Args.push_back(WithTypedTexts(ReplaceMacros(arg, now), Typed, false));
  return result;
}

// --- Press commands ---

using TCommand = void (*)(TFrmSkin& Panel, TItemButton* Button, const std::string& Command, const TPoint& Pt);

void RebuildMonthMarks() {
  // The marks are built for g_CurDate, so it has to be changed before this is called. Without an
  // event database the marks stay as they are.
  if (g_EventDB) g_EventDB->BuildMonthMarks(RemindDayList, g_CurDate);
}

void DayCalCommand(TFrmSkin& Panel, TItemButton*, const std::string& Command, const TPoint&) {
  if (Command == "<!DayCal_PrevDay>") {
    g_CurDate -= 1;
    RebuildMonthMarks();
  } else if (Command == "<!DayCal_NextDay>") {
    g_CurDate += 1;
    int y, m, d;
    DecodeDate(g_CurDate, y, m, d);
    // Going forward, a new month is entered only when the new day is the 1st: from 31 January to 1
    // February the marks are rebuilt, from 14 to 15 they are kept.
    if (d == 1) RebuildMonthMarks();
  } else {
    // An unknown command of this family changes nothing and so needs no repaint.
    return;
  }
  Panel.RefreshSkin(true);
}

void MonthCalCommand(TFrmSkin& Panel, TItemButton* Button, const std::string& Command, const TPoint&) {
  // ShiftDate's unit (1 years, 2 months, 3 weeks) and count; 0 for today.
  static const struct {
    const char* Command;
    uint8_t Unit;
    int Count;
  } moves[] = {{"<!MonthCal_PrevMonth>", 2, -1}, {"<!MonthCal_NextMonth>", 2, 1}, {"<!MonthCal_GotoToday>", 0, 0},
               {"<!MonthCal_PrevWeek>", 3, -1},  {"<!MonthCal_NextWeek>", 3, 1},  {"<!MonthCal_PrevYear>", 1, -1},
               {"<!MonthCal_NextYear>", 1, 1}};
  for (const auto& move : moves) {
    if (Command != move.Command) continue;
    // The pressed look is given only on a panel that has a month calendar, and only when the
    // button is not in state 1 already. NeedReload is set together with it, ahead of the full
    // refresh below.
    if (Panel.ItemKinds.Contains(ikMonthCal) && Button && Button->State != 1) {
      SetState(Button, 1);
      Button->NeedReload = true;
    }
    // Unit 0 stands for the jump to today. The others shift from the date now shown, so
    // "<!MonthCal_PrevWeek>" calls ShiftDate(3, -1, g_CurDate). The date is set before the marks,
    // which depend on it, and the marks before the repaint.
    g_CurDate = move.Unit ? ShiftDate(move.Unit, move.Count, g_CurDate) : Now();
    RebuildMonthMarks();
    Panel.RefreshSkin(true);
    return;
  }
}

void SkinFileCommand(TFrmSkin& Panel, TItemButton*, const std::string& Command, const TPoint&) {
  LogMessage("press button", kLogInfo);
  Panel.unsetCursor();
  // The argument is taken relative to this panel's own folder, while ConfinedFileName checks the
  // result against the folder of all skins. A skin can therefore name a neighbour's file, but a
  // name for which no confined path comes back is refused.
  const std::string wanted = Panel.SkinPath + ArgumentOf(Command, "<!SkinFile=");
  const std::string file = ConfinedFileName(g_SkinsPath, wanted);
  // A missing skin would close the panel and open nothing.
  if (file.empty() || !FileExists(file)) {
    LogMessage("Skin switch refused, not a skin file in the skins folder: " + wanted, kLogError);
    return;
  }
  // The file name is captured by value because this function has returned by the time the action
  // runs. The old key is read from the panel at that moment, and copied, since the switch takes
  // the panel away.
  QueuePanelAction(&Panel, [file](TFrmSkin* P) {
    const std::string old = P->SkinName;
    SwitchSkinForm(old, file);
  });
}

void RunCommand(TFrmSkin& Panel, TItemButton*, const std::string& Command, const TPoint&) {
  const std::string text = ArgumentOf(Command, "<!Run=");
  std::vector<TTyped> typed;
  bool editorTaken = false;
  // Both kinds of macro may stand in one target. Each call adds at most one entry, so a text from
  // an edit item is placeholder 0 and one from the SMS editor follows it.
  AddEditText(Panel, text, typed);
  AddSMSText(Panel, text, "<#Edit", typed, editorTaken);
  const TTarget target = ExpandTarget(text, typed);
  // Taking the text closed the editor, so the panel is repainted in full before the target is
  // started.
  if (editorTaken) Panel.RefreshSkin(true);
  // The address test comes first, so an address is opened through the shell even if it would also
  // pass as a program. Args are handed on only when a program is started.
  if (!win::IsAddress(target.Target) && win::IsProgram(target.Target))
    win::StartProgram(target.Target, target.Args);
  else
    win::ShellOpen(target.Target);
}

void FindCommand(TFrmSkin& Panel, TItemButton*, const std::string& Command, const TPoint&) {
  const std::string text = ArgumentOf(Command, "<!Fin=");
  std::vector<TTyped> typed;
  bool editorTaken = false;
  AddSMSText(Panel, text, "<#Find", typed, editorTaken);
  // Only the target part is used here; anything behind " /" is split off and not passed to the
  // find box.
  const std::string address = ExpandTarget(text, typed).Target;
  if (editorTaken) Panel.RefreshSkin(true);
  if (g_FindRectSection.empty()) return;
  // The key is written before InitSkin, which rebuilds the items from the file, so the section
  // appears with its new setting. The rebuild destroys the items, so the pressed button must not
  // be used from here on.
  Panel.WriteSkinString(g_FindRectSection, "Enable", "1", "");
  const TRectRec r = ScreenRect(Panel, g_FindRectSection, "FindRect", "0/0/0/0/0/0");
  Panel.InitSkin();
  Panel.RefreshSkin(true);
  // Recorded before the box is shown, so that code run by the hook already finds the panel's skin
  // file here.
  g_FindSkinFile = Panel.SkinFileName;
  if (g_PanelHooks.ShowFindBox) g_PanelHooks.ShowFindBox(&Panel, r.Left, r.Top, r.Width, r.Height, address);
}

void EventCommand(TFrmSkin& Panel, TItemButton* Button, const std::string& Command, const TPoint&) {
  // Each row ties a command to the key it is stored under and to the global flag it flips. The
  // flags are shared by the whole program, so the choice is not tied to this panel.
  static const struct {
    const char* Command;
    const char* Key;
    bool* Shown;
  } lists[] = {{"<!Event_ShowTodoList>", "ShowTodoList", &ShowTodoList},
               {"<!Event_ShowHolidayList>", "ShowHolidayList", &ShowHolidayList},
               {"<!Event_ShowRemindList>", "ShowRemindList", &ShowRemindList}};
  for (const auto& list : lists) {
    if (Command != list.Command) continue;
    *list.Shown = !*list.Shown;
    win::TIniFile(g_IniFile).WriteBool("system", list.Key, *list.Shown);
    // State 0 stands for a list that is shown and 3 for one that is hidden. It is set before the
    // refresh so that the repaint includes it.
    SetState(Button, *list.Shown ? 0 : 3);
    Panel.RefreshSkin(true);
    return;
  }
}

void PreferenceCommand(TFrmSkin&, TItemButton*, const std::string& Command, const TPoint&) {
  // The number behind the underscore is passed on: "<!FormPreference_2>" asks for 2, and text that
  // is not a number gives 0.
  if (g_PanelHooks.ShowPreferences)
    g_PanelHooks.ShowPreferences(StrToIntDef(ArgumentOf(Command, "<!FormPreference_"), 0));
}

void FormCommand(TFrmSkin& Panel, TItemButton*, const std::string& Command, const TPoint&) {
  // Closing destroys the panel and the button whose command is running, so it is queued until the
  // mouse handler has returned.
  if (Command == "<!Form_Close>")
    QueuePanelAction(&Panel, [](TFrmSkin* P) { P->actCloseSkinExecute(); });
  else if (Command == "<!Form_Setting>" && g_PanelHooks.ShowSkinSettings)
    g_PanelHooks.ShowSkinSettings(&Panel);
}

void ScriptCommand(TFrmSkin& Panel, TItemButton*, const std::string& Command, const TPoint&) {
  std::string name;
  std::vector<std::string> args;
  TFrmSkin::ParseScriptCall(ArgumentOf(Command, "<!Script="), name, args);
  Panel.CallScriptFunction(name, args);
}

void MediaPlayerCommand(TFrmSkin& Panel, TItemButton*, const std::string& Command, const TPoint&) {
  if (g_PanelHooks.MediaPlayerCommand)
    g_PanelHooks.MediaPlayerCommand(ArgumentOf(Command, "<!MediaPlayer_"), Panel.SkinFileName);
}

void VoiceCommand(TFrmSkin& Panel, TItemButton* Button, const std::string& Command, const TPoint&) {
  try {
    const std::string argument = ArgumentOf(Command, "<!Voice_");
    // Without a mixer there is no volume to step from.
    const std::optional<uint16_t> volume = GetMixerVolume(0);
    // The percentage is taken from the mixer each time, so a change made outside the panel is the
    // starting point of the next step. With the mixer at 40 percent, "Addvolume" sets 41.
    if (volume) g_Volume = static_cast<uint16_t>(PercentOfVolume(*volume));
    // Muting does not need the volume and works even when none could be read. State 0 is muted, 3
    // is not.
    if (argument == "mute") {
      g_Mute = !g_Mute;
      SetMixerMute(0, g_Mute);
      SetState(Button, g_Mute ? 0 : 3);
      Panel.RefreshSkin(false);
    } else if (argument == "Addvolume" && volume && g_Volume < 100) {
      SetMixerVolume(0, VolumeOfPercent(++g_Volume));
    } else if (argument == "Decvolume" && volume && g_Volume > 1) {
      SetMixerVolume(0, VolumeOfPercent(--g_Volume));
    }
  } catch (const std::exception&) {
    // The volume stays as it was.
  }
}

// The line break of texts in skin files, which the text item shows as one.
const char* const kSkinLineBreak = "#$D#$A";

// Heading and the numbers, each followed by ",", one a line; '' for none.
std::string NumbersText(const char* Heading, const std::vector<std::string>& Numbers) {
  if (Numbers.empty()) return "";
  std::string text = Heading + std::string(kSkinLineBreak);
  for (const std::string& number : Numbers) text += number + "," + kSkinLineBreak;
  return text;
}

// Flips Key of Section between "0" (its default) and "1" and rebuilds the panel.
void FlipEnable(TFrmSkin& Panel, const std::string& Section) {
  // A value other than "1" counts as off and turns into "1". The InitSkin below destroys the
  // items, so callers must not touch their button afterwards.
  const bool enabled = SkinValue(Panel, Section, "Enable", "0") == "1";
  Panel.WriteSkinString(Section, "Enable", enabled ? "0" : "1", "");
  Panel.InitSkin();
  Panel.RefreshSkin(true);
}

void SMSCommand(TFrmSkin& Panel, TItemButton* Button, const std::string& Command, const TPoint& Pt) {
  const std::string argument = ArgumentOf(Command, "<!SMS_");
  if (argument == "ClearSMSContent") {
    Panel.WriteSkinString("Item0", "SMS0EditText", "", "");
    Panel.WriteSkinString("Item0", "SMS1EditText", "", "");
    DeleteFile(UserDataPath() + "contact.txt");
    Panel.RefreshSkin(true);
  } else if (argument == "SendSMSFromTekoni") {
    std::string message = SkinValue(Panel, "Item0", "SMS0EditText", "");
    // The text of Item7 is appended only to a message that has content. Otherwise that addition
    // alone would get past the empty check below and be sent.
    if (!message.empty()) {
      message = Trim(message + " " + SkinValue(Panel, "Item7", "Item0", ""));
      // 6 is the length of kSkinLineBreak as written in the skin file. The search starts over
      // after each removal, so a break formed by joining the two sides is removed too, and the
      // loop ends because the text shrinks every round.
      for (size_t at; (at = message.find(kSkinLineBreak)) != std::string::npos;) message.erase(at, 6);
    }
    if (Trim(message).empty()) {
      AppServices().MessageBox(GetLangString("rsSendSMSInfo3"), GetLangString("rsWarning"), false);
      return;
    }
    if (g_PanelHooks.SendSMS) g_PanelHooks.SendSMS(&Panel, message, Panel.x(), Panel.y() + Pt.Y);
  } else if (argument == "ShowHideHelpInfo") {
    FlipEnable(Panel, "Item5");
  } else if (argument == "SelectSMSContacts") {
    if (!g_PanelHooks.ToggleContactChooser) return;
    const std::string background = SkinValue(Panel, "system", "BackgroundBitmapName", "blue");
    // This colour stays when no name matches. The loop does not stop at a match, so the last
    // matching pair wins: a background name containing both "front" and "red" gets "#8E1616".
    std::string color = "#3D679E";
    for (const auto& [name, value] : {std::pair{"front", "#A6A6A6"},
                                      {"green", "#318E27"},
                                      {"orange", "#CF8F49"},
                                      {"red", "#8E1616"},
                                      {"white", "#E8E8E8"}})
      if (Contains(background, name)) color = value;
    // The hook may let the panel be closed before it returns. QPointer then turns null, and
    // neither the panel nor its button may be touched.
    const QPointer<TFrmSkin> alive(&Panel);
    const bool open = g_PanelHooks.ToggleContactChooser(Panel.SkinFileName, Panel.x() + Panel.width() - 160,
                                                         Panel.y(), color);
    if (!alive) return;
    SetState(Button, open ? 3 : 0);
    Panel.RefreshSkin(false);
  } else if (argument == "ShowSendSMSResult") {
    // The text is put together only when the box is about to appear, and written before FlipEnable
    // so that its InitSkin picks it up. Hiding the box leaves the old text in the file.
    if (SkinValue(Panel, "Item8", "Enable", "0") == "0") {
      std::string text = NumbersText("发送成功：", Panel.SMSSent) + NumbersText("发送失败：", Panel.SMSFailed) +
                         NumbersText("发送中断：", Panel.SMSInterrupted);
      if (text.empty()) text = "您尚未发送！";
      Panel.WriteSkinString("Item8", "TransText", text, "");
    }
    FlipEnable(Panel, "Item8");
  }
}

// --- Release commands ---

// The stream of Name in the list IniFile, else Default.
std::string StreamUrl(const std::string& IniFile, const std::string& Name, const std::string& Default) {
  std::string url;
  // Name is the section of the list and "URL" the key in it. A missing file, a missing station and
  // a blank value all end at Default.
  if (!IniFile.empty() && FileExists(IniFile)) url = win::TIniFile(IniFile).ReadString(Name, "URL", "");
  return url.empty() ? Default : url;
}

void PlayRadio(TFrmSkin& Panel, const std::string& Url) {
  if (g_PanelHooks.PlayRadio && !Url.empty()) g_PanelHooks.PlayRadio(Panel.SkinFileName, Url);
  g_RadioSkinFile = Panel.SkinFileName;
  // Starts the wait of 30 seconds after which tmrReleaseWMPTimer trims the memory and switches
  // itself off.
  Panel.tmrReleaseWMP->SetEnabled(true);
  Panel.WriteSkinString("Item4", "Item0", "正在播放...", "");
  Panel.RefreshSkin(true);
}

void RadioCommand(TFrmSkin& Panel, TItemButton* Button, const std::string& Command, const TPoint&) {
  const std::string station = SkinValue(Panel, "Item0", "Text", "中国之声");
  if (Command == "<!wmp_play>") {
    PlayRadio(Panel, StreamUrl(g_RadioIniFile, station, DefaultRadioURL()));
  } else if (Command == "<!wmp_stop>") {
    if (g_PanelHooks.StopRadio) g_PanelHooks.StopRadio();
    Panel.WriteSkinString("Item4", "Item0", "停止播放", "");
    Panel.RefreshSkin(true);
  } else if (Command == "<!wmp_show>") {
    // The command is a toggle: with the picker open it closes the picker and puts the button back
    // to state 0, otherwise it opens one.
    if (g_PanelHooks.StreamPickerOpen && g_PanelHooks.StreamPickerOpen()) {
      SetState(Button, 0);
      if (g_PanelHooks.CloseStreamPicker) g_PanelHooks.CloseStreamPicker();
      Panel.RefreshSkin(false);
      return;
    }
    if (!g_PanelHooks.PickStream) return;
    // The button is painted as held down before the picker is called, because PickStream returns
    // only once the choice is made.
    SetState(Button, 3);
    Panel.RefreshSkin(false);
    const QPointer<TFrmSkin> alive(&Panel);
    std::string url;
    const bool changed = g_PanelHooks.PickStream(Panel.x(), Panel.y(), Panel.SkinFileName, station, url);
    // Two cases end here: the panel was closed while the picker was open, or no new stream was
    // chosen and the current one goes on.
    if (!alive || !changed) return;
    PlayRadio(Panel, url.empty() ? DefaultRadioURL() : url);
  } else if (Command == "<!wmp_release>") {
    if (g_PanelHooks.TrimMemory) g_PanelHooks.TrimMemory();
  }
}

void SoundCommand(TFrmSkin& Panel, TItemButton*, const std::string& Command, const TPoint&) {
  try {
    const std::string file = ResolveSkinFile(Panel.SkinPath, ArgumentOf(Command, "<!SoundPlay="));
    if (file.empty()) return;
    AppServices().PlaySoundFile(file);
    // Set only after the sound was started without an exception, so a failed start leaves the
    // earlier panel recorded.
    g_SoundSkinFile = Panel.SkinFileName;
  } catch (const std::exception&) {
    // Nothing plays.
  }
}

void CDCommand(TFrmSkin&, TItemButton*, const std::string& Command, const TPoint&) {
  try {
    if (!g_PanelHooks.CDDoor) return;
    if (Command == "<!cdrom_open>") g_PanelHooks.CDDoor(true);
    if (Command == "<!cdrom_close>") g_PanelHooks.CDDoor(false);
  } catch (const std::exception&) {
    // The tray stays as it was.
  }
}

void StopwatchCommand(TFrmSkin& Panel, TItemButton*, const std::string& Command, const TPoint&) {
  try {
    if (!Panel.ItemKinds.Contains(ikTimer)) return;
    if (Command == "<!runtimer_start>") Panel.StartStopwatch();
    if (Command == "<!runtimer_pause>") Panel.PauseStopwatch();
    if (Command == "<!runtimer_continue>") Panel.ContinueStopwatch();
  } catch (const std::exception&) {
    // The stopwatch stays as it was.
  }
}

void ShortNoteCommand(TFrmSkin& Panel, TItemButton*, const std::string& Command, const TPoint&) {
  try {
    // The editor is closed before the pages change, since the page it was opened on may no longer
    // be the current one, or may be gone, afterwards.
    CloseEditMemo(false);
    const std::string store = NoteSection(Panel.SkinFileName);
    const QPointer<TFrmSkin> alive(&Panel);
    if (Command == "<!shortnote_add>") {
      AddNote(store, "");
      // The editor opens on the new page, modally.
      const QPoint at = Panel.mapFromGlobal(QCursor::pos());
      // FormDblClick expects window pixels, hence the mapping from the screen position. It returns
      // only when the editor is closed, and the panel may be gone by then, which is why the
      // refresh below asks alive.
      Panel.FormDblClick(at.x(), at.y());
    } else if (Command == "<!shortnote_del>") {
      // The only page stays, emptied.
      const bool only = g_NoteCount <= 1;
      // Whether this is the only page is read before the deletion, which would otherwise have to
      // be counted back in.
      DeleteNote(store, IntToStr(g_NoteIndex));
      if (only) SetNoteText(store, "");
    } else if (Command == "<!shortnote_turn+>") {
      // Pages count from 1 to g_NoteCount, and turning does not wrap round: on page 3 of 3 this
      // does nothing, just as turning back does on page 1.
      if (g_NoteIndex < g_NoteCount) ++g_NoteIndex;
    } else if (Command == "<!shortnote_turn->") {
      if (g_NoteIndex > 1) --g_NoteIndex;
    }
    if (alive) Panel.RefreshSkin(true);
  } catch (const std::exception&) {
    // The notes stay as they were.
  }
}

void FlashCommand(TFrmSkin& Panel, TItemButton*, const std::string& Command, const TPoint&) {
  // The shared rectangle stays relative to the panel; the panel's screen position is added only in
  // the call that plays the movie.
  g_FlashRect = ParseRectRec(SkinValue(Panel, "Item1", "Rect", "0/0/0/0/0/1"));
  const std::string movie = FlashMovieOf(Panel.SkinPath, SkinValue(Panel, "Item1", "URL", ""));
  if (Command == "<!flash_play>" && g_PanelHooks.PlayFlash)
    g_PanelHooks.PlayFlash(Panel.SkinFileName, movie, Panel.x() + g_FlashRect.Left, Panel.y() + g_FlashRect.Top,
                           g_FlashRect.Width, g_FlashRect.Height);
  if (Command == "<!flash_stop>" && g_PanelHooks.StopFlash) g_PanelHooks.StopFlash();
}

void TVCommand(TFrmSkin& Panel, TItemButton*, const std::string& Command, const TPoint&) {
  // The address is looked for in three places: the station's entry in the TV list, then
  // "DefaultTVURL" in the program's ini file, then the built-in constant.
  const std::string url = StreamUrl(g_NetTVIniFile, SkinValue(Panel, "Item1", "Item0", "CCTV音乐"),
                                  win::TIniFile(g_IniFile).ReadString("system", "DefaultTVURL", kDefaultTVURL));
  const TRectRec r = ScreenRect(Panel, "Item0", "Rect", "0/0/0/0/0/1");
  if (Command == "<!wmpplay_show>" && g_PanelHooks.ShowMediaPopup) {
    g_PanelHooks.ShowMediaPopup(Panel.SkinFileName, url, r.Left, r.Top, r.Width, r.Height);
    Panel.tmrReleaseWMP->SetEnabled(true);
  }
  if (Command == "<!wmpplay_stop>" && g_PanelHooks.StopMediaPopup) g_PanelHooks.StopMediaPopup();
  // Only the size is passed on here; the position given when the popup was shown is not sent
  // again.
  if (Command == "<!wmpplay_stretch>" && g_PanelHooks.StretchMediaPopup)
    g_PanelHooks.StretchMediaPopup(r.Width, r.Height);
}

struct TFamily {
  const char* Prefix;
  TCommand Run;
};

// In the order they are looked for: the first family the command contains
// runs it.
const TFamily kPressFamilies[] = {
    {"<!DayCal_", DayCalCommand},
    {"<!MonthCal_", MonthCalCommand},
    {"<!SkinFile=", SkinFileCommand},
    {"<!Run=", RunCommand},
    {"<!Fin=", FindCommand},
    {"<!Event_", EventCommand},
    {"<!FormPreference_", PreferenceCommand},
    {"<!Form_", FormCommand},
    {"<!Script=", ScriptCommand},
    {"<!MediaPlayer_", MediaPlayerCommand},
    {"<!Voice_", VoiceCommand},
    {"<!SMS_", SMSCommand},
};
// These run when the button is let go, the others when it goes down. "<!wmp_" does not match
// "<!wmpplay_" commands, because the underscore must follow "wmp" directly.
const TFamily kReleaseFamilies[] = {
    {"<!wmp_", RadioCommand},          {"<!SoundPlay=", SoundCommand},     {"<!cdrom_", CDCommand},
    {"<!runtimer_", StopwatchCommand}, {"<!shortnote_", ShortNoteCommand}, {"<!flash_", FlashCommand},
    {"<!wmpplay_", TVCommand},
};

// N is deduced from the table, so a family added to either table is found without a count to
// update. The pointer refers to the static table and stays valid; nullptr means no prefix occurs
// in the command.
template <size_t N>
const TFamily* FamilyOf(const std::string& Command, const TFamily (&Families)[N]) {
  for (const TFamily& family : Families)
    if (Contains(Command, family.Prefix)) return &family;
  return nullptr;
}

// The stopwatch's end: its file played (sound files) or opened.
void RunTimerFile(const TFrmSkin& Panel, const TItemTimer& Timer) {
  try {
    const std::string& name = Timer.RunFile;
    // The last three characters, without a dot, choose the way: "bell.wav" gives "wav" and is
    // played as a sound. A name shorter than three characters gives '' and goes to OpenRunFile.
    const std::string ext = name.size() >= 3 ? name.substr(name.size() - 3) : "";
    if (ext == "mp3" || ext == "wma" || ext == "wav") {
      const std::string file = ResolveSkinFile(Panel.SkinPath, name);
      if (!file.empty()) AppServices().PlaySoundFile(file);
    } else {
      Timer.OpenRunFile();
    }
  } catch (const std::exception&) {
    // Nothing runs.
  }
}

void EndStopwatch(TFrmSkin& Panel, TItemTimer& Timer) {
  // RunState is 1 after a start, 2 when paused, 3 when continued and 4 at the end. In state 4
  // pause, continue and the timer handler do nothing, so only a new start leads out of it. The
  // timer is stopped before the file runs, so no further step can follow.
  Timer.RunState = 4;
  Timer.MenuState = 10;
  Panel.TmrRun->SetEnabled(false);
  RunTimerFile(Panel, Timer);
}

}  // namespace

bool TFrmSkin::ButtonCommand(const TPoint& Pt, int State) {
  LogMessage("set button style", kLogInfo);
  // The button whose section stands later in the skin lies on top.
  TItem* hit = nullptr;
  // Walking the list from its end finds the topmost button first, and the loop stops at that hit.
  for (auto it = Buttons.rbegin(); it != Buttons.rend() && !hit; ++it)
    if (PtInBounds(it->second->Bounds, Pt)) hit = it->second;
  if (!hit) return false;
  auto* button = dynamic_cast<TItemButton*>(hit);
  // The command is copied because it is passed on by reference while it runs, and a rebuild of the
  // items would destroy the button's own string.
  const std::string command = button ? button->Command : "";
  // A command may rebuild the items or close the panel: the button is not
  // touched after one ran.
  if (State == 1) {
    LogMessage("bsPress", kLogInfo);
    if (Contains(command, "<!") && !Items.empty())
      if (const TFamily* family = FamilyOf(command, kPressFamilies)) family->Run(*this, button, command, Pt);
  } else if (State == 2) {
    // A release command leaves the button's look to its handler. A button without one, which
    // includes those that acted on the press, goes to state 2 here if it has more than one picture
    // component.
    if (const TFamily* family = FamilyOf(command, kReleaseFamilies)) {
      family->Run(*this, button, command, Pt);
    } else if (button && button->NumOfComponents > 1 && button->State != 2 && button->State != 3) {
      // A button held down stays down.
      SetState(button, 2);
      RefreshSkin(false);
    }
  }
  // True means that a button was hit, even when its command matched no family.
  return true;
}

void TFrmSkin::ParseScriptCall(const std::string& Argument, std::string& Name, std::vector<std::string>& Args) {
  Args.clear();
  const size_t open = Argument.find('(');
  Name = Trim(Argument.substr(0, open));
  if (open == std::string::npos) return;
  // The last ")" closes the call, so brackets inside the text survive: "Say(a (b))" gives the name
  // "Say" and the one text "a (b)". Commas do not split it. "Go()" passes one empty text, plain
  // "Go" passes none, and without a closing bracket the rest of the argument is taken.
  const size_t close = Argument.rfind(')');
  Args.push_back(
      Argument.substr(open + 1, close == std::string::npos || close < open ? std::string::npos : close - open - 1));
}

TItemTimer* TFrmSkin::StopwatchItem() const {
  // The item is looked up on each call instead of being remembered, since InitSkin rebuilds the
  // items and a kept pointer would dangle.
  for (const auto& [section, item] : Items)
    if (auto* timer = dynamic_cast<TItemTimer*>(item.get())) return timer;
  return nullptr;
}

vcl::TTimer* TFrmSkin::NewCommandTimer(int Interval, bool AlignedToSecond, void (TFrmSkin::*Handler)()) {
  auto* timer = new vcl::TTimer(this, Interval, false);
  timer->SetAlignedToSecond(AlignedToSecond);
  // Only this and the member pointer are captured, so the timer can be created in a member
  // initializer while later members do not exist yet. The handler must not run before construction
  // is complete, which is why the timer starts disabled.
  timer->OnTimer = [this, Handler] { (this->*Handler)(); };
  return timer;
}

void TFrmSkin::tmrReleaseWMPTimer() {
  // Switched off first, which makes the repeating timer fire once per stream start.
  tmrReleaseWMP->SetEnabled(false);
  if (g_PanelHooks.TrimMemory) g_PanelHooks.TrimMemory();
}

void TFrmSkin::StartStopwatch() {
  TItemTimer* timer = StopwatchItem();
  if (!timer) return;
  // There is no check of the earlier state, so a start also restarts a stopwatch that is running,
  // paused or finished, from its first value.
  timer->RunState = 1;
  timer->MenuState = 11;
  const bool down = timer->CountsDown();
  timer->CurHH = down ? timer->ItemHH : 0;
  timer->CurMM = down ? timer->ItemMM : 0;
  timer->CurSS = down ? timer->ItemSS : 0;
  timer->Dirty = true;
  // Shows the starting value at once instead of leaving the old time up until the first step. The
  // Dirty flag set above makes this partial refresh repaint the item.
  RefreshSkin(false);
  // A count-down from 0:00:00 is over before it starts.
  if (down && timer->CurHH == 0 && timer->CurMM == 0 && timer->CurSS == 0)
    EndStopwatch(*this, *timer);
  else
    TmrRun->SetEnabled(true);
}

void TFrmSkin::PauseStopwatch() {
  TItemTimer* timer = StopwatchItem();
  // Only a running stopwatch can be paused, whether it was started (1) or continued (3). The time
  // reached stays in CurHH, CurMM and CurSS.
  if (!timer || (timer->RunState != 1 && timer->RunState != 3)) return;
  timer->RunState = 2;
  timer->MenuState = 12;
  TmrRun->SetEnabled(false);
}

void TFrmSkin::ContinueStopwatch() {
  TItemTimer* timer = StopwatchItem();
  // Only a paused stopwatch goes on. The current time is not reset, which is the difference from
  // StartStopwatch.
  if (!timer || timer->RunState != 2) return;
  timer->RunState = 3;
  timer->MenuState = 11;
  TmrRun->SetEnabled(true);
}

void TFrmSkin::TmrRunTimer() {
  // The items may have been rebuilt since the start: a stopwatch that is
  // not running any more stops the timer.
  const TItemTimer* timer = StopwatchItem();
  if (!timer || (timer->RunState != 1 && timer->RunState != 3)) {
    TmrRun->SetEnabled(false);
    return;
  }
  StepStopwatch();
}

void TFrmSkin::StepStopwatch() {
  TItemTimer* timer = StopwatchItem();
  if (!timer) return;
  try {
    int hh = timer->CurHH, mm = timer->CurMM, ss = timer->CurSS;
    if (timer->CountsDown()) {
      // The borrow runs from seconds to minutes to hours, so the order of the two lines matters:
      // 1:00:00 turns into 1:-1:59 and then 0:59:59.
      if (--ss < 0) ss = 59, --mm;
      if (mm < 0) mm = 59, --hh;
    } else {
      // The carry is the mirror image: 0:59:59 becomes 0:59:60, then 0:60:00 and then 1:00:00.
      if (++ss > 59) ss = 0, ++mm;
      if (mm > 59) mm = 0, ++hh;
    }
    timer->CurHH = hh;
    timer->CurMM = mm;
    timer->CurSS = ss;
    timer->Dirty = true;
    // Painted before the end is tested, so the final time is on the panel when the file is played
    // or opened.
    RefreshSkin(false);
    // A count-down ends at 0:00:00, a count-up when it equals the item's set time. Equality is
    // enough because the count starts at zero and moves one second per step. A count-up set to
    // 0:00:00 does not end by itself, as its first step already shows 0:00:01.
    const bool ended = timer->CountsDown() ? hh == 0 && mm == 0 && ss == 0
                                           : hh == timer->ItemHH && mm == timer->ItemMM && ss == timer->ItemSS;
    if (ended) EndStopwatch(*this, *timer);
  } catch (const std::exception&) {
    // The step is lost.
  }
}
