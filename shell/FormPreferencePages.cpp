// The options dialog's pages: their controls, laid out in rows, with the
// component names the language files use.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "online/uWeatherCityPicker.h"
#include "platform/vcl/FormControls.h"
#include "platform/vcl/HotKeyEdit.h"
#include "shell/FormPreference.h"

namespace {

using vcl::Named;

// These makers give widgets no parent. A widget gets one only when its layout is, directly or
// through outer layouts, installed on a sheet or group box; from then on that parent shows and
// deletes it. A control made here but never put in a layout would belong to nothing and would open
// as a window of its own when shown.
QCheckBox* CheckBox(const char* Name, const QString& Caption) { return Named(new QCheckBox(Caption), Name); }
QRadioButton* Radio(const char* Name, const QString& Caption) { return Named(new QRadioButton(Caption), Name); }
QLabel* Label(const char* Name, const QString& Caption) { return Named(new QLabel(Caption), Name); }
QLineEdit* Edit(const char* Name) { return Named(new QLineEdit, Name); }

// The range also limits values set later from code: QSpinBox clamps them silently. With the range
// 3 to 24, a stored 1 shows as 3 and a stored 48 as 24. A fresh spin box starts at 0, so setRange
// moves it to Min at once.
QSpinBox* Spin(const char* Name, int Min, int Max) {
  auto* spin = Named(new QSpinBox, Name);
  spin->setRange(Min, Max);
  spin->setMinimumWidth(70);
  return spin;
}

QSlider* TrackBar(const char* Name, int Min, int Max) {
  auto* bar = Named(new QSlider(Qt::Horizontal), Name);
  // The range must come before the value. A new slider runs from 0 to 99, so setting 100 first
  // would be cut to 99 and would no longer match the "100%" text its label starts with.
  bar->setRange(Min, Max);
  bar->setValue(100);
  return bar;
}

// A box of rows under a caption.
QGroupBox* Group(const char* Name, const QString& Caption) { return Named(new QGroupBox(Caption), Name); }

// Widgets side by side, the last one followed by free space.
QHBoxLayout* Row(std::initializer_list<QWidget*> Widgets) {
  // The row has no parent yet, so its widgets stay parentless until the row is added to a layout
  // that leads to a sheet or group box. The closing stretch keeps a lone button at its natural
  // width, where a vertical layout would pull it across the page.
  auto* row = new QHBoxLayout;
  for (QWidget* w : Widgets) row->addWidget(w);
  row->addStretch();
  return row;
}

// A grid filled row by row, each cell a widget, a layout or nullptr for an
// empty cell.
QGridLayout* Grid(std::initializer_list<std::initializer_list<QObject*>> Rows) {
  auto* grid = new QGridLayout;
  int row = 0;
  // Rows may differ in length, as columns are counted afresh for each one. A row with a single
  // cell fills column 0 and leaves the others empty.
  for (const auto& cells : Rows) {
    int column = 0;
    // Cells are passed as QObject pointers because that is the base shared by QWidget and QLayout.
    // This lets a finished Row sit in a cell beside plain widgets; the casts below sort the two
    // kinds apart.
    for (QObject* cell : cells) {
      if (auto* widget = qobject_cast<QWidget*>(cell))
        grid->addWidget(widget, row, column);
      else if (auto* layout = qobject_cast<QLayout*>(cell))
        grid->addLayout(layout, row, column);
      // Counted for nullptr cells too: both casts give nullptr for them, nothing is added, but the
      // column is used up. So {nullptr, chkKeepNP} puts the check box in column 1, under the
      // edits.
      ++column;
    }
    ++row;
  }
  return grid;
}

QVBoxLayout* Column(QWidget* Sheet) {
  // Passing Sheet to the constructor installs the layout on it, so whatever is added to the column
  // later becomes a child of the sheet straight away. A widget holds one layout only, so this may
  // run just once for each sheet.
  auto* column = new QVBoxLayout(Sheet);
  column->setContentsMargins(4, 4, 4, 4);
  return column;
}

// A heading in the dialog's heading colour.
QLabel* Heading(const char* Name, const QString& Caption) {
  QLabel* label = Label(Name, Caption);
  // The font is copied, made bold and set back, so family and size stay those of the label. The
  // style sheet names only the colour and leaves the weight to this font.
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: #526d8c;"));
  return label;
}

// A link label.
QLabel* Link(const char* Name, const QString& Caption, const QString& Target) {
  QLabel* label = Label(Name, Caption);
  // Target is only shown as the tooltip; nothing here opens it. An empty Target, which the callers
  // in this file pass, means no tooltip. The label has no click signal of its own, so a click does
  // something only through the dialog's event filter and the matching handler.
  label->setToolTip(Target);
  label->setCursor(Qt::PointingHandCursor);
  label->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
  return label;
}

}  // namespace

// Like the other page builders, this creates the controls and sets the member pointers, which have
// no value before it has run. Loading, saving and resetting use those pointers, so the pages must
// be built first. Apart from captions, the controls hold no settings yet, and the combo boxes of
// this page are still empty.
void TFrmPreference::BuildGeneralPage(QWidget* Sheet) {
  QVBoxLayout* column = Column(Sheet);
  chkAutoStartup = CheckBox("chkAutoStartup", QStringLiteral("Run this program on startup"));
  chkAutoOpenMainform = CheckBox("chkAutoOpenMainform", QStringLiteral("When start Open MainForm "));
  chkShowTrayIcon = CheckBox("chkShowTrayIcon", QStringLiteral("Show tray icon"));
  // Combo boxes are made on their sheet: one moved there later under the window
  // skin's style sheet leaves the style's records of its list behind.
  cbbTrayIcon = Named(new QComboBox(Sheet), "cbbTrayIcon");
  cbbTrayIcon->setIconSize(QSize(16, 16));
  chkAutoShowTrayIconHint = CheckBox("chkAutoShowTrayIconHint", QStringLiteral("Auto Show Tray Icon Hint"));
  chkAutoCleanUpMem = CheckBox("chkAutoCleanUpMem", QStringLiteral("Auto Clean Up Memory"));
  chkCheckNewVer = CheckBox("chkCheckNewVer", QStringLiteral("Auto check new version *"));
  chkClosePause = CheckBox("chkClosePause", QStringLiteral("When close needs confirm"));
  chkAdjustDateTime = CheckBox("chkAdjustDateTime", QStringLiteral("Run Adjust DateTime"));
  ChkFrmSidebar = CheckBox("ChkFrmSidebar", QStringLiteral("启动侧边栏"));
  chkHttpBill = CheckBox("chkHttpBill", QStringLiteral("start show the recent news *"));
  // Hidden explicitly, which survives the later move onto the sheet: the page becoming visible
  // does not bring it back. A hidden widget takes no room in the layout.
  chkHttpBill->setVisible(false);
  // The nested Row keeps the tray check box and its picture list together in one cell, so the
  // list's width does not add a third column to the grid. The five rows put ChkFrmSidebar alone in
  // row 4.
  column->addLayout(Grid({{chkAutoStartup, Row({chkShowTrayIcon, cbbTrayIcon})},
                          {chkAutoOpenMainform, chkAutoShowTrayIconHint},
                          {chkAutoCleanUpMem, chkClosePause},
                          {chkAdjustDateTime, chkCheckNewVer},
                          {ChkFrmSidebar}}));

  cbbStartWeekDays = Named(new QComboBox(Sheet), "cbbStartWeekDays");
  cbbLang = Named(new QComboBox(Sheet), "cbbLang");
  cbbLang->setMinimumWidth(160);
  cbbStartWeekDays->setMinimumWidth(160);
  QGridLayout* choices = Grid({{Label("lblStartWeekDays", QStringLiteral("First day of week:")), cbbStartWeekDays},
                               {Label("lblLang", QStringLiteral("Language:")), cbbLang}});
  // Column 2 holds nothing and takes the spare width. Without it the labels and lists would spread
  // over the page instead of staying together at the left.
  choices->setColumnStretch(2, 1);
  column->addLayout(choices);

  chkCustomTrayHint = CheckBox("chkCustomTrayHint", QStringLiteral("Custom Tray Icon Hint"));
  mmoHint = Named(new QPlainTextEdit, "mmoHint");
  column->addWidget(chkCustomTrayHint);
  // The only item of the column with a stretch factor, so the hint editor takes the spare height.
  // That is why this page has no closing stretch, unlike most others.
  column->addWidget(mmoHint, 1);
  // Added although it is hidden, so that the sheet owns it and code that reads or sets the check
  // box still finds a proper child control.
  column->addWidget(chkHttpBill);
}

void TFrmPreference::BuildLoginPage(QWidget* Sheet) {
  QVBoxLayout* column = Column(Sheet);
  QGroupBox* account = Group("grpAccount", QStringLiteral("Account"));
  edtNickname = Edit("edtNickname");
  edtPassword = Edit("edtPassword");
  // Masks only what is displayed; text() still returns the password as typed.
  edtPassword->setEchoMode(QLineEdit::Password);
  chkKeepNP = CheckBox("chkKeepNP", QStringLiteral("storage Login info"));
  btnTestLogin = Named(new QPushButton(QStringLiteral("Test Login")), "btnTestLogin");
  lblTestResult = Label("lblTestResult", QStringLiteral("Test Result"));
  // A long result wraps beside the button rather than widening the dialog.
  lblTestResult->setWordWrap(true);
  QHBoxLayout* test = Row({btnTestLogin, lblTestResult});
  // Row ends in a stretch with factor 0. Giving the label factor 1 sends the free width to it
  // instead, so a result wraps only when the full remaining width is used up.
  test->setStretchFactor(lblTestResult, 1);
  QGridLayout* grid = Grid({{Label("lblNickname", QStringLiteral("User name:")), edtNickname},
                            {Label("lblPassword", QStringLiteral("Password:")), edtPassword},
                            {nullptr, chkKeepNP},
                            {nullptr, test}});
  grid->setColumnStretch(1, 1);
  // Installing the grid moves its widgets, including those in the nested test row, into the group
  // box. They are children of that box, not of the sheet, which matters to code that walks a
  // page's direct children.
  account->setLayout(grid);
  column->addWidget(account);
  lblHomePage = Link("lblHomePage", QStringLiteral("Tekoni"), QString());
  lblLossPassword = Link("lblLossPassword", QStringLiteral("重设密码!"), QString());
  column->addLayout(Row({lblHomePage, lblLossPassword}));
  column->addStretch();
}

void TFrmPreference::BuildNetPage(QWidget* Sheet) {
  QVBoxLayout* column = Column(Sheet);
  lblTitleProxy = Heading("lblTitleProxy", QStringLiteral("Proxy setup"));
  column->addWidget(lblTitleProxy);
  rbNotUseProxy = Radio("rbNotUseProxy", QStringLiteral("Not use proxy"));
  rbUseIEProxy = Radio("rbUseIEProxy", QStringLiteral("Use Internet Explorer proxy setting"));
  rbUseProxy = Radio("rbUseProxy", QStringLiteral("Use HTTP proxy"));
  // Radio buttons exclude each other when they share a parent. Added to this column, all three
  // become children of the sheet, so exactly one can be chosen at a time. Another radio button
  // placed directly on this sheet would join the same group.
  for (QRadioButton* rb : {rbNotUseProxy, rbUseIEProxy, rbUseProxy}) column->addWidget(rb);
  edtProxyServer = Edit("edtProxyServer");
  edtProxyPort = Edit("edtProxyPort");
  edtProxyPort->setMaximumWidth(80);
  edtProxyUserName = Edit("edtProxyUserName");
  edtProxyPwd = Edit("edtProxyPwd");
  edtProxyPwd->setEchoMode(QLineEdit::Password);
  lblProxyServer = Label("lblProxyServer", QStringLiteral("Server:"));
  lblProxyPort = Label("lblProxyPort", QStringLiteral("Port:"));
  lblProxyUserName = Label("lblProxyUserName", QStringLiteral("User name:"));
  lblProxyPwd = Label("lblProxyPwd", QStringLiteral("Password:"));
  // The first row uses four columns and the others two, so the user name and password fields line
  // up under the server field in the stretched column 1, and the port stays at the right in column
  // 3.
  QGridLayout* grid = Grid({{lblProxyServer, edtProxyServer, lblProxyPort, edtProxyPort},
                            {lblProxyUserName, edtProxyUserName},
                            {lblProxyPwd, edtProxyPwd}});
  // Indents the proxy fields by 20 pixels to show that they belong to the radio buttons above.
  grid->setContentsMargins(20, 0, 0, 0);
  grid->setColumnStretch(1, 1);
  column->addLayout(grid);
  column->addSpacing(12);
  chkDetectOnlineStatus = CheckBox("chkDetectOnlineStatus", QStringLiteral("Auto Dectect Internet Online Status"));
  column->addWidget(chkDetectOnlineStatus);
  cbbNetConnections = Named(new QComboBox(Sheet), "cbbNetConnections");
  cbbNetConnections->setMinimumWidth(200);
  column->addLayout(Row({Label("lblNetConnections", QStringLiteral("Network adapter:")), cbbNetConnections}));
  column->addStretch();
}

void TFrmPreference::BuildNetWeatherPage(QWidget* Sheet) {
  QVBoxLayout* column = Column(Sheet);
  // The box has no caption; the heading beside it serves as one, so it can have the heading look.
  // A QLabel does not pass clicks on to a check box, which is why the heading has its own handler,
  // lblTitleNetWeatherClick, and a hand cursor.
  chkNetWeather = Named(new QCheckBox, "chkNetWeather");
  lblTitleNetWeather = Heading("lblTitleNetWeather", QStringLiteral("Net Weather Forecast"));
  lblTitleNetWeather->setCursor(Qt::PointingHandCursor);
  column->addLayout(Row({chkNetWeather, lblTitleNetWeather}));
  chkNetWeatherAutoRefresh = CheckBox("chkNetWeatherAutoRefresh", QStringLiteral("Auto refresh net weather"));
  // In hours, so the shortest refresh period that can be entered is 3 hours and the longest one
  // day.
  seNetWeatherRefresh = Spin("seNetWeatherRefresh", 3, 24);
  lblHour = Label("lblHour", QStringLiteral("Hour"));
  chkAutoRefreshNetWeatherOnStartup =
      CheckBox("chkAutoRefreshNetWeatherOnStartup", QStringLiteral("Auto refresh net weather on startup"));
  // In seconds, from 1 up to 600, which is ten minutes.
  seRefreshAfter = Spin("seRefreshAfter", 1, 600);
  ckAutoUpdate = CheckBox("ckAutoUpdate", QStringLiteral("系统启动后自动更新天气插件"));
  QGridLayout* grid =
      Grid({{chkNetWeatherAutoRefresh, Row({seNetWeatherRefresh, lblHour})},
            {chkAutoRefreshNetWeatherOnStartup},
            {Label("lblRefreshAfter", QStringLiteral("Refresh after start (seconds):")), Row({seRefreshAfter})}});
  grid->setContentsMargins(20, 0, 0, 0);
  // Grid cannot make a cell span columns, so this box is added by hand over columns 0 and 1. The 3
  // is the first row after the three listed above; a row added to that list must raise it, or two
  // controls would share a cell.
  grid->addWidget(ckAutoUpdate, 3, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  column->addLayout(grid);
  // Made on the sheet: moved there, each of its controls would take the
  // sheet's style once more.
  NetWeatherCity = new TWeatherCityPicker(cdrUniform, Sheet);
  column->addWidget(NetWeatherCity);
  column->addStretch();
}

void TFrmPreference::BuildCustomWeeksPage(QWidget* Sheet) {
  QVBoxLayout* column = Column(Sheet);
  // Starts with two columns and no rows; the rows come with the data when the custom weeks are
  // loaded.
  ValueListEditor1 = Named(new QTableWidget(0, 2, Sheet), "ValueListEditor1");
  ValueListEditor1->setHorizontalHeaderLabels({QStringLiteral("本年周次"), QStringLiteral("自定义周次")});
  ValueListEditor1->verticalHeader()->setVisible(false);
  // Both columns share the table's width equally and follow it when the dialog is resized; the
  // user cannot drag their border.
  ValueListEditor1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // Set as the default height, so it also applies to rows inserted later.
  ValueListEditor1->verticalHeader()->setDefaultSectionSize(22);
  column->addWidget(ValueListEditor1);
}

void TFrmPreference::BuildTaskRemindPage(QWidget* Sheet) {
  QVBoxLayout* column = Column(Sheet);
  chkShowTaskList = CheckBox("chkShowTaskList", QStringLiteral("Show Task List"));
  chkShowHolidayList = CheckBox("chkShowHolidayList", QStringLiteral("Show Holiday List"));
  chkShowRemindList = CheckBox("chkShowRemindList", QStringLiteral("Show Remind List"));
  chkShowRemindWNL = CheckBox("chkShowRemindWNL", QStringLiteral("Show Remind List at calendar"));
  chkShowTaskWNL = CheckBox("chkShowTaskWNL", QStringLiteral("Show TaskList at Calendar"));
  chkHideFinished = CheckBox("chkHideFinished", QStringLiteral("Hide finished task and remind"));
  column->addLayout(Grid({{chkShowTaskList, chkShowTaskWNL},
                          {chkShowRemindList, chkShowRemindWNL},
                          {chkShowHolidayList, chkHideFinished}}));
  column->addSpacing(8);
  // Both day counts start at 1, so neither list can be switched off by entering 0; the check boxes
  // above do that.
  seShowHolidayDays = Spin("seShowHolidayDays", 1, 60);
  seShowRemindDays = Spin("seShowRemindDays", 1, 60);
  QGridLayout* days =
      Grid({{Label("lblShowHolidayDays", QStringLiteral("Show holidays of the next days:")), seShowHolidayDays},
            {Label("lblShowRemindDays", QStringLiteral("Show reminders of the next days:")), seShowRemindDays}});
  days->setColumnStretch(2, 1);
  column->addLayout(days);
  column->addSpacing(8);
  btnDefaultRemindForm = Named(new QPushButton(QStringLiteral("DefaultRemindForm")), "btnDefaultRemindForm");
  column->addLayout(Row({btnDefaultRemindForm}));
  column->addStretch();
}

void TFrmPreference::BuildVoicePage(QWidget* Sheet) {
  QVBoxLayout* column = Column(Sheet);
  chkPlayVoiceTime = CheckBox("chkPlayVoiceTime", QStringLiteral("Play correct voice time"));
  chkPlayVoiceTimeHalf = CheckBox("chkPlayVoiceTimeHalf", QStringLiteral("Play correct voice time half"));
  column->addWidget(chkPlayVoiceTime);
  column->addWidget(chkPlayVoiceTimeHalf);
  rbPlayClock = Radio("rbPlayClock", QStringLiteral("The clock reports time"));
  rbPlayVoice = Radio("rbPlayVoice", QStringLiteral("The sound reports time"));
  // Both buttons end up as children of the sheet and so exclude each other. They are the only
  // radio buttons placed on this page.
  column->addLayout(Row({rbPlayClock, rbPlayVoice}));
  chkPlayVoiceTimeF9 = CheckBox("chkPlayVoiceTimeF9", QStringLiteral("in use the speech hot key in system F9?"));
  hkPlayVoiceTime = Named(new vcl::THotKeyEdit, "hkPlayVoiceTime");
  hkPlayVoiceTime->setMinimumWidth(140);
  column->addLayout(Row({chkPlayVoiceTimeF9, hkPlayVoiceTime}));
  QGroupBox* files = Group("grpVoiceFiles", QStringLiteral("Voice files"));
  // Built on the group box directly, so each widget added below becomes its child at once. This
  // has the same effect as the setLayout call on the login page.
  auto* path = new QHBoxLayout(files);
  edtPlayVoiceTimePath = Edit("edtPlayVoiceTimePath");
  lblDefaultVoiceFile = Link("lblDefaultVoiceFile", QStringLiteral("Default"), QString());
  btn1 = Named(new QPushButton(QStringLiteral("...")), "btn1");
  btn1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The factor 1 gives the path the spare width, while the button and the link keep their natural
  // size.
  path->addWidget(edtPlayVoiceTimePath, 1);
  path->addWidget(btn1);
  path->addWidget(lblDefaultVoiceFile);
  column->addWidget(files);
  QGroupBox* range = Group("grpRange", QStringLiteral("Time range of the signal"));
  auto* times = new QHBoxLayout(range);
  dtpRangeLow = Named(new QTimeEdit, "dtpRangeLow");
  dtpRangeHigh = Named(new QTimeEdit, "dtpRangeHigh");
  // A fixed 24-hour format with seconds. Without it the fields would follow the system locale,
  // which may leave out the seconds, and a section that is not displayed cannot be edited.
  for (QTimeEdit* t : {dtpRangeLow, dtpRangeHigh}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  times->addWidget(Label("lblRangeFrom", QStringLiteral("From")));
  times->addWidget(dtpRangeLow);
  times->addWidget(Label("lblRangeTo", QStringLiteral("to")));
  times->addWidget(dtpRangeHigh);
  times->addStretch();
  column->addWidget(range);
  column->addStretch();
}

void TFrmPreference::BuildOthersPage(QWidget* Sheet) {
  QVBoxLayout* column = Column(Sheet);
  chkSnapToScreenEdges = CheckBox("chkSnapToScreenEdges", QStringLiteral("Snap to screen edges"));
  chkAllowMultiWin = CheckBox("chkAllowMultiWin", QStringLiteral("Allow Show Multi Skin Windows"));
  chkAutoShowHint = CheckBox("chkAutoShowHint", QStringLiteral("Auto Show Hint"));
  chkAutoHideManage = CheckBox("chkAutoHideManage", QStringLiteral("In screen edge Auto Hide mainform"));
  column->addLayout(Grid({{chkSnapToScreenEdges, chkAllowMultiWin}, {chkAutoShowHint, chkAutoHideManage}}));

  auto* grid = new QGridLayout;
  cbbSkinFormAniEffect = Named(new QComboBox(Sheet), "cbbSkinFormAniEffect");
  // The order fixes the indexes: 0 is no effect, 1 fades in and out, 2 fades in and animates out.
  // Code that works with the current index depends on it, so a new entry belongs at the end.
  cbbSkinFormAniEffect->addItems(
      {QStringLiteral("None"), QStringLiteral("Fade In and Fade Out"), QStringLiteral("Fade In and Animated Out")});
  cbbDefWeatherIcon = Named(new QComboBox(Sheet), "cbbDefWeatherIcon");
  grid->addWidget(Label("lblSkinFormAniEffect", QStringLiteral("Window effect:")), 0, 0);
  // Spans columns 1 and 2, so the list is as wide as a spin box and its unit label together in the
  // rows below.
  grid->addWidget(cbbSkinFormAniEffect, 0, 1, 1, 2);
  grid->addWidget(Label("lblDefWeatherIcon", QStringLiteral("Weather icons:")), 1, 0);
  grid->addWidget(cbbDefWeatherIcon, 1, 1, 1, 2);
  chkHintHidePause = CheckBox("chkHintHidePause", QStringLiteral("The mouse prompts delay time"));
  seHintHidePause = Spin("seHintHidePause", 1, 1000);
  chkHintPause = CheckBox("chkHintPause", QStringLiteral("How long pauses appears hint"));
  seHintPause = Spin("seHintPause", 1, 1000);
  chkFreeMemory = CheckBox("chkFreeMemory", QStringLiteral("Long time clear otiose EMS"));
  seFreeMemory = Spin("seFreeMemory", 1, 1000);
  chkRefreshAllSkins = CheckBox("chkRefreshAllSkins", QStringLiteral("Refresh All Skins"));
  seRefreshAllSkins = Spin("seRefreshAllSkins", 1, 1000);
  // The table copies the pointers, so it must come after the eight controls are created. Each
  // entry makes one line of check box, number and unit; the unit label has its own component name
  // so that it can be translated separately.
  const std::array<std::tuple<QCheckBox*, QSpinBox*, const char*, const char*>, 4> periods = {
      {{chkHintHidePause, seHintHidePause, "lblHintHidePauseUnit", "seconds"},
       {chkHintPause, seHintPause, "lblHintPauseUnit", "seconds"},
       {chkFreeMemory, seFreeMemory, "lblFreeMemoryUnit", "hours"},
       {chkRefreshAllSkins, seRefreshAllSkins, "lblRefreshAllSkinsUnit", "hours"}}};
  // Rows 0 and 1 are taken by the two lists above.
  int row = 2;
  for (const auto& [box, spin, unit, text] : periods) {
    grid->addWidget(box, row, 0);
    grid->addWidget(spin, row, 1);
    // The row moves on only in this last call, after the box and the number have used it. The four
    // periods thus fill rows 2 to 5, and row is left at 6 for the hot key line below.
    // QLatin1String suits the plain ASCII unit texts; other characters would need another
    // conversion.
    grid->addWidget(Label(unit, QLatin1String(text)), row++, 2);
  }
  chkOpenMainform = CheckBox("chkOpenMainform", QStringLiteral("use mainform ?"));
  hkOpenMainform = Named(new vcl::THotKeyEdit, "hkOpenMainform");
  grid->addWidget(chkOpenMainform, row, 0);
  grid->addWidget(hkOpenMainform, row, 1, 1, 2);
  // Column 3 is empty and takes the spare width, so the numbers and units stay close to their
  // check boxes.
  grid->setColumnStretch(3, 1);
  column->addLayout(grid);
  column->addStretch();
}

void TFrmPreference::BuildFormSettingPage(QWidget* Sheet) {
  QVBoxLayout* column = Column(Sheet);
  QGroupBox* style = Group("grpFormStyle", QStringLiteral("Window style"));
  auto* styles = new QHBoxLayout(style);
  rbFormStyleNormal = Radio("rbFormStyleNormal", QStringLiteral("Normal"));
  rbFormStyleStayOnTop = Radio("rbFormStyleStayOnTop", QStringLiteral("Always Stay on top"));
  rbFormStyleEmmbeddedDesktop = Radio("rbFormStyleEmmbeddedDesktop", QStringLiteral("Emmbedded Desktop"));
  // Laid out inside the group box, the three buttons have it as their parent and form one
  // exclusive group, apart from anything else on the sheet.
  for (QRadioButton* rb : {rbFormStyleNormal, rbFormStyleStayOnTop, rbFormStyleEmmbeddedDesktop}) styles->addWidget(rb);
  styles->addStretch();
  column->addWidget(style);
  chkMousePenetrate = CheckBox("chkMousePenetrate", QStringLiteral("Mouse Penetrate"));
  chkAllowMove = CheckBox("chkAllowMove", QStringLiteral("Allow Move"));
  column->addLayout(Row({chkMousePenetrate, chkAllowMove}));
  QGroupBox* look = Group("grpFormLook", QStringLiteral("Opacity and size"));
  // The opacity sliders stop at 20, so a window cannot be made fully transparent from here. An
  // opacity below 20 loaded into them shows as 20.
  tckbAlphaDef = TrackBar("tckbAlphaDef", 20, 100);
  tckbAlphaSel = TrackBar("tckbAlphaSel", 20, 100);
  // Zoom goes from a quarter of the normal size to three times that size and starts at 100, the
  // normal size.
  TrackBarZoom = TrackBar("TrackBarZoom", 25, 300);
  // The starting text agrees with the 100 that TrackBar sets. Nothing in this builder ties label
  // and slider together, so code that moves a slider must see that its label follows.
  lblAlphaValueDef = Label("lblAlphaValueDef", QStringLiteral("100%"));
  lblAlphaValueSel = Label("lblAlphaValueSel", QStringLiteral("100%"));
  lblZoom = Label("lblZoom", QStringLiteral("100%"));
  chkZoomEnabled = CheckBox("chkZoomEnabled", QStringLiteral("Form Zoom"));
  QGridLayout* grid =
      Grid({{Label("lblAlphaDef", QStringLiteral("Opacity:")), tckbAlphaDef, lblAlphaValueDef},
            {Label("lblAlphaSel", QStringLiteral("Opacity under the mouse:")), tckbAlphaSel, lblAlphaValueSel},
            {chkZoomEnabled, TrackBarZoom, lblZoom}});
  for (QLabel* value : {lblAlphaValueDef, lblAlphaValueSel, lblZoom}) {
    // Reserves room for "300%", the longest text the zoom can reach, plus 4 pixels. Otherwise
    // going from "25%" to "100%" would widen the label column and shift the sliders while one is
    // being dragged. Right alignment keeps the percent signs in line.
    value->setMinimumWidth(QFontMetrics(value->font()).horizontalAdvance(QStringLiteral("300%")) + 4);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  // Only the slider column grows with the dialog; captions and values keep their width.
  grid->setColumnStretch(1, 1);
  look->setLayout(grid);
  column->addWidget(look);
  btnApplyAllSkin = Named(new QPushButton(QStringLiteral("Apply to All Form")), "btnApplyAllSkin");
  column->addLayout(Row({btnApplyAllSkin}));
  column->addStretch();
}
