// The panel date's Go to actions and page 11: the month grid with its
// navigation bar and pop-up menu, the date calculator and the converter.
#include <QApplication>
#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "events/FormNewRemind.h"
#include "events/FormNewTask.h"
#include "events/uEventHooks.h"
#include "events/uFormClosePC.h"
#include "panels/uItem.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"
#include "platform/vcl/ImageList.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "shell/uDateCalculator.h"
#include "shell/uEventPages.h"
#include "wkUnits/FlatImage.h"
#include "wkUnits/FormSelDate.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkLunar.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wk_Calendar.h"

namespace {

// The year spin edit, whose buttons and Enter key the page handles.
class TYearSpinEdit : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;
  // Called in place of the built-in step; while it is empty, a step changes nothing.
  std::function<void(int Steps)> OnStep;
  std::function<void(int Key)> OnKeyDown;
  // The spin's own step, for the page's handler.
  void StepValue(int Steps) { QSpinBox::stepBy(Steps); }

 protected:
  // Qt sends the arrow buttons, the arrow keys and the wheel through this virtual, so overriding
  // it hands each such step to the page. The value stays as it was unless the handler calls
  // StepValue.
  void stepBy(int Steps) override {
    if (OnStep) OnStep(Steps);
  }
  void keyPressEvent(QKeyEvent* event) override {
    // The base class goes first because it turns the typed text into the value; a handler called
    // earlier could read the old year.
    QSpinBox::keyPressEvent(event);
    // Return and the keypad's Enter both arrive as 13, the one key that CalYearKeyDown acts on.
    if (OnKeyDown && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) OnKeyDown(13);
  }
};

// The value of Name in "Name=Value;..." (case ignored); false without one.
bool AnchorItem(const std::string& Anchor, const std::string& Name, std::string& Value) {
  // With "ID=5;X=1" the first pass takes 0 to 4 and sets start to 5. The second finds no ';', so
  // end becomes the size, 8, and start becomes 9, which ends the loop. An empty anchor gets one
  // pass with an empty item.
  for (size_t start = 0; start <= Anchor.size();) {
    const size_t end = std::min(Anchor.find(';', start), Anchor.size());
    const std::string item = Anchor.substr(start, end - start);
    start = end + 1;
    const size_t eq = item.find('=');
    // Items without '=' are skipped. The whole name is compared, so "TaskID=7" does not match
    // "ID". The first '=' splits the item, so a value may itself contain one, and the first
    // matching item wins.
    if (eq == std::string::npos || !SameText(Trim(item.substr(0, eq)), Name)) continue;
    Value = Trim(item.substr(eq + 1));
    return true;
  }
  // Value is left untouched here, so a caller may try another name with the same string.
  return false;
}

QSpinBox* DateSpin(QWidget* Parent, const char* Name, int Min, int Max) {
  auto* edit = vcl::Named(new QSpinBox(Parent), Name, {});
  // A new spin holds 0, and setRange pulls that up to Min when Min is higher: a month spin starts
  // at 1, a year spin at 1900.
  edit->setRange(Min, Max);
  return edit;
}

// Year, month and day spins in a row with their unit labels, named
// lblYear<Row>, lblMonth<Row> and lblDay<Row>.
QWidget* DateRow(QWidget* Parent, int Row, QSpinBox* Year, QSpinBox* Month, QSpinBox* Day) {
  auto* row = new QWidget(Parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  // The first entry spells out std::tuple so that the compiler can deduce the type of the whole
  // list; the other two follow it.
  for (auto [edit, name, unit] :
       {std::tuple{Year, "lblYear", "year"}, {Month, "lblMonth", "month"}, {Day, "lblDay", "day"}}) {
    edit->setParent(row);
    edit->setMinimumWidth(edit == Year ? 70 : 50);
    layout->addWidget(edit);
    auto* label = new QLabel(QString::fromLatin1(unit), row);
    label->setObjectName(QLatin1String(name) + QString::number(Row));
    layout->addWidget(label);
  }
  layout->addStretch();
  return row;
}

QLineEdit* ResultEdit(QWidget* Parent, const char* Name) {
  auto* edit = vcl::Named(new QLineEdit(Parent), Name, {});
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

// Unit is passed straight on to ShiftDate; the navigation buttons below use 1 for a year and 2 for
// a month. The date must move before RebuildDayEvents runs.
void TFrmMain::ShiftPanelDate(uint8_t Unit, int Count) {
  g_CurDate = ShiftDate(Unit, Count, g_CurDate);
  RebuildDayEvents();
}

void TFrmMain::actCmd_GotoTodayExecute() {
  const TDateTime now = Now();
  // The whole part of a TDateTime is the day and the fraction is the time, so 45000.25 and 45000.9
  // count as the same day and nothing is rebuilt.
  if (std::floor(g_CurDate) == std::floor(now)) return;
  g_CurDate = now;
  RebuildDayEvents();
}

void TFrmMain::actCmd_GotoDateExecute() {
  TDateTime day = std::floor(g_CurDate);
  // The dialog starts from day and returns the choice in it. A cancelled dialog or the same day
  // chosen again leaves the panel alone.
  if (!SelectDateDialog(day) || std::floor(day) == std::floor(g_CurDate)) return;
  // The new day is joined to the old time of day: 45000.75 with day 45010 chosen gives 45010.75.
  g_CurDate = std::floor(day) + (g_CurDate - std::floor(g_CurDate));
  RebuildDayEvents();
}

void TFrmMain::SetButtonGlyph(QAbstractButton* Button, const vcl::TImageList* Images, int Index) {
  // Valid indexes run from 0 to Count() - 1. With a missing button, a missing list or an index
  // outside that range, the button keeps the icon it has.
  if (!Button || !Images || Index < 0 || Index >= Images->Count()) return;
  Button->setIcon(Images->Icon(Index));
  Button->setIconSize(QSize(Images->Width(), Images->Height()));
}

void TFrmMain::LoadMainGlyphs() {
  // The list is used without a null check, so CreateCalendarPage must have run first. It is
  // emptied so that a repeated load does not begin behind the old glyphs, since the indexes below
  // are fixed positions.
  ImageList2->Clear();
  LoadPngToImageList(g_ResPath + "MainGlyphs.png", ImageList2, clFuchsia);
  // The buttons take glyphs 3 to 7 in the order listed, so previous year gets 3, today 5 and next
  // year 7. Reordering the buttons here or the images in the strip would mix up the icons.
  int index = 3;
  for (QToolButton* button : {btnPrevYear, btnPrevMonth, btnGotoToday, btnNextMonth, btnNextYear})
    SetButtonGlyph(button, ImageList2, index++);
  // The contacts page's downloads: refresh and download.
  SetButtonGlyph(btnRefContact, ImageList2, 14);
  SetButtonGlyph(btnRefConList, ImageList2, 15);
}

void TFrmMain::CreateCalendarPage() {
  ImageList2 = new vcl::TImageList(16, 16);
  // The four hooks let other units reach this page through global functions. They capture the
  // form, so they must not outlive it; the destroyed handler below clears them.
  g_EventHooks.ShowCalendarDate = [this](TDateTime Date) { ShowCalendarDate(Date); };
  g_EventHooks.MainGlyph = [this](int Index) { return ImageList2->Icon(Index); };
  g_PageHooks.ShowCalendarPage = [this] { ShowCalendarPage(); };
  g_ShellHooks.DayChangePages = [this] { ShowCalendarToday(); };

  bsSkinPageControl1 = new QTabWidget;
  bsSkinPageControl1->setObjectName(QStringLiteral("bsSkinPageControl1"));
  // The glyphs and the hooks go with the page.
  connect(bsSkinPageControl1, &QObject::destroyed, [images = ImageList2] {
    // The list is captured as a plain pointer and the handler has no access to the form. Qt
    // deletes child widgets after the form's own members are gone, so reading ImageList2 through
    // the form at that point would be unsound.
    delete images;
    g_EventHooks.ShowCalendarDate = nullptr;
    g_EventHooks.MainGlyph = nullptr;
    g_PageHooks.ShowCalendarPage = nullptr;
    g_ShellHooks.DayChangePages = nullptr;
  });

  // The calendar tab: the day's text, the navigation bar, the grid.
  auto* calendar = new QWidget;
  auto* calendarLayout = new QVBoxLayout(calendar);
  calendarLayout->setContentsMargins(4, 4, 4, 4);
  auto* bar = new QHBoxLayout;
  pnlnow2 = vcl::Named(new QLabel(calendar), "pnlnow2", {});
  pnlnow2->setTextInteractionFlags(Qt::TextSelectableByMouse);
  bar->addWidget(pnlnow2, 1);
  auto* year = vcl::Named(new TYearSpinEdit(calendar), "seYear", {});
  year->setRange(1, 9998);
  year->setMinimumWidth(70);
  // Only the sign of Steps counts, so Page Up, which asks for ten steps, still moves one year.
  year->OnStep = [this](int Steps) { Steps > 0 ? CalNextYear() : CalPrevYear(); };
  year->OnKeyDown = [this](int Key) { CalYearKeyDown(Key); };
  // The member is a plain QSpinBox pointer, but CalPrevYear and CalNextYear cast it back to
  // TYearSpinEdit without a check, so no other kind of spin may be stored here.
  seYear = year;
  cbbMonth = vcl::ComboBox(
      calendar, "cbbMonth",
      {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"), QStringLiteral("April"),
       QStringLiteral("May"), QStringLiteral("June"), QStringLiteral("July"), QStringLiteral("August"),
       QStringLiteral("September"), QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")},
      {});
  // Makes a tool button, stores it in the member passed by reference and connects it to the form's
  // method. The connection keeps the method pointer and the form, not the local references, so it
  // stays valid after this function returns.
  auto button = [&](QToolButton*& Button, const char* Name, const char* Hint, void (TFrmMain::*Click)()) {
    Button = vcl::Named(new QToolButton(calendar), Name, {});
    Button->setToolTip(QString::fromLatin1(Hint));
    Button->setAutoRaise(true);
    connect(Button, &QToolButton::clicked, this, Click);
  };
  button(btnPrevYear, "btnPrevYear", "Previous year", &TFrmMain::btnPrevYearClick);
  button(btnPrevMonth, "btnPrevMonth", "Previous month", &TFrmMain::btnPrevMonthClick);
  button(btnGotoToday, "btnGotoToday", "Today", &TFrmMain::btnGotoTodayClick);
  button(btnNextMonth, "btnNextMonth", "Next month", &TFrmMain::btnNextMonthClick);
  button(btnNextYear, "btnNextYear", "Next year", &TFrmMain::btnNextYearClick);
  bar->addWidget(btnPrevYear);
  bar->addWidget(btnPrevMonth);
  bar->addWidget(seYear);
  bar->addWidget(cbbMonth);
  bar->addWidget(btnGotoToday);
  bar->addWidget(btnNextMonth);
  bar->addWidget(btnNextYear);
  calendarLayout->addLayout(bar);
  // The activated signal comes from a user's choice and not from setCurrentIndex, so
  // SyncCalendarControls can set the month without coming back into cbbMonthChange.
  connect(cbbMonth, &QComboBox::activated, this, &TFrmMain::cbbMonthChange);

  wkCal = new TwkCalendar(calendar);
  wkCal->setObjectName(QStringLiteral("wkCal"));
  wkCal->SetCalStartOfWeek(StartWeekdays);
  wkCal->SetCalUseCurrentDate(false);
  wkCal->Color_Today = clFuchsia;
  wkCal->Color_Saturday = clGreen;
  wkCal->Color_Sunday = clRed;
  wkCal->Color_Lunar = clGreen;
  wkCal->Color_Solar = 0x32779C;
  wkCal->Color_Other = 0xCC6600;
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  wkCal->setFont(font);
  wkCal->OnSelectCell = [this](int ACol, int ARow, bool& CanSelect) { wkCalSelectCell(ACol, ARow, CanSelect); };
  wkCal->OnAnchorClick = [this](int ACol, int ARow, const std::string& Anchor, bool& AutoHandle) {
    wkCalAnchorClick(ACol, ARow, Anchor, AutoHandle);
  };
  // The cell is ignored because N16Click reads the date from the calendar itself.
  wkCal->OnDblClickCell = [this](int, int) { N16Click(); };
  // A change of date refreshes the day's text through the same method as a cell selection; the
  // zeros are placeholders, as that method does not read its arguments.
  wkCal->OnChange = [this] {
    bool canSelect = true;
    wkCalSelectCell(0, 0, canSelect);
  };
  PMCal = new QMenu(wkCal);
  PMCal->setObjectName(QStringLiteral("PMCal"));
  // The items are the form's own, so that its language component translates them.
  auto item = [this](QAction*& Item, const char* Name, const char* Caption, void (TFrmMain::*Click)()) {
    Item = new QAction(QString::fromLatin1(Caption), this);
    Item->setObjectName(QString::fromLatin1(Name));
    connect(Item, &QAction::triggered, this, Click);
    PMCal->addAction(Item);
  };
  item(N16, "N16", "New Remind", &TFrmMain::N16Click);
  item(N17, "N17", "New Task", &TFrmMain::N17Click);
  PMCal->addSeparator();
  item(N32, "N32", "Save as Web Page", &TFrmMain::N32Click);
  // Without this policy Qt would not emit customContextMenuRequested and the menu would not open.
  wkCal->setContextMenuPolicy(Qt::CustomContextMenu);
  // A scroll area reports the position in its viewport's coordinates, so the viewport has to do
  // the mapping; mapping from wkCal would be off by any frame or header.
  connect(wkCal, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Pos) { PMCal->popup(wkCal->viewport()->mapToGlobal(Pos)); });
  calendarLayout->addWidget(wkCal, 1);
  bsSkinPageControl1->addTab(calendar, QStringLiteral("Calendar"));

  // The calculator tab.
  auto* calculator = new QWidget;
  auto* calcLayout = new QVBoxLayout(calculator);
  bsSkinSpinEdit1 = DateSpin(calculator, "bsSkinSpinEdit1", 1900, 3798);
  bsSkinSpinEdit2 = DateSpin(calculator, "bsSkinSpinEdit2", 1, 12);
  bsSkinSpinEdit3 = DateSpin(calculator, "bsSkinSpinEdit3", 1, 31);
  bsSkinSpinEdit4 = DateSpin(calculator, "bsSkinSpinEdit4", 1900, 3798);
  bsSkinSpinEdit5 = DateSpin(calculator, "bsSkinSpinEdit5", 1, 12);
  bsSkinSpinEdit6 = DateSpin(calculator, "bsSkinSpinEdit6", 1, 31);
  bsSkinSpinEdit14 = DateSpin(calculator, "bsSkinSpinEdit14", -1000, 9999);
  // Zero lies inside this range, so setRange leaves it there and the starting value of one day has
  // to be set by hand.
  bsSkinSpinEdit14->setValue(1);
  auto* dates = new QGridLayout;
  dates->addWidget(vcl::Label(calculator, "lblDate1", QStringLiteral("Date 1:"), {}), 0, 0);
  dates->addWidget(DateRow(calculator, 1, bsSkinSpinEdit1, bsSkinSpinEdit2, bsSkinSpinEdit3), 0, 1);
  dates->addWidget(vcl::Label(calculator, "lblDate2", QStringLiteral("Date 2:"), {}), 1, 0);
  dates->addWidget(DateRow(calculator, 2, bsSkinSpinEdit4, bsSkinSpinEdit5, bsSkinSpinEdit6), 1, 1);
  dates->addWidget(vcl::Label(calculator, "lblDays", QStringLiteral("Days:"), {}), 2, 0);
  dates->addWidget(bsSkinSpinEdit14, 2, 1, Qt::AlignLeft);
  calcLayout->addLayout(dates);
  auto* group =
      vcl::Named(new QGroupBox(QStringLiteral("Choose the calculation"), calculator), "bsSkinRadioGroup1", {});
  auto* groupLayout = new QVBoxLayout(group);
  bsSkinRadioGroup1 = new QButtonGroup(group);
  // The button ids count up from 0 in caption order, and bsSkinButton1Click casts the checked id
  // to TDateQuestion. The captions must therefore stay in the order of that enum.
  int question = 0;
  for (const char* caption :
       {"Date after adding the days (positive adds, negative subtracts)", "Days between the dates", "Day of the year",
        "Zodiac animal of the year", "Heavenly stem of the year", "Week of the year"}) {
    auto* radio = new QRadioButton(QString::fromLatin1(caption), group);
    radio->setObjectName(QStringLiteral("rbDateQuestion%1").arg(question));
    radio->setChecked(question == 0);
    // The id is given explicitly because QButtonGroup would otherwise assign negative ones.
    bsSkinRadioGroup1->addButton(radio, question++);
    groupLayout->addWidget(radio);
  }
  calcLayout->addWidget(group);
  auto* query = new QHBoxLayout;
  bsSkinButton1 = vcl::Button(calculator, "bsSkinButton1", QStringLiteral("&Query"), {});
  connect(bsSkinButton1, &QPushButton::clicked, this, &TFrmMain::bsSkinButton1Click);
  bsSkinStdLabel4 = vcl::Named(new QLabel(calculator), "bsSkinStdLabel4", {});
  bsSkinStdLabel4->setTextInteractionFlags(Qt::TextSelectableByMouse);
  query->addWidget(bsSkinButton1);
  query->addWidget(bsSkinStdLabel4, 1);
  calcLayout->addLayout(query);
  calcLayout->addWidget(vcl::Label(calculator, "lblDateRange",
                                   QStringLiteral("Note: dates from 1 January 1900 to 31 December 3798 can be queried"),
                                   {}));
  calcLayout->addStretch();
  bsSkinPageControl1->addTab(calculator, QStringLiteral("Date Calculator"));

  // The converter tab.
  auto* converter = new QWidget;
  auto* convLayout = new QVBoxLayout(converter);
  // Builds one converter box and hands back its button and two result fields through the reference
  // parameters. The date spins must exist already, since DateRow moves them into the box.
  auto convGroup = [&](const char* Name, const char* Caption, int Row, QSpinBox* Year, QSpinBox* Month, QSpinBox* Day,
                       QPushButton*& Button, const char* ButtonName, const QString& ButtonCaption, QLineEdit*& Result1,
                       const char* Name1, QLineEdit*& Result2, const char* Name2) {
    auto* box = vcl::Named(new QGroupBox(QString::fromLatin1(Caption), converter), Name, {});
    auto* layout = new QGridLayout(box);
    layout->addWidget(DateRow(box, Row, Year, Month, Day), 0, 0);
    Button = vcl::Button(box, ButtonName, ButtonCaption, {});
    layout->addWidget(Button, 0, 1);
    Result1 = ResultEdit(box, Name1);
    Result2 = ResultEdit(box, Name2);
    layout->addWidget(Result1, 1, 0, 1, 2);
    layout->addWidget(Result2, 2, 0, 1, 2);
    convLayout->addWidget(box);
  };
  bsSkinSpinEdit7 = DateSpin(converter, "bsSkinSpinEdit7", 1900, 3798);
  bsSkinSpinEdit8 = DateSpin(converter, "bsSkinSpinEdit8", 1, 12);
  bsSkinSpinEdit9 = DateSpin(converter, "bsSkinSpinEdit9", 1, 31);
  bsSkinSpinEdit10 = DateSpin(converter, "bsSkinSpinEdit10", 1900, 3798);
  bsSkinSpinEdit11 = DateSpin(converter, "bsSkinSpinEdit11", 1, 12);
  // A lunar month has at most 30 days. This row is also left out of the FitDaySpin connections
  // below, which follow the solar month lengths.
  bsSkinSpinEdit12 = DateSpin(converter, "bsSkinSpinEdit12", 1, 30);
  convGroup("grpSolarToLunar", "Solar date to lunar date (1 January 1900 to 28 December 3798)", 3, bsSkinSpinEdit7,
            bsSkinSpinEdit8, bsSkinSpinEdit9, bsSkinButton2, "bsSkinButton2", QStringLiteral("&Convert"), bsSkinEdit1,
            "bsSkinEdit1", bsSkinEdit2, "bsSkinEdit2");
  convGroup("grpLunarToSolar", "Lunar date to solar date (1 January 1900 to 1 November 2050)", 4, bsSkinSpinEdit10,
            bsSkinSpinEdit11, bsSkinSpinEdit12, bsSkinButton3, "bsSkinButton3", QStringLiteral("C&onvert"), bsSkinEdit3,
            "bsSkinEdit3", bsSkinEdit4, "bsSkinEdit4");
  convLayout->addStretch();
  connect(bsSkinButton2, &QPushButton::clicked, this, &TFrmMain::bsSkinButton2Click);
  connect(bsSkinButton3, &QPushButton::clicked, this, &TFrmMain::bsSkinButton3Click);
  bsSkinPageControl1->addTab(converter, QStringLiteral("Solar and Lunar"));

  // Year is watched as well as month because February's length depends on it. The lambda copies
  // the three pointers, as the loop's own variables are gone when the signal fires.
  for (auto [y, m, d] : {std::tuple{bsSkinSpinEdit1, bsSkinSpinEdit2, bsSkinSpinEdit3},
                         {bsSkinSpinEdit4, bsSkinSpinEdit5, bsSkinSpinEdit6},
                         {bsSkinSpinEdit7, bsSkinSpinEdit8, bsSkinSpinEdit9}})
    for (QSpinBox* edit : {y, m}) connect(edit, &QSpinBox::valueChanged, this, [y, m, d] { FitDaySpin(y, m, d); });

  SetPageContent(11, bsSkinPageControl1);
}

void TFrmMain::ShowCalendarPage() {
  const TDateTime today = Date();
  // The date spins are filled on the first showing alone, so that what the user entered is still
  // there on a later visit.
  if (!calendarShown_) {
    calendarShown_ = true;
    int y, m, d;
    DecodeDate(today, y, m, d);
    for (auto [year, month, day] : {std::tuple{bsSkinSpinEdit1, bsSkinSpinEdit2, bsSkinSpinEdit3},
                                    {bsSkinSpinEdit4, bsSkinSpinEdit5, bsSkinSpinEdit6},
                                    {bsSkinSpinEdit7, bsSkinSpinEdit8, bsSkinSpinEdit9},
                                    {bsSkinSpinEdit10, bsSkinSpinEdit11, bsSkinSpinEdit12}}) {
      // Year and month go first: changing them refits the day's maximum, and the day is then set
      // within the right limit. The lunar row gets the same solar numbers as a mere starting
      // point, and on the 31st its day is held at 30.
      year->setValue(y);
      month->setValue(m);
      day->setValue(d);
    }
  }
  ShowCalendarToday();
  bsSkinPageControl1->setCurrentIndex(0);
}

// Runs when the page is shown and, through the DayChangePages hook, when the day changes; either
// way the grid goes to today.
void TFrmMain::ShowCalendarToday() {
  // Taken only when changed, so that the grid keeps what it read from them.
  for (auto [grid, list] :
       {std::pair{&wkCal->Holiday_Solar, &SolarHolidayList}, {&wkCal->Holiday_Lunar, &LunarHolidayList}})
    if (grid->Text() != list->Text()) grid->Assign(*list);
  ShowCalendarDate(Date());
}

void TFrmMain::ShowCalendarDate(TDateTime Date) {
  // Zero stands for today. The parameter hides the Date() function here, so Now() is used.
  if (Date == 0) Date = Now();
  int year, month, day;
  DecodeDate(Date, year, month, day);
  // The key holds what the links depend on: the store's revision, the month and the two display
  // options. The month is one running number, so December 2023 gives 24288 and January 2024 gives
  // 24289. Without a store the revision counts as 0. A new option that affects the links must be
  // added here, or the old links would stay.
  const std::array<uint64_t, 4> key{g_EventDB ? g_EventDB->Revision() : 0, uint64_t(year * 12 + month),
                                    ShowRemindListAtcaf, ShowTaskListAtcaf};
  if (key != calendarLinksKey_) {  // the links of a month change only with the store
    calendarLinksKey_ = key;
    // A month has about as many links as the last: made in their room, they
    // take no new memory.
    std::vector<TCalendarLink> links = wkCal->TakeOtherLinks();
    // The task links are filled in place, unlike the reminder links, which are built in a separate
    // vector. Clearing also empties the list when tasks are switched off or there is no store.
    wkCal->Holiday_Task.Clear();
    if (g_EventDB && ShowRemindListAtcaf) g_EventDB->MonthRemindLinks(links, Date);
    // The vector was taken out of the grid above, so it is handed back whether or not reminders
    // were loaded.
    wkCal->SetOtherLinks(std::move(links));
    if (g_EventDB && ShowTaskListAtcaf) g_EventDB->MonthTodoLinks(wkCal->Holiday_Task, Date);
  }
  // Done even when the links were kept, since the day may differ within the same month.
  wkCal->SetCalDate(Date);
  SyncCalendarControls();
}

void TFrmMain::SyncCalendarControls() {
  // Setting the value does not pass through stepBy, so OnStep does not fire and the page is not
  // sent round again. The month goes from 1-12 to the list's 0-11.
  seYear->setValue(wkCal->CalYear());
  cbbMonth->setCurrentIndex(wkCal->CalMonth() - 1);
}

// The four navigation buttons shift from the date the grid holds, not from the panel's g_CurDate,
// and ShowCalendarDate then updates the links and the bar.
void TFrmMain::btnPrevYearClick() { ShowCalendarDate(ShiftDate(1, -1, wkCal->CalDate())); }
void TFrmMain::btnNextYearClick() { ShowCalendarDate(ShiftDate(1, 1, wkCal->CalDate())); }
void TFrmMain::btnPrevMonthClick() { ShowCalendarDate(ShiftDate(2, -1, wkCal->CalDate())); }
void TFrmMain::btnNextMonthClick() { ShowCalendarDate(ShiftDate(2, 1, wkCal->CalDate())); }

void TFrmMain::btnGotoTodayClick() { ShowCalendarDate(Date()); }

// Day 1 exists in every month, so going from 31 January to February cannot make an invalid date.
// Index counts from 0, hence the added 1.
void TFrmMain::cbbMonthChange(int Index) { ShowCalendarDate(EncodeDate(wkCal->CalYear(), Index + 1, 1)); }

// Reached from the spin's step handler. A read-only spin answers with a beep and the calendar
// stays put.
void TFrmMain::CalPrevYear() {
  if (seYear->isReadOnly()) {
    QApplication::beep();
    return;
  }
  // StepValue calls the base class directly; stepBy would call OnStep and so come back here
  // without end. The spin's final value comes from the calendar, through SyncCalendarControls.
  static_cast<TYearSpinEdit*>(seYear)->StepValue(-1);
  btnPrevYearClick();
}

void TFrmMain::CalNextYear() {
  if (seYear->isReadOnly()) {
    QApplication::beep();
    return;
  }
  static_cast<TYearSpinEdit*>(seYear)->StepValue(1);
  btnNextYearClick();
}

void TFrmMain::CalYearKeyDown(int Key) {
  if (Key != 13) return;
  const int year = seYear->value(), month = wkCal->CalMonth();
  // The day is cut to the length of the month in the new year: 29 February 2024 with 2023 typed
  // gives min(29, 28), so 28 February.
  ShowCalendarDate(EncodeDate(year, month, std::min(wkCal->CalDay(), DaysInAMonth(year, month))));
}

// The cell and the CanSelect flag are not used, so no selection is refused here; the method just
// refreshes the text beside the navigation bar.
void TFrmMain::wkCalSelectCell(int, int, bool&) {
  std::string text;
  GreetingText(1, text);
  pnlnow2->setText(ToQ(text));
}

void TFrmMain::wkCalAnchorClick(int, int, const std::string& Anchor, bool& AutoHandle) {
  std::string id;
  // An "ID" item marks a reminder and a "TaskID" item a task. An anchor with neither is left with
  // AutoHandle unchanged.
  const bool remind = AnchorItem(Anchor, "ID", id);
  if (!remind && !AnchorItem(Anchor, "TaskID", id)) return;
  // Set before the store is checked, so the flag is cleared for these anchors even when there is
  // no store to read from.
  AutoHandle = false;
  if (!g_EventDB) return;
  try {
    bool saved = false;
    if (remind) {
      TRemindRec record;
      g_EventDB->GetRemind(id, record);
      // The ID stays empty when the store filled in no record, for instance for a reminder deleted
      // since the links were made; there is nothing to edit then.
      if (record.ID.empty()) return;
      bool listChanged = false;
      // Shutdown schedules come from the same reminder lookup but have their own editor. The
      // listChanged result is needed for the EditRemind call and is not used afterwards.
      saved = IsShutdownSchedule(record) ? EditShutdownSchedule(record) : EditRemind(record, listChanged);
    } else {
      TTodoRec todo;
      g_EventDB->GetTodo(id, todo);
      if (todo.ID.empty()) return;
      saved = EditTask(todo);
    }
    // Shows the same date again. The links are reloaded if the save raised the store's revision,
    // as that changes the key in ShowCalendarDate.
    if (saved) ShowCalendarDate(wkCal->CalDate());
  } catch (const std::exception&) {
  }
}

void TFrmMain::N16Click() {
  try {
    bool listChanged = false;
    TRemindRec record;
    NewRemindOnDate(listChanged, wkCal->CalYear(), wkCal->CalMonth(), wkCal->CalDay(), record);
    // The record comes back without an ID when no reminder was made, so neither the flag nor the
    // list is touched.
    if (record.ID.empty()) return;
    remindsChanged_ = true;
    // The callback may be unset, and calling an empty std::function would throw.
    if (g_FillRemindList) g_FillRemindList();
  } catch (const std::exception&) {
    // Cancelled.
  }
}

void TFrmMain::N17Click() {
  if (NewTaskOnDate(wkCal->CalYear(), wkCal->CalMonth(), wkCal->CalDay())) tasksChanged_ = true;
}

void TFrmMain::N32Click() {
  std::string file;
  // A cancelled dialog ends the command without a message; a failed write is reported with the
  // file name.
  if (!ExecuteSaveHtmlDialog(file)) return;
  if (!wkCal->SaveToHTML(file)) SkinMessageBox("另存为网页失败：" + file, GetLangString("rsWarning"), false);
}

bool TFrmMain::ExecuteSaveHtmlDialog(std::string& FileName) {
  QFileDialog dialog(this, {}, {}, ToQ("网页文件") + QStringLiteral(" (*.htm)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Added when the user types a name without an extension, so "may" becomes "may.htm".
  dialog.setDefaultSuffix(QStringLiteral("htm"));
  // FileName is written only after an accepted dialog with a file chosen, so on false the caller's
  // string is unchanged.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = FromQ(dialog.selectedFiles().first());
  return true;
}

void TFrmMain::FitDaySpin(QSpinBox* Year, QSpinBox* Month, QSpinBox* Day) {
  // Lowering the maximum also lowers a day above it: 31 becomes 30 when the month changes to
  // April, and stays 30 when a longer month follows. A result of 0 or less leaves the old limit in
  // place.
  if (const int days = DaysOfMonthForSpin(Year->value(), Month->value()); days > 0) Day->setMaximum(days);
}

void TFrmMain::bsSkinButton1Click() {
  // checkedId() is -1 when no button is checked, and max turns that into 0, the first question.
  // All the spin values are passed whichever question is asked.
  const TDateAnswer answer = AnswerDateQuestion(
      static_cast<TDateQuestion>(std::max(0, bsSkinRadioGroup1->checkedId())), bsSkinSpinEdit1->value(),
      bsSkinSpinEdit2->value(), bsSkinSpinEdit3->value(), bsSkinSpinEdit4->value(), bsSkinSpinEdit5->value(),
      bsSkinSpinEdit6->value(), bsSkinSpinEdit14->value());
  // On failure the same Text field carries the message for the box, and the label keeps the
  // previous answer.
  if (answer.Ok)
    bsSkinStdLabel4->setText(ToQ(answer.Text));
  else
    SkinMessageBox(answer.Text, GetLangString("rsWarning"), false);
}

void TFrmMain::bsSkinButton2Click() {
  const TConversion result = SolarToLunar(bsSkinSpinEdit7->value(), bsSkinSpinEdit8->value(), bsSkinSpinEdit9->value());
  // When the conversion fails, Date holds the message instead of a date. The early return keeps
  // the earlier results in both fields.
  if (!result.Ok) {
    SkinMessageBox(result.Date, GetLangString("rsWarning"), false);
    return;
  }
  bsSkinEdit1->setText(ToQ(result.Date));
  bsSkinEdit2->setText(ToQ(result.GanZhi));
}

void TFrmMain::bsSkinButton3Click() {
  const TConversion result =
      LunarToSolar(bsSkinSpinEdit10->value(), bsSkinSpinEdit11->value(), bsSkinSpinEdit12->value());
  // The spins accept years up to 3798 while the caption's range ends in 2050, so they do not
  // enforce it; a refused date is reported through Ok, with its message in Date.
  if (!result.Ok) {
    SkinMessageBox(result.Date, GetLangString("rsWarning"), false);
    return;
  }
  bsSkinEdit3->setText(ToQ(result.Date));
  bsSkinEdit4->setText(ToQ(result.GanZhi));
}
