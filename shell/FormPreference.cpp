/*
 * Builds the preferences dialog, fills it from the settings file and the program-wide variables,
 * and on OK or Apply writes the controls back to both. The constructor makes the controls, then
 * the translated captions and list entries, and loads the values last, because loading selects
 * entries by index. Check sets a box and runs its click handler, so loading and resetting update
 * dependent controls just as a click does. SavePreferences works through all the pages even when
 * one refuses its input, then shows the first page that did. ShowPreferences runs the dialog
 * modally, one at a time.
 */
#include "shell/FormPreference.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <type_traits>

#include "events/FormActCfg_Win_Note.h"
#include "online/uWeatherCityPicker.h"
#include "online/uWebService.h"
#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/FormControls.h"
#include "platform/vcl/HotKeyEdit.h"
#include "platform/vcl/TrayIcon.h"
#include "platform/win/DataProtection.h"
#include "platform/win/Profile.h"
#include "platform/win/Shell.h"
#include "shell/FormMain.h"
#include "shell/FormPrefClassTable.h"
#include "shell/FormPrefPageButtons.h"
#include "shell/PubLib.h"
#include "wkUnits/ZnHideForm.h"
#include "wkUnits/wkFileUtils.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkInternet.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkNetInfo.h"
#include "wkUnits/wkRegistry.h"
#include "wkUnits/wk_Calendar.h"

// The open dialog, or null. ShowPreferences sets it while the dialog runs and uses it to refuse a
// second one.
TFrmPreference* FrmPreference = nullptr;

namespace {

constexpr const char* kSystem = "system";
// Loading and saving must use the same name, or the box would no longer show the entry that was
// written.
constexpr const char* kAutoRunName = "Tandrel";

// The list texts, in page order.
const QString kPageTexts[ppPageCount] = {
    QStringLiteral("主窗口选项卡"), QStringLiteral("基本设置"),     QStringLiteral("登录设置"),
    QStringLiteral("网络设置"),     QStringLiteral("城市天气设置"), QStringLiteral("自定义周次"),
    QStringLiteral("任务/提醒"),    QStringLiteral("报时设置"),     QStringLiteral("其它设置"),
    QStringLiteral("皮肤窗口设置"), QStringLiteral("课程表设置")};
// Indexed by page like the texts above, so a new page needs its entry at the same place in both
// arrays. The digits in the names do not follow the page order.
constexpr const char* kSheetNames[ppPageCount] = {"ts9MainBtn",    "ts1General",     "ts2Login",      "ts3Net",
                                                  "ts4Netweather", "ts10DIYWeeks",   "ts5TaskRemind", "ts7Voice",
                                                  "ts6Others",     "ts8FormSetting", "ts11ClassTable"};

// The lines of a CR LF (or LF) text, without the final empty one.
TStringList Lines(const std::string& Text) {
  TStringList lines;
  lines.SetText(Text);
  return lines;
}

// A time of day (the fractional part of a date-time) and back, to the second.
QTime TimeOfDay(double Value) {
  // Only the part after the decimal point counts: 1.25 gives 0.25, which is 21600 seconds or
  // 06:00.
  const double fraction = Value - std::floor(Value);
  // Rounding can reach 86400 just before midnight, which is no valid time of day. The clamp turns
  // 0.999999 into 23:59:59 rather than letting it wrap to 00:00.
  return QTime(0, 0).addSecs(std::clamp(static_cast<int>(std::lround(fraction * 86400)), 0, 86399));
}
// The inverse of TimeOfDay: 18:00 is 64800 seconds, and 64800 / 86400 gives 0.75.
double DayFraction(const QTime& Time) { return QTime(0, 0).secsTo(Time) / 86400.0; }

// The boxes of the task lists: each key of [system] with its default and
// program-wide variable, in the order they are loaded, reset and stored.
struct TBoxSetting {
  // A pointer to member, so that this one static table serves whichever dialog object applies it
  // with this->*.
  QCheckBox* TFrmPreference::*Box;
  const char* Key;
  bool Default;
  bool* Variable;
};
const TBoxSetting kTaskBoxes[] = {
    {&TFrmPreference::chkShowTaskList, "ShowTodoList", true, &ShowTodoList},
    {&TFrmPreference::chkShowHolidayList, "ShowHolidayList", true, &ShowHolidayList},
    {&TFrmPreference::chkShowRemindList, "ShowRemindList", true, &ShowRemindList},
    {&TFrmPreference::chkShowRemindWNL, "ShowRemindListAtcaf", true, &ShowRemindListAtcaf},
    {&TFrmPreference::chkShowTaskWNL, "ShowTaskListAtcaf", true, &ShowTaskListAtcaf},
    {&TFrmPreference::chkHideFinished, "HideFinishedTodoOrRemind", true, &HideFinishedTodoOrRemind}};

// A stored name that cannot be converted back gives an empty field instead of an exception that
// would end the loading of the dialog.
std::string ReadNickName(const win::TIniFile& Ini) {
  try {
    return UnscrambleString(Ini.ReadString("login", "nickname", ""));
  } catch (const EConvertError&) {
    return "";
  }
}

}  // namespace

TFrmPreference::TFrmPreference(QWidget* parent) : QDialog(parent), LangFrm(new TwkFormLangRes(this)) {
  setObjectName(QStringLiteral("FrmPreference"));
  setWindowTitle(QStringLiteral("Preference"));
  // Starts in the folder now in the edit field, or in g_ResPath when the field is empty.
  // Cancelling gives an empty string, which btn1Click takes as no choice. As a stored function it
  // can be replaced without touching the button's handler.
  SelectDirectory = [this] {
    return FromQ(QFileDialog::getExistingDirectory(
        this, QString(),
        ToQ(edtPlayVoiceTimePath->text().isEmpty() ? g_ResPath : FromQ(edtPlayVoiceTimePath->text()))));
  };
  // Comes first, because everything below works on the controls and sheets made here.
  BuildFrame();

  // The main window's language file translates the captions; the lists that
  // are filled here keep their own entries.
  for (const char* name :
       {"cbbTrayIcon", "cbbStartWeekDays", "cbbLang", "cbbNetConnections", "cbbDefWeatherIcon", "lblTitle",
        "lblAlphaValueDef", "lblAlphaValueSel", "lblZoom", "lblTestResult", "chkNetWeather", "btn1",
        "cbbNetWeatherServer", "cbbNetWeatherCity", "lblInfo", "Image3"})
    LangFrm->IgnoreControls.Add(name);
  // Without a message table the captions keep the texts they were built with.
  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
  // The two hosted pages translate themselves from their own sections. Each
  // is made on its sheet: a page moved there when made would take its new
  // parent's style into every control once more.
  PageButtons = new TPrefPageButtons(Sheets[ppMainButtons]);
  ClassTable = new TPrefClassTable(Sheets[ppClassTable]);
  for (auto [sheet, page] : {std::pair<QWidget*, QWidget*>{Sheets[ppMainButtons], PageButtons},
                             std::pair<QWidget*, QWidget*>{Sheets[ppClassTable], ClassTable}}) {
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
  }
  // The position in the list is the stored value: 0 is Sunday, 1 is Monday.
  cbbStartWeekDays->addItems({ToQ(GetLangString("rsSunday")), ToQ(GetLangString("rsMonday"))});
  // The entries have a picture and no text. They must be there before LoadPreferences, which
  // checks the stored index against their count.
  for (int i = 0; i < vcl::TTrayIcon::IconCount(); ++i) cbbTrayIcon->addItem(vcl::TTrayIcon::Picture(i), QString());
  // The weather page's plug-in and city; an error leaves the page as far as
  // it got.
  try {
    NetWeatherCity->Fill();
  } catch (const std::exception&) {
  }
  // Last, since it selects entries in the lists filled above and also loads the two hosted pages.
  LoadPreferences();
  ShowPage(-1);
}

TFrmPreference::~TFrmPreference() {
  // Clears the pointer only when it means this dialog, so that destroying another instance leaves
  // the open one registered.
  if (FrmPreference == this) FrmPreference = nullptr;
}

// Makes the list, the stack of sheets and the bottom row, then connects the handlers. The page
// builders must run before the connections, which use the controls of those pages.
void TFrmPreference::BuildFrame() {
  tvOption = new QListWidget(this);
  tvOption->setObjectName(QStringLiteral("tvOption"));
  for (const QString& text : kPageTexts) tvOption->addItem(text);
  tvOption->setFixedWidth(150);
  tvOption->setSpacing(2);
  lblTitle = new QLabel(this);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  QFont bold = lblTitle->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.15);
  lblTitle->setFont(bold);
  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  pgc = new QStackedWidget(this);
  pgc->setObjectName(QStringLiteral("pgc"));
  // List rows, stack indexes and the page constants must stay in step, so the sheets are added in
  // page order. The sheets for the page buttons and the timetable stay empty here; the constructor
  // fills them.
  for (int i = 0; i < ppPageCount; ++i) {
    Sheets[i] = new QWidget;
    Sheets[i]->setObjectName(QLatin1String(kSheetNames[i]));
    pgc->addWidget(Sheets[i]);
  }
  BuildGeneralPage(Sheets[ppGeneral]);
  BuildLoginPage(Sheets[ppLogin]);
  BuildNetPage(Sheets[ppNet]);
  BuildNetWeatherPage(Sheets[ppNetWeather]);
  BuildCustomWeeksPage(Sheets[ppCustomWeeks]);
  BuildTaskRemindPage(Sheets[ppTaskRemind]);
  BuildVoicePage(Sheets[ppVoice]);
  BuildOthersPage(Sheets[ppOthers]);
  BuildFormSettingPage(Sheets[ppFormSetting]);

  lblResetDefault = new QLabel(QStringLiteral("Reset Default"), this);
  lblResetDefault->setObjectName(QStringLiteral("lblResetDefault"));
  lblResetDefault->setCursor(Qt::PointingHandCursor);
  lblResetDefault->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
  lblNeedInternet = new QLabel(QStringLiteral("(*)  Need Connect Internet"), this);
  lblNeedInternet->setObjectName(QStringLiteral("lblNeedInternet"));
  btnOK = new QPushButton(QStringLiteral("&OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnApply = new QPushButton(QStringLiteral("&Apply"), this);
  btnApply->setObjectName(QStringLiteral("btnApply"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(tvOption, 0, 0, 3, 1);
  grid->addWidget(lblTitle, 0, 1);
  grid->addWidget(rule, 1, 1);
  grid->addWidget(pgc, 2, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lblResetDefault);
  buttons->addSpacing(12);
  buttons->addWidget(lblNeedInternet);
  buttons->addStretch();
  for (QPushButton* b : {btnOK, btnCancel, btnApply}) buttons->addWidget(b);
  grid->addLayout(buttons, 3, 0, 1, 2);
  resize(720, 560);

  connect(tvOption, &QListWidget::currentRowChanged, this, [this] { tvOptionListBoxClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  // A label has no clicked signal, so these five labels pass their mouse events to eventFilter,
  // which treats them as links.
  for (QLabel* link : {lblResetDefault, lblTitleNetWeather, lblDefaultVoiceFile, lblHomePage, lblLossPassword})
    link->installEventFilter(this);
  // The activated signal comes from the user only. Setting the index while loading therefore does
  // not touch the tray icon.
  connect(cbbTrayIcon, &QComboBox::activated, this, [this] { cbbTrayIconChange(); });
  // This signal also comes when LoadPreferences sets the text, so the tool tip is there before the
  // user types.
  connect(mmoHint, &QPlainTextEdit::textChanged, this, [this] { mmoHintChange(); });
  connect(btnTestLogin, &QPushButton::clicked, this, [this] { btnTestLoginClick(); });
  connect(btnDefaultRemindForm, &QPushButton::clicked, this, [this] { btnDefaultRemindFormClick(); });
  connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
  connect(btnApplyAllSkin, &QPushButton::clicked, this, [this] { btnApplyAllSkinClick(); });
  for (auto [bar, label] : {std::pair{tckbAlphaDef, lblAlphaValueDef}, std::pair{tckbAlphaSel, lblAlphaValueSel},
                            std::pair{TrackBarZoom, lblZoom}})
    connect(bar, &QSlider::valueChanged, label,
            [label = label](int value) { label->setText(QString("%1%").arg(value)); });

  // From here on the handlers go through OnClick, so that Check can run them too when a value is
  // set by the program.
  OnClick(chkShowTrayIcon, [this] { cbbTrayIcon->setEnabled(chkShowTrayIcon->isChecked()); });
  OnClick(chkCustomTrayHint, [this] { mmoHint->setEnabled(chkCustomTrayHint->isChecked()); });
  // The three buttons share one handler that looks at rbUseProxy alone: the server fields are
  // enabled for the user's own proxy and disabled for the other two choices.
  for (QRadioButton* rb : {rbNotUseProxy, rbUseProxy, rbUseIEProxy})
    OnClick(rb, [this] {
      for (QWidget* w : std::initializer_list<QWidget*>{edtProxyServer, edtProxyPort, edtProxyUserName, edtProxyPwd,
                                                        lblProxyServer, lblProxyPort, lblProxyUserName, lblProxyPwd})
        w->setEnabled(rbUseProxy->isChecked());
    });
  // Switching the weather on or off also ticks or unticks the automatic refresh. Code that sets
  // both boxes must therefore set this one first, or its value for the refresh is overwritten.
  OnClick(chkNetWeather, [this] {
    const bool on = chkNetWeather->isChecked();
    Check(chkNetWeatherAutoRefresh, on);
    for (QWidget* w : std::initializer_list<QWidget*>{chkAutoRefreshNetWeatherOnStartup, chkNetWeatherAutoRefresh,
                                                      seNetWeatherRefresh, lblHour})
      w->setEnabled(on);
  });
  OnClick(chkNetWeatherAutoRefresh, [this] {
    seNetWeatherRefresh->setEnabled(chkNetWeatherAutoRefresh->isChecked());
    lblHour->setEnabled(chkNetWeatherAutoRefresh->isChecked());
  });
  OnClick(chkPlayVoiceTimeF9, [this] { hkPlayVoiceTime->setEnabled(chkPlayVoiceTimeF9->isChecked()); });
  OnClick(chkOpenMainform, [this] { hkOpenMainform->setEnabled(chkOpenMainform->isChecked()); });
  OnClick(chkZoomEnabled, [this] {
    TrackBarZoom->setEnabled(chkZoomEnabled->isChecked());
    lblZoom->setEnabled(chkZoomEnabled->isChecked());
  });
}

bool TFrmPreference::eventFilter(QObject* watched, QEvent* event) {
  // The release of a mouse button stands in for a click. Other events go on to the dialog, as do
  // releases on objects that are none of the links below.
  if (event->type() != QEvent::MouseButtonRelease) return QDialog::eventFilter(watched, event);
  if (watched == lblResetDefault)
    lblResetDefaultClick();
  else if (watched == lblTitleNetWeather)
    lblTitleNetWeatherClick();
  else if (watched == lblDefaultVoiceFile)
    lblDefaultVoiceFileClick();
  else if (watched == lblHomePage)
    win::ShellOpen(g_HomePageURL);
  else if (watched == lblLossPassword)
    win::ShellOpen("http://" + g_WebURL + "/MEMB.pr.LossPsw.do");
  else
    return QDialog::eventFilter(watched, event);
  return true;
}

// Keeps the handler by control, so that a click and Check run the same code. Call it once per
// control: a second call would replace the stored handler but add another connection, and a click
// would then run the new handler twice.
void TFrmPreference::OnClick(QAbstractButton* Box, std::function<void()> Handler) {
  clickHandlers_[Box] = std::move(Handler);
  connect(Box, &QAbstractButton::clicked, this, [this, Box] { clickHandlers_[Box](); });
}

// setChecked sends no clicked signal, so the handler is run by hand. For a check box that happens
// even when its state stays the same: loading false into an unticked chkZoomEnabled still disables
// the zoom slider. Controls without a handler are only set.
void TFrmPreference::Check(QAbstractButton* Box, bool Checked) {
  const bool wasChecked = Box->isChecked();
  Box->setChecked(Checked);
  const auto handler = clickHandlers_.find(Box);
  if (handler == clickHandlers_.end()) return;
  // A radio button runs its handler only when it goes from off to on. Setting it again, or
  // switching it off, runs nothing.
  if (qobject_cast<QRadioButton*>(Box) && (!Checked || wasChecked)) return;
  handler->second();
}

// --- Pages and titles ---

void TFrmPreference::ShowPage(int Index) {
  // The click handler is called directly as well, because setCurrentRow sends no signal when the
  // row is already the current one. When the row does change the handler runs twice, with the same
  // result.
  if (Index >= 0 && Index < tvOption->count()) {
    tvOption->setCurrentRow(Index);
    tvOptionListBoxClick();
    return;
  }
  // Any other index, such as -1, shows the first sheet and its title with no entry marked in the
  // list. The signal is held back while the mark is removed.
  const QSignalBlocker blocker(tvOption);
  tvOption->setCurrentRow(-1);
  pgc->setCurrentIndex(0);
  lblTitle->setText(tvOption->item(0)->text());
}

void TFrmPreference::tvOptionListBoxClick() {
  const int row = tvOption->currentRow();
  if (row < 0) return;
  pgc->setCurrentIndex(row);
  lblTitle->setText(tvOption->item(row)->text());
  PageShown(row);
}

void TFrmPreference::PageShown(int Index) {
  // An earlier login test says nothing about what is typed next, so its result goes when the page
  // is shown again.
  if (Index == ppLogin) lblTestResult->clear();
}

// --- Loading ---

void TFrmPreference::ListLanguages() {
  const QSignalBlocker blocker(cbbLang);
  cbbLang->clear();
  // Runs parallel to the entries of cbbLang: the folder of entry n is langFolders_[n]. Both are
  // cleared and extended together.
  langFolders_.clear();
  const std::string langPath = g_AppPath + "Lang/";
  const TStringList entries = Lines(GetPathList(langPath));
  int chosen = -1;
  for (int i = 0; i < entries.Count(); ++i) {
    const std::string& folder = entries[i];
    // Names that are not folders are skipped, so i can run ahead of the position in the combo box
    // and must not be used as one.
    if (!DirectoryExists(langPath + folder)) continue;
    const win::TIniFile ini(langPath + folder + "/language.ini");
    // The count before the entry is added is the index it will get. The folder name is lowered for
    // the comparison, so g_LangName has to be in lower case to match.
    if (LowerCase(folder) == g_LangName) chosen = cbbLang->count();
    cbbLang->addItem(ToQ(ini.ReadString("GENERAL", "Name", "")));
    langFolders_.push_back(folder);
  }
  // Stays -1 when no folder matches. Nothing is selected then, and SavePreferences leaves the
  // language alone.
  cbbLang->setCurrentIndex(chosen);
}

// Takes some values from the settings file and others from the variables the program is running
// with. The order matters where one box's handler sets another box, as with the weather switches.
void TFrmPreference::LoadPreferences() {
  const win::TIniFile ini(g_IniFile);
  auto key = [&ini](const char* name, bool def) { return ini.ReadBool(kSystem, name, def); };
  auto number = [&ini](const char* name, int def) { return ini.ReadInteger(kSystem, name, def); };

  // General.
  Check(chkAutoStartup, IsAutoRun(kAutoRunName, true));
  Check(chkShowTrayIcon, key("ShowTrayIcon", true));
  const int trayIndex = number("TrayIconIndex", 0);
  // An index beyond the available pictures selects nothing; the next save then falls back to
  // picture 0.
  cbbTrayIcon->setCurrentIndex(trayIndex >= 0 && trayIndex < cbbTrayIcon->count() ? trayIndex : -1);
  Check(chkAutoShowTrayIconHint, AutoShowTrayIconHint);
  Check(chkAutoCleanUpMem, key("AutoCleanUpMem", true));
  Check(chkAutoOpenMainform, key("ifAutoOpenMainForm", false));
  // Only the upper bound is tested, since StartWeekdays is unsigned.
  cbbStartWeekDays->setCurrentIndex(StartWeekdays < cbbStartWeekDays->count() ? StartWeekdays : -1);
  ListLanguages();
  Check(chkCheckNewVer, key("AutoCheckNewVer", true));
  Check(chkClosePause, key("ifClosePause", true));
  Check(chkAdjustDateTime, key("ifAdjustDateTime", true));
  Check(ChkFrmSidebar, key("ifShowFrmSidebar", false));
  Check(chkCustomTrayHint, ShowTrayHint);
  mmoHint->setPlainText(ToQ(g_TrayHintTemplate));
  Check(chkHttpBill, key("AutoOpenHttpBill", true));

  // Login.
  edtNickname->setText(ToQ(ReadNickName(ini)));
  // The last argument names the older form in which the password may still be stored: scrambled
  // here, plain text for the proxy password below. Saving writes both through ProtectData.
  edtPassword->setText(ToQ(ReadStoredPassword(ini.ReadString("login", "password", ""), TOlderPasswordForm::Scrambled)));
  Check(chkKeepNP, ini.ReadBool("login", "IsAutoLogin", false));

  // Net.
  const int proxy = number("UseProxySet", 1);
  // 0 is no proxy and 2 the user's own. Any other number, with 1 as the default, selects the
  // system's setting.
  Check(proxy == 0 ? rbNotUseProxy : proxy == 2 ? rbUseProxy : rbUseIEProxy, true);
  edtProxyServer->setText(ToQ(ini.ReadString(kSystem, "ProxyServer", "")));
  edtProxyPort->setText(ToQ(ini.ReadString(kSystem, "ProxyPort", "")));
  edtProxyUserName->setText(ToQ(ini.ReadString(kSystem, "ProxyUserName", "")));
  edtProxyPwd->setText(ToQ(ReadStoredPassword(ini.ReadString(kSystem, "ProxyPwd", ""), TOlderPasswordForm::Plain)));
  Check(chkDetectOnlineStatus, DetectOnlineStatus);
  cbbNetConnections->clear();
  std::string interfaces;
  GetInterfaceList(interfaces);
  const TStringList names = Lines(interfaces);
  for (int i = 0; i < names.Count(); ++i) cbbNetConnections->addItem(ToQ(names[i]));
  // The key counts from 1, with 0 for no choice. A stored 3 selects entry 2; a stored 0 gives -1
  // and selects nothing, and saving turns that back into 0.
  const int adapter = number("NETConnectionsIndex", 1) - 1;
  cbbNetConnections->setCurrentIndex(adapter >= 0 && adapter < cbbNetConnections->count() ? adapter : -1);

  // Weather switches.
  Check(chkNetWeather, key("NetWeatherEnable", true));
  // Zero hours means that the automatic refresh is off. The hour box then offers 6, so that
  // ticking the refresh again starts from a usable value.
  const int refreshHours = number("AutoRefreshNetWeatherTimes", 6);
  // Has to follow chkNetWeather, whose handler sets this box to its own state. With the weather on
  // and 0 hours stored, the box is ticked first and unticked here.
  Check(chkNetWeatherAutoRefresh, refreshHours > 0);
  seNetWeatherRefresh->setValue(refreshHours > 0 ? refreshHours : 6);
  Check(chkAutoRefreshNetWeatherOnStartup, key("AutoRefreshNetWeatherOnStartup", true));
  seRefreshAfter->setValue(number("RefreshAfterStart", 15));
  Check(ckAutoUpdate, SysAutoUpdateWeather);

  LoadCustomWeeks(ini);

  // Tasks and reminders.
  for (const TBoxSetting& box : kTaskBoxes) Check(this->*box.Box, key(box.Key, box.Default));
  seShowHolidayDays->setValue(number("ShowHolidayDays", 7));
  seShowRemindDays->setValue(number("ShowRemindDays", 3));

  // Voice.
  Check(chkPlayVoiceTime, PlayVoiceTime);
  Check(chkPlayVoiceTimeHalf, PlayVoiceTimeHalf);
  Check(PlaySelectClock ? rbPlayClock : rbPlayVoice, true);
  Check(chkPlayVoiceTimeF9, PlayVoiceTimeF9);
  hkPlayVoiceTime->SetHotKey(PlayVoiceTimeHotKey);
  edtPlayVoiceTimePath->setText(ToQ(PlayVoiceTimePath));
  dtpRangeLow->setTime(TimeOfDay(ReportsTimeRangeLow));
  dtpRangeHigh->setTime(TimeOfDay(ReportsTimeRangeHigh));

  // Others.
  Check(chkSnapToScreenEdges, key("SnapToScreenEdges", true));
  Check(chkAllowMultiWin, AllowMultiWin);
  const int effect = number("SkinFormAniEffect", 1);
  cbbSkinFormAniEffect->setCurrentIndex(effect >= 0 && effect < cbbSkinFormAniEffect->count() ? effect : -1);
  cbbDefWeatherIcon->clear();
  const TStringList icons = Lines(GetPathList(g_WeatherIconPath));
  for (int i = 0; i < icons.Count(); ++i) cbbDefWeatherIcon->addItem(ToQ(icons[i]));
  // findText gives -1 when the stored icon set is no longer among the folders, which leaves the
  // box without a selection.
  cbbDefWeatherIcon->setCurrentIndex(cbbDefWeatherIcon->findText(ToQ(DefWeatherIcon)));
  Check(chkAutoShowHint, AutoShowHint);
  Check(chkHintHidePause, HintHidePause);
  // The variable holds milliseconds and the box shows seconds: 3000 appears as 3. HintPauseValue
  // is treated the same way.
  seHintHidePause->setValue(HintHidePauseValue / 1000);
  Check(chkHintPause, HintPause);
  seHintPause->setValue(HintPauseValue / 1000);
  Check(chkFreeMemory, AutoClearPhyEMS);
  // Here the variable holds seconds and the box hours: 7200 appears as 2. The skin refresh below
  // follows the same rule.
  seFreeMemory->setValue(AutoClearPhyEMSValues / 3600);
  Check(chkRefreshAllSkins, AutoRefreshAllSkins);
  seRefreshAllSkins->setValue(AutoRefreshAllSkinsValues / 3600);
  Check(chkAutoHideManage, AutoHideManage);
  Check(chkOpenMainform, isOpenMainform);
  hkOpenMainform->SetHotKey(OpenMainformHotKey);

  // Skin window defaults.
  Check(FormShowStyle == 1   ? rbFormStyleEmmbeddedDesktop
        : FormShowStyle == 2 ? rbFormStyleStayOnTop
                             : rbFormStyleNormal,
        true);
  Check(chkMousePenetrate, key("MousePenetrate", false));
  Check(chkAllowMove, MoveFormEnable);
  tckbAlphaDef->setValue(number("AlphaBlendValue", 100));
  tckbAlphaSel->setValue(number("SelAlphaBlendValue", 100));
  Check(chkZoomEnabled, key("ZoomEnable", false));
  TrackBarZoom->setValue(number("ZoomSize", 100));

  ClassTable->LoadPage();
  PageButtons->LoadPage();
}

void TFrmPreference::LoadCustomWeeks(const win::TIniFile& Ini) {
  TStringList lines;
  Ini.ReadSectionValues("CustomWeekNumbers", lines);
  // An empty section starts as 1=1 up to 53=53, each week under its own number.
  if (lines.Count() == 0)
    for (int week = 1; week <= 53; ++week) lines.Add(IntToStr(week) + "=" + IntToStr(week));
  ValueListEditor1->setRowCount(lines.Count());
  for (int i = 0; i < lines.Count(); ++i) {
    auto* name = new QTableWidgetItem(ToQ(lines.Names(i)));
    // The week number is the name under which SavePreferences finds the row, so the user may edit
    // only the second column.
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    ValueListEditor1->setItem(i, 0, name);
    ValueListEditor1->setItem(i, 1, new QTableWidgetItem(ToQ(lines.ValueFromIndex(i))));
  }
}

// --- Storing ---

namespace {

// Writes into one section of the main settings file and remembers whether a
// write failed.
class TPrefWriter {
 public:
  explicit TPrefWriter(const std::string& Section) : section_(Section) {}
  void Str(const char* Key, const std::string& Value) { Done(ini_.WriteString(section_, Key, Value)); }
  void Int(const char* Key, int Value) { Done(ini_.WriteInteger(section_, Key, Value)); }
  void Bool(const char* Key, bool Value) { Done(ini_.WriteBool(section_, Key, Value)); }
  void Float(const char* Key, double Value) { Done(ini_.WriteFloat(section_, Key, Value)); }
  bool Failed() const { return failed_; }

 private:
  // One failed write marks the writer for good; later successes do not clear it. The caller can so
  // make all its writes and ask once at the end.
  void Done(bool Written) { failed_ = failed_ || !Written; }
  win::TIniFile ini_{g_IniFile};
  std::string section_;
  bool failed_ = false;
};

// Value into its variable and key.
template <typename T>
void Store(TPrefWriter& Ini, const char* Key, T& Variable, const std::type_identity_t<T>& Value) {
  // T is deduced from Variable alone, and Value is converted to that type before the call. The
  // variable and the key therefore get the same converted value, and the type picks the kind of
  // write: bool, text, floating point, or integer for the rest.
  Variable = Value;
  if constexpr (std::is_same_v<T, bool>)
    Ini.Bool(Key, Variable);
  else if constexpr (std::is_same_v<T, std::string>)
    Ini.Str(Key, Variable);
  else if constexpr (std::is_floating_point_v<T>)
    Ini.Float(Key, Variable);
  else
    Ini.Int(Key, Variable);
}
// Needed for calls that pass the box itself: in the template above the pointer would convert to
// bool, and every box would be stored as true.
void Store(TPrefWriter& Ini, const char* Key, bool& Variable, const QAbstractButton* Box) {
  Store(Ini, Key, Variable, Box->isChecked());
}

}  // namespace

// Returns true only when all checked writes succeeded and no page refused its input; the OK button
// closes the dialog on that alone. A failure does not stop the work: the remaining settings are
// still taken over, and the message comes at the end.
bool TFrmPreference::SavePreferences() {
  // The settings file takes the pages' keys in one write, before the
  // timetable page may show why it refused.
  win::TProfileWriteBatch settingsFile(g_IniFile);
  TPrefWriter ini(kSystem);
  bool saved = true;
  int refusedPage = -1;

  SetAutoRun(kAutoRunName, chkAutoStartup->isChecked(), true);

  Store(ini, "ShowTrayIcon", ShowTrayIcon, chkShowTrayIcon);
  // Shows the user what is stored when nothing was selected. The max on the next line covers an
  // empty list, whose index stays -1.
  if (cbbTrayIcon->currentIndex() < 0) cbbTrayIcon->setCurrentIndex(0);
  Store(ini, "TrayIconIndex", TrayIconIndex, std::max(cbbTrayIcon->currentIndex(), 0));
  Store(ini, "AutoShowTrayIconHint", AutoShowTrayIconHint, chkAutoShowTrayIconHint);
  Store(ini, "AutoShowHint", AutoShowHint, chkAutoShowHint);
  // Reads ShowTrayIcon and TrayIconIndex, so both must have been stored above.
  ApplyTrayIcon();

  Store(ini, "AutoCleanUpMem", AutoCleanUpMem, chkAutoCleanUpMem);
  Store(ini, "ifAutoOpenMainForm", ifAutoOpenMainForm, chkAutoOpenMainform);
  // Without a selection the former value is kept and written again.
  if (cbbStartWeekDays->currentIndex() >= 0) StartWeekdays = static_cast<uint16_t>(cbbStartWeekDays->currentIndex());
  ini.Int("StartWeekDays", StartWeekdays);

  const int lang = cbbLang->currentIndex();
  if (lang >= 0 && lang < static_cast<int>(langFolders_.size())) {
    const std::string& folder = langFolders_[lang];
    if (FrmMain) FrmMain->SelectLanguage(folder);
    // The chosen folder is stored only if g_LangName matches it after the switch. If the switch
    // did not take place, for instance because there is no main window, the language in use is
    // stored instead.
    Store(ini, "languageFile", languageFile, LowerCase(folder) == g_LangName ? folder : g_LangName);
  }

  ini.Bool("AutoCheckNewVer", chkCheckNewVer->isChecked());
  ini.Bool("ifAdjustDateTime", chkAdjustDateTime->isChecked());
  ini.Bool("ifShowFrmSidebar", ChkFrmSidebar->isChecked());
  Store(ini, "ifClosePause", ifClosePause, chkClosePause);
  ini.Int("RefreshAfterStart", seRefreshAfter->value());
  Store(ini, "ShowTrayHint", ShowTrayHint, chkCustomTrayHint);

  const TStringList hint = Lines(FromQ(mmoHint->toPlainText()));
  std::string hintFile;
  // Gives every line a CR LF end, whatever the edit field used: two lines a and b become a, CR LF,
  // b, CR LF.
  for (int i = 0; i < hint.Count(); ++i) hintFile += hint[i] + "\r\n";
  try {
    ForceDirectories(g_DataPath);
    WriteFileAtomic(g_DataPath + "TrayHint.txt", hintFile);
  } catch (const Exception&) {
    // The new hint text still applies to the running program; only the result reports the failure.
    saved = false;
  }
  // Drops the last CR LF, so that the template has no empty line at its end. Empty text has
  // nothing to cut and stays empty.
  g_TrayHintTemplate = hintFile.substr(0, hintFile.empty() ? 0 : hintFile.size() - 2);

  ini.Int("UseProxySet", rbNotUseProxy->isChecked() ? 0 : rbUseProxy->isChecked() ? 2 : 1);
  // With the other two choices the stored server, user and password remain in the file and
  // reappear when the dialog is next loaded.
  if (rbUseProxy->isChecked()) {
    ini.Str("ProxyServer", FromQ(edtProxyServer->text()));
    ini.Str("ProxyPort", FromQ(edtProxyPort->text()));
    ini.Str("ProxyUserName", FromQ(edtProxyUserName->text()));
    const std::string password = FromQ(edtProxyPwd->text());
    // An empty password is stored as empty text instead of being passed to ProtectData.
    ini.Str("ProxyPwd", password.empty() ? "" : win::ProtectData(password));
  }

  // The key holds hours and the variable seconds: 6 hours are written as 6 and kept as 21600. An
  // unticked box makes both 0, the value that loading reads as off.
  const int refreshHours = chkNetWeatherAutoRefresh->isChecked() ? seNetWeatherRefresh->value() : 0;
  ini.Int("AutoRefreshNetWeatherTimes", refreshHours);
  AutoRefreshNetWeatherTimes = refreshHours * 3600;

  Store(ini, "DetectOnlineStatus", DetectOnlineStatus, chkDetectOnlineStatus);
  ini.Int("NETConnectionsIndex", cbbNetConnections->currentIndex() + 1);

  for (const TBoxSetting& box : kTaskBoxes) Store(ini, box.Key, *box.Variable, this->*box.Box);
  Store(ini, "ShowHolidayDays", ShowHolidayDays, seShowHolidayDays->value());
  Store(ini, "ShowRemindDays", ShowRemindDays, seShowRemindDays->value());

  Store(ini, "PlayVoiceTime", PlayVoiceTime, chkPlayVoiceTime);
  Store(ini, "PlayVoiceTimeHalf", PlayVoiceTimeHalf, chkPlayVoiceTimeHalf);
  Store(ini, "PlayVoiceTimeF9", PlayVoiceTimeF9, chkPlayVoiceTimeF9);
  Store(ini, "isOpenMainform", isOpenMainform, chkOpenMainform);
  Store(ini, "PlayVoiceTimeHotKey", PlayVoiceTimeHotKey, hkPlayVoiceTime->HotKey());
  Store(ini, "OpenMainformHotKey", OpenMainformHotKey, hkOpenMainform->HotKey());
  Store(ini, "PlayVoiceTimePath", PlayVoiceTimePath, FromQ(edtPlayVoiceTimePath->text()));
  Store(ini, "PlaySelectClock", PlaySelectClock, rbPlayClock);
  // Comes after both key combinations and their switches are stored. An exception from here does
  // not keep the remaining settings from being saved.
  if (FrmMain) {
    try {
      FrmMain->ArmHotKeys();
    } catch (const std::exception&) {
    }
  }

  SaveFormDefaults();

  Store(ini, "HintHidePause", HintHidePause, chkHintHidePause);
  Store(ini, "HintHidePauseValue", HintHidePauseValue, seHintHidePause->value() * 1000);
  Store(ini, "HintPause", HintPause, chkHintPause);
  Store(ini, "HintPauseValue", HintPauseValue, seHintPause->value() * 1000);
  Store(ini, "SysAutoUpdateWeather", SysAutoUpdateWeather, ckAutoUpdate);
  // The user's own times apply only while their boxes are ticked; otherwise hints stay for 2500 ms
  // and appear after 500 ms.
  vcl::Application().HintHidePause = HintHidePause ? HintHidePauseValue : 2500;
  vcl::Application().HintPause = HintPause ? HintPauseValue : 500;

  for (auto [box, spin, onKey, valueKey, on, period] :
       {std::tuple{chkFreeMemory, seFreeMemory, "AutoClearPhyEMS", "AutoClearPhyEMSValues", &AutoClearPhyEMS,
                   &AutoClearPhyEMSValues},
        std::tuple{chkRefreshAllSkins, seRefreshAllSkins, "AutoRefreshAllSkins", "AutoRefreshAllSkinsValues",
                   &AutoRefreshAllSkins, &AutoRefreshAllSkinsValues}}) {
    Store(ini, onKey, *on, box);
    const int hours = *on ? spin->value() : 0;
    // The file gets hours and the variable seconds: 2 hours are written as 2 and kept as 7200.
    // With the box unticked both become 0, whatever the hour box shows.
    ini.Int(valueKey, hours);
    *period = hours * 3600;
  }

  Store(ini, "SnapToScreenEdges", SnapToScreenEdges, chkSnapToScreenEdges);
  Store(ini, "AutoOpenHttpBill", AutoOpenHttpBill, chkHttpBill);
  Store(ini, "AllowMultiWin", AllowMultiWin, chkAllowMultiWin);
  Store(ini, "AutoHideManage", AutoHideManage, chkAutoHideManage);
  if (FrmMain) FrmMain->ZnHideForm1->SetAutoDock(AutoHideManage);
  if (cbbSkinFormAniEffect->currentIndex() >= 0)
    SkinFormAniEffect = static_cast<uint16_t>(cbbSkinFormAniEffect->currentIndex());
  ini.Int("SkinFormAniEffect", SkinFormAniEffect);
  Store(ini, "DefWeatherIcon", DefWeatherIcon, FromQ(cbbDefWeatherIcon->currentText()));
  g_DefWeatherIcon = DefWeatherIcon;

  // Runs after the settings above are in their variables. With several windows not allowed, only
  // the first skin is refreshed.
  if (g_SkinsList)
    for (int i = 0; i < g_SkinsList->Count() && (i == 0 || AllowMultiWin); ++i)
      g_SkinsList->GetItem(i)->RefreshSkin(true);

  Store(ini, "NetWeatherEnable", NetWeatherEnable, chkNetWeather);
  Store(ini, "AutoRefreshNetWeatherOnStartup", AutoRefreshNetWeatherOnStartup, chkAutoRefreshNetWeatherOnStartup);

  TPrefWriter login("login");
  login.Bool("IsAutoLogin", chkKeepNP->isChecked());
  // Unticked, the stored name and password are emptied, but the account in use stays as it is for
  // the rest of the run.
  if (chkKeepNP->isChecked()) {
    const std::string name = FromQ(edtNickname->text());
    // Must be compared before g_NickName is replaced. A new password with the same name leaves the
    // login state alone.
    if (name != g_NickName) {
      // Another account: the next account operation signs it in.
      g_UserID.clear();
      g_LeftCoinCount.clear();
      g_IsVIP = g_IsLogin = false;
    }
    g_NickName = name;
    g_Password = FromQ(edtPassword->text());
    login.Str("nickname", ScrambleString(g_NickName));
    login.Str("password", g_Password.empty() ? "" : win::ProtectData(g_Password));
  } else {
    login.Str("nickname", "");
    login.Str("password", "");
  }

  TCityFieldCheck weatherRefusal;
  // There are two kinds of failure here. A named field means that the input was refused and the
  // page has to be shown; no field means that the settings could not be stored.
  if (!SaveNetWeatherPage(weatherRefusal)) {
    if (!weatherRefusal.Field)
      saved = false;
    else if (refusedPage < 0)
      refusedPage = ppNetWeather;
  }

  // SavePage stands first in the condition, so it runs even when another page has refused already.
  // The test of refusedPage keeps the first refusal, which is the page shown at the end.
  if (!PageButtons->SavePage() && refusedPage < 0) refusedPage = ppMainButtons;

  Store(ini, "ReportsTimeRangeLow", ReportsTimeRangeLow, DayFraction(dtpRangeLow->time()));
  Store(ini, "ReportsTimeRangeHigh", ReportsTimeRangeHigh, DayFraction(dtpRangeHigh->time()));

  if (FrmMain && FrmMain->wkCal) {
    FrmMain->wkCal->SetCalStartOfWeek(StartWeekdays);
    FrmMain->wkCal->viewport()->update();
  }

  TPrefWriter weeks("CustomWeekNumbers");
  // Writes all 53 keys, finding each row by the week number in its first column rather than by its
  // position. A week without a row gets an empty value.
  for (int week = 1; week <= 53; ++week) {
    std::string value;
    for (int row = 0; row < ValueListEditor1->rowCount(); ++row)
      if (ValueListEditor1->item(row, 0) && FromQ(ValueListEditor1->item(row, 0)->text()) == IntToStr(week)) {
        const QTableWidgetItem* item = ValueListEditor1->item(row, 1);
        value = item ? FromQ(item->text()) : "";
        break;
      }
    weeks.Str(IntToStr(week).c_str(), value);
  }
  // Ends the batch here; everything the pages above wrote must be in the file before
  // ClassTable->SavePage runs.
  if (!settingsFile.Flush()) saved = false;

  if (!ClassTable->SavePage() && refusedPage < 0) refusedPage = ppClassTable;

  if (ini.Failed() || login.Failed() || weeks.Failed()) saved = false;
  if (!saved && FrmMain)
    FrmMain->SkinMessageBox(FormatLangString("rsSaveSettingsFailed", {g_IniFile}), GetLangString("rsWarning"),
                            false);
  if (refusedPage >= 0) ShowPage(refusedPage);
  // The balloon once its field is on the screen.
  if (weatherRefusal.Field) NetWeatherCity->ShowFieldWarning(weatherRefusal.Text, weatherRefusal.Field);
  return saved && refusedPage < 0;
}

// SaveSettings runs only when CheckFields names no field. After a false result the caller reads
// Refusal.Field to tell refused input from a failed save.
bool TFrmPreference::SaveNetWeatherPage(TCityFieldCheck& Refusal) {
  Refusal = NetWeatherCity->CheckFields();
  return !Refusal.Field && NetWeatherCity->SaveSettings();
}

void TFrmPreference::SaveFormDefaults() {
  const win::TIniFile ini(g_IniFile);
  // Uses the same numbers as loading: 0 normal, 1 embedded in the desktop, 2 on top. With no
  // button ticked it falls back to 0.
  const int style = rbFormStyleNormal->isChecked()             ? 0
                    : rbFormStyleStayOnTop->isChecked()        ? 2
                    : rbFormStyleEmmbeddedDesktop->isChecked() ? 1
                                                               : 0;
  // The style and the two switches below are written only when they differ from the running
  // values; the transparency and zoom values are written each time.
  if (style != FormShowStyle) {
    FormShowStyle = style;
    ini.WriteInteger(kSystem, "FormShowStyle", style);
  }
  for (auto [box, key, variable] : {std::tuple{chkMousePenetrate, "MousePenetrate", &MousePenetrate},
                                    std::tuple{chkAllowMove, "MoveFormEnable", &MoveFormEnable}})
    if (box->isChecked() != *variable) {
      *variable = box->isChecked();
      ini.WriteBool(kSystem, key, *variable);
    }
  AlphaBlendValue = static_cast<uint16_t>(tckbAlphaDef->value());
  SelAlphaBlendValue = static_cast<uint16_t>(tckbAlphaSel->value());
  ZoomEnable = chkZoomEnabled->isChecked();
  ZoomSize = static_cast<uint16_t>(TrackBarZoom->value());
  ini.WriteInteger(kSystem, "AlphaBlendValue", AlphaBlendValue);
  ini.WriteInteger(kSystem, "SelAlphaBlendValue", SelAlphaBlendValue);
  ini.WriteBool(kSystem, "ZoomEnable", ZoomEnable);
  ini.WriteInteger(kSystem, "ZoomSize", ZoomSize);
}

// Works from the variables, not from the controls, so they must be set before the call. Without a
// main window there is no icon to change.
void TFrmPreference::ApplyTrayIcon() {
  if (!FrmMain) return;
  FrmMain->CoolTrayIcon->SetEnabled(ShowTrayIcon);
  FrmMain->CoolTrayIcon->SetVisible(ShowTrayIcon);
  FrmMain->CoolTrayIcon->SetIconIndex(TrayIconIndex);
  FrmMain->UpdateTrayDayText();
}

// --- The buttons ---

void TFrmPreference::btnOKClick() {
  // After a failed write or a refused page the dialog stays open, so that the user can correct the
  // input.
  if (SavePreferences()) accept();
}

void TFrmPreference::btnApplyClick() { SavePreferences(); }

void TFrmPreference::btnCancelClick() { reject(); }

void TFrmPreference::reject() {
  // Choosing a picture changes the tray icon at once as a preview, and this puts the stored one
  // back. It reads the file because Apply may have stored a new index since the dialog opened.
  // Escape and closing the window also end up here.
  const int stored = win::TIniFile(g_IniFile).ReadInteger(kSystem, "TrayIconIndex", 0);
  if (FrmMain && FrmMain->CoolTrayIcon->IconIndex() != stored) {
    FrmMain->CoolTrayIcon->SetIconIndex(stored);
    FrmMain->UpdateTrayDayText();
  }
  QDialog::reject();
}

void TFrmPreference::lblResetDefaultClick() {
  if (!FrmMain) return;
  const std::string text = GetLangString("rsWarningLoadDefaultSetting") + "\r\n" +
                           FormatLangString("rsWarningOnlyResetCurrent", {FromQ(lblTitle->text())});
  // A result of 1 resets all the pages that have defaults; any other result resets only the page
  // on show.
  ResetPages(FrmMain->SkinMessageBox(text, GetLangString("rsWarning"), true) == 1);
}

// Puts defaults into the controls; the settings file changes only on OK or Apply. The page
// buttons, login, custom weeks and timetable have no defaults here: with All they are left out,
// and on their own they fall into the default case, which does nothing.
void TFrmPreference::ResetPages(bool All) {
  if (All) {
    ResetGeneralPage();
    ResetNetPage();
    ResetNetWeatherPage();
    ResetTaskRemindPage();
    ResetVoicePage();
    ResetOthersPage();
    ResetFormSettingPage();
    return;
  }
  switch (pgc->currentIndex()) {
    case ppGeneral:
      ResetGeneralPage();
      break;
    case ppNet:
      ResetNetPage();
      break;
    case ppNetWeather:
      ResetNetWeatherPage();
      break;
    case ppTaskRemind:
      ResetTaskRemindPage();
      break;
    case ppVoice:
      ResetVoicePage();
      break;
    case ppOthers:
      ResetOthersPage();
      break;
    case ppFormSetting:
      ResetFormSettingPage();
      break;
    default:
      break;
  }
}

// --- The defaults ---

void TFrmPreference::ResetGeneralPage() {
  for (QAbstractButton* on : std::initializer_list<QAbstractButton*>{
           chkAutoStartup, chkShowTrayIcon, chkAutoShowTrayIconHint, chkAutoShowHint, chkAutoCleanUpMem, chkCheckNewVer,
           chkClosePause, chkAdjustDateTime})
    Check(on, true);
  Check(chkAutoOpenMainform, false);
  Check(ChkFrmSidebar, true);
  cbbStartWeekDays->setCurrentIndex(0);
  // Finds the folder name without regard to case. Its position is also the index in cbbLang,
  // because the two lists run parallel. If the folder is not there, the selection stays.
  const auto chinese = std::find_if(langFolders_.begin(), langFolders_.end(),
                                    [](const std::string& folder) { return SameText(folder, "Chinese"); });
  if (chinese != langFolders_.end()) cbbLang->setCurrentIndex(static_cast<int>(chinese - langFolders_.begin()));
}

void TFrmPreference::ResetNetPage() {
  Check(rbUseIEProxy, true);
  for (QLineEdit* edit : {edtProxyServer, edtProxyPort, edtProxyUserName, edtProxyPwd}) {
    edit->clear();
    edit->setEnabled(false);
  }
  Check(chkDetectOnlineStatus, true);
}

void TFrmPreference::ResetNetWeatherPage() {
  Check(chkAutoRefreshNetWeatherOnStartup, true);
  // The handler of this box ticks the automatic refresh, so the line that unticks it has to come
  // after. The hour box ends up showing 6 but disabled.
  Check(chkNetWeather, true);
  Check(chkNetWeatherAutoRefresh, false);
  seRefreshAfter->setValue(15);
  seNetWeatherRefresh->setValue(6);
  NetWeatherEnable = true;
  AutoRefreshNetWeatherTimes = 6 * 3600;
}

void TFrmPreference::ResetTaskRemindPage() {
  for (const TBoxSetting& box : kTaskBoxes) Check(this->*box.Box, box.Default);
  seShowHolidayDays->setValue(7);
  seShowRemindDays->setValue(3);
  Check(rbPlayClock, true);
}

void TFrmPreference::ResetVoicePage() {
  Check(chkPlayVoiceTime, true);
  Check(chkPlayVoiceTimeHalf, false);
  Check(chkPlayVoiceTimeF9, false);
  Check(chkOpenMainform, true);
}

void TFrmPreference::ResetOthersPage() {
  for (QAbstractButton* on : std::initializer_list<QAbstractButton*>{
           chkSnapToScreenEdges, chkHttpBill, chkHintHidePause, chkHintPause, chkFreeMemory, chkAutoHideManage,
           chkRefreshAllSkins})
    Check(on, true);
  Check(chkAllowMultiWin, false);
  seFreeMemory->setValue(1);
  cbbSkinFormAniEffect->setCurrentIndex(1);
  // Goes into the running variable at once, in seconds, without waiting for a save; 3600 matches
  // the one hour set above.
  AutoClearPhyEMSValues = 3600;
  // The hour box keeps its value here, so the seconds are computed from whatever it shows.
  AutoRefreshAllSkinsValues = seRefreshAllSkins->value() * 3600;
}

void TFrmPreference::ResetFormSettingPage() {
  Check(rbFormStyleNormal, true);
  Check(chkMousePenetrate, false);
  Check(chkAllowMove, true);
  tckbAlphaDef->setValue(100);
  tckbAlphaSel->setValue(100);
  Check(chkZoomEnabled, false);
  TrackBarZoom->setValue(100);
}

// --- The control handlers ---

void TFrmPreference::cbbTrayIconChange() {
  // A preview only: neither the variable nor the file changes until a save, and reject undoes it.
  if (!FrmMain || cbbTrayIcon->currentIndex() < 0) return;
  FrmMain->CoolTrayIcon->SetIconIndex(cbbTrayIcon->currentIndex());
  FrmMain->UpdateTrayDayText();
}

void TFrmPreference::mmoHintChange() {
  // The hook is optional; without it the field gets no preview of the expanded text.
  if (!g_ShellHooks.ExpandTrayHint) return;
  mmoHint->setToolTip(vcl::PlainHint(ToQ(g_ShellHooks.ExpandTrayHint(FromQ(mmoHint->toPlainText())))));
}

void TFrmPreference::btnTestLoginClick() {
  // A successful test signs the program in with the tested account.
  TLoginOutcome outcome = TLoginOutcome::Refused;
  try {
    // Takes the text as typed, saved or not.
    outcome = ServiceLoginOutcome(FromQ(edtNickname->text()), FromQ(edtPassword->text()));
  } catch (const std::exception&) {
    // An exception counts as a refusal; only the outcome NoAnswer gives the message that the
    // service did not answer.
    outcome = TLoginOutcome::Refused;
  }
  const char* result = outcome == TLoginOutcome::SignedIn ? "rsLoginCheckSuccess"
                       : outcome == TLoginOutcome::NoAnswer ? "rsServiceNoAnswer"
                                                            : "rsLoginCheckFailure";
  lblTestResult->setText(ToQ(GetLangString(result)));
}

void TFrmPreference::btnDefaultRemindFormClick() {
  const win::TIniFile ini(g_IniFile);
  std::string params = ini.ReadString(kSystem, "DefaultRemindFormParams", "");
  // EditNoteWindowParams changes params in place, and its false result leaves the file untouched.
  // The write happens at once, so cancelling the preferences later does not take it back. The
  // message appears only when that write fails.
  if (EditNoteWindowParams(params) && !ini.WriteString(kSystem, "DefaultRemindFormParams", params) && FrmMain)
    FrmMain->SkinMessageBox(FormatLangString("rsSaveSettingsFailed", {g_IniFile}), GetLangString("rsWarning"),
                            false);
}

void TFrmPreference::lblDefaultVoiceFileClick() {
  edtPlayVoiceTimePath->setText(ToQ(g_ResPath + "Sounds/VoiceTime/"));
  // The running program uses the folder at once; the file gets it with the next save.
  PlayVoiceTimePath = FromQ(edtPlayVoiceTimePath->text());
}

void TFrmPreference::btn1Click() {
  const std::string folder = SelectDirectory ? SelectDirectory() : "";
  // An empty result keeps the path in the field. A chosen folder gets its closing delimiter, so
  // that file names can be appended to it directly.
  if (!folder.empty()) edtPlayVoiceTimePath->setText(ToQ(IncludeTrailingPathDelimiter(folder)));
  PlayVoiceTimePath = FromQ(edtPlayVoiceTimePath->text());
}

void TFrmPreference::btnApplyAllSkinClick() {
  // Stores the defaults first, then removes the seven matching keys from every section of the skin
  // file, so that no skin still has a value of its own there when the skins are reopened. Without
  // a skin file nothing is removed or reopened.
  SaveFormDefaults();
  if (!FileExists(g_SkinIniFile)) return;
  const win::TIniFile panels(g_SkinIniFile);
  TStringList sections;
  panels.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i)
    for (const char* key : {"FormShowStyle", "MousePenetrate", "MoveFormEnable", "AlphaBlendValue",
                            "SelAlphaBlendValue", "ZoomEnable", "ZoomSize"})
      panels.DeleteKey(sections[i], key);
  if (FrmMain) FrmMain->ReopenAllSkins();
}

// click() switches the box and sends its signal, so the handler of the weather switch runs as if
// the box itself had been clicked.
void TFrmPreference::lblTitleNetWeatherClick() { chkNetWeather->click(); }

// --- Opening ---

void ShowPreferences(int PageIndex) {
  // A call while the dialog is open does nothing; it does not change the page either.
  if (FrmPreference) return;
  TFrmPreference dialog(FrmMain);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    dialog.move(screen->geometry().center() - dialog.rect().center());
  // Set only after the constructor has finished, so code that finds the pointer gets a dialog with
  // its values loaded.
  FrmPreference = &dialog;
  dialog.ShowPage(PageIndex);
  dialog.exec();
  // The dialog is a local object that is destroyed on return, so the pointer must not outlast this
  // function.
  FrmPreference = nullptr;
}

// Index 0 marks the first entry in the list, while -1 would show the same sheet with no entry
// marked.
void TFrmMain::actTools_PreferenceExecute() { ShowPreferences(0); }
