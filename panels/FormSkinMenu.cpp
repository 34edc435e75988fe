// The panel's right-button menu and its actions.
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <exception>

#include "panels/FormSkin.h"
#include "panels/uItemTimer.h"
#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Profile.h"
#include "platform/win/Shell.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMenuLangRes.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkPubLib.h"

namespace {

// Builds the menu, fits it to the panel's state and carries out the choices. CreateMenu makes the
// entries and connects them; PrepareMenu then adjusts captions, visibility and enabling from the
// panel's items, its docking and the hooks set, again at each opening. A choice ends in a method
// of the panel or in a function of g_PanelHooks looked up at that moment. Copying a note runs from
// the template's file list through the name check and the copying to a queued opening. CreateMenu
// has to run first, since the other methods use the pointers it fills.
TFrmSkin::TCaptureDialog g_CaptureDialog;

bool ShowCaptureDialog(QWidget* Parent, std::string& FileName) {
  QFileDialog dialog(Parent, {}, {}, QStringLiteral("png files(*.png)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("png"));
  // exec() blocks in its own event loop until the dialog closes. On a cancel FileName is left as
  // it was, so the caller must go by the result.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = FromQ(dialog.selectedFiles().first());
  return true;
}

void RefreshFromNet(TFrmSkin& Panel, TItemKind Kind) {
  // ItemKinds answers at once whether the panel has such an item, which spares the walk through
  // Items.
  if (!Panel.ItemKinds.Contains(Kind)) return;
  for (const auto& [section, item] : Panel.Items)
    if (item->Kind == Kind) item->RefreshFromNet();
}

QAction* NewAction(TFrmSkin* Panel, const char* Name, const char* Caption, QKeySequence Shortcut = {}) {
  // The panel is the action's parent and deletes it, so callers keep plain pointers. The action is
  // in no menu yet; that is a separate step.
  auto* action = new QAction(ToQ(Caption), Panel);
  action->setObjectName(QString::fromLatin1(Name));
  action->setShortcut(Shortcut);
  return action;
}

// An entry of the menu itself (not one of the panel's actions).
QAction* NewEntry(QMenu* Menu, const char* Name, const char* Caption) {
  QAction* entry = Menu->addAction(ToQ(Caption));
  entry->setObjectName(QString::fromLatin1(Name));
  return entry;
}

QMenu* NewSubMenu(QMenu* Menu, const char* Name, const char* Caption) {
  QMenu* sub = Menu->addMenu(ToQ(Caption));
  sub->setObjectName(QString::fromLatin1(Name));
  // A submenu's line in its parent menu is a QAction of its own, apart from the QMenu, so the name
  // has to be set on both.
  sub->menuAction()->setObjectName(QString::fromLatin1(Name));
  return sub;
}

// Entry calls the hook when chosen (PrepareMenu enables it only while the hook is set).
template <typename Hook>
void CallsHook(QAction* Entry, Hook TPanelHooks::*Member) {
  // Only the member pointer is captured, not the hook, so a hook set or replaced after the menu
  // was built is still the one called. Entry is also the context object: the connection ends with
  // it.
  QObject::connect(Entry, &QAction::triggered, Entry, [Member] {
    if (g_PanelHooks.*Member) (g_PanelHooks.*Member)();
  });
}

// The files of the note template Folder, from [copy] of its "default.ini"
// in order; the first becomes the new note's skin file. Only plain names of
// the template folder.
std::vector<std::string> NoteTemplateFiles(const std::string& Folder) {
  // Folder is joined as it stands and must end in a separator.
  const std::string list = Folder + "default.ini";
  const std::vector<std::string> keys = win::GetPrivateProfileKeys("copy", list);
  std::vector<std::string> files;
  for (size_t i = 0; i < keys.size(); ++i) {
    // The fallback goes by position: the second key gets "OnLoad.tnp", the first and those from
    // the third on get "note.ini".
    const char* fallback = i == 1 ? "OnLoad.tnp" : "note.ini";
    std::string name = ExtractFileName(win::GetPrivateProfileString("copy", keys[i], fallback, list));
    // A value can still be unusable once its folder part is cut off; the fallback takes its place,
    // so the list keeps one file per key and the first stays the skin file.
    if (name.empty() || name == "." || name == "..") name = fallback;
    files.push_back(name);
  }
  return files;
}

// A typed note name that names one new folder inside the note skins folder.
bool IsNoteName(const std::string& Name) {
  // ".." is refused anywhere in the name, so "a..b" fails as well as "..".
  if (Name.empty() || Name == "." || Name.find("..") != std::string::npos) return false;
  for (size_t i = 0; i < Name.size(); ++i) {
    // Unsigned, because a plain char may be negative for bytes from 0x80 up and would then pass
    // for a control character in the test below 0x20.
    const auto c = static_cast<unsigned char>(Name[i]);
    // A trail byte may be a '\'.
    if (IsLeadByte(Name[i]) && i + 1 < Name.size())
      ++i;
    else if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
      return false;
  }
  return true;
}

// The note's frame in colour scheme ColorIndex (0 to 7; others change nothing).
void SetNoteFrame(const std::string& SkinFile, int ColorIndex) {
  if (ColorIndex < 0 || ColorIndex > 7) return;
  // Scheme 0 has no number in its file name: 0 gives "Frame_bg.png", 3 gives "Frame_bg3.png".
  const std::string frame = ColorIndex == 0 ? "Frame_bg.png" : "Frame_bg" + IntToStr(ColorIndex) + ".png";
  win::WritePrivateProfileString("Item0", "BackgroundBitmapName", frame, SkinFile);
}

// Copies the template's Files into the note skins folder as note Name;
// existing files stay as they are, and only a newly made skin file takes
// the frame. The new skin file.
std::string CopyNoteTemplate(const std::string& Folder, const std::vector<std::string>& Files, const std::string& Name,
                             int ColorIndex) {
  // Name becomes a folder and a file name unchanged, so it must have passed IsNoteName before.
  const std::string target = IncludeTrailingPathDelimiter(g_NoteSkinsPath) + Name + "/";
  ForceDirectories(target);
  // The skin file is named after the note, not after the template: note "Memo" gets
  // "Memo/Memo.ini".
  const std::string skinFile = target + Name + ".ini";
  for (size_t i = 0; i < Files.size(); ++i) {
    // Only the first file is renamed; the rest keep their template names. The last argument makes
    // the copy fail when the target exists, and that result decides whether the frame is written.
    const bool copied = CopyFile(Folder + Files[i], i == 0 ? skinFile : target + Files[i], true);
    if (i == 0 && copied) SetNoteFrame(skinFile, ColorIndex);
  }
  return skinFile;
}

}  // namespace

// While none is installed, or after an empty one is, the capture falls back to ShowCaptureDialog.
void TFrmSkin::InstallCaptureDialog(TCaptureDialog Dialog) { g_CaptureDialog = std::move(Dialog); }

// actCloseSkin, actFormSetting and the style actions are used here but not made here, so they must
// exist before this call.
void TFrmSkin::CreateMenu() {
  // The language file names the form's own keys after it.
  setObjectName(QStringLiteral("FrmSkin"));
  actTools_Refresh = NewAction(this, "actTools_Refresh", "Refresh Skin", Qt::Key_F5);
  actTools_SkinCapture = NewAction(this, "actTools_SkinCapture", "Skin Capture ...");
  actTools_RefreshWeather = NewAction(this, "actTools_RefreshWeather", "Refresh Net Weather", Qt::Key_F9);
  actTools_RefreshRSS = NewAction(this, "actTools_RefreshRSS", "Refresh RSS");
  actCloseSkin->setShortcut(Qt::ALT | Qt::Key_F4);
  connect(actTools_Refresh, &QAction::triggered, this, [this] { actTools_RefreshExecute(); });
  connect(actTools_SkinCapture, &QAction::triggered, this, [this] { actTools_SkinCaptureExecute(); });
  connect(actTools_RefreshWeather, &QAction::triggered, this, [this] { actTools_RefreshWeatherExecute(); });
  connect(actTools_RefreshRSS, &QAction::triggered, this, [this] { actTools_RefreshRSSExecute(); });
  connect(actFormSetting, &QAction::triggered, this, [this] { actTools_FormSettingExecute(); });

  pm = new QMenu(this);
  pm->setObjectName(QStringLiteral("pm"));
  N1 = NewEntry(pm, "N1", "查看配置文件");
  MiTimerHMS = NewEntry(pm, "MiTimerHMS", "Start");
  MiCopySkinFile = NewEntry(pm, "MiCopySkinFile", "Copy SkinFile");
  // This adds an existing action rather than a new entry: its enabled state is shared with every
  // other menu that shows it.
  pm->addAction(actFormSetting);
  miStyle = NewSubMenu(pm, "miStyle", "Style");
  miStyle->addActions({actMoveFormEnable, actMousePenetrate});
  miStyle->addSeparator();
  miStyle->addActions({actNormal, actEmbedDesktop, actStayOnTop});
  pm->addSeparator();
  miTodayYC = NewEntry(pm, "miTodayYC", "Today good or luck");
  miNewRemind = NewEntry(pm, "miNewRemind", "New &Remind");
  miNewTask = NewEntry(pm, "miNewTask", "New &Task");
  pm->addSeparator();
  pm->addActions({actTools_RefreshWeather, actTools_Refresh, actTools_RefreshRSS});
  miRefresh = NewEntry(pm, "miRefresh", "Refresh");
  miRefresh->setVisible(false);
  miDate = NewSubMenu(pm, "miDate", "Date");
  miGoto_Today = NewEntry(miDate, "miGoto_Today", "&Today");
  miGoto_Date = NewEntry(miDate, "miGoto_Date", "&Date...");
  miDate->addSeparator();
  miGoto_PrevWeek = NewEntry(miDate, "miGoto_PrevWeek", "Previous &Week");
  miGoto_NextWeek = NewEntry(miDate, "miGoto_NextWeek", "Next W&eek");
  miGoto_PrevMonth = NewEntry(miDate, "miGoto_PrevMonth", "Previous &Month");
  miGoto_NextMonth = NewEntry(miDate, "miGoto_NextMonth", "Next M&onth");
  miGoto_PrevYear = NewEntry(miDate, "miGoto_PrevYear", "Previous &Year");
  miGoto_NextYear = NewEntry(miDate, "miGoto_NextYear", "Next Y&ear");
  pm->addAction(actTools_SkinCapture);
  pm->addSeparator();
  miToolsPreference = NewEntry(pm, "miToolsPreference", "&Options...");
  pm->addSeparator();
  pm->addAction(actCloseSkin);
  // The shortcuts work while the panel is the active window.
  addActions({actTools_Refresh, actTools_RefreshWeather, actCloseSkin});

  connect(N1, &QAction::triggered, this, [this] { N1Click(); });
  connect(MiTimerHMS, &QAction::triggered, this, [this] { MiTimerHMSClick(); });
  connect(MiCopySkinFile, &QAction::triggered, this, [this] { MiCopySkinFileClick(); });
  connect(miTodayYC, &QAction::triggered, this, [this] { miTodayYCClick(); });
  CallsHook(miNewRemind, &TPanelHooks::NewRemind);
  CallsHook(miNewTask, &TPanelHooks::NewTask);
  CallsHook(miGoto_Today, &TPanelHooks::GotoToday);
  CallsHook(miGoto_Date, &TPanelHooks::GotoDate);
  using Unit = TPanelHooks::TDateUnit;
  // One row per entry, all served by the same hook: "Previous Week" calls StepDate(Week, -1),
  // "Next Year" StepDate(Year, 1). A new step needs a row here and a place in PrepareMenu's list
  // of steps.
  for (const auto& [entry, unit, delta] : {std::tuple{miGoto_PrevWeek, Unit::Week, -1},
                                           {miGoto_NextWeek, Unit::Week, 1},
                                           {miGoto_PrevMonth, Unit::Month, -1},
                                           {miGoto_NextMonth, Unit::Month, 1},
                                           {miGoto_PrevYear, Unit::Year, -1},
                                           {miGoto_NextYear, Unit::Year, 1}})
    connect(entry, &QAction::triggered, this, [unit, delta] {
      if (g_PanelHooks.StepDate) g_PanelHooks.StepDate(unit, delta);
    });
  connect(miToolsPreference, &QAction::triggered, this, [] {
    if (g_PanelHooks.ShowPreferences) g_PanelHooks.ShowPreferences(0);
  });
  connect(pm, &QMenu::aboutToShow, this, [this] { PrepareMenu(); });

  LangFrm = new TwkFormLangRes(this);
  LangFrm->IgnoreFormCaption = true;  // a panel has no caption
  LangMenu = new TwkMenuLangRes(this);
  LangMenu->SetMenu(pm);
  // With no message table there is no language file to name, and the captions given above stay.
  if (const TwkMsgLangRes* table = MessageTable()) {
    for (TwkLangRes* res : std::initializer_list<TwkLangRes*>{LangFrm, LangMenu}) {
      res->SetLangFileName(table->LangFileName());
      res->SetActive(true);
    }
  }
  // Run once without waiting for the first opening, because actFormSetting also stands in the main
  // window's menu and needs its enabled state there.
  PrepareMenu();
}

// May run any number of times: each state is set both ways, and actFormSetting is put back only
// when it is missing, so docking and undocking leave no trace in the menu.
void TFrmSkin::PrepareMenu() {
  MiTimerHMS->setVisible(ItemKinds.Contains(ikTimer));
  // The caption says what a click does next; the stopwatch's end needs no
  // call here.
  if (const TItemTimer* timer = StopwatchItem(); timer && timer->MenuState >= 10 && timer->MenuState <= 12) {
    // States 10, 11 and 12 map to the texts rsTimerHHMMSS0, 1 and 2; state 11, where a click
    // pauses, takes rsTimerHHMMSS1. An empty text keeps the former caption.
    const std::string caption = GetLangString("rsTimerHHMMSS" + IntToStr(timer->MenuState - 10));
    if (!caption.empty()) MiTimerHMS->setText(ToQ(caption));
  }
  MiCopySkinFile->setVisible(ItemKinds.Contains(ikMemoEdit) && !ItemKinds.Contains(ikShortNote));

  // A docked panel shows neither its look nor the main window's entries.
  for (QAction* entry :
       {actTools_SkinCapture, miStyle->menuAction(), miTodayYC, miNewRemind, miNewTask, miDate->menuAction()})
    entry->setVisible(!Docked);
  // Form Setting is also in the main window's menu: it leaves this menu only.
  if (Docked)
    pm->removeAction(actFormSetting);
  else if (!pm->actions().contains(actFormSetting))
    pm->insertAction(miStyle->menuAction(), actFormSetting);

  const TPanelHooks& hooks = g_PanelHooks;
  actFormSetting->setEnabled(static_cast<bool>(hooks.ShowSkinSettings));
  miNewRemind->setEnabled(static_cast<bool>(hooks.NewRemind));
  miNewTask->setEnabled(static_cast<bool>(hooks.NewTask));
  miGoto_Today->setEnabled(static_cast<bool>(hooks.GotoToday));
  miGoto_Date->setEnabled(static_cast<bool>(hooks.GotoDate));
  for (QAction* step :
       {miGoto_PrevWeek, miGoto_NextWeek, miGoto_PrevMonth, miGoto_NextMonth, miGoto_PrevYear, miGoto_NextYear})
    step->setEnabled(static_cast<bool>(hooks.StepDate));
  miToolsPreference->setEnabled(static_cast<bool>(hooks.ShowPreferences));
}

void TFrmSkin::contextMenuEvent(QContextMenuEvent* Event) {
  // popup() returns at once, unlike exec(), so no nested event loop runs inside this handler. It
  // emits aboutToShow first, which brings PrepareMenu in before the menu is seen.
  pm->popup(Event->globalPos());
  Event->accept();
}

void TFrmSkin::actTools_RefreshWeatherExecute() { RefreshFromNet(*this, ikNetWeather); }
void TFrmSkin::actTools_RefreshRSSExecute() { RefreshFromNet(*this, ikRSS); }

void TFrmSkin::actTools_FormSettingExecute() {
  if (g_PanelHooks.ShowSkinSettings) g_PanelHooks.ShowSkinSettings(this);
}

void TFrmSkin::actTools_SkinCaptureExecute() {
  // Without a drawn buffer or a size there is nothing to save, so no dialog is shown.
  if (!BackBuffer() || SkinWidth == 0 || SkinHeight == 0) return;
  std::string file;
  const QPointer<TFrmSkin> self(this);
  const bool chosen = (g_CaptureDialog ? g_CaptureDialog : ShowCaptureDialog)(this, file);
  // The panel may have gone, or been refreshed, while the dialog was open.
  if (!chosen || !self || !BackBuffer()) return;
  // The buffer is fetched again, not kept from before the dialog, since a refresh may have
  // replaced it. The format is given explicitly: a name typed as "shot.jpg" still receives PNG
  // data.
  BackBuffer()->Image().save(QString::fromStdString(NativePath(file)), "PNG");
}

void TFrmSkin::N1Click() { win::ShellOpen(SkinFileName); }

void TFrmSkin::miTodayYCClick() { win::ShellOpen("http://" + g_WebURL + "/tekoniweb/"); }

void TFrmSkin::MiTimerHMSClick() {
  const TItemTimer* timer = StopwatchItem();
  if (!timer) return;
  try {
    // The same states that choose the caption in PrepareMenu choose the action here; the two must
    // be changed together. Any other state does nothing.
    switch (timer->MenuState) {
      case 10:
        StartStopwatch();
        break;
      case 11:
        PauseStopwatch();
        break;
      case 12:
        ContinueStopwatch();
        break;
      default:
        break;
    }
  } catch (const std::exception&) {
    // As a button's stopwatch command: nothing more happens.
  }
}

void TFrmSkin::MiCopySkinFileClick() {
  const std::string folder = g_ResPath + "Note/default/";
  const std::vector<std::string> files = NoteTemplateFiles(folder);
  if (files.empty()) return;  // no template: nothing to copy
  // The suggested name is the current time down to the millisecond, so two copies rarely get the
  // same one: 5 March, 14:07:09.042 gives "0305140709042".
  std::string name = FormatDateTime("mmddhhnnsszzz", Now());
  int colorIndex = 0;
  const QPointer<TFrmSkin> self(this);
  // The dialog runs while events go on, so self is tested after it returns and before any member
  // is touched.
  if (!InputNoteDialog("复制新便签", "请输入新便签名称", font(), colorIndex, name) || !self) return;
  // Checked before anything is written, so a refused name leaves no folder behind.
  if (!IsNoteName(name)) {
    AppServices().MessageBox("便签名称不能为空，也不能含有 /、\\、.. 或控制字符。", GetLangString("rsWarning"), false);
    return;
  }
  // When a note of this name exists, its files are kept and the path returned is that of the
  // existing note, which is then opened.
  const std::string skinFile = CopyNoteTemplate(folder, files, name, colorIndex);
  InitSkin();
  RefreshSkin(true);
  // Style 2 is the one EditOnDblClick treats as on top. This and the two calls before it act on
  // the panel whose menu was used, not on the copy.
  SetShowStyle(2);
  // Opening may replace this very panel (one panel at a time): after the handler.
  QueuePanelAction(this, [skinFile](TFrmSkin*) {
    // The path was captured by value, because this runs after the handler and its locals are gone.
    // The panel passed in is left unused, as the opening may replace it.
    OpenSkin(skinFile, false);
    if (g_PanelHooks.RebuildSkinsMenu) g_PanelHooks.RebuildSkinsMenu();
  });
}
