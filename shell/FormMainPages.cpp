// The main window's frame: the navigation column of picture icons, the page
// control with its fourteen sheets and their on-show steps, the status bar,
// the menu bar, and the pages of the maker's service in the embedded browser.
#include "shell/FormMainPages.h"

#include <QByteArray>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <unordered_set>

#include "online/Login.h"
#include "online/uWebService.h"
#include "panels/FormSidebar.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/WebView.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "wkUnits/FlatImage.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMenuLangRes.h"
#include "wkUnits/wkMsgLangRes.h"

// Builds the main window's frame and switches between its pages. CreatePages makes the navigation
// icons and the empty sheets first, because the page creators it calls later put their content
// into those sheets. A click on an icon leads to SelectPage, which builds a late page if needed,
// turns the sheet and lets RzPManagerChange run the page's on-show step. That step is a hook in
// g_PageHooks, named by the page table, or for the browser pages a method here. Page numbers start
// at 1, while the sheets and the icon array start at 0.
TPageHooks g_PageHooks;

namespace {

constexpr int kBalloonSeconds = 15;
constexpr int kNavColumnWidth = 48;
constexpr int kNavTopBoxHeight = 50;

// Describes one page. Step points to a member of TPageHooks rather than to a function, so the
// table can be constant while the hooks themselves are installed later.
struct TPageInfo {
  const char* Sheet;
  // Start of the page's picture file names in the navigation folder.
  const char* Code;
  bool StatusBar;
  // The page's on-show step, installed by its unit; nullptr for none.
  std::function<void()> TPageHooks::*Step;
  const char* Hint;
};

// The row's position is the page number less one, so rows cannot be reordered freely. Of the rows
// without a step, RzPManagerChange handles pages 9, 12 and 14 by number; page 1 needs nothing when
// shown.
const TPageInfo kPages[PageCount] = {
    {"TabSheet1", "PF", false, nullptr, "Skins"},
    {"TabSheet2", "TX", true, &TPageHooks::FillRemindList, "Reminders"},
    {"TabSheet3", "RW", true, &TPageHooks::FillTaskList, "Tasks"},
    {"TabSheet4", "JR", true, &TPageHooks::FillHolidayList, "Holidays"},
    {"TabSheet5", "TV", false, &TPageHooks::ShowTVPage, "TV guide"},
    {"TabSheet6", "TXL", true, &TPageHooks::ShowContactsPage, "Contacts"},
    {"TabSheet7", "HB", true, &TPageHooks::ShowFlightsPage, "Flights"},
    {"TabSheet8", "LC", true, &TPageHooks::ShowTrainsPage, "Trains"},
    {"TabSheet9", "SMS", false, nullptr, "SMS"},
    {"TabSheet10", "CITY", false, &TPageHooks::ShowManyCityWeather, "Multi-city weather"},
    {"TabSheet11", "CAL", false, &TPageHooks::ShowCalendarPage, "Perpetual calendar"},
    {"TabSheet12", "MODEL", false, nullptr, "Rankings"},
    {"TabSheet13", "RATE", false, &TPageHooks::ShowRatesPage, "Stocks and rates"},
    {"bsSkinTabSheet1", "DJ", false, nullptr, "Internet radio"},
};

// There is no range check, so PageNo must lie between 1 and PageCount.
const TPageInfo& Page(int PageNo) { return kPages[PageNo - 1]; }

QAction* DisabledAction(QObject* owner, const char* name, const char* text) {
  QAction* action = PageAction(owner, name, text);
  action->setEnabled(false);
  return action;
}

// The menu and its action in the bar share the object name, so a search by name finds either one,
// told apart by type.
QMenu* MainMenu(QMenuBar* bar, const char* name, const char* text) {
  QMenu* menu = bar->addMenu(QString::fromLatin1(text));
  menu->setObjectName(QString::fromLatin1(name));
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  return menu;
}

}  // namespace

// Owner deletes the action. The object name matters beyond display, since CreateMainMenu looks
// some actions up by it.
QAction* PageAction(QObject* Owner, const char* Name, const char* Text) {
  auto* action = new QAction(QString::fromLatin1(Text), Owner);
  action->setObjectName(QString::fromLatin1(Name));
  return action;
}

void AttachPopupMenu(QAbstractItemView* List, QMenu* Popup) {
  List->setContextMenuPolicy(Qt::CustomContextMenu);
  // Item views report the position relative to their viewport, so it is mapped from there; mapping
  // from List would shift the menu by the header's height. With Popup as context, the connection
  // ends when the menu is destroyed.
  QObject::connect(List, &QWidget::customContextMenuRequested, Popup,
                   [List, Popup](const QPoint& Pos) { Popup->popup(List->viewport()->mapToGlobal(Pos)); });
}

// Encodes each byte other than letters, digits and "-", ".", "_", "~", so a value cannot break up
// the query: "a b&c" becomes "a%20b%26c".
std::string QueryValue(const std::string& value) {
  return QByteArray::fromStdString(value).toPercentEncoding().toStdString();
}

const char* NavPictureCode(int PageNo) { return Page(PageNo).Code; }

// The first request for a folder loads the three pictures of every page, and later requests come
// from memory. A missing file is remembered as a null pixmap, so a picture added to the folder
// afterwards is not noticed.
const QPixmap& TNavPictures::Picture(const std::string& Folder, int PageNo, TNavPicture Kind) {
  auto [it, added] = folders_.try_emplace(Folder);
  // No folder (before the paths are set) has no pictures.
  if (added && !Folder.empty())
    for (int page = 1; page <= PageCount; ++page)
      for (int kind = 0; kind < 3; ++kind) {
        // For page 2 this gives TX0.png, TX1.png and TX2.png. The digit is the numeric value of
        // TNavPicture, so the order of that enum is bound to the file names.
        const std::string file = Folder + NavPictureCode(page) + std::to_string(kind) + ".png";
        it->second[page - 1][kind] = QPixmap(QString::fromStdString(NativePath(file)));
      }
  return it->second[PageNo - 1][static_cast<int>(Kind)];
}

// The fallback works for whole folders: a skin folder that lacks one picture does not borrow it
// from the common folder. The closing slash is required, as Picture appends the file name
// directly.
std::string NavImageFolder(const std::string& SkinName) {
  const std::string manage = g_ResPath + "manage/";
  if (!SkinName.empty() && DirectoryExists(manage + SkinName)) return manage + SkinName + "/";
  return manage;
}

// The skin actions, tvSkins, LangFrm and langMainMenu_ are used without a test, so they must exist
// before this call.
void TFrmMain::CreatePages() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("pnlMain"));
  auto* frame = new QVBoxLayout(central);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->setSpacing(0);
  auto* layout = new QHBoxLayout;
  frame->addLayout(layout, 1);
  layout->setSpacing(0);
  auto* column = new QWidget(central);
  column->setObjectName(QStringLiteral("pnlNavigation"));
  CreateNavColumn(column);
  layout->addWidget(column);
  auto* rule = new QFrame(central);
  rule->setFrameShape(QFrame::VLine);
  rule->setFrameShadow(QFrame::Sunken);
  layout->addWidget(rule);

  RzPManager = new QStackedWidget(central);
  RzPManager->setObjectName(QStringLiteral("RzPManager"));
  // Every sheet is added now, even for pages built later, so that sheet n - 1 belongs to page n
  // from the start.
  for (int n = 1; n <= PageCount; ++n) {
    auto* sheet = new QWidget(RzPManager);
    sheet->setObjectName(QString::fromLatin1(Page(n).Sheet));
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    RzPManager->addWidget(sheet);
  }
  auto* pages = new QVBoxLayout;
  pages->setSpacing(0);
  pages->addWidget(RzPManager, 1);
  layout->addLayout(pages, 1);
  CreateFrameLook(frame, pages);
  setCentralWidget(central);

  // Page 1: the skins tree with its actions, on a tool bar and its menu.
  auto* skins = new QWidget;
  auto* skinsLayout = new QVBoxLayout(skins);
  skinsLayout->setContentsMargins(4, 4, 4, 4);
  auto* tools = new QToolBar(skins);
  tools->setObjectName(QStringLiteral("tbSkins"));
  tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The tool bar and the tree's context menu show the same action objects, so disabling one of
  // them affects both places.
  const QList<QAction*> skinActions{actSkin_Add,   actSkin_Copy, actSkin_Del,    actSkin_GeneratePackage,
                                    actSkin_apply, actSkin_Find, actSkin_Expand, actSkin_Collapse};
  tools->addActions(skinActions);
  skinsLayout->addWidget(tools);
  tvSkins->setParent(skins);
  tvSkins->addActions(skinActions);
  tvSkins->setContextMenuPolicy(Qt::ActionsContextMenu);
  // setParent hides a widget, so the tree has to be shown again.
  tvSkins->show();
  skinsLayout->addWidget(tvSkins, 1);
  SetPageContent(1, skins);

  // Pages 9 and 12 share one browser; page 14 has its own.
  WBSMS = new vcl::TWebView;
  WBSMS->setObjectName(QStringLiteral("WBSMS"));
  WBSMS->SetContextMenu(false);
  SetPageContent(9, WBSMS);
  WebBNetwork = new vcl::TWebView;
  WebBNetwork->setObjectName(QStringLiteral("WebBNetwork"));
  WebBNetwork->SetContextMenu(false);
  SetPageContent(14, WebBNetwork);

  CreateStatusBar();
  CreateMainMenu();
  CreateHolidayPage();
  // At start the page control shows page 2; its step runs at the first show.
  RzPManager->setCurrentIndex(1);
  CreateEventPages();
  CreateCalendarPage();
  CreateTVPage();
  CreateContactsPage();
  CreateManyWeatherPage();
  // The flights, trains and rates pages wait for their first showing.
  for (const auto* names : {&TravelPagesUntranslated, &RatesPageUntranslated})
    for (const char* name : *names) LangFrm->IgnoreControls.Add(name);
  // Must follow CreateMainMenu, which creates a1. The action starts disabled and emits nothing
  // until it is enabled.
  connect(a1, &QAction::triggered, this, [this] { a1Click(); });
}

void TFrmMain::CreateNavColumn(QWidget* Column) {
  Column->setFixedWidth(kNavColumnWidth);
  Column->setBackgroundRole(QPalette::Base);
  Column->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(Column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* top = new QWidget(Column);
  top->setObjectName(QStringLiteral("ScrollBox17"));
  top->setFixedHeight(kNavTopBoxHeight);
  auto* box = new QWidget(Column);
  box->setObjectName(QStringLiteral("ScrollBox16"));
  layout->addWidget(top);
  layout->addWidget(box, 1);
  for (int n = 1; n <= PageCount; ++n) {
    // The icon of page 1 sits in its own fixed box above the others, so it stays in place when
    // they scroll.
    auto* icon = new TFlatImage(n == 1 ? top : box);
    icon->setObjectName(QStringLiteral("sm%1").arg(n));
    icon->setToolTip(QString::fromLatin1(Page(n).Hint));
    icon->ImageMovePixel = 1;
    // Icons are placed by hand, not by a layout, because ScrollSidebar moves them. In the lower
    // box page 2 starts at 0, page 3 at one NavIconStep and page 14 at twelve.
    icon->setGeometry(8, n == 1 ? 4 : (n - 2) * NavIconStep, 31, NavIconStep);
    icon->OnClick = [this, n] { SelectPage(n); };
    icon->OnMouseEnter = [this, n] { NavIconMouseMove(n); };
    icon->OnMouseLeave = [this, n] { NavIconMouseLeave(n); };
    LangFrm->IgnoreControls.Add(FromQ(icon->objectName()));  // a picture, no text
    NavIcons[n - 1] = icon;
  }
  auto* arrows = new QWidget(Column);
  arrows->setObjectName(QStringLiteral("pnlNavArrows"));
  auto* arrowsLayout = new QVBoxLayout(arrows);
  arrowsLayout->setContentsMargins(0, 0, 0, 0);
  arrowsLayout->setSpacing(0);
  auto arrow = [this, arrows, arrowsLayout](const char* name, const QString& text) {
    auto* button = new QToolButton(arrows);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    LangFrm->IgnoreControls.Add(name);  // an arrow, no word
    arrowsLayout->addWidget(button);
    return button;
  };
  bsSkinSpeedButton1 = arrow("bsSkinSpeedButton1", QStringLiteral(u"▲"));
  bsSkinSpeedButton3 = arrow("bsSkinSpeedButton3", QStringLiteral(u"▼"));
  connect(bsSkinSpeedButton1, &QToolButton::clicked, this, [this] { bsSkinSpeedButton1Click(); });
  connect(bsSkinSpeedButton3, &QToolButton::clicked, this, [this] { bsSkinSpeedButton3Click(); });
  layout->addWidget(arrows);
  FitNavArrows();
}

void TFrmMain::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("bsSkinStatusBar"));
  for (int i = 0; i < 3; ++i) {
    statusPanels_[i] = new QLabel(bar);
    statusPanels_[i]->setObjectName(QStringLiteral("bsSkinStatusPanel%1").arg(i + 1));
    statusPanels_[i]->setTextFormat(Qt::PlainText);  // names from the service and searches
    LangFrm->IgnoreControls.Add(FromQ(statusPanels_[i]->objectName()));  // the pages' texts
    // The third panel takes the remaining width; the first two stay as wide as their texts need.
    bar->addWidget(statusPanels_[i], i == 2 ? 1 : 0);
  }
}

// Panels are counted from 1 to 3, and any other index is ignored.
void TFrmMain::SetStatusText(int Index, const std::string& Text) {
  if (Index >= 1 && Index <= 3) statusPanels_[Index - 1]->setText(ToQ(Text));
}

void TFrmMain::CreateMainMenu() {
  // These look among the window's children at the moment of the call, so the actions and the
  // miGoto menu must already exist under exactly these names. A miss gives a null pointer.
  auto find = [this](const char* name) { return findChild<QAction*>(QString::fromLatin1(name)); };
  auto findMenu = [this](const char* name) { return findChild<QMenu*>(QString::fromLatin1(name)); };
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));

  N22 = DisabledAction(this, "N22", "&Export Reminders...");
  N21 = DisabledAction(this, "N21", "&Import Reminders...");
  N23 = DisabledAction(this, "N23", "E&xport Tasks...");
  N24 = DisabledAction(this, "N24", "I&mport Tasks...");
  N18 = DisabledAction(this, "N18", "Import &Legacy Reminders...");
  a1 = DisabledAction(this, "a1", "&Scheduled Shutdown...");

  QMenu* file = MainMenu(bar, "mmFile", "&File");
  file->addActions({N22, N21, N23, N24});
  file->addSeparator();
  file->addAction(N18);
  file->addSeparator();
  file->addAction(actFile_Exit);

  QMenu* work = MainMenu(bar, "mmWork", "&Work");
  work->addActions({find("actEdit_NewRemind"), find("actEdit_NewTask")});
  work->addSeparator();
  work->addMenu(findMenu("miGoto"));
  work->addActions({find("actView_TaskList"), find("actView_RemindList"), find("actView_HolidayList")});
  work->addSeparator();
  work->addActions({actSendeCard, actMenology, actDownSkinList, actScreenSearchWap, actTekoniScreenLight,
                    actFullTekoniMoney});

  QMenu* skins = MainMenu(bar, "mmSkins", "&Skins");
  skins->addMenu(miUseSkins);
  skins->addMenu(miSkins);
  skins->addAction(actQuickShowVellora);
  skins->addMenu(miFormSkin);
  skins->addSeparator();
  skins->addActions({actTools_Refresh, actTempCloseSkinForm, actCloseAllSkinform});

  QAction* n25 = PageAction(this, "N25", "&Update Weather Plug-ins");
  // The hook is tested at each click, so it may be installed after the menu is built; until then
  // the entry does nothing.
  connect(n25, &QAction::triggered, this, [] {
    if (g_ShellHooks.UpdateWeatherPlugins) g_ShellHooks.UpdateWeatherPlugins(true);
  });
  QMenu* tools = MainMenu(bar, "mmTools", "&Tools");
  tools->addActions({actToosShowDesktop2, actTools_RefreshWeather, n25});
  tools->addSeparator();
  tools->addActions({actAction_VoiceTime, actAction_NetTimeAdjust, a1});
  tools->addSeparator();
  tools->addActions({actLotekoni, find("actTools_WeatherConfig"), find("actTools_Preference")});
  tools->addSeparator();
  c1 = PageAction(this, "c1", "S&ide Bar");
  c1->setCheckable(true);
  c1->setChecked(true);
  c1->setVisible(false);
  // Tied to triggered, which setChecked does not emit, so ticking the entry above leaves the side
  // bar alone.
  connect(c1, &QAction::triggered, this, [this] { c1Click(); });
  tools->addActions({search_baidu, c1});

  QMenu* help = MainMenu(bar, "mmHelp", "&Help");
  help->addActions({actHelp_Help, actHelp_Mail, actHelp_Homepage, actHelp_CheckNewVersion});
  help->addSeparator();
  help->addAction(actHelp_About);

  langMainMenu_->SetMenu(bar);
}

// Qt flips the check mark before it emits triggered, so isChecked already gives the state the user
// asked for.
void TFrmMain::c1Click() {
  TFrmSidebar::SetSidebarVisible(c1->isChecked());
}

// The sheet takes ownership of Content. Whatever it held before is deleted, so pointers to the old
// content become invalid, and Content must not be the widget already on that sheet.
void TFrmMain::SetPageContent(int PageNo, QWidget* Content) {
  QWidget* sheet = RzPManager->widget(PageNo - 1);
  QLayout* layout = sheet->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  Content->setParent(sheet);
  layout->addWidget(Content);
}

void TFrmMain::ShowNavPicture(int n, TNavPicture Kind) {
  const QPixmap& picture = navPictures_.Picture(g_NavImagePath, n, Kind);
  // If the folder has no such picture, the icon keeps the one it shows.
  if (!picture.isNull()) NavIcons[n - 1]->setPixmap(picture);
}

// ShowNavPicture reads g_NavImagePath at each call, so this is enough to bring in another folder's
// pictures after the path changes.
void TFrmMain::RepaintNavIcons() {
  for (int n = 1; n <= PageCount; ++n)
    ShowNavPicture(n, n == g_CurrentPageNo ? TNavPicture::Selected : TNavPicture::Normal);
}

void TFrmMain::NavIconMouseMove(int n) {
  // The current page's icon gets no hover picture and so stays visibly selected.
  if (n != g_CurrentPageNo) ShowNavPicture(n, TNavPicture::Hover);
}

void TFrmMain::NavIconMouseLeave(int n) {
  // The state is worked out on leaving, because a click while the mouse was over the icon may have
  // made its page the current one.
  ShowNavPicture(n, n == g_CurrentPageNo ? TNavPicture::Selected : TNavPicture::Normal);
}

void TFrmMain::SelectPage(int PageNo) {
  if (PageNo < 1 || PageNo > PageCount) return;
  // Comes first, so that a late page has its content before it is shown and before its step runs.
  EnsurePage(PageNo);
  for (int n = 1; n <= PageCount; ++n) ShowNavPicture(n, TNavPicture::Normal);
  g_CurrentPageNo = PageNo;
  RzPManager->setCurrentIndex(PageNo - 1);
  // Called directly rather than through a signal of the page control, so choosing the page already
  // shown runs its step again.
  RzPManagerChange();
  // Uses PageNo and not the sheet on show, because the rankings page moves to the sheet of page 9
  // while its own icon has to be marked.
  ShowNavPicture(PageNo, TNavPicture::Selected);
}

// Builds pages 7 and 8 together, or page 13, at the first visit. For other pages and for those
// already built it returns at once, so it can be called before every switch.
void TFrmMain::EnsurePage(int PageNo) {
  void (TFrmMain::*make)() = nullptr;
  if ((PageNo == 7 || PageNo == 8) && !RzPgHangBan)
    make = &TFrmMain::CreateTravelPages;
  else if (PageNo == 13 && !RzPRate)
    make = &TFrmMain::CreateRatesPage;
  if (!make) return;
  // The components owned before the page is made are noted, so that the difference afterwards is
  // exactly what the new page added and only that is translated.
  const std::vector<QObject*> before = vcl::OwnedComponents(this);
  (this->*make)();
  const std::unordered_set<QObject*> old(before.begin(), before.end());
  std::vector<QObject*> made;
  for (QObject* component : vcl::OwnedComponents(this))
    if (!old.count(component)) made.push_back(component);
  LangFrm->TranslateComponents(made);
}

void TFrmMain::RzPManagerChange() {
  const int page = RzPManager->currentIndex() + 1;
  statusBar()->setVisible(Page(page).StatusBar);
  // A page with a table entry ends here even if its hook is not installed; the page numbers below
  // are only for pages whose entry is nullptr.
  if (const auto step = Page(page).Step) {
    if (g_PageHooks.*step) (g_PageHooks.*step)();
    return;
  }
  if (page == 9)
    ShowSmsPage();
  else if (page == 12)
    ShowRankingsPage();
  else if (page == 14)
    ShowRadioPage();
}

void TFrmMain::ShowSmsPage() {
  // Pages 9 and 12 share a browser, so it is blanked before the sign-in and the fetch, both of
  // which can end the visit without a new page.
  BlankBrowser();
  if (!g_IsLogin) {
    // A failed sign-in opens the dialog and leaves; this visit loads no page. After a success
    // g_IsLogin spares later visits the sign-in.
    if (!ServiceLogin(g_NickName, g_Password)) {
      ShowLoginDialog(0, 0);
      return;
    }
    g_IsLogin = true;
  }
  // The address carries the password: it goes to the fetch and the browser
  // only, never to a log, a status text or the desktop's browser.
  ShowServicePage(WBSMS, "sms/smsLogin.action?nickName=" + ServiceEscape(g_NickName) +
                             "&Password=" + ServiceEscape(g_Password));
}

void TFrmMain::ShowRankingsPage() {
  BlankBrowser();
  // Moves to the sheet of page 9, where the shared browser lives. From here on the current index
  // gives page 9 while g_CurrentPageNo stays 12, so code that needs the chosen page must ask the
  // latter. The status bar needs no change, being hidden for both.
  RzPManager->setCurrentIndex(8);
  ShowServicePage(WBSMS, "PAIHANG.pr.prPaiHang.do?T_ARRAYINFO/PERIODS=week&T_ARRAYINFO/TYPE=0");
}

void TFrmMain::ShowRadioPage() {
  // Once loaded, the radio page is left as it is on later visits. A failed load keeps the flag
  // false, so the next visit tries again.
  if (radioLoaded_) return;
  radioLoaded_ = ShowServicePage(WebBNetwork, "default.pr_automata.forward.do?nextPage=/RADIOMMS/page/Radion.jsp");
}

// The answer is fetched before the browser is touched and handed to it along with the address. An
// empty answer counts as a failure, just like a missing connection: the user gets the balloon and
// the caller gets false.
bool TFrmMain::ShowServicePage(vcl::TWebView* View, const std::string& PathAndQuery) {
  const std::string answer = ServiceFetch(PathAndQuery);
  if (IsInternetConnected() && !answer.empty()) {
    View->Navigate(ServiceUrl(PathAndQuery), answer);
    return true;
  }
  ShowNetBreakoffBalloon();
  return false;
}

void TFrmMain::ShowNetBreakoffBalloon() {
  AppServices().ShowBalloon(GetLangString("rsAppName"), GetLangString("rsNetBreakoffInfo"), kBalloonSeconds);
}

// g_NavScrollOffset counts steps from the top: 0 is unscrolled and each step down takes one away.
// With g_NavVisibleCount at 13 the lowest value is -11, so eleven clicks down move the icons. The
// twelfth moves nothing and disables the down arrow.
void TFrmMain::ScrollSidebar(bool Down) {
  // Both arrows are enabled first, so a step away from one end revives the arrow that was disabled
  // there.
  bsSkinSpeedButton1->setEnabled(true);
  bsSkinSpeedButton3->setEnabled(true);
  const int lowest = 2 - g_NavVisibleCount;
  if (Down && g_NavScrollOffset <= lowest) {
    g_NavScrollOffset = lowest;
    bsSkinSpeedButton3->setEnabled(false);
    return;
  }
  if (!Down && g_NavScrollOffset >= 0) {
    g_NavScrollOffset = 0;
    bsSkinSpeedButton1->setEnabled(false);
    return;
  }
  g_NavScrollOffset += Down ? -1 : 1;
  const int shift = Down ? -NavIconStep : NavIconStep;
  // The shift is relative, and hidden icons move too, so all of them keep their distances. The
  // offset and the positions must change together, or the limits above no longer fit what is
  // shown.
  for (int n = 2; n <= PageCount; ++n) NavIcons[n - 1]->move(NavIcons[n - 1]->x(), NavIcons[n - 1]->y() + shift);
}

void TFrmMain::bsSkinSpeedButton1Click() { ScrollSidebar(false); }

void TFrmMain::bsSkinSpeedButton3Click() { ScrollSidebar(true); }
