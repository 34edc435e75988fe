// Page 5, the TV guide: a channel's programmes of one day of the current
// week, from the table TVProgram or, when it has none, downloaded while the
// page polls the table; the channel dialog's two pages and the reminders made
// from programmes.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <exception>

#include "online/DM.h"
#include "online/UTVPreference.h"
#include "online/uTVGuide.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/Timer.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "wkUnits/FlatImage.h"
#include "wkUnits/wkDateUtils.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"

namespace {

// The built-in (satellite) channels, top to bottom.
constexpr std::array<const char*, 59> kSatelliteChannels{
    "CCTV-1",       "CCTV-2",       "CCTV-3",       "CCTV-4",       "CCTV-5",       "CCTV-6",
    "CCTV-7",       "CCTV-8",       "CCTV-9",       "CCTV-10",      "CCTV-11",      "CCTV-12",
    "CCTV-新闻",    "CCTV-少儿",    "CCTV-音乐",    "福建海峡卫视", "湖南卫视",     "BTV-1",
    "东方卫视",     "CETV-空中课堂", "广东卫视",    "江苏卫视",     "山东卫视",     "安徽卫视",
    "湖北卫视",     "浙江卫视",     "重庆卫视",     "TVS-2",        "天津卫视",     "云南卫视",
    "广西卫视",     "江西卫视",     "辽宁卫视",     "深圳卫视",     "旅游卫视",     "贵州卫视",
    "四川卫视",     "河北卫视",     "陕西卫视",     "河南卫视",     "东南卫视",     "吉林卫视",
    "黑龙江卫视",   "内蒙古卫视",   "山西卫视",     "山西经济频道", "新疆卫视",     "内蒙古新闻",
    "西藏卫视",     "甘肃卫视",     "宁夏卫视",     "青海卫视",     "上海新闻综合", "厦门海峡卫视",
    "海南新闻综合", "湖南金鹰卡通", "上海炫动卡通", "CETV-1",       "CETV-2"};

// The weekday buttons' names and captions, Monday to Sunday (the language
// file gives the captions "周一" .. "周日").
constexpr std::array<const char*, 7> kWeekdayButtons{"btn1", "btn3", "btn5", "btn7", "btn9", "btn11", "btn13"};
constexpr std::array<const char*, 7> kWeekdayCaptions{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// The columns of lvTV: caption, channel, date, time, programme, and a last
// one; the hidden ones are as wide as nothing.
constexpr int kTimeColumn = 3, kProgramColumn = 4;

// The pictures beside the dialogs' buttons, in TVButtons.png.
constexpr int kSearchPicture = 0, kSetupPicture = 1;

constexpr int kWeekdayBarHeight = 26;

const QColor kBlue(0, 0, 255), kRed(255, 0, 0);

// A weekday button drawn plain or, Emphasised, bold and underlined, its text
// in FontColour.
void SetButtonLook(QAbstractButton* Button, const QColor& FontColour, bool Emphasised) {
  QFont font = Button->font();
  font.setBold(Emphasised);
  font.setUnderline(Emphasised);
  Button->setFont(font);
  QPalette palette = Button->palette();
  palette.setColor(QPalette::ButtonText, FontColour);
  Button->setPalette(palette);
  // repaint draws at once, where update would wait for the event loop; the click handlers go on to
  // query the database before they return to it.
  Button->repaint();
}

// Read from the application's palette at each call, so a changed colour scheme shows the next time
// a button is drawn.
QColor WindowText() { return QApplication::palette().color(QPalette::WindowText); }

// A channel button drawn chosen or plain (a transparent button has no
// colour of its own to draw).
void SetChannelLook(TTVButton* Button, bool Chosen) {
  Button->SetLook(Chosen ? kRed : WindowText(), Chosen);
  Button->repaint();
}

// The programme query of the chosen channel, day and weekday, on Query.
void QueryTVPrograms(db::TQuery& Query) {
  ConnectDatabase("TVProgram");
  // The query takes its values from g_TVChannel, g_TVDay and g_TVWeekday, so a caller must set all
  // three first. Ordering by StartTime gives the list its order, as FillTVList adds the rows as
  // they come.
  RunQuery(Query,
           "select * from TVProgram where ChannelName=:Channel and StartDate=:Day and Weekn=:Weekday "
           "order by StartTime",
           false, "TVProgram", {{"Channel", g_TVChannel}, {"Day", g_TVDay}, {"Weekday", g_TVWeekday}});
}

bool HasRows(const db::TQuery& Query) { return Query.Active() && Query.RecordCount() > 0; }

// The page's day download, handed to the GUI thread; a download that brought
// a reply without programmes is asked once more.
class TRunThread1 {
 public:
  static void Execute() { vcl::Queue(&TRunThread1::DownloadTVProgram); }
  static void DownloadTVProgram() {
    // A failed download ends here without a second try. DataM is tested after the fetch, just
    // before it is used.
    if (!FetchTVPrograms(g_TVChannel) || !DataM) return;
    // The check uses tempQry, so qryTV, which the page polls and fills its list from, is not
    // disturbed by it.
    QueryTVPrograms(DataM->tempQry);
    if (!HasRows(DataM->tempQry)) FetchTVPrograms(g_TVChannel);
  }
};

// A tab of Pages holding a white box of channel buttons.
QWidget* ChannelTab(QTabWidget* Pages, const char* Name, const char* BoxName, const QString& Caption,
                    QScrollArea*& Box) {
  auto* tab = new QWidget(Pages);
  tab->setObjectName(QLatin1String(Name));
  auto* tabLayout = new QVBoxLayout(tab);
  tabLayout->setContentsMargins(0, 0, 0, 0);
  auto* box = new QScrollArea(tab);
  box->setObjectName(QLatin1String(BoxName));
  box->setWidgetResizable(true);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* buttons = new QWidget(box);
  buttons->setObjectName(QLatin1String(BoxName) + QStringLiteral("Buttons"));
  // Without this the widget paints no background of its own, and the white set below would not
  // show.
  buttons->setAutoFillBackground(true);
  QPalette white = buttons->palette();
  white.setColor(QPalette::Window, Qt::white);
  buttons->setPalette(white);
  auto* layout = new QVBoxLayout(buttons);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The stretch takes up the spare height, so a short list of buttons stays together and is not
  // spread over the whole box.
  layout->addStretch();
  // The scroll area takes ownership of the inner widget. The buttons must be children of that
  // widget, not of the box, because ChannelButtons looks for them there.
  box->setWidget(buttons);
  tabLayout->addWidget(box);
  Pages->addTab(tab, Caption);
  Box = box;
  return tab;
}

// The boxes' buttons.
QList<TTVButton*> ChannelButtons(QScrollArea* Box) { return Box->widget()->findChildren<TTVButton*>(); }

// A brief text shown centred over the top of List.
void PlaceOver(QWidget* Note, const QWidget* List) {
  // The size is fitted to the present text first, as the centring needs it: a note 200 wide over a
  // list 500 wide lands at x = 150. Both widgets must have the same parent, since List->y() counts
  // from it.
  Note->adjustSize();
  Note->move((List->width() - Note->width()) / 2, List->y() + 24);
  Note->raise();
}

}  // namespace

void TFrmMain::CreateTVPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("pnlTVPage"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);

  pnlnow1 = new QWidget(page);
  pnlnow1->setObjectName(QStringLiteral("pnlnow1"));
  auto* strip = new QHBoxLayout(pnlnow1);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->addStretch();
  // Button is a reference to the window's own member, so the lambda both creates the button and
  // stores it where ShowTVPage finds it to add the picture.
  auto dialogButton = [&](QToolButton*& Button, const char* Name, const char* Caption, void (TFrmMain::*Click)()) {
    Button = new QToolButton(pnlnow1);
    Button->setObjectName(QLatin1String(Name));
    Button->setText(QLatin1String(Caption));
    Button->setAutoRaise(true);
    Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(Button, &QToolButton::clicked, this, Click);
    strip->addWidget(Button);
  };
  dialogButton(BtnTVQuery, "BtnTVQuery", "TV Search", &TFrmMain::BtnTVQueryClick);
  dialogButton(BtnTVSetup, "BtnTVSetup", "TVSetup", &TFrmMain::BtnTVSetupClick);
  layout->addWidget(pnlnow1);

  auto* splitter = new QSplitter(page);
  splitter->setObjectName(QStringLiteral("Splitter1"));
  RzPTV = new QTabWidget(splitter);
  RzPTV->setObjectName(QStringLiteral("RzPTV"));
  TabTV1 = ChannelTab(RzPTV, "TabTV1", "ScrollBox1", QStringLiteral("Satellite TV"), ScrollBox1);
  TabTV2 = ChannelTab(RzPTV, "TabTV2", "ScrollBox2", QStringLiteral("Other TV"), ScrollBox2);
  RzPTV->tabBar()->setUsesScrollButtons(false);  // both captions show whole, in every language
  splitter->addWidget(RzPTV);

  auto* right = new QWidget(splitter);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(0);
  ScrollBox3 = new QWidget(right);
  ScrollBox3->setObjectName(QStringLiteral("ScrollBox3"));
  ScrollBox3->setFixedHeight(kWeekdayBarHeight);
  auto* bar = new QHBoxLayout(ScrollBox3);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);
  for (int k = 0; k < 7; ++k) {
    auto* button = new QToolButton(ScrollBox3);
    button->setObjectName(QLatin1String(kWeekdayButtons[k]));
    button->setText(QLatin1String(kWeekdayCaptions[k]));
    button->setFixedSize(36, kWeekdayBarHeight);
    button->setAutoRaise(true);
    button->setCheckable(true);
    // k is captured by value, 0 for Monday to 6 for Sunday. The same index picks the name, the
    // caption and the place in TVWeekdayButtons, so the three must keep one order.
    connect(button, &QToolButton::clicked, this, [this, k] { TVWeekdayClick(k); });
    bar->addWidget(button);
    TVWeekdayButtons[k] = button;
  }
  bar->addStretch();
  rightLayout->addWidget(ScrollBox3);

  lvTV = new vcl::TListView(right);
  lvTV->setObjectName(QStringLiteral("lvTV"));
  lvTV->setHeaderHidden(true);
  lvTV->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvTV->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvTV->setHeaderLabels({QString(), QString(), QString(), QStringLiteral("time"), QStringLiteral("program"), QString()});
  // Qt does not let a visible column be narrower than this minimum, so it has to come down before
  // the first column can be made 1 wide.
  lvTV->header()->setMinimumSectionSize(1);
  lvTV->setColumnWidth(0, 1);
  lvTV->setColumnWidth(kTimeColumn, 77);
  lvTV->setColumnWidth(kProgramColumn, 444);
  // The hidden columns 1 and 2 still carry the channel and the date of each row, and
  // actAddRemindExecute reads them from there.
  for (int hidden : {1, 2, 5}) lvTV->setColumnHidden(hidden, true);
  LangFrm->IgnoreControls.Add("lvTV");  // a list without a header
  actAddRemind = new QAction(QStringLiteral("Add Remind"), this);
  actAddRemind->setObjectName(QStringLiteral("actAddRemind"));
  connect(actAddRemind, &QAction::triggered, this, [this] { actAddRemindExecute(); });
  d1 = new QAction(QStringLiteral("Export and Print"), this);
  d1->setObjectName(QStringLiteral("d1"));
  connect(d1, &QAction::triggered, this, [this] { d1Click(); });
  pmTVaddRemind = new QMenu(page);
  pmTVaddRemind->setObjectName(QStringLiteral("pmTVaddRemind"));
  pmTVaddRemind->addActions({actAddRemind, d1});
  AttachPopupMenu(lvTV, pmTVaddRemind);
  rightLayout->addWidget(lvTV, 1);

  // The waiting panel and txtNoProgram are children of right but are not added to its layout, so
  // they can float over the list where PlaceOver puts them.
  auto* waitPanel = new QFrame(right);
  waitPanel->setObjectName(QStringLiteral("pnlShowPlan"));
  waitPanel->setFrameShape(QFrame::StyledPanel);
  pnlShowPlan = waitPanel;
  pnlShowPlan->setAutoFillBackground(true);
  auto* plan = new QHBoxLayout(pnlShowPlan);
  plan->setContentsMargins(12, 4, 12, 4);
  lblShowDown = new QLabel(pnlShowPlan);
  lblShowDown->setObjectName(QStringLiteral("lblShowDown"));
  lblShowDown->setTextFormat(Qt::PlainText);  // a channel's name
  plan->addWidget(lblShowDown);
  pnlShowPlan->hide();
  txtNoProgram = new QLabel(ToQ("暂无[]电视节目"), right);
  txtNoProgram->setObjectName(QStringLiteral("txtNoProgram"));
  txtNoProgram->setFrameShape(QFrame::StyledPanel);
  txtNoProgram->setAutoFillBackground(true);
  txtNoProgram->setMargin(4);
  txtNoProgram->hide();
  for (const char* name : {"lblShowDown", "txtNoProgram"}) LangFrm->IgnoreControls.Add(name);  // the page's texts
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({180, 620});
  layout->addWidget(splitter, 1);

  // The timers start switched off. tmrTV waits for changed channels once a second, tmrShowTVPro
  // looks for downloaded programmes every 200 ms, and tmrCloseWait gives that up after 5000 ms,
  // roughly 25 looks.
  tmrTV = new vcl::TTimer(this, 1000, false);
  tmrShowTVPro = new vcl::TTimer(this, 200, false);
  tmrCloseWait = new vcl::TTimer(this, 5000, false);
  // Its count runs on the program's clock.
  tmrCloseWait->SetAlignedToSecond(true);
  tmrTV->OnTimer = [this] { tmrTVTimer(); };
  tmrShowTVPro->OnTimer = [this] { tmrShowTVProTimer(); };
  tmrCloseWait->OnTimer = [this] { tmrCloseWaitTimer(); };

  SetPageContent(5, page);
  // The hook can outlive the window. QPointer then reads null and the call does nothing.
  g_PageHooks.ShowTVPage = [self = QPointer<TFrmMain>(this)] {
    if (self) self->ShowTVPage();
  };
}

void TFrmMain::ShowTVPage() {
  ConnectDatabase("TVProgram");
  // The pictures, the channel buttons and the week are set up at the first showing only; a second
  // pass would add every channel button again.
  if (!tvPageShown_) {
    tvPageShown_ = true;
    ilTVButtons_.Clear();
    LoadPngToImageList(g_ResPath + "TVButtons.png", &ilTVButtons_, clFuchsia);
    SetButtonGlyph(BtnTVQuery, &ilTVButtons_, kSearchPicture);
    SetButtonGlyph(BtnTVSetup, &ilTVButtons_, kSetupPicture);
    RzPTV->setCurrentIndex(0);
    CreateSatelliteChannelButtons(ScrollBox1);
    CreateOtherChannelButtons(ScrollBox2);
    ComputeTVWeek();
  }
  // This also clears the chosen channel, so the list is emptied along with it: its rows would
  // belong to no marked button.
  HighlightWeekdayButton();
  lvTV->clear();
}

void TFrmMain::CreateSatelliteChannelButtons(QScrollArea* Box) {
  // The array is in display order but is walked from its end, so "CETV-2" is created first and
  // "CCTV-1" last.
  for (auto channel = kSatelliteChannels.rbegin(); channel != kSatelliteChannels.rend(); ++channel) {
    auto* button = new TTVButton(Box->widget());
    button->setText(ToQ(*channel));
    // The handler gets no channel passed on. TVChannelClick reads g_TVChannel, which must
    // therefore hold the clicked channel's name by then.
    button->OnClick = [this](TTVButton*) { TVChannelClick(); };
  }
}

void TFrmMain::CreateOtherChannelButtons(QScrollArea* Box) {
  const std::string file = g_DataPath + TVChannelFileName;
  try {
    if (FileExists(file)) {
      TStringList lines;
      lines.LoadFromFile(file);
      // The old names are dropped only after the file has been read. A missing file or a failed
      // read leaves them in place, and the buttons are made from them.
      tvExtraChannels_.clear();
      for (int i = 0; i < lines.Count(); ++i) tvExtraChannels_.push_back(lines[i]);
    }
  } catch (const std::exception&) {
  }
  for (const std::string& channel : tvExtraChannels_) {
    auto* button = new TTVButton(Box->widget());
    button->setText(ToQ(Trim(channel)));
    button->OnClick = [this](TTVButton*) { TVChannelClick(); };
    // The pointers are kept so that HideRemovedChannels can delete just these buttons when the
    // list changes.
    tvExtraButtons_.push_back(button);
  }
}

void TFrmMain::HideRemovedChannels() {
  // Deleting a button also takes it out of the box and its layout. The list must be cleared
  // afterwards, or the next change would delete the same pointers again.
  for (TTVButton* button : tvExtraButtons_) delete button;
  tvExtraButtons_.clear();
}

void TFrmMain::tmrTVTimer() {
  // BtnTVSetupClick starts this timer, and it ticks on without effect until the flag says that the
  // channels have changed.
  if (!g_TVChannelsChanged) return;
  // The old buttons go before the new ones are made; otherwise the channels that were kept would
  // show twice.
  HideRemovedChannels();
  CreateOtherChannelButtons(ScrollBox2);
  g_TVChannelsChanged = false;
  tmrTV->SetEnabled(false);
}

void TFrmMain::ComputeTVWeek() {
  // The date is taken once, so the day, the weekday and the start of the week agree even if
  // midnight passes in between.
  const TDateTime today = Date();
  const int weekday = IsoDayOfWeek(today);
  g_TVDay = FormatDateTime("yyyy-mm-dd", today);
  g_TVWeekday = TVWeekdayWord(weekday);
  // Monday is day 1, so it stands weekday - 1 days back: on a Wednesday, day 3, two days are taken
  // off. TVWeekdayClick counts its days from here.
  g_TVWeekStart = today - (weekday - 1);
}

void TFrmMain::TVDayCaption(TDateTime Day) {
  const std::string weekday = TVWeekdayWord(IsoDayOfWeek(Day));
  pnlnow->setText(ToQ(FormatDateTime("yyyy年mm月dd日 ", Day) + weekday + " 收视指南"));
  // HighlightWeekdayButton compares the buttons with this word, so the day last captioned is the
  // one marked when the page is shown again.
  g_TVShownWeekday = weekday;
}

void TFrmMain::HighlightWeekdayButton() {
  // The channel is forgotten together with the marks on the buttons. Until another is clicked,
  // tmrShowTVProTimer takes the empty name as a reason to end the wait.
  g_TVChannel.clear();
  for (QScrollArea* box : {ScrollBox1, ScrollBox2})
    for (TTVButton* button : ChannelButtons(box)) SetChannelLook(button, false);
  for (int k = 0; k < 7; ++k) {
    // k counts from 0 and the weekday words from 1, so button 0 is compared with the word for
    // Monday.
    const bool shown = TVWeekdayWord(k + 1) == g_TVShownWeekday;
    TVWeekdayButtons[k]->setChecked(shown);
    SetButtonLook(TVWeekdayButtons[k], shown ? kBlue : WindowText(), shown);
  }
}

void TFrmMain::TVWeekdayClick(int Index) {
  // Set before TVDayClick, whose query filters on the weekday as well as on the date. Index 4
  // stands for Friday, and the day becomes the week's Monday plus 4.
  g_TVWeekday = TVWeekdayWord(Index + 1);
  const TDateTime day = g_TVWeekStart + Index;
  TVDayClick(kWeekdayButtons[Index], day);
  TVDayCaption(day);
}

void TFrmMain::TVDayClick(const std::string& ButtonName, TDateTime Day) {
  QToolButton* chosen = nullptr;
  for (QToolButton* button : TVWeekdayButtons) {
    if (FromQ(button->objectName()) == ButtonName) {
      chosen = button;
      continue;
    }
    button->setChecked(false);
    SetButtonLook(button, WindowText(), false);
  }
  // A name that fits no button, or a missing data module, ends the click here, after the other
  // buttons have been drawn plain.
  if (!chosen || !DataM) return;
  // Clicking a checkable button toggles it, so a second click on the shown day would switch it
  // off. Checking it here keeps it on.
  chosen->setChecked(true);
  chosen->setFocus();
  SetButtonLook(chosen, kBlue, true);
  try {
    g_TVDay = FormatDateTime("yyyy-mm-dd", Day);
    // tmrShowTVProTimer takes false as a failed download and stops waiting. The flag is raised
    // before each new request, so an earlier failure does not end this one.
    g_TVFetchOK = true;
    QueryTVPrograms(DataM->qryTV);
    if (HasRows(DataM->qryTV)) {
      FillTVList();
      return;
    }
    DataM->qryTV.Close();
    lblShowDown->setText(ToQ("正在打开>>" + g_TVChannel));
    PlaceOver(pnlShowPlan, lvTV);
    pnlShowPlan->show();
    // The wait text is drawn at once, because the download that follows may keep the GUI thread
    // from painting.
    pnlShowPlan->repaint();
    TRunThread1::Execute();
    // The list is not filled here. The download puts its rows into the table, and this timer looks
    // there until they turn up or the wait is given up.
    tmrShowTVPro->SetEnabled(true);
  } catch (const std::exception&) {
  }
}

void TFrmMain::TVChannelClick() {
  if (!DataM) return;
  // Qt handlers must not let exceptions out into the event loop, so a failing database or download
  // ends inside the method.
  try {
    DataM->qryTV.Close();
    lblShowDown->setText(ToQ("正在打开>>" + g_TVChannel));
    PlaceOver(pnlShowPlan, lvTV);
    pnlShowPlan->show();
    pnlShowPlan->repaint();
    // The button is recognised by its text, so each click redraws both boxes and the channel
    // chosen before loses its mark, whichever tab it is on.
    for (QScrollArea* box : {ScrollBox1, ScrollBox2})
      for (TTVButton* button : ChannelButtons(box)) SetChannelLook(button, FromQ(button->text()) == g_TVChannel);
    if (TVProgramCached()) {
      FillTVList();
      pnlShowPlan->hide();
    } else {
      TRunThread::Execute();
      tmrShowTVPro->SetEnabled(true);
    }
  } catch (const std::exception&) {
  }
}

bool TFrmMain::TVProgramCached() {
  QueryTVPrograms(DataM->qryTV);
  // A query that could not be opened counts as cached: the list is then emptied and no download
  // starts. Only an open query without rows asks for one.
  return !DataM->qryTV.Active() || DataM->qryTV.RecordCount() > 0;
}

void TFrmMain::FillTVList() {
  lvTV->setUpdatesEnabled(false);
  // The list is cleared before the rows are tested, so a query that is closed or empty leaves an
  // empty list and not the rows of the channel before.
  lvTV->clear();
  if (DataM && HasRows(DataM->qryTV)) {
    db::TQuery& query = DataM->qryTV;
    for (query.First(); !query.Eof(); query.Next()) {
      // The first text is the empty caption, so the fields land in columns 1 to 4. Their order
      // must agree with kTimeColumn, kProgramColumn and the columns read for a reminder.
      auto* row = new QTreeWidgetItem(lvTV, {QString(), ToQ(query.FieldByName("ChannelName").AsString()),
                                             ToQ(query.FieldByName("StartDate").AsString()),
                                             ToQ(query.FieldByName("StartTime").AsString()),
                                             ToQ(query.FieldByName("Programs").AsString())});
      row->setTextAlignment(kTimeColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  lvTV->setUpdatesEnabled(true);
}

void TFrmMain::tmrShowTVProTimer() {
  if (!DataM) return;
  try {
    // The time limit is started by the poll itself, so every wait that gets as far as a first look
    // also has an end.
    tmrCloseWait->SetEnabled(true);
    lvTV->clear();
    const auto endWait = [this] {
      tmrShowTVPro->SetEnabled(false);
      pnlShowPlan->hide();
    };
    // Without a channel, a day and a weekday the query has nothing to look for, as when a weekday
    // is clicked before any channel. The wait ends without a message.
    if (g_TVChannel.empty() || g_TVDay.empty() || g_TVWeekday.empty()) {
      endWait();
      return;
    }
    if (g_TVFetchOK) {
      QueryTVPrograms(DataM->qryTV);
      if (HasRows(DataM->qryTV)) {
        FillTVList();
        endWait();
      }
      // With no rows yet, the timer stays on and the wait panel stays up, so the table is looked
      // at again 200 ms later.
      return;
    }
    DataM->qryTV.Close();
    endWait();
    txtNoProgram->setText(ToQ("暂无[" + g_TVChannel + "]电视节目"));
    PlaceOver(txtNoProgram, lvTV);
    txtNoProgram->show();
    txtNoProgram->repaint();
    txtNoProgram->hide();
  } catch (const std::exception&) {
  }
}

void TFrmMain::tmrCloseWaitTimer() {
  if (Timer_TrainWeather) Timer_TrainWeather->SetEnabled(false);
  // The time limit has passed: polling stops and the wait panel goes, though rows that arrive
  // later stay in the table for the next click.
  tmrShowTVPro->SetEnabled(false);
  pnlShowPlan->hide();
  // The timer switches itself off, so it fires once for each wait and is started again by the next
  // poll.
  tmrCloseWait->SetEnabled(false);
}

void TFrmMain::BtnTVSetupClick() {
  ShowTVPreferences(0, FromQ(BtnTVSetup->text()));
  // Only the setup page needs this timer, since it is what takes over a changed channel list. It
  // keeps ticking until such a change comes, and the search page opens without it.
  tmrTV->SetEnabled(true);
}

void TFrmMain::BtnTVQueryClick() { ShowTVPreferences(1, FromQ(BtnTVQuery->text())); }

void TFrmMain::actAddRemindExecute() {
  for (int i = 0; i < lvTV->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = lvTV->topLevelItem(i);
    // Every selected row makes a reminder of its own, from the programme, the channel, the date
    // and the time. With nothing selected nothing happens.
    if (row->isSelected())
      AddTVReminder(FromQ(row->text(kProgramColumn)), FromQ(row->text(1)), FromQ(row->text(2)),
                    FromQ(row->text(kTimeColumn)));
  }
}

void TFrmMain::d1Click() {
  try {
    ExportListView(lvTV);
  } catch (const std::exception&) {
  }
}
