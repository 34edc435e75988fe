/*
 * Shows a panel's window options in a modal dialog and applies most changes to the live panel at
 * once. FillFromPanel loads the controls with Loading raised, so their change handlers do not
 * write back; Apply and OK store the values in g_SkinIniFile, while Cancel has the panel reload
 * its saved state. A settings script, when the skin names one, is compiled and run within the
 * fill, and its calls arrive at ScriptCall. Requests that rebuild or replace the panel are queued,
 * so they run after the script's call has returned.
 */
#include "panels/FormSkinSetting.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "panels/uScriptControls.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/script/Script.h"
#include "platform/script/StdLib.h"
#include "platform/vcl/FormControls.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkFileUtils.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkGraphics.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

constexpr uint8_t kLogError = 3;

// The routines a settings script sees; ScriptCall runs them.
const char* const kSettingFunctions[] = {
    "procedure InitSkin",
    "function SelectDir(const Caption: string; const Root: String; var Directory: string): Boolean",
    "procedure LoadPngImage(aImage: TImage; aFileName: string; var Width: integer; var height: integer)",
    "function GetLabelsList: string",
    "function GetPathList(aPath: string): string",
    "function GetFileList(aPath, aFileExt: string): string",
    "function FileExists(aFileName: string): boolean",
    "function StrToColor(value: string; aDefColor: TColor = clWindowText): TColor",
    "function ColorToStr(value: TColor): string",
    "function ColorToHtmlStr(value: TColor): string",
    "function ShowWeatherConfigDlg(aConfigFile: string = ''): boolean",
    "procedure RefreshNetWeather",
    "procedure RefreshRSS",
    "procedure SwitchSkinForm(OldSkinFile, NewSkinFile: string)",
};

// The dialog's class: a form with nothing of its own.
struct TDialogLibrary {
  // Must stay above Class: members initialise in declaration order, and Class calls AddClass on
  // this library. Returning the struct by value moves only the shared_ptr, so the Class pointer
  // stays good.
  std::shared_ptr<script::Library> Library = std::make_shared<script::Library>();
  const script::ClassDef* Class = &Library->AddClass("TFrmSkinSetting", "TForm");
};

// Built on the first call and then shared by every dialog's engine. The member initialisers add
// the class, so it is in place before Freeze.
const TDialogLibrary& DialogLibrary() {
  static const TDialogLibrary lib = [] {
    TDialogLibrary l;
    l.Library->Freeze();
    return l;
  }();
  return lib;
}

// The page step equals the tick distance, so Page Up moves by one mark: on the zoom bar 100
// becomes 125, while an arrow key gives 101.
QSlider* TrackBar(QWidget* Parent, const char* Name, int Min, int Max, int Tick, const QRect& Geometry) {
  auto* bar = vcl::Named(new QSlider(Qt::Horizontal, Parent), Name, Geometry);
  bar->setRange(Min, Max);
  bar->setTickInterval(Tick);
  bar->setSingleStep(1);
  bar->setPageStep(Tick);
  bar->setTickPosition(QSlider::TicksBelow);
  return bar;
}

QString Percent(int Value) { return QString::number(Value) + u'%'; }

}  // namespace

// Builds and wires the controls but reads nothing from the panel; FillFromPanel must follow before
// the dialog is shown. The bars get their ranges before their signals are connected, so the jump
// from 0 to the minimum reaches no handler.
TFrmSkinSetting::TFrmSkinSetting(const std::string& SkinName_, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      SkinName(SkinName_) {
  setObjectName(QStringLiteral("FrmSkinSetting"));
  setWindowTitle(QStringLiteral("Skin Setting"));
  setFixedSize(416, 376);
  pgc = vcl::Named(new QTabWidget(this), "pgc", {8, 8, 400, 322});
  tsFormSetting = vcl::Named(new QWidget, "tsFormSetting");
  pgc->addTab(tsFormSetting, QStringLiteral("Form Setting"));
  QWidget* page = tsFormSetting;

  auto* grpStyle = vcl::Named(new QGroupBox(QStringLiteral("Form Style"), page), "grpStyle", {8, 8, 378, 54});
  rbFormStyleNormal = vcl::Named(new QRadioButton(QStringLiteral("Normal"), grpStyle), "rbFormStyleNormal", {12, 24, 90, 20});
  rbFormStyleEmmbeddedDesktop = vcl::Named(new QRadioButton(QStringLiteral("Emmbedded Desktop"), grpStyle),
                                           "rbFormStyleEmmbeddedDesktop", {104, 24, 140, 20});
  rbFormStyleStayOnTop = vcl::Named(new QRadioButton(QStringLiteral("Always Stay on top"), grpStyle),
                                    "rbFormStyleStayOnTop", {246, 24, 128, 20});
  chkMousePenetrate =
      vcl::Named(new QCheckBox(QStringLiteral("Mouse Penetrate"), page), "chkMousePenetrate", {20, 70, 170, 20});
  chkAllowMove = vcl::Named(new QCheckBox(QStringLiteral("Allow Move"), page), "chkAllowMove", {200, 70, 170, 20});

  auto* grpAlpha = vcl::Named(new QGroupBox(QStringLiteral("Alpha Blend"), page), "grpAlpha", {8, 98, 378, 92});
  vcl::Label(grpAlpha, "lblAlphaDef", QStringLiteral("Default:"), {12, 26, 70, 20});
  tckbAlphaDef = TrackBar(grpAlpha, "tckbAlphaDef", 20, 100, 5, {84, 20, 230, 30});
  lblAlphaValueDef = vcl::Label(grpAlpha, "lblAlphaValueDef", QString(), {322, 26, 48, 20});
  vcl::Label(grpAlpha, "lblAlphaSel", QStringLiteral("Selected:"), {12, 60, 70, 20});
  tckbAlphaSel = TrackBar(grpAlpha, "tckbAlphaSel", 20, 100, 5, {84, 54, 230, 30});
  lblAlphaValueSel = vcl::Label(grpAlpha, "lblAlphaValueSel", QString(), {322, 60, 48, 20});

  auto* grpZoom = vcl::Named(new QGroupBox(page), "grpZoom", {8, 198, 378, 62});
  chkZoomEnabled = vcl::Named(new QCheckBox(QStringLiteral("Form Zoom"), grpZoom), "chkZoomEnabled", {12, 8, 200, 20});
  TrackBarZoom = TrackBar(grpZoom, "TrackBarZoom", 25, 300, 25, {84, 28, 230, 30});
  lblZoom = vcl::Label(grpZoom, "lblZoom", QString(), {322, 34, 48, 20});

  lblResetDefault = vcl::Label(page, "lblResetDefault", QStringLiteral("Reset Default"), {270, 268, 116, 20});
  lblResetDefault->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblResetDefault->setCursor(Qt::PointingHandCursor);
  lblResetDefault->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  // QLabel has no clicked signal, so eventFilter watches for the mouse release instead.
  lblResetDefault->installEventFilter(this);

  btnOK = vcl::Button(this, "btnOK", QStringLiteral("&OK"), {164, 340, 76, 26});
  btnCancel = vcl::Button(this, "btnCancel", QStringLiteral("&Cancel"), {248, 340, 76, 26});
  btnApply = vcl::Button(this, "btnApply", QStringLiteral("&Apply"), {332, 340, 76, 26});
  btnOK->setDefault(true);

  // The Tag is the number handed to SetShowStyle, and btnApplyClick derives the same numbers for
  // FormShowStyle. Keep the two in step.
  rbFormStyleNormal->setProperty("Tag", 0);
  rbFormStyleEmmbeddedDesktop->setProperty("Tag", 1);
  rbFormStyleStayOnTop->setProperty("Tag", 2);
  for (QRadioButton* rb : {rbFormStyleNormal, rbFormStyleEmmbeddedDesktop, rbFormStyleStayOnTop})
    connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
      // Both the button being left and the one being chosen emit toggled. Going from Normal to
      // Always Stay on top therefore passes on one style only, 2.
      if (on) StyleClick(rb->property("Tag").toInt());
    });
  connect(chkMousePenetrate, &QCheckBox::toggled, this, [this](bool on) {
    // Takes effect on the panel at once as a preview; the state file is written only by
    // btnApplyClick.
    if (TFrmSkin* panel = Panel(); panel && !Loading) panel->SetMousePenetrate(on);
  });
  connect(chkAllowMove, &QCheckBox::toggled, this, [this](bool on) {
    if (TFrmSkin* panel = Panel(); panel && !Loading) panel->SetMoveFormEnable(on);
  });
  connect(tckbAlphaDef, &QSlider::valueChanged, this, [this](int value) {
    // The label follows the bar even while Loading is set; only the panel is left alone then.
    lblAlphaValueDef->setText(Percent(value));
    if (TFrmSkin* panel = Panel(); panel && !Loading && value >= 20 && value <= 100) panel->SetAlphaBlendValue(value);
  });
  connect(tckbAlphaSel, &QSlider::valueChanged, this, [this](int value) {
    lblAlphaValueSel->setText(Percent(value));
    if (TFrmSkin* panel = Panel(); panel && !Loading) panel->SelAlphaBlendValue = static_cast<uint16_t>(value);
  });
  connect(TrackBarZoom, &QSlider::valueChanged, this, [this](int value) {
    lblZoom->setText(Percent(value));
    // With the box unticked, moving the bar changes the label alone. The bar reaches 300, but the
    // panel is given nothing above MaxZoom.
    if (TFrmSkin* panel = Panel();
        panel && !Loading && chkZoomEnabled->isChecked() && value >= 25 && value <= MaxZoom)
      panel->SetZoom(value);
  });
  connect(chkZoomEnabled, &QCheckBox::toggled, this, [this] { ZoomEnabledClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });

  LangFrm = new TwkFormLangRes(this);
  // These labels hold computed percentages rather than captions, so they are put on the ignore
  // list before the language file is activated.
  for (const char* name : {"lblAlphaValueDef", "lblAlphaValueSel", "lblZoom"}) LangFrm->IgnoreControls.Add(name);
  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
}

TFrmSkinSetting::~TFrmSkinSetting() {
  // The panel's link is cleared only if it still points here, since the dialog lives on the stack
  // of ShowSkinSettings and a link left behind would dangle.
  if (TFrmSkin* panel = Panel(); panel && panel->SettingsDialog == this) panel->SettingsDialog = nullptr;
  // What the script made goes before the dialog's own controls.
  if (fs) ReleaseScriptControls(*fs);
  // The engine's callbacks capture this, so it is dropped while the dialog is still whole.
  fs.reset();
}

// Null also while there is no skins list. The result can change between two calls, so test it each
// time and do not keep it across script calls or queued work.
TFrmSkin* TFrmSkinSetting::Panel() const {
  if (!g_SkinsList) return nullptr;
  return g_SkinsList->GetItem(g_SkinsList->IndexOf(SkinName));
}

void TFrmSkinSetting::FillFromPanel() {
  TFrmSkin* panel = Panel();
  if (!panel) return;
  // Stays raised until the script's main block has run as well, so neither the setters below nor a
  // script that moves these controls changes the panel.
  Loading = true;
  (panel->actStayOnTop->isChecked()      ? rbFormStyleStayOnTop
   : panel->actEmbedDesktop->isChecked() ? rbFormStyleEmmbeddedDesktop
                                         : rbFormStyleNormal)
      ->setChecked(true);
  chkMousePenetrate->setChecked(panel->MousePenetrate);
  chkAllowMove->setChecked(panel->MoveFormEnable);
  // A slider clamps to its range: an AlphaBlendValue of 10 would show as 20%, and Apply would then
  // save 20.
  tckbAlphaDef->setValue(panel->AlphaBlendValue);
  tckbAlphaSel->setValue(panel->SelAlphaBlendValue);
  TrackBarZoom->setValue(panel->ZoomSize);
  // The box is derived from the size, not from a flag of its own: 150 ticks it, 100 leaves it
  // clear.
  chkZoomEnabled->setChecked(panel->ZoomSize != 100);
  // Set by hand because toggled is not emitted when the state stays the same. On a first fill at
  // 100 the box is already clear, and the bar would otherwise remain enabled.
  TrackBarZoom->setEnabled(chkZoomEnabled->isChecked());
  lblZoom->setEnabled(chkZoomEnabled->isChecked());
  // The labels show the values the bars were given, changed or not.
  lblAlphaValueDef->setText(Percent(tckbAlphaDef->value()));
  lblAlphaValueSel->setText(Percent(tckbAlphaSel->value()));
  lblZoom->setText(Percent(TrackBarZoom->value()));
  // An existing engine is kept, so a dialog that follows its panel to another skin goes on with
  // the script it has. While fs is null, each fill tries again.
  if (!fs) SetupScript();
  Loading = false;
}

// Needs fs. Add declares the variables, which must happen before Compile; without Add the same
// names get new values in the running engine after the panel has changed.
void TFrmSkinSetting::SetScriptVariables(TFrmSkin* Panel, bool Add) {
  const std::pair<const char*, std::string> variables[] = {
      {"fSec", Panel->SkinName},
      {"g_IniFileName", g_SkinIniFile},
      {"SkinFileName", Panel->SkinFileName},
      {"DataPath", g_DataPath},
      {"ResClockHandIniFileName", GetFileList(g_ResPath + "ClockHand/", "*.ini", false, false)},
      {"SkinFilePath", ExcludeTrailingPathDelimiter(Panel->SkinPath)},
      {"ResPath", g_ResPath},
      {"SkinWMPiniFile", g_DataPath + "radio.ini"},
      {"SkinWMPPlayiniFile", g_DataPath + "netTV.ini"},
      {"SkinPath", Panel->SkinPath},
      {"SkinQQPathEXE", Panel->SkinQQPathEXE},
      {"SkinMSNPathEXE", Panel->SkinMSNPathEXE},
      {"MaxFontHeightWidth", ""},
      {"SkinFlashWWWURL", g_FlashMovie},
  };
  for (const auto& [name, value] : variables) {
    if (Add)
      fs->AddVariable(name, "string", value);
    else
      fs->SetVariable(name, value);
  }
}

// Leaves fs null when there is no panel, skin file, script name or readable script, and the dialog
// then works with its own tab alone. After a failed compile fs stays set but ScriptHasText stays
// false, which keeps btnApplyClick and done from calling into it.
void TFrmSkinSetting::SetupScript() {
  TFrmSkin* panel = Panel();
  if (!panel || !FileExists(panel->SkinFileName)) return;
  const std::string onSetting = win::TIniFile(panel->SkinFileName).ReadString("system", "OnSetting", "");
  const std::string file = SkinScriptFile(panel->SkinPath, onSetting, "Settings script");
  if (file.empty()) return;
  std::string text;
  try {
    text = ReadFileBytes(file);
  } catch (const Exception& e) {
    LogMessage("Settings script unreadable: " + e.Message, kLogError);
    return;
  }

  // Libraries, controls and variables are all registered before Compile, so that the script's
  // names can be resolved.
  script::RegisterStandardLibrary();
  fs = std::make_unique<script::Engine>();
  fs->SetStepBudget(PanelScriptSteps);
  // Confined as the panel's own script: the dialog's panel may change, so
  // its folder is looked up at every access.
  fs->SetFileAccess([this](const std::string& Path, bool Write) {
    const TFrmSkin* p = Panel();
    return p && SkinScriptMayAccess(p->SkinPath, Path, Write);
  });
  fs->SetOnStop([this](const script::Error& Reason) {
    LogMessage("Settings script stopped: " + Reason.Message + " (" + SkinName + ")", kLogError);
  });
  fs->AddLibrary(ScriptControlsLibrary());
  fs->AddLibrary(DialogLibrary().Library);
  // One handler serves all the declared routines, so a line added to kSettingFunctions also needs
  // a branch in ScriptCall.
  auto functions = std::make_shared<script::Library>([this](script::Call& c) { ScriptCall(c); });
  for (const char* declaration : kSettingFunctions) functions->AddFunction(declaration);
  fs->AddLibrary(functions);
  AddScriptControl(*fs, "self", this, *DialogLibrary().Class);
  AddScriptControl(*fs, "pgc", pgc, ScriptControlClass("TPageControl"));
  SetScriptVariables(panel, true);
  if (!fs->Compile(text)) {
    const script::Error& error = fs->LastError();
    AppServices().MessageBox(error.Message + " Pos:" + error.Position(), GetLangString("rsWarning"), false);
    return;
  }
  // A text of blanks alone counts as no script, so SaveSetting and OnClose are not looked up in
  // it.
  ScriptHasText = !Trim(text).empty();
  fs->Execute();  // an error of the main block stays in the script
}

void TFrmSkinSetting::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Opens on the last tab the script added, since the script ran before the dialog was shown. With
  // no added tab the count is 1 and index 0, the form settings, is chosen.
  pgc->setCurrentIndex(pgc->count() - 1);
}

void TFrmSkinSetting::StyleClick(int Style) {
  if (TFrmSkin* panel = Panel(); panel && !Loading) panel->SetShowStyle(Style);
}

// Unticking returns the panel to 100 but leaves the bar where it was, so with the bar at 150
// ticking again restores 150. The controls are enabled or disabled even while loading or without a
// panel.
void TFrmSkinSetting::ZoomEnabledClick() {
  const bool on = chkZoomEnabled->isChecked();
  TrackBarZoom->setEnabled(on);
  lblZoom->setEnabled(on);
  TFrmSkin* panel = Panel();
  if (!panel || Loading) return;
  if (!on)
    panel->SetZoom(100);
  else if (TrackBarZoom->value() != panel->ZoomSize)
    panel->SetZoom(TrackBarZoom->value());
}

// Works through the controls' own handlers, so the panel shows the defaults at once, but they are
// saved only by Apply or OK.
void TFrmSkinSetting::lblResetDefaultClick() {
  rbFormStyleNormal->setChecked(true);
  chkMousePenetrate->setChecked(false);
  chkAllowMove->setChecked(true);
  tckbAlphaDef->setValue(100);
  tckbAlphaSel->setValue(100);
  // Cleared before the bar moves: this handler sets the panel to 100, and the bar's change is then
  // ignored. In the other order both would zoom the panel.
  chkZoomEnabled->setChecked(false);
  TrackBarZoom->setValue(100);
  btnOK->setFocus();
}

void TFrmSkinSetting::btnApplyClick() {
  bool refresh = false;
  // The script saves first, and its answer decides on the refresh at the end. If it fails, refresh
  // stays false and the dialog's own values are still written.
  if (fs && ScriptHasText && fs->FunctionExists("SaveSetting")) {
    try {
      refresh = fs->CallFunction("SaveSetting").AsBoolean();
    } catch (const script::Error& e) {
      LogMessage("Settings script's SaveSetting failed: " + e.Message + " (" + SkinName + ")", kLogError);
    }
  }
  // Looked up only after the script has run. Without a panel nothing of the dialog's own values is
  // saved.
  TFrmSkin* panel = Panel();
  if (!panel) return;
  const int style = rbFormStyleStayOnTop->isChecked() ? 2 : rbFormStyleEmmbeddedDesktop->isChecked() ? 1 : 0;
  const win::TIniFile ini(g_SkinIniFile);
  ini.WriteInteger(SkinName, "FormShowStyle", style);
  ini.WriteBool(SkinName, "MousePenetrate", chkMousePenetrate->isChecked());
  ini.WriteBool(SkinName, "MoveFormEnable", chkAllowMove->isChecked());
  ini.WriteInteger(SkinName, "AlphaBlendValue", tckbAlphaDef->value());
  ini.WriteInteger(SkinName, "SelAlphaBlendValue", tckbAlphaSel->value());
  ini.WriteBool(SkinName, "ZoomEnable", chkZoomEnabled->isChecked());
  // The bar's value is written even when the box is clear, so ZoomEnable can be false next to a
  // ZoomSize of 150.
  ini.WriteInteger(SkinName, "ZoomSize", TrackBarZoom->value());
  (style == 2 ? panel->actStayOnTop : style == 1 ? panel->actEmbedDesktop : panel->actNormal)->setChecked(true);
  // The panel's actions are brought in line with what was saved; the style actions are also what
  // FillFromPanel reads at the next opening.
  panel->actMousePenetrate->setChecked(chkMousePenetrate->isChecked());
  panel->actMoveFormEnable->setChecked(chkAllowMove->isChecked());
  if (refresh) panel->RefreshSkin(true);
}

void TFrmSkinSetting::btnOKClick() {
  // SaveSetting runs here, before accept leads to done and the script's OnClose.
  btnApplyClick();
  accept();
}

// Escape and the title bar's close button end here too. The previews are undone by reloading, but
// values already stored with Apply are part of what is loaded and stay.
void TFrmSkinSetting::reject() {
  if (TFrmSkin* panel = Panel()) {
    panel->LoadPanelState();
    panel->RefreshSkin(true);
  }
  QDialog::reject();
}

// Both accept and reject pass through here, so OnClose runs once the values have been saved or the
// panel restored, with the controls still alive.
void TFrmSkinSetting::done(int Result) {
  if (fs && ScriptHasText && fs->FunctionExists("OnClose")) {
    try {
      fs->CallFunction("OnClose");
    } catch (const script::Error&) {
      // An error of the script stays in the script.
    }
  }
  QDialog::done(Result);
}

bool TFrmSkinSetting::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == lblResetDefault && Event->type() == QEvent::MouseButtonRelease) lblResetDefaultClick();
  return QDialog::eventFilter(Watched, Event);
}

// The dialog may be gone when the queue runs, hence the QPointer. The panel is looked up at that
// moment, not when the action is queued.
void TFrmSkinSetting::QueueOnPanel(std::function<void(TFrmSkin* Panel)> Action) {
  vcl::Queue([dialog = QPointer<TFrmSkinSetting>(this), action = std::move(Action)] {
    if (!dialog) return;
    if (TFrmSkin* panel = dialog->Panel()) action(panel);
  });
}

void TFrmSkinSetting::FollowPanel(const std::string& NewKey) {
  // The key changes first, because Panel() and the script's file access check both go by it.
  SkinName = NewKey;
  TFrmSkin* panel = Panel();
  if (!panel) return;
  // Links the new panel to this dialog, so ShowSkinSettings raises it instead of opening a second
  // one.
  panel->SettingsDialog = this;
  if (fs) SetScriptVariables(panel, false);
  FillFromPanel();
}

// Routine names are compared in upper case. Var parameters are returned by writing to c.Args at
// their position, and a thrown Exception reports failure.
void TFrmSkinSetting::ScriptCall(script::Call& c) {
  const std::string& name = c.Name;
  const auto str = [&c](size_t i) { return c.Args[i].AsString(); };
  if (name == "INITSKIN") {
    // The items go only after the script's call has returned.
    QueueOnPanel([](TFrmSkin* Panel) {
      Panel->InitSkin();
      Panel->RefreshSkin(true);
    });
  } else if (name == "SELECTDIR") {
    // Starts from the caller's Directory, or from Root when that is empty. Directory is
    // overwritten only if a folder was chosen.
    std::string folder = str(2).empty() ? str(1) : str(2);
    const bool chosen = ChooseInScriptDialog("folder", str(0), "", folder);
    if (chosen) c.Args[2] = folder;
    c.Result = chosen;
  } else if (name == "LOADPNGIMAGE") {
    auto* image = qobject_cast<QLabel*>(ScriptObjectArg(c.Args[0]));
    if (!image) throw Exception("Access violation: the object is nil or freed");
    const std::string given = str(1);
    // A name not found as given is taken relative to the skin: "logo.png" becomes SkinPath
    // followed by "logo.png". Loading uses the path that FileAccess returns, and an empty one
    // counts as a failure.
    std::string file = FileExists(given) ? given : (Panel() ? Panel()->SkinPath : std::string()) + given;
    const std::string path = c.Engine.FileAccess(file, false);
    QImage picture;
    if (path.empty() || !picture.load(ToQ(path), "PNG"))
      throw Exception("Cannot load the picture \"" + given + "\"");
    QPixmap canvas(image->size());
    canvas.fill(image->palette().color(QPalette::Button));
    QPainter painter(&canvas);
    // Centres the picture without scaling: 40 pixels wide in a label of 100 starts at 30, while
    // 140 starts at -20 and loses 20 on each side.
    painter.drawImage((image->width() - picture.width()) / 2, (image->height() - picture.height()) / 2, picture);
    // The painter has to let go of the canvas before the label takes it.
    painter.end();
    image->setPixmap(canvas);
    // The script gets the picture's own size, not the label's.
    c.Args[2] = picture.width();
    c.Args[3] = picture.height();
  } else if (name == "GETLABELSLIST") {
    c.Result = GetPathList(g_ResPath + "Labels/");
  } else if (name == "GETPATHLIST" || name == "GETFILELIST") {
    // A folder may be listed where its files may be read.
    const std::string folder = str(0);
    if (c.Engine.FileAccess(IncludeTrailingPathDelimiter(folder) + "*", false).empty())
      c.Result = std::string();
    else
      c.Result = name == "GETPATHLIST" ? GetPathList(folder) : GetFileList(folder, str(1), false, false);
  } else if (name == "FILEEXISTS") {
    // A path the script may not read is answered like a missing file, with false.
    const std::string path = c.Engine.FileAccess(str(0), false);
    c.Result = !path.empty() && FileExists(path);
  } else if (name == "STRTOCOLOR") {
    c.Result = StrToColor(str(0), static_cast<TColor>(c.Args[1].AsInteger()));
  } else if (name == "COLORTOSTR") {
    c.Result = ColorToString(static_cast<TColor>(c.Args[0].AsInteger()));
  } else if (name == "COLORTOHTMLSTR") {
    c.Result = ColorToHtmlStr(static_cast<TColor>(c.Args[0].AsInteger()));
  } else if (name == "SHOWWEATHERCONFIGDLG") {
    // False when no hook is installed, as the call is then skipped.
    c.Result = g_PanelHooks.ShowWeatherConfig && g_PanelHooks.ShowWeatherConfig(str(0));
  } else if (name == "REFRESHNETWEATHER") {
    if (TFrmSkin* panel = Panel()) panel->actTools_RefreshWeatherExecute();
  } else if (name == "REFRESHRSS") {
    if (TFrmSkin* panel = Panel()) panel->actTools_RefreshRSSExecute();
  } else if (name == "SWITCHSKINFORM") {
    const std::string oldSkin = str(0), newSkin = str(1);
    if (!ScriptMaySwitchTo(newSkin)) return;
    // Runs after ScriptCall has returned, so the names are captured as copies and the dialog
    // through a QPointer.
    vcl::Queue([dialog = QPointer<TFrmSkinSetting>(this), oldSkin, newSkin] {
      // The dialog lets go of its panel before it is replaced.
      const bool own = dialog && SameText(oldSkin, dialog->SkinName);
      if (own)
        if (TFrmSkin* panel = dialog->Panel()) panel->SettingsDialog = nullptr;
      const std::string key = SwitchSkinFormAndOpen(oldSkin, newSkin);
      // Tested again because the dialog may have closed during the switch. A switch of some other
      // skin leaves this dialog as it is.
      if (own && dialog) dialog->FollowPanel(key);
    });
  }
}

void ShowSkinSettings(TFrmSkin* Panel) {
  if (!Panel) return;
  if (Panel->SettingsDialog) {
    Panel->SettingsDialog->show();
    Panel->SettingsDialog->raise();
    Panel->SettingsDialog->activateWindow();
    return;
  }
  // exec blocks until the dialog closes, and the destructor then clears the link. Panel must not
  // be used after exec, since the script may have had it replaced meanwhile.
  TFrmSkinSetting dialog(Panel->SkinName);
  // Set before the modal loop starts, so a second request during it finds this dialog and raises
  // it.
  Panel->SettingsDialog = &dialog;
  dialog.FillFromPanel();
  dialog.exec();
}
