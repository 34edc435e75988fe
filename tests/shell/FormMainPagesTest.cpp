// The main window's frame: choosing pages and their on-show steps, the
// status bar per page, the navigation icons' pictures and their cache, the
// scrolled icon column, the menu bar, and the service pages in the embedded
// browser. The network's state comes from a fixture route table; the pages
// come from the fake service; balloons and the desktop's opener are recorded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "online/Login.h"
#include "online/uWeatherPluginUpdate.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/WebView.h"
#include "platform/win/Shell.h"
#include "platform/win/SystemRoots.h"
#include "shell/MainSettings.h"
#include "shell/PubLib.h"
#include "tests/LanguageFixture.h"
#include "tests/LoginDialogStep.h"
#include "tests/RecordingBalloons.h"
#include "tests/TestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "tools/fakeservice/FakeService.h"
#include "wkUnits/FlatImage.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// The colour of a fixture picture: one per folder, page and kind.
QRgb PictureColour(int folder, int page, int kind) { return qRgb(folder * 100 + 20, page * 15, kind * 100 + 10); }

// Writes a picture of one solid colour, so that a single pixel is enough to recognise it later.
// PNG keeps the colour exactly, which the comparisons rely on. A failed assertion here leaves only
// this helper, not the calling test.
void WritePicture(const std::string& file, QRgb colour) {
  QImage picture(31, 42, QImage::Format_ARGB32);
  picture.fill(colour);
  ASSERT_TRUE(picture.save(ToQ(file), "PNG"));
}

// Every picture of a folder, but those named in left out.
void WritePictures(const std::string& folder, int id, const std::set<std::string>& leftOut = {}) {
  // The folder must end in a slash, because the file names are appended to it directly.
  ForceDirectories(folder);
  for (int page = 1; page <= PageCount; ++page)
    for (int kind = 0; kind < 3; ++kind) {
      // The kind is the digit before the extension: 0 for the normal picture, 1 for the chosen
      // page and 2 for the mouse over it. "TV0.png" is page 5's normal picture, and in folder 0
      // its colour is (20, 75, 10).
      const std::string name = NavPictureCode(page) + std::to_string(kind) + ".png";
      if (!leftOut.count(name)) WritePicture(folder + name, PictureColour(id, page, kind));
    }
}

// Runs the window against a temporary folder of coloured pictures, a route table written by the
// test and recorders for balloons and opened addresses. The service is not started until a test
// calls Serve, so tests without it have no server behind their pages.
class PagesTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPubLibVariables();
    ResetSettingVariables();
    // Runs after the form is built, so steps installed while building its pages are dropped too. A
    // test sets the steps it wants to watch.
    g_PageHooks = {};
    g_AppPath = g_DataPath = dir.Path();
    g_ResPath = dir / "Res/";
    // Page 3's hover picture is left out, for the test of an icon whose picture is missing.
    WritePictures(g_ResPath + "manage/", 0, {"RW2.png"});
    // Resolved after the resource path is set and its pictures are written, since the folder is
    // looked up below that path.
    g_NavImagePath = NavImageFolder("");
    RouteTable(dir / "proc/", true);
    win::SetProcRoot(dir / "proc/");
    // Names under .invalid are reserved and never resolve, so a page load before Serve cannot
    // reach a real server.
    g_WebURL = "service.invalid";
    // Records the target instead of starting the desktop's browser and reports success. The lambda
    // holds this fixture, so TearDown has to uninstall it before the fixture is gone.
    win::InstallShellOpener([this](const std::string& target) {
      opened.push_back(target);
      return true;
    });
  }
  void TearDown() override {
    win::SetProcRoot("");
    win::InstallShellOpener(nullptr);
    g_WebURL = savedWebURL_;
    g_LogFile = savedLogFile_;
    g_AutoLog = false;
    g_PageHooks = {};
    ResetPubLibVariables();
    ResetSettingVariables();
  }

  // Takes the page number, which counts from 1, while the icons are indexed from 0. Any pixel
  // would do, as the pictures have one colour.
  QRgb Shown(int n) { return form.NavIcons[n - 1]->pixmap().toImage().pixel(0, 0); }
  std::string Sheet() { return form.RzPManager->currentWidget()->objectName().toStdString(); }
  // The service's pages come from the fake service from now on.
  void Serve() {
    // The address is read after the start and replaces the unresolvable name; page loads go to the
    // fake service from here on.
    service.Start();
    g_WebURL = service.Address();
  }

  // The folder comes first because the service is constructed with its path, and it is destroyed
  // last.
  TempDir dir;
  fake::TFakeService service{dir.Path()};
  PagedFrmMain form;
  TRecordingBalloons balloons;  // after the form, which installs itself
  std::vector<std::string> opened;

 private:
  const std::string savedWebURL_ = g_WebURL, savedLogFile_ = g_LogFile;
};

// Pages 9, 12 and 14 are not among the cases: they load from the service and have their own tests.
// Page 1 is here without a step, to show that choosing it runs none.
TEST_F(PagesTest, ChoosingAPageRunsItsStepEachTimeAndSetsTheStatusBar) {
  std::map<int, int> runs;
  const std::map<int, std::function<void()> TPageHooks::*> steps = {
      {2, &TPageHooks::FillRemindList}, {3, &TPageHooks::FillTaskList},         {4, &TPageHooks::FillHolidayList},
      {5, &TPageHooks::ShowTVPage},     {6, &TPageHooks::ShowContactsPage},     {7, &TPageHooks::ShowFlightsPage},
      {8, &TPageHooks::ShowTrainsPage}, {10, &TPageHooks::ShowManyCityWeather}, {11, &TPageHooks::ShowCalendarPage},
      {13, &TPageHooks::ShowRatesPage}};
  // The page is copied into each lambda because the loop variable ends with its pass. The counter
  // is shared by reference, so one map shows which steps ran and how often.
  for (const auto& [page, step] : steps) g_PageHooks.*step = [&runs, page = page] { ++runs[page]; };
  Serve();
  struct Case {
    int page;
    const char* sheet;
    bool statusBar;
  };
  for (const Case& c :
       {Case{1, "TabSheet1", false}, Case{2, "TabSheet2", true}, Case{3, "TabSheet3", true}, Case{4, "TabSheet4", true},
        Case{5, "TabSheet5", false}, Case{6, "TabSheet6", true}, Case{7, "TabSheet7", true}, Case{8, "TabSheet8", true},
        Case{10, "TabSheet10", false}, Case{11, "TabSheet11", false}, Case{13, "TabSheet13", false}}) {
    SCOPED_TRACE(c.page);
    // Cleared for each page, so that the comparison of the whole map also catches a step belonging
    // to another page.
    runs.clear();
    form.SelectPage(c.page);
    form.SelectPage(c.page);  // the current page again: its list is refilled again
    EXPECT_EQ(Sheet(), c.sheet);
    EXPECT_EQ(g_CurrentPageNo, c.page);
    EXPECT_EQ(form.statusBar()->isHidden(), !c.statusBar);
    // Two choices give exactly {page: 2}; a page without a step must leave the map empty.
    const std::map<int, int> expected = steps.count(c.page) ? std::map<int, int>{{c.page, 2}} : std::map<int, int>{};
    EXPECT_EQ(runs, expected);
    for (int n = 1; n <= PageCount; ++n) EXPECT_EQ(Shown(n), PictureColour(0, n, n == c.page ? 1 : 0)) << "icon " << n;
  }
  // The service was running and reachable, so an empty log means that none of these pages asked it
  // for anything.
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_TRUE(balloons.Shown.empty());
}

TEST_F(PagesTest, EveryPageHoldsItsContentAndPageOneHoldsTheSkinsTree) {
  // Sheets are indexed from 0, so page 10 is widget 9; the other lookups here are shifted in the
  // same way.
  EXPECT_TRUE(form.RzPManager->widget(9)->isAncestorOf(form.RzPManyWeather)) << "the multi-city page is built";
  EXPECT_EQ(form.tvSkins->parentWidget()->parentWidget(), form.RzPManager->widget(0));
  EXPECT_EQ(form.bsSkinPageControl1->parentWidget(), form.RzPManager->widget(10)) << "the calendar page is built";
  for (int page : {7, 8})
    EXPECT_NE(form.RzPManager->widget(page - 1)->findChild<QTabWidget*>(), nullptr) << "the timetable page is built";
  EXPECT_TRUE(form.RzPManager->widget(5)->isAncestorOf(form.lvContact)) << "the contacts page is built";
  EXPECT_NE(form.RzPManager->widget(4)->findChild<QWidget*>(QStringLiteral("lvTV")), nullptr) << "the TV guide is built";
  EXPECT_TRUE(form.RzPManager->widget(12)->isAncestorOf(form.RzPRate)) << "the rates page is built";
  form.SelectPage(1);
  form.resize(800, 600);
  // isVisible needs the window itself to be shown, unlike the parent checks above.
  form.show();
  EXPECT_TRUE(form.tvSkins->isVisible());
  EXPECT_EQ(form.tvSkins->actions().size(), 8);
  // Created without an owner: SetPageContent makes it a child of the sheet, and Qt then deletes it
  // with the sheet.
  auto* label = new QLabel(QStringLiteral("the rates"));
  form.SetPageContent(13, label);
  EXPECT_EQ(label->parentWidget(), form.RzPManager->widget(12));
  // No event loop runs in between, so the old content has to leave the sheet during the call and
  // not at some later moment.
  EXPECT_EQ(form.RzPManager->widget(12)->findChild<QTabWidget*>(), nullptr) << "the old content is gone";
  form.hide();
}

TEST_F(PagesTest, TheMouseOverAnIconShowsItsHoverPictureButNotOnTheChosenOne) {
  form.SelectPage(2);
  // The handler is called directly here and through real enter and leave events for page 4 below,
  // so both the rule and its connection to the icon are covered.
  form.NavIconMouseMove(2);
  EXPECT_EQ(Shown(2), PictureColour(0, 2, 1)) << "the chosen icon keeps its picture";
  QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
  QApplication::sendEvent(form.NavIcons[3], &enter);
  EXPECT_EQ(Shown(4), PictureColour(0, 4, 2));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(form.NavIcons[3], &leave);
  EXPECT_EQ(Shown(4), PictureColour(0, 4, 0));
  // Leaving the chosen icon must bring back the chosen picture and not the normal one.
  form.NavIconMouseLeave(2);
  EXPECT_EQ(Shown(2), PictureColour(0, 2, 1));
  // Page 3's hover picture is missing: its icon keeps what it shows.
  form.NavIconMouseMove(3);
  // Its normal picture is still there; a missing file must not blank the icon.
  EXPECT_EQ(Shown(3), PictureColour(0, 3, 0));
}

TEST_F(PagesTest, WithSixVisibleIconsTheColumnScrollsFourStepsEachWay) {
  std::vector<int> tops;
  for (TFlatImage* icon : form.NavIcons) tops.push_back(icon->y());
  // Tells whether all icons but the first stand the given number of steps from where they began,
  // with negative steps meaning upwards. The first icon must not have moved at all.
  auto shiftedBy = [&](int steps) {
    for (int n = 2; n <= PageCount; ++n)
      if (form.NavIcons[n - 1]->y() != tops[n - 1] + steps * NavIconStep) return false;
    return form.NavIcons[0]->y() == tops[0];
  };
  for (int step = 1; step <= 4; ++step) {
    form.bsSkinSpeedButton3->click();
    EXPECT_TRUE(shiftedBy(-step)) << step;
    // Still enabled after the fourth step, although that is the last one possible: the button is
    // disabled by the click that finds no room, not by the one that reaches the end.
    EXPECT_TRUE(form.bsSkinSpeedButton3->isEnabled());
  }
  form.bsSkinSpeedButton3->click();
  EXPECT_TRUE(shiftedBy(-4));
  EXPECT_FALSE(form.bsSkinSpeedButton3->isEnabled());
  // The offset counts steps, not pixels, and the fifth click must not have changed it.
  EXPECT_EQ(g_NavScrollOffset, -4);
  // Goes back from four steps to none, calling the scrolling directly instead of through the
  // button. The first step must also enable the other button again.
  for (int step = 3; step >= 0; --step) {
    form.ScrollSidebar(false);
    EXPECT_TRUE(shiftedBy(-step)) << step;
    EXPECT_TRUE(form.bsSkinSpeedButton1->isEnabled());
    EXPECT_TRUE(form.bsSkinSpeedButton3->isEnabled());
  }
  // One click more than there is room for: the icons stay at their starting places and this button
  // is now the disabled one.
  form.bsSkinSpeedButton1->click();
  EXPECT_TRUE(shiftedBy(0));
  EXPECT_FALSE(form.bsSkinSpeedButton1->isEnabled());
  EXPECT_EQ(g_NavScrollOffset, 0);
}

TEST_F(PagesTest, PicturesAreReadOncePerFolder) {
  form.SelectPage(2);
  EXPECT_EQ(Shown(5), PictureColour(0, 5, 0));
  // Replaces page 5's picture on disk after it has been read. From here on the file and the cached
  // picture differ, so the colour shown tells which one was used.
  WritePicture(g_NavImagePath + "TV0.png", qRgb(1, 2, 3));
  form.SelectPage(3);
  EXPECT_EQ(Shown(5), PictureColour(0, 5, 0)) << "read from the cache, not the file";

  WritePictures(g_ResPath + "manage/Blue/", 1);
  // A folder that does not exist falls back to the common one, so the icons have pictures even
  // then.
  EXPECT_EQ(NavImageFolder("Missing"), g_ResPath + "manage/");
  g_NavImagePath = NavImageFolder("Blue");
  EXPECT_EQ(g_NavImagePath, g_ResPath + "manage/Blue/");
  // Changing the path alone shows nothing new; the icons take their pictures when they are
  // repainted.
  form.RepaintNavIcons();
  EXPECT_EQ(Shown(5), PictureColour(1, 5, 0));
  // Page 3 is still the current page, so its icon has to show the chosen picture of the new
  // folder.
  EXPECT_EQ(Shown(3), PictureColour(1, 3, 1));
  g_NavImagePath = NavImageFolder("");
  form.RepaintNavIcons();
  // The file still holds the colour (1, 2, 3). Seeing the older colour proves that the first
  // folder's pictures outlived the switch to the second.
  EXPECT_EQ(Shown(5), PictureColour(0, 5, 0)) << "back to the first folder, from its cache";
}

TEST_F(PagesTest, RankingsShowInPageNinesBrowserWithIconTwelveChosen) {
  Serve();
  service.Answer("PAIHANG.pr.prPaiHang.do", "<p>Weekly rankings</p>");
  form.SelectPage(12);
  // Page 12 borrows the sheet of page 9, so the sheet alone does not tell which page is chosen;
  // the page number and the icon do.
  EXPECT_EQ(Sheet(), "TabSheet9");
  EXPECT_EQ(g_CurrentPageNo, 12);
  const auto asked = service.Requests("PAIHANG.pr.prPaiHang.do");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Method, "GET");
  EXPECT_EQ(asked[0].Param("T_ARRAYINFO/PERIODS"), "week");
  EXPECT_EQ(asked[0].Param("T_ARRAYINFO/TYPE"), "0");
  EXPECT_EQ(form.WBSMS->LocationURL(),
            "http://" + g_WebURL + "/PAIHANG.pr.prPaiHang.do?T_ARRAYINFO/PERIODS=week&T_ARRAYINFO/TYPE=0");
  EXPECT_EQ(form.WBSMS->DocumentText(), "Weekly rankings");
  EXPECT_EQ(Shown(12), PictureColour(0, 12, 1));
  // Page 9's icon stays normal even though its sheet is the one in view.
  EXPECT_EQ(Shown(9), PictureColour(0, 9, 0));
  EXPECT_TRUE(form.statusBar()->isHidden());

  // Unanswered: the browser stays blank and the balloon tells.
  service.FailWith("PAIHANG.pr.prPaiHang.do", 500);
  form.SelectPage(12);
  // The earlier rankings must not remain in view after a failed load, as they would look like the
  // current answer.
  EXPECT_EQ(form.WBSMS->LocationURL(), "about:blank");
  EXPECT_EQ(form.WBSMS->DocumentText(), "");
  ASSERT_EQ(balloons.Shown.size(), 1u);
}

TEST_F(PagesTest, TheRadioPageShowsTheBalloonUntilItLoadsAndThenNeverReloads) {
  Serve();
  // Atomic because the service may run the handler on a thread other than the test's.
  std::atomic<int> asked{0};
  service.Route("default.pr_automata.forward.do", [&asked](const fake::TLoggedRequest&, fake::TFakeService&) {
    // The counter rises before the comparison: requests 1 and 2 get status 503, and the third and
    // later ones get the page.
    return ++asked <= 2 ? fake::TAnswer{503, ""} : fake::TAnswer{200, "<p>On air</p>"};
  });
  const std::string address =
      "http://" + g_WebURL + "/default.pr_automata.forward.do?nextPage=/RADIOMMS/page/Radion.jsp";
  for (int attempt = 1; attempt <= 2; ++attempt) {
    form.SelectPage(14);
    // Checked first, because the next lines read the last balloon; each failed attempt adds
    // exactly one.
    ASSERT_EQ(balloons.Shown.size(), static_cast<size_t>(attempt));
    EXPECT_EQ(balloons.Shown.back().Title, GetLangString("rsAppName"));
    EXPECT_EQ(balloons.Shown.back().Text, GetLangString("rsNetBreakoffInfo"));
    EXPECT_EQ(balloons.Shown.back().Seconds, 15);
    // A failed first load leaves this browser without any address, whereas page 9's browser is set
    // to about:blank.
    EXPECT_EQ(form.WebBNetwork->LocationURL(), "");
  }
  form.SelectPage(14);
  EXPECT_EQ(Sheet(), "bsSkinTabSheet1");
  EXPECT_EQ(form.WebBNetwork->LocationURL(), address);
  EXPECT_EQ(form.WebBNetwork->DocumentText(), "On air");
  form.SelectPage(2);
  form.SelectPage(14);
  // The page was chosen four times but requested three times: once it has loaded, choosing it
  // again keeps what is there, so a running broadcast is not cut off.
  EXPECT_EQ(asked, 3);
  for (const fake::TLoggedRequest& request : service.Requests("default.pr_automata.forward.do"))
    EXPECT_EQ(request.Param("nextPage"), "/RADIOMMS/page/Radion.jsp");
  EXPECT_EQ(balloons.Shown.size(), 2u);
  EXPECT_EQ(form.WebBNetwork->DocumentText(), "On air");
}

TEST_F(PagesTest, WithoutAConnectionAnAnsweredPageStillGivesTheBalloon) {
  // Overwrites the route table from SetUp with one that has no connection. The fake service can
  // still be reached locally, so the balloon here comes from the route table and not from a failed
  // request.
  RouteTable(dir / "proc/", false);
  Serve();
  service.Answer("default.pr_automata.forward.do", "<p>On air</p>");
  form.SelectPage(14);
  EXPECT_EQ(balloons.Shown.size(), 1u);
  // The page is not shown although the service had an answer ready for it.
  EXPECT_EQ(form.WebBNetwork->LocationURL(), "");
}

TEST_F(PagesTest, TheSmsPageLogsInFirstOrOpensTheLoginDialog) {
  Serve();
  // The password contains '&', '=' and a space, each of which would damage the query string if it
  // were passed on unescaped.
  service.AddUser("li", "a&b=c d", "7");
  g_NickName = "li";
  g_Password = "stale";
  {
    // The stored account fails: the login dialog opens centred, and this
    // choice of the page goes no further.
    QPoint centre;
    // Closes the login dialog, which would otherwise hold the test up, and notes its position
    // before it does so. The step ends with this block; the choice of the page further down is
    // meant to log in without a dialog.
    const TLoginDialogStep cancel([&](TLoginForm* dialog) {
      centre = dialog->geometry().center();
      dialog->reject();
    });
    form.SelectPage(9);
    EXPECT_EQ(cancel.Runs, 1);
    // The centre of a rectangle is rounded to whole pixels, so a distance of two over both axes is
    // allowed.
    EXPECT_LE((centre - QGuiApplication::primaryScreen()->availableGeometry().center()).manhattanLength(), 2);
  }
  // One attempt with the stored account, and the SMS page itself was not requested after it
  // failed.
  EXPECT_EQ(service.Requests("login.action").size(), 1u);
  EXPECT_TRUE(service.Requests("sms/smsLogin.action").empty());
  EXPECT_FALSE(g_IsLogin);
  EXPECT_EQ(form.WBSMS->LocationURL(), "about:blank");

  g_Password = "a&b=c d";
  form.SelectPage(9);
  EXPECT_TRUE(g_IsLogin);
  const auto pages = service.Requests("sms/smsLogin.action");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].Param("nickName"), "li");
  // The service sees the password whole after decoding. In the address it is "a%26b%3Dc%20d"; with
  // a bare '&' the value would end after "a".
  EXPECT_EQ(pages[0].Param("Password"), "a&b=c d");
  EXPECT_EQ(form.WBSMS->LocationURL(),
            "http://" + g_WebURL + "/sms/smsLogin.action?nickName=li&Password=a%26b%3Dc%20d");
  EXPECT_EQ(Trim(form.WBSMS->DocumentText()), "li，欢迎使用网上短信");
  form.SelectPage(9);
  // The failed login and the successful one make two. The second choice of the page adds a page
  // request but no login.
  EXPECT_EQ(service.Requests("login.action").size(), 2u) << "logged in once a run";
  EXPECT_EQ(service.Requests("sms/smsLogin.action").size(), 2u);
}

TEST_F(PagesTest, TheSmsPasswordNeverReachesTheLogTheStatusBarOrTheDesktopsBrowser) {
  // Logging is switched on so that a leak into the log could happen at all.
  g_AutoLog = true;
  g_LogFile = dir / "Tandrel.log";
  Serve();
  // The refusal sends the page through its error path, where an address with the password in it
  // could end up in a message.
  service.FailWith("sms/smsLogin.action", 500);
  g_IsLogin = true;
  g_NickName = "li";
  g_Password = "Secret-7";
  form.SelectPage(9);  // refused by the service
  const auto pages = service.Requests("sms/smsLogin.action");
  ASSERT_EQ(pages.size(), 1u);
  // Confirms that the password did travel in the request; otherwise the searches below would pass
  // without showing anything.
  EXPECT_EQ(pages[0].Param("Password"), "Secret-7");
  ASSERT_EQ(balloons.Shown.size(), 1u);
  EXPECT_EQ(balloons.Shown[0].Text.find("Secret-7"), std::string::npos);
  for (QLabel* panel : form.statusBar()->findChildren<QLabel*>())
    EXPECT_EQ(panel->text().indexOf(QStringLiteral("Secret-7")), -1);
  EXPECT_EQ(form.WBSMS->DocumentText().find("Secret-7"), std::string::npos);
  EXPECT_TRUE(opened.empty());
  // The refused page need not write a log, so the file is searched only if it exists.
  if (FileExists(g_LogFile)) {
    EXPECT_EQ(ReadBytes(g_LogFile).find("Secret-7"), std::string::npos);
  }
}

// The window is moved so that its top edge lies above the screen. Opening it must bring the top to
// 3 and leave the horizontal position alone.
TEST_F(PagesTest, OpeningTheWindowFromTheTrayBringsItsTopOnTheScreenAndKeepsItsPage) {
  int holidays = 0;
  g_PageHooks.FillHolidayList = [&] { ++holidays; };
  form.SelectPage(4);
  form.move(120, -50);
  form.actOpenMainFormExecute();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.frameGeometry().top(), 3);
  EXPECT_EQ(form.frameGeometry().left(), 120);
  EXPECT_EQ(Sheet(), "TabSheet4");
  EXPECT_EQ(Shown(4), PictureColour(0, 4, 1));
  // The one run comes from SelectPage above; opening the window does not run the page's step
  // again.
  EXPECT_EQ(holidays, 1) << "showing again is no new choice";
  form.hide();
}

// Every entry of the tray menu: the skins menus as they are, the entries of
// the other submenus one by one.
void TrayEntries(const QMenu* menu, std::vector<QAction*>& entries) {
  // Descends into submenus and collects their entries, leaving separators out. miSkins and
  // miUseSkins are collected as single entries, because the menu bar is expected to carry these
  // menus whole.
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    const QString name = a->menu() ? a->menu()->objectName() : QString();
    if (a->menu() && name != QLatin1String("miSkins") && name != QLatin1String("miUseSkins"))
      TrayEntries(a->menu(), entries);
    else
      entries.push_back(a);
  }
}

bool InMenuBar(const QMenuBar* bar, const QAction* action) {
  // Searches level by level: the list starts with the menus on the bar and grows by each submenu
  // found. An entry that opens a submenu counts as a match too, which is how the skins menus are
  // found.
  std::vector<const QMenu*> menus;
  for (QAction* a : bar->actions())
    if (a->menu()) menus.push_back(a->menu());
  // Goes by index because the loop appends to the vector, which would invalidate iterators.
  for (size_t i = 0; i < menus.size(); ++i)
    for (QAction* a : menus[i]->actions()) {
      if (a == action) return true;
      if (a->menu()) menus.push_back(a->menu());
    }
  return false;
}

TEST_F(PagesTest, TheMenuBarCarriesTheTrayMenuAndThePagesEntries) {
  std::vector<QAction*> tray;
  TrayEntries(form.pmTray, tray);
  // Checks the collected tray entries one by one, so an entry added to the tray later must also
  // reach the menu bar or this test fails.
  for (QAction* entry : tray)
    if (entry != form.actOpenMainForm) {
      EXPECT_TRUE(InMenuBar(form.menuBar(), entry)) << entry->objectName().toStdString();
    }
  EXPECT_FALSE(InMenuBar(form.menuBar(), form.actOpenMainForm)) << "the window it opens is open";
  for (QAction* entry : {form.N22, form.N21, form.N23, form.N24, form.N18, form.a1}) {
    EXPECT_TRUE(InMenuBar(form.menuBar(), entry)) << entry->objectName().toStdString();
    // Export and import work on the pages; the legacy import needs the login.
    const bool enabled = entry != form.N18 && entry != form.a1;
    EXPECT_EQ(entry->isEnabled(), enabled) << entry->objectName().toStdString();
  }
  EXPECT_EQ(form.N22->objectName(), QStringLiteral("N22"));
  EXPECT_EQ(form.a1->objectName(), QStringLiteral("a1"));
  EXPECT_TRUE(form.actFile_Exit->isEnabled());
  std::vector<std::string> titles;
  // Each entry on the bar itself has to open a menu, as its menu is used here without a check.
  for (QAction* a : form.menuBar()->actions()) titles.push_back(a->menu()->objectName().toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{"mmFile", "mmWork", "mmSkins", "mmTools", "mmHelp"}));
}

TEST_F(PagesTest, TheToolsMenuUpdatesTheWeatherPluginsOnRequest) {
  // Looked up by object name, so the name is part of what this test relies on.
  auto* update = form.findChild<QAction*>(QStringLiteral("N25"));
  ASSERT_NE(update, nullptr);
  EXPECT_TRUE(form.menuBar()->findChild<QMenu*>(QStringLiteral("mmTools"))->actions().contains(update));
  // The main window installs the update for its timer and this entry.
  auto* const* installed = g_ShellHooks.UpdateWeatherPlugins.target<void (*)(bool)>();
  // target gives null unless the hook holds a plain function of exactly this type, so it has to be
  // checked before it is followed below.
  ASSERT_NE(installed, nullptr);
  EXPECT_EQ(*installed, &UpdateWeatherPlugins);
  // Kept and put back by hand, as this fixture's TearDown does not restore g_ShellHooks. The
  // replacement records the calls, so triggering the entry starts no real update.
  const auto saved = g_ShellHooks.UpdateWeatherPlugins;
  std::vector<bool> calls;
  g_ShellHooks.UpdateWeatherPlugins = [&calls](bool Manual) { calls.push_back(Manual); };
  update->trigger();
  g_ShellHooks.UpdateWeatherPlugins = saved;
  // One call with true: the entry must report itself as a request by the user.
  EXPECT_EQ(calls, std::vector<bool>{true});
}

// Unlike the fixture above it holds no window. Each test makes its own and calls FormCreate, so
// the settings and language files can be written before the creation reads them.
class PagesStartTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPubLibVariables();
    g_PageHooks = {};
    g_AppPath = dir.Path();
    g_IniFile = dir / "Tandrel.ini";
    SetCommandLine(0, nullptr);
  }
  void TearDown() override {
    // The tests point FrmMain at a local form that no longer exists by now, so the pointer must
    // not be left set.
    FrmMain = nullptr;
    g_PageHooks = {};
    ResetPubLibVariables();
  }
  TempDir dir;
  TOfflineMachine machine{dir / "proc/"};
};

TEST_F(PagesStartTest, TheFirstShowChoosesTheOpeningPageOnce) {
  int calendar = 0;
  RecordingFrmMain form;
  FrmMain = &form;
  form.FormCreate();
  // The pages are built by the creation, the calendar's step with them.
  g_PageHooks.ShowCalendarPage = [&] { ++calendar; };
  // The creation does not choose the opening page yet: the second sheet is current and the
  // calendar's step has not run.
  EXPECT_EQ(form.RzPManager->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
  EXPECT_EQ(g_NavImagePath, g_AppPath + "Res/manage/");
  EXPECT_EQ(calendar, 0);
  form.show();
  EXPECT_EQ(form.RzPManager->currentWidget()->objectName(), QStringLiteral("TabSheet11"));
  // The opening page is counted from 0 and the current page from 1, so a value of 10 opens page
  // 11, the calendar.
  EXPECT_EQ(g_CurrentPageNo, g_OpeningPage + 1);
  EXPECT_EQ(calendar, 1);
  form.hide();
  // A window that is hidden and shown again keeps its page, so the step does not run a second
  // time.
  form.show();
  EXPECT_EQ(calendar, 1);
  form.hide();
}

TEST_F(PagesStartTest, TheFlightsTrainsAndRatesPagesAreMadeWhenFirstChosen) {
  RecordingFrmMain form;
  FrmMain = &form;
  form.FormCreate();
  // These three stay null until their page is needed, so code that uses them must allow for that.
  EXPECT_EQ(form.RzPgHangBan, nullptr);
  EXPECT_EQ(form.RzPgLieche, nullptr);
  EXPECT_EQ(form.RzPRate, nullptr);
  EXPECT_TRUE(form.RzPManager->widget(9)->isAncestorOf(form.RzPManyWeather)) << "the other pages are built";
  form.tmrCloseWaitTimer();  // the TV page's wait ends before the trains page is made
  form.show();
  // Index 12 is the icon of page 13. The click handler is called directly, which takes the same
  // way as a user's click.
  form.NavIcons[12]->OnClick();
  EXPECT_EQ(form.RzPManager->currentIndex(), 12);
  ASSERT_NE(form.RzPRate, nullptr);
  EXPECT_TRUE(form.RzPManager->widget(12)->isAncestorOf(form.RzPRate));
  EXPECT_TRUE(form.RzPRate->isVisible());
  EXPECT_EQ(form.RzPRate->count(), 5);
  for (vcl::TListView* list : form.RateLists()) EXPECT_TRUE(form.RzPRate->isAncestorOf(list));
  form.NavIcons[7]->OnClick();
  ASSERT_NE(form.RzPgLieche, nullptr);
  EXPECT_TRUE(form.RzPgLieche->isVisible());
  // Choosing the trains page has made the flights page as well, although that one has not been
  // chosen yet.
  EXPECT_TRUE(form.RzPManager->widget(6)->isAncestorOf(form.RzPgHangBan));
  // The addresses are kept so that the later choices can be shown to reuse the same widgets and
  // not to build new ones.
  const QTabWidget* flights = form.RzPgHangBan;
  const QTabWidget* rates = form.RzPRate;
  form.NavIcons[6]->OnClick();
  form.NavIcons[12]->OnClick();
  EXPECT_EQ(form.RzPgHangBan, flights) << "made once";
  EXPECT_EQ(form.RzPRate, rates);
  EXPECT_TRUE(form.RzPManager->widget(6)->isAncestorOf(form.lvHangban));
  form.hide();
}

TEST_F(PagesStartTest, TheMenuBarAndThePagesNotesSpeakTheChosenLanguage) {
  // Both language files are in place before the window is created, since the settings name one of
  // them and the test later switches to the other.
  for (const char* language : {"Chinese", "English"}) {
    WriteLanguage(dir.Path(), language, ShippedLanguage(language));
  }
  WriteBytes(g_IniFile, "[system]\r\nlanguageFile=Chinese\r\n");
  RecordingFrmMain form;
  FrmMain = &form;
  form.FormCreate();
  // The same pointers to the menu and the action are read again after the switch, so their texts
  // have to change in place; menus built anew would break this.
  const auto* file = form.menuBar()->findChild<QMenu*>(QStringLiteral("mmFile"));
  EXPECT_EQ(FromQ(file->title()), "文件(&F)");
  EXPECT_EQ(FromQ(form.N22->text()), "导出提醒记录(&E)...");
  auto* update = form.findChild<QAction*>(QStringLiteral("N25"));
  EXPECT_EQ(FromQ(update->text()), "更新天气预报插件(&U)");
  EXPECT_EQ(FromQ(form.actSkin_Find->text()), "皮肤搜索(&F)");
  EXPECT_EQ(FromQ(form.search_baidu->text()), "搜索工具栏(&B)");
  EXPECT_EQ(FromQ(form.bsSkinSpeedButton2->text()), "搜索");
  // The rates page is made at its first showing, in the language shown; the
  // texts the window shows already stay as the program set them.
  EXPECT_EQ(form.RzPRate, nullptr);
  // Marks a text as set by the program. Making the rates page afterwards must translate that page
  // alone and leave this text as it is.
  form.bsSkinSpeedButton2->setText(QStringLiteral("set at run time"));
  form.EnsurePage(13);
  EXPECT_EQ(FromQ(form.RzPRate->tabText(4)), "商品、外汇牌价");
  EXPECT_EQ(form.bsSkinSpeedButton2->text(), QStringLiteral("set at run time"));
  // The greeting lines are there from the start.
  EXPECT_NE(FromQ(form.pnlnow->text()).find("好,今天是"), std::string::npos) << form.pnlnow->text().toStdString();
  EXPECT_NE(FromQ(form.pnlnow2->text()).find(" 农历"), std::string::npos) << form.pnlnow2->text().toStdString();
  // A switch of language, unlike the making of a page, goes over the whole window: it reaches the
  // rates page already made and also overwrites the text set at run time.
  form.SelectLanguage("English");
  EXPECT_EQ(file->title(), QStringLiteral("&File"));
  EXPECT_EQ(form.N22->text(), QStringLiteral("&Export Reminders..."));
  EXPECT_EQ(update->text(), QStringLiteral("&Update Weather Plug-ins"));
  EXPECT_EQ(form.actSkin_Find->text(), QStringLiteral("&Find Skin"));
  EXPECT_EQ(form.search_baidu->text(), QStringLiteral("Search &Bar"));
  EXPECT_EQ(form.RzPRate->tabText(4), QStringLiteral("Commodities and Exchange Rates"));
  EXPECT_EQ(form.bsSkinSpeedButton2->text(), QStringLiteral("Search"));
  // A page first shown after a switch speaks the language switched to.
  form.SelectLanguage("Chinese");
  ASSERT_EQ(form.RzPgHangBan, nullptr);
  // Page 8 is asked for, but the flights tabs of page 7 are read: the two pages are made together,
  // here in the language of the latest switch and not the one before it.
  form.EnsurePage(8);
  EXPECT_EQ(FromQ(form.RzPgHangBan->tabText(2)), "机场");
  EXPECT_EQ(FromQ(form.rdbQry3HB1->text()), "到达");
}

}  // namespace
