// The main window's frame around its pages: the greeting lines, the search
// bar and its web search, the progress gauge, the navigation column's arrow
// panel, and the advertisement area with its page or picture.
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <cstdint>
#include <stdexcept>

#include "online/uWebService.h"
#include "platform/net/Http.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/WebView.h"
#include "platform/win/Shell.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkLunar.h"
#include "wkUnits/wk_Calendar.h"

namespace {

// The search box's grey text while it holds nothing.
const char* const kSearchPlaceholder = "搜索网页...";
// The height of the advertisement banner, its picture's.
constexpr int kAdvertHeight = 56;
// A larger advertisement page is not taken.
constexpr int64_t kMaxAdvertBytes = 1 << 20;

// LastHour is inclusive and the first matching row wins, so the table has to stay in ascending
// order.
struct TGreeting {
  int LastHour;
  const char* Chinese;
  const char* English;
};
// Hour 10 fails 10 <= 9 and passes 10 <= 11, so it takes the second row. The first row covers 0 to
// 9, the small hours included.
constexpr TGreeting kGreetings[] = {{9, "早上好,", "Good Morning,"},
                                    {11, "上午好,", "Good AM,"},
                                    {18, "下午好,", "Good PM,"},
                                    {23, "晚上好,", "Good night,"}};
// Sunday comes first, to match DayOfWeek less one.
constexpr const char* kWeekdays[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};

// The greeting of Hour in the current language: the Chinese words for both
// Chinese languages, the English ones for any other.
std::string Greeting(int Hour) {
  const bool chinese = g_LangName == "chinese" || g_LangName == "chinese traditional";
  for (const TGreeting& g : kGreetings)
    if (Hour >= 0 && Hour <= g.LastHour) return chinese ? g.Chinese : g.English;
  // Reached only by an hour outside 0 to 23, because the last row extends to 23.
  return "您好,";
}

// Both the fetch and the display of the fetched page use this address.
std::string AdvertisementAddress() { return "http://" + g_WebURL + "/VELLORA/page/ad.jsp"; }

// The search box's text colours, over the window skin's: its placeholder's
// silver and the typed text's black.
const QString kSilverText = QStringLiteral("color: #c0c0c0;");
const QString kBlackText = QStringLiteral("color: black;");

// Opens the page in the desktop's browser when its address is one.
void OpenWebPage(const std::string& Address) {
  if (vcl::IsWebAddress(Address)) win::ShellOpen(Address);
}

// One row ties an action's name and caption to the window's field that holds it and the method
// that runs it. CreateFrameLook builds the actions from these rows.
struct TWebLauncher {
  const char *Name, *Caption;
  QAction* TFrmMain::*Action;
  void (TFrmMain::*Execute)();
};
const TWebLauncher kWebLaunchers[] = {
    {"actSendeCard", "Send an &E-Card", &TFrmMain::actSendeCard, &TFrmMain::actSendeCardExecute},
    {"actMenology", "&Almanac", &TFrmMain::actMenology, &TFrmMain::actMenologyExecute},
    {"actDownSkinList", "Download &More Skins", &TFrmMain::actDownSkinList, &TFrmMain::actDownSkinListExecute},
    {"actScreenSearchWap", "Mobile &Wallpaper Search", &TFrmMain::actScreenSearchWap,
     &TFrmMain::actScreenSearchWapExecute},
    {"actTekoniScreenLight", "&Pictures", &TFrmMain::actTekoniScreenLight, &TFrmMain::actTekoniScreenLightExecute},
    {"actFullTekoniMoney", "&Top Up the Account", &TFrmMain::actFullTekoniMoney, &TFrmMain::actFullTekoniMoneyExecute}};

}  // namespace

// The search strip and its line are inserted at the top of Frame, ahead of what it already holds,
// while the advertisement is appended to the end of Pages.
void TFrmMain::CreateFrameLook(QBoxLayout* Frame, QBoxLayout* Pages) {
  // The line is made without a parent; the layout it is put into sees to that.
  auto rule = [] {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
  };
  auto* strip = new QWidget;
  strip->setObjectName(QStringLiteral("pnlTop"));
  strip->setBackgroundRole(QPalette::Base);
  strip->setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(strip);
  layout->setContentsMargins(12, 5, 6, 5);
  layout->setSpacing(10);
  pnlnow = new QLabel(strip);
  pnlnow->setObjectName(QStringLiteral("pnlnow"));
  // A narrow window cuts the line rather than growing.
  pnlnow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QFont greetingFont = pnlnow->font();
  greetingFont.setBold(true);
  pnlnow->setFont(greetingFont);
  LangFrm->IgnoreControls.Add("pnlnow");  // the day's text
  layout->addWidget(pnlnow, 1);

  bsSkinScrollBox1 = new QWidget(strip);
  bsSkinScrollBox1->setObjectName(QStringLiteral("bsSkinScrollBox1"));
  auto* search = new QHBoxLayout(bsSkinScrollBox1);
  search->setContentsMargins(0, 0, 0, 0);
  search->setSpacing(4);
  bsSkinURLEdit1 = new QLineEdit(bsSkinScrollBox1);
  bsSkinURLEdit1->setObjectName(QStringLiteral("bsSkinURLEdit1"));
  // The grey words are the box's real text, not Qt's own placeholder. Code that reads the box
  // therefore has to compare with kSearchPlaceholder, as WebSearch and bsSkinURLEdit1Enter do.
  ShowSearchPlaceholder();
  bsSkinURLEdit1->installEventFilter(this);  // entering and leaving
  bsSkinURLEdit1->setClearButtonEnabled(true);
  bsSkinURLEdit1->setMinimumWidth(110);
  bsSkinURLEdit1->setMaximumWidth(220);
  bsSkinSpeedButton2 = new QToolButton(bsSkinScrollBox1);
  bsSkinSpeedButton2->setObjectName(QStringLiteral("bsSkinSpeedButton2"));
  bsSkinSpeedButton2->setText(QStringLiteral("Search"));
  connect(bsSkinURLEdit1, &QLineEdit::returnPressed, this, [this] { WebSearch(); });
  connect(bsSkinSpeedButton2, &QToolButton::clicked, this, [this] { WebSearch(); });
  search->addWidget(bsSkinURLEdit1, 1);
  search->addWidget(bsSkinSpeedButton2);
  layout->addWidget(bsSkinScrollBox1);
  Frame->insertWidget(0, strip);
  Frame->insertWidget(1, rule());

  // Under the pages: the banner picture, or the page once it has answered.
  pnlAdvertisement = new QStackedWidget;
  pnlAdvertisement->setObjectName(QStringLiteral("pnlAdvertisement"));
  // 56 + 8 = 64 pixels for picture and page alike, so switching between them does not move the
  // pages above.
  pnlAdvertisement->setFixedHeight(kAdvertHeight + 8);
  ImgAdvertisement = new QLabel(pnlAdvertisement);
  ImgAdvertisement->setObjectName(QStringLiteral("ImgAdvertisement"));
  ImgAdvertisement->setAlignment(Qt::AlignCenter);
  ImgAdvertisement->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  ImgAdvertisement->setCursor(Qt::PointingHandCursor);
  ImgAdvertisement->installEventFilter(this);  // its click
  LangFrm->IgnoreControls.Add("ImgAdvertisement");  // a picture
  WebAdvertisement = new vcl::TWebView(pnlAdvertisement);
  WebAdvertisement->setObjectName(QStringLiteral("WebAdvertisement"));
  WebAdvertisement->OpenWebLinks = true;
  WebAdvertisement->SetContextMenu(false);
  // The first widget added to a QStackedWidget becomes current, so the picture is in front until
  // ReloadAdvertisement chooses.
  pnlAdvertisement->addWidget(ImgAdvertisement);
  pnlAdvertisement->addWidget(WebAdvertisement);
  Pages->addWidget(rule());
  Pages->addWidget(pnlAdvertisement);

  // Over the pages, shown by whoever runs a long job.
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->resize(300, 18);
  ProgressBar->setTextVisible(false);
  ProgressBar->hide();

  search_baidu = PageAction(this, "search_baidu", "Search &Bar");
  search_baidu->setCheckable(true);
  search_baidu->setChecked(true);
  connect(search_baidu, &QAction::triggered, this, [this] { search_baiduClick(); });
  for (const TWebLauncher& launcher : kWebLaunchers) {
    // The new action is stored through the member pointer in the window's field and in the local
    // variable at once.
    QAction* action = this->*launcher.Action = PageAction(this, launcher.Name, launcher.Caption);
    connect(action, &QAction::triggered, this, launcher.Execute);
  }
}

// Mode 0 describes today by the clock, Mode 1 the day chosen in the calendar. Any other Mode
// leaves Text unchanged.
void TFrmMain::GreetingText(uint8_t Mode, std::string& Text) {
  if (Mode == 0) {
    // One clock reading serves the hour, the date and the weekday, so they cannot disagree around
    // midnight.
    const TDateTime now = Now();
    int hour = 0, min = 0, sec = 0, msec = 0;
    DecodeTime(now, hour, min, sec, msec);
    // DayOfWeek counts from 1 for Sunday: a Wednesday is 4 and takes index 3, 周三.
    Text = Greeting(hour) + FormatDateTime("今天是yyyy年mm月dd日 ", now) + kWeekdays[DayOfWeek(now) - 1];
  } else if (Mode == 1) {
    const TDateTime day = wkCal->CalDate();
    const std::string branchAnimal = YearAnimalName(day);  // two characters of two bytes
    // The cut is by bytes: the first two go before 年, the rest into the brackets. It relies on a
    // two-byte code page; in UTF-8 these characters take three bytes each and would be split.
    Text = FormatDateTime("dddddd dddd", day) + " 农历" + YearStemName(day) + branchAnimal.substr(0, 2) + "年(" +
           branchAnimal.substr(2) + ") " + LunarDateText(day);
  }
}

// pnlnow shows today and pnlnow2 the calendar's day. The main loop calls this when the date
// changes, since both lines would otherwise stay as they were.
void TFrmMain::ShowGreetings() {
  std::string text;
  GreetingText(0, text);
  pnlnow->setText(ToQ(text));
  GreetingText(1, text);
  pnlnow2->setText(ToQ(text));
}

// Centres the bar for the window's present size, so a later resize leaves it off centre until the
// next call. A window 801 wide and a bar of 300 give (801 - 300) / 2 = 250. The bar is not shown
// here, and a Max of 0 makes Qt draw a busy indicator.
void TFrmMain::InitProgressGauge(int Max) {
  // Integer halves, truncated toward zero.
  ProgressBar->move((width() - ProgressBar->width()) / 2, (height() - ProgressBar->height()) / 2);
  ProgressBar->setRange(0, Max);
  ProgressBar->setValue(0);
}

void TFrmMain::WebSearch() {
  for (int n = 1; n <= PageCount; ++n) ShowNavPicture(n, TNavPicture::Normal);
  g_CurrentPageNo = 9;
  // Page numbers start at 1 and the stack's indexes at 0, so page 9 is index 8.
  RzPManager->setCurrentIndex(8);
  statusBar()->hide();
  ShowNavPicture(9, TNavPicture::Selected);
  // Clears the previous results first, so they do not stand there while the new search is under
  // way.
  BlankBrowser();
  // The engine takes its query in the program's code page, GBK, as it stands.
  const std::string text = Trim(FromQ(bsSkinURLEdit1->text()));
  // The untouched grey text counts as no query and leads to the engine's start page.
  const std::string address = text.empty() || text == kSearchPlaceholder
                                  ? g_SearchEngineURL + "/index.php?tn=tekoni_dg"
                                  : g_SearchEngineURL + "/s?tn=tekoni_dg&wd=" + QueryValue(text);
  // Older fetches are told to stop and their answers no longer count; those
  // that have ended are let go.
  const uint64_t ticket = ++searchTicket_;
  // The request does not wait for the thread. A fetch that is still running keeps its entry, and a
  // later search removes it once Done is set.
  for (TSearchFetch& fetch : searchFetches_) fetch.Thread.request_stop();
  searchFetches_.remove_if([](const TSearchFetch& fetch) { return fetch.Done.load(); });
  // The ticket has already moved on, so even when this search ends here an older answer cannot
  // fill the blanked page.
  if (!vcl::IsWebAddress(address)) return;
  // The fetch is given the address of this entry's Done, so the entry must neither move nor go
  // while it runs. A list keeps its elements in place as others come and go.
  TSearchFetch& fetch = searchFetches_.emplace_back();
  fetch.Thread = StartHTTPGet(
      IDHTTPRequest(address), this,
      [this, ticket, address](const std::string& Page) { SearchArrived(ticket, address, Page); }, &fetch.Done);
}

// If a second search starts before the first has answered, the first arrives with ticket 1 while
// searchTicket_ is 2 and is dropped.
void TFrmMain::SearchArrived(uint64_t Ticket, const std::string& Address, const std::string& Page) {
  if (Ticket == searchTicket_) WBSMS->Navigate(Address, Page);
}

// The panel gets exactly the height of its two buttons, so this has to run again when either size
// hint changes.
void TFrmMain::FitNavArrows() {
  bsSkinSpeedButton1->parentWidget()->setFixedHeight(bsSkinSpeedButton1->sizeHint().height() +
                                                     bsSkinSpeedButton3->sizeHint().height());
}

void TFrmMain::LoadAdvertisement() {
  advertFetch_ = {};  // a fetch still running is given up
  // Both flags are cleared before the reload, which therefore shows the picture while the new page
  // is on its way.
  advertAnswered_ = advertOnline_ = false;
  advertPage_.clear();
  ReloadAdvertisement();
  // Without a connection there is nothing to ask: the picture stays.
  if (!IsInternetConnected()) return;
  net::THttpRequest request = IDHTTPRequest(AdvertisementAddress());
  // Total catches a page announced as too large, Received one that grows past the limit without
  // saying so. The limit is 1048576 bytes: a page of just that size passes, one byte more throws.
  request.OnProgress = [](int64_t Received, int64_t Total) {
    if (Received > kMaxAdvertBytes || Total > kMaxAdvertBytes) throw std::length_error("advertisement too large");
  };
  advertFetch_ =
      StartHTTPGet(std::move(request), this, [this](const std::string& Page) { AdvertisementArrived(Page); });
}

// An empty page counts as no answer. The connection is tested again because it may have dropped
// during the fetch.
void TFrmMain::AdvertisementArrived(const std::string& Page) {
  advertAnswered_ = !Page.empty();
  advertOnline_ = IsInternetConnected();
  advertPage_ = Page;
  ReloadAdvertisement();
}

// The page is shown when it has answered and the connection is up; otherwise the picture is.
// Updates are held back so that the change is painted in one go.
void TFrmMain::ReloadAdvertisement() {
  const bool page = advertAnswered_ && advertOnline_;
  pnlAdvertisement->setUpdatesEnabled(false);
  if (page) {
    WebAdvertisement->Navigate(AdvertisementAddress(), advertPage_);
  } else {
    // The view is emptied although the picture covers it, so no earlier page stays loaded behind
    // it.
    WebAdvertisement->Navigate("about:blank");
    ImgAdvertisement->setPixmap(QPixmap(QString::fromStdString(NativePath(g_ResPath + "manage/Advertisement.gif"))));
  }
  // The two widgets are of unrelated pointer types, so one needs the cast for the ?: to have a
  // common type.
  pnlAdvertisement->setCurrentWidget(page ? static_cast<QWidget*>(WebAdvertisement) : ImgAdvertisement);
  pnlAdvertisement->setUpdatesEnabled(true);
}

void TFrmMain::ShowSearchPlaceholder() {
  bsSkinURLEdit1->setText(ToQ(kSearchPlaceholder));
  bsSkinURLEdit1->setStyleSheet(kSilverText);
}

// triggered arrives after the check mark has changed, so isChecked already gives the new state.
void TFrmMain::search_baiduClick() { bsSkinScrollBox1->setVisible(search_baidu->isChecked()); }

// Only the grey text is cleared; a query typed earlier stays for further editing.
void TFrmMain::bsSkinURLEdit1Enter() {
  if (Trim(FromQ(bsSkinURLEdit1->text())) == kSearchPlaceholder) {
    bsSkinURLEdit1->clear();
    bsSkinURLEdit1->setStyleSheet(kBlackText);
  }
  // Entering the box also refills the list of the page in front, reminders at index 1 and tasks at
  // index 2.
  if (RzPManager->currentIndex() == 1)
    FillRemindList();
  else if (RzPManager->currentIndex() == 2)
    FillTaskList();
}

// Blanks alone count as empty and are replaced by the grey text.
void TFrmMain::bsSkinURLEdit1Exit() {
  if (Trim(FromQ(bsSkinURLEdit1->text())).empty()) ShowSearchPlaceholder();
}

void TFrmMain::BlankBrowser() { WBSMS->Navigate("about:blank"); }

void TFrmMain::actSendeCardExecute() { OpenWebPage(ServiceUrl("ECARD/page/ecard.jsp")); }

void TFrmMain::actMenologyExecute() { OpenWebPage(ServiceUrl("Fiche/page/menology.jsp")); }

// The skins have a base address of their own, so this one does not go through ServiceUrl.
void TFrmMain::actDownSkinListExecute() { OpenWebPage(g_SkinSiteURL + "/SKIN/page/skinList.jsp"); }

void TFrmMain::actScreenSearchWapExecute() { OpenWebPage(ServiceUrl("SCREENS/page/screenSearchWap.jsp")); }

void TFrmMain::actTekoniScreenLightExecute() { OpenWebPage(ServiceUrl("images/imageIndex.action?sortid=1")); }

void TFrmMain::actFullTekoniMoneyExecute() { OpenWebPage(ServiceUrl("COIN/page/index.jsp")); }

void TFrmMain::ImgAdvertisementClick() { OpenWebPage("http://" + g_WebURL); }
