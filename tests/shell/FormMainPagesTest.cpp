// The main window's frame: choosing pages and their on-show steps, the
// status bar per page, the navigation icons' pictures and their cache, the
// scrolled icon column, the menu bar, and the service pages in the embedded
// browser. The network's state comes from a fixture route table; the pages'
// fetch is a fake or a local server; balloons and the desktop's opener are
// recorded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/WebView.h"
#include "platform/win/Shell.h"
#include "platform/win/SystemRoots.h"
#include "shell/MainSettings.h"
#include "shell/PubLib.h"
#include "tests/HttpPeer.h"
#include "tests/LanguageFixture.h"
#include "tests/RecordingBalloons.h"
#include "tests/TestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/FlatImage.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// The colour of a fixture picture: one per folder, page and kind.
QRgb PictureColour(int folder, int page, int kind) { return qRgb(folder * 100 + 20, page * 15, kind * 100 + 10); }

void WritePicture(const std::string& file, QRgb colour) {
  QImage picture(31, 42, QImage::Format_ARGB32);
  picture.fill(colour);
  ASSERT_TRUE(picture.save(ToQ(file), "PNG"));
}

// Every picture of a folder, but those named in left out.
void WritePictures(const std::string& folder, int id, const std::set<std::string>& leftOut = {}) {
  ForceDirectories(folder);
  for (int page = 1; page <= PageCount; ++page)
    for (int kind = 0; kind < 3; ++kind) {
      const std::string name = NavPictureCode(page) + std::to_string(kind) + ".png";
      if (!leftOut.count(name)) WritePicture(folder + name, PictureColour(id, page, kind));
    }
}

class PagesTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPubLibVariables();
    ResetSettingVariables();
    g_PageHooks = {};
    g_ShellHooks.ServiceLogin = nullptr;
    g_AppPath = dir.Path();
    g_ResPath = dir / "Res/";
    WritePictures(g_ResPath + "manage/", 0, {"RW2.png"});
    g_NavImagePath = NavImageFolder("");
    RouteTable(dir / "proc/", true);
    win::SetProcRoot(dir / "proc/");
    g_WebURL = "service.invalid";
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
    g_ShellHooks.ServiceLogin = nullptr;
    ResetPubLibVariables();
    ResetSettingVariables();
  }

  QRgb Shown(int n) { return form.NavIcons[n - 1]->pixmap().toImage().pixel(0, 0); }
  std::string Sheet() { return form.RzPManager->currentWidget()->objectName().toStdString(); }
  // The fetch answers the queued texts in turn ('' once they run out).
  void FakeFetch(std::vector<std::string> answers) {
    answers_ = std::move(answers);
    g_PageHooks.FetchServicePage = [this](const std::string& url) {
      fetched.push_back(url);
      return fetched.size() <= answers_.size() ? answers_[fetched.size() - 1] : std::string();
    };
  }

  TempDir dir;
  RecordingFrmMain form;
  TRecordingBalloons balloons;  // after the form, which installs itself
  std::vector<std::string> opened, fetched;

 private:
  std::vector<std::string> answers_;
  const std::string savedWebURL_ = g_WebURL, savedLogFile_ = g_LogFile;
};

TEST_F(PagesTest, ChoosingAPageRunsItsStepEachTimeAndSetsTheStatusBar) {
  std::map<int, int> runs;
  const std::map<int, std::function<void()> TPageHooks::*> steps = {
      {2, &TPageHooks::FillRemindList}, {3, &TPageHooks::FillTaskList},         {4, &TPageHooks::FillHolidayList},
      {5, &TPageHooks::ShowTVPage},     {6, &TPageHooks::ShowContactsPage},     {7, &TPageHooks::ShowFlightsPage},
      {8, &TPageHooks::ShowTrainsPage}, {10, &TPageHooks::ShowManyCityWeather}, {11, &TPageHooks::ShowCalendarPage},
      {13, &TPageHooks::ShowRatesPage}};
  for (const auto& [page, step] : steps) g_PageHooks.*step = [&runs, page = page] { ++runs[page]; };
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
    runs.clear();
    form.SelectPage(c.page);
    form.SelectPage(c.page);  // the current page again: its list is refilled again
    EXPECT_EQ(Sheet(), c.sheet);
    EXPECT_EQ(g_CurrentPageNo, c.page);
    EXPECT_EQ(form.statusBar()->isHidden(), !c.statusBar);
    const std::map<int, int> expected = steps.count(c.page) ? std::map<int, int>{{c.page, 2}} : std::map<int, int>{};
    EXPECT_EQ(runs, expected);
    for (int n = 1; n <= PageCount; ++n) EXPECT_EQ(Shown(n), PictureColour(0, n, n == c.page ? 1 : 0)) << "icon " << n;
  }
  EXPECT_TRUE(fetched.empty());
  EXPECT_TRUE(balloons.Shown.empty());
}

TEST_F(PagesTest, APageWithoutItsUnitSaysItIsNotAvailableYetAndPageOneHoldsTheSkinsTree) {
  for (int page : {5, 6, 10, 13}) {
    const QWidget* sheet = form.RzPManager->widget(page - 1);
    const auto* note = sheet->findChild<QLabel*>(QStringLiteral("lblNotYet%1").arg(page));
    ASSERT_NE(note, nullptr) << page;
    EXPECT_NE(note->text().indexOf(QStringLiteral("not available yet")), -1) << page;
  }
  EXPECT_EQ(form.tvSkins->parentWidget()->parentWidget(), form.RzPManager->widget(0));
  EXPECT_EQ(form.bsSkinPageControl1->parentWidget(), form.RzPManager->widget(10)) << "the calendar page is built";
  EXPECT_EQ(form.RzPManager->widget(10)->findChild<QLabel*>(QStringLiteral("lblNotYet11")), nullptr);
  for (int page : {7, 8}) {
    EXPECT_EQ(form.RzPManager->widget(page - 1)->findChild<QLabel*>(QStringLiteral("lblNotYet%1").arg(page)), nullptr);
    EXPECT_NE(form.RzPManager->widget(page - 1)->findChild<QTabWidget*>(), nullptr) << "the timetable page is built";
  }
  form.SelectPage(1);
  form.resize(800, 600);
  form.show();
  EXPECT_TRUE(form.tvSkins->isVisible());
  EXPECT_EQ(form.tvSkins->actions().size(), 8);
  auto* label = new QLabel(QStringLiteral("the TV guide"));
  form.SetPageContent(5, label);
  EXPECT_EQ(label->parentWidget(), form.RzPManager->widget(4));
  EXPECT_EQ(form.RzPManager->widget(4)->findChild<QLabel*>(QStringLiteral("lblNotYet5")), nullptr);
  form.hide();
}

TEST_F(PagesTest, TheMouseOverAnIconShowsItsHoverPictureButNotOnTheChosenOne) {
  form.SelectPage(2);
  form.NavIconMouseMove(2);
  EXPECT_EQ(Shown(2), PictureColour(0, 2, 1)) << "the chosen icon keeps its picture";
  QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
  QApplication::sendEvent(form.NavIcons[3], &enter);
  EXPECT_EQ(Shown(4), PictureColour(0, 4, 2));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(form.NavIcons[3], &leave);
  EXPECT_EQ(Shown(4), PictureColour(0, 4, 0));
  form.NavIconMouseLeave(2);
  EXPECT_EQ(Shown(2), PictureColour(0, 2, 1));
  // Page 3's hover picture is missing: its icon keeps what it shows.
  form.NavIconMouseMove(3);
  EXPECT_EQ(Shown(3), PictureColour(0, 3, 0));
}

TEST_F(PagesTest, WithSixVisibleIconsTheColumnScrollsFourStepsEachWay) {
  std::vector<int> tops;
  for (TFlatImage* icon : form.NavIcons) tops.push_back(icon->y());
  auto shiftedBy = [&](int steps) {
    for (int n = 2; n <= PageCount; ++n)
      if (form.NavIcons[n - 1]->y() != tops[n - 1] + steps * NavIconStep) return false;
    return form.NavIcons[0]->y() == tops[0];
  };
  for (int step = 1; step <= 4; ++step) {
    form.bsSkinSpeedButton3->click();
    EXPECT_TRUE(shiftedBy(-step)) << step;
    EXPECT_TRUE(form.bsSkinSpeedButton3->isEnabled());
  }
  form.bsSkinSpeedButton3->click();
  EXPECT_TRUE(shiftedBy(-4));
  EXPECT_FALSE(form.bsSkinSpeedButton3->isEnabled());
  EXPECT_EQ(g_NavScrollOffset, -4);
  for (int step = 3; step >= 0; --step) {
    form.ScrollSidebar(false);
    EXPECT_TRUE(shiftedBy(-step)) << step;
    EXPECT_TRUE(form.bsSkinSpeedButton1->isEnabled());
    EXPECT_TRUE(form.bsSkinSpeedButton3->isEnabled());
  }
  form.bsSkinSpeedButton1->click();
  EXPECT_TRUE(shiftedBy(0));
  EXPECT_FALSE(form.bsSkinSpeedButton1->isEnabled());
  EXPECT_EQ(g_NavScrollOffset, 0);
}

TEST_F(PagesTest, PicturesAreReadOncePerFolder) {
  form.SelectPage(2);
  EXPECT_EQ(Shown(5), PictureColour(0, 5, 0));
  WritePicture(g_NavImagePath + "TV0.png", qRgb(1, 2, 3));
  form.SelectPage(3);
  EXPECT_EQ(Shown(5), PictureColour(0, 5, 0)) << "read from the cache, not the file";

  WritePictures(g_ResPath + "manage/Blue/", 1);
  EXPECT_EQ(NavImageFolder("Missing"), g_ResPath + "manage/");
  g_NavImagePath = NavImageFolder("Blue");
  EXPECT_EQ(g_NavImagePath, g_ResPath + "manage/Blue/");
  form.RepaintNavIcons();
  EXPECT_EQ(Shown(5), PictureColour(1, 5, 0));
  EXPECT_EQ(Shown(3), PictureColour(1, 3, 1));
  g_NavImagePath = NavImageFolder("");
  form.RepaintNavIcons();
  EXPECT_EQ(Shown(5), qRgb(1, 2, 3)) << "back to the first folder, read anew";
}

TEST_F(PagesTest, RankingsShowInPageNinesBrowserWithIconTwelveChosen) {
  FakeFetch({"<p>Weekly rankings</p>"});
  form.SelectPage(12);
  EXPECT_EQ(Sheet(), "TabSheet9");
  EXPECT_EQ(g_CurrentPageNo, 12);
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_EQ(fetched[0], "http://service.invalid/PAIHANG.pr.prPaiHang.do?T_ARRAYINFO/PERIODS=week&T_ARRAYINFO/TYPE=0");
  EXPECT_EQ(form.WBSMS->LocationURL(), fetched[0]);
  EXPECT_EQ(form.WBSMS->DocumentText(), "Weekly rankings");
  EXPECT_EQ(Shown(12), PictureColour(0, 12, 1));
  EXPECT_EQ(Shown(9), PictureColour(0, 9, 0));
  EXPECT_TRUE(form.statusBar()->isHidden());

  // Unanswered: the browser stays blank and the balloon tells.
  form.SelectPage(12);
  EXPECT_EQ(form.WBSMS->LocationURL(), "about:blank");
  EXPECT_EQ(form.WBSMS->DocumentText(), "");
  ASSERT_EQ(balloons.Shown.size(), 1u);
}

TEST_F(PagesTest, TheRadioPageShowsTheBalloonUntilItLoadsAndThenNeverReloads) {
  FakeFetch({"", "", "<p>On air</p>"});
  const std::string address =
      "http://service.invalid/default.pr_automata.forward.do?nextPage=/RADIOMMS/page/Radion.jsp";
  for (int attempt = 1; attempt <= 2; ++attempt) {
    form.SelectPage(14);
    ASSERT_EQ(balloons.Shown.size(), static_cast<size_t>(attempt));
    EXPECT_EQ(balloons.Shown.back().Title, GetLangString("rsAppName"));
    EXPECT_EQ(balloons.Shown.back().Text, GetLangString("rsNetBreakoffInfo"));
    EXPECT_EQ(balloons.Shown.back().Seconds, 15);
    EXPECT_EQ(form.WebBNetwork->LocationURL(), "");
  }
  form.SelectPage(14);
  EXPECT_EQ(Sheet(), "bsSkinTabSheet1");
  EXPECT_EQ(form.WebBNetwork->LocationURL(), address);
  EXPECT_EQ(form.WebBNetwork->DocumentText(), "On air");
  form.SelectPage(2);
  form.SelectPage(14);
  EXPECT_EQ(fetched, std::vector<std::string>(3, address));
  EXPECT_EQ(balloons.Shown.size(), 2u);
  EXPECT_EQ(form.WebBNetwork->DocumentText(), "On air");
}

TEST_F(PagesTest, WithoutAConnectionAnAnsweredPageStillGivesTheBalloon) {
  RouteTable(dir / "proc/", false);
  FakeFetch({"<p>On air</p>"});
  form.SelectPage(14);
  EXPECT_EQ(balloons.Shown.size(), 1u);
  EXPECT_EQ(form.WebBNetwork->LocationURL(), "");
}

TEST_F(PagesTest, TheSmsPageLogsInFirstOrOpensTheLoginDialog) {
  std::vector<std::string> logins;
  std::vector<std::pair<int, int>> dialogs;
  bool accept = false;
  g_ShellHooks.ServiceLogin = [&](const std::string& nick, const std::string& password) {
    logins.push_back(nick + "/" + password);
    return accept;
  };
  g_PageHooks.ShowLoginDialog = [&](int left, int top) { dialogs.emplace_back(left, top); };
  FakeFetch({"<p>Your messages</p>", "<p>Your messages</p>"});
  g_NickName = "li";
  g_Password = "a&b=c d";
  form.SelectPage(9);
  EXPECT_EQ(logins, std::vector<std::string>{"li/a&b=c d"});
  EXPECT_EQ(dialogs, (std::vector<std::pair<int, int>>{{0, 0}}));
  EXPECT_TRUE(fetched.empty());
  EXPECT_FALSE(g_IsLogin);
  EXPECT_EQ(form.WBSMS->LocationURL(), "about:blank");

  accept = true;
  form.SelectPage(9);
  EXPECT_TRUE(g_IsLogin);
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_EQ(fetched[0], "http://service.invalid/sms/smsLogin.action?nickName=li&Password=a%26b%3Dc%20d");
  EXPECT_EQ(form.WBSMS->DocumentText(), "Your messages");
  form.SelectPage(9);
  EXPECT_EQ(logins.size(), 2u) << "logged in once a run";
  EXPECT_EQ(fetched.size(), 2u);
}

TEST_F(PagesTest, TheSmsPasswordNeverReachesTheLogTheStatusBarOrTheDesktopsBrowser) {
  g_AutoLog = true;
  g_LogFile = dir / "Tandrel.log";
  THttpPeer service;
  service.Page("/sms/smsLogin.action", "<p>Inbox</p>", 500);
  service.Start();
  g_WebURL = "127.0.0.1:" + std::to_string(service.Port());
  g_IsLogin = true;
  g_NickName = "li";
  g_Password = "Secret-7";
  form.SelectPage(9);  // the real fetch, refused by the server
  ASSERT_EQ(service.Requests().size(), 1u);
  EXPECT_NE(service.Requests()[0].Target.find("Secret-7"), std::string::npos);
  ASSERT_EQ(balloons.Shown.size(), 1u);
  EXPECT_EQ(balloons.Shown[0].Text.find("Secret-7"), std::string::npos);
  for (QLabel* panel : form.statusBar()->findChildren<QLabel*>())
    EXPECT_EQ(panel->text().indexOf(QStringLiteral("Secret-7")), -1);
  EXPECT_EQ(form.WBSMS->DocumentText().find("Secret-7"), std::string::npos);
  EXPECT_TRUE(opened.empty());
  if (FileExists(g_LogFile)) EXPECT_EQ(ReadBytes(g_LogFile).find("Secret-7"), std::string::npos);
}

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
  EXPECT_EQ(holidays, 1) << "showing again is no new choice";
  form.hide();
}

// Every entry of the tray menu: the skins menus as they are, the entries of
// the other submenus one by one.
void TrayEntries(const QMenu* menu, std::vector<QAction*>& entries) {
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
  std::vector<const QMenu*> menus;
  for (QAction* a : bar->actions())
    if (a->menu()) menus.push_back(a->menu());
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
  for (QAction* entry : tray)
    if (entry != form.actOpenMainForm)
      EXPECT_TRUE(InMenuBar(form.menuBar(), entry)) << entry->objectName().toStdString();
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
  for (QAction* a : form.menuBar()->actions()) titles.push_back(a->menu()->objectName().toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{"mmFile", "mmWork", "mmSkins", "mmTools", "mmHelp"}));
}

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
  g_PageHooks.ShowCalendarPage = [&] { ++calendar; };
  FrmMain = &form;
  EXPECT_EQ(form.RzPManager->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
  form.FormCreate();
  EXPECT_EQ(g_NavImagePath, g_AppPath + "Res/manage/");
  EXPECT_EQ(calendar, 0);
  form.show();
  EXPECT_EQ(form.RzPManager->currentWidget()->objectName(), QStringLiteral("TabSheet11"));
  EXPECT_EQ(g_CurrentPageNo, g_OpeningPage + 1);
  EXPECT_EQ(calendar, 1);
  form.hide();
  form.show();
  EXPECT_EQ(calendar, 1);
  form.hide();
}

TEST_F(PagesStartTest, TheMenuBarAndThePagesNotesSpeakTheChosenLanguage) {
  for (const char* language : {"Chinese", "English"}) {
    WriteLanguage(dir.Path(), language, ShippedLanguage(language));
  }
  WriteBytes(g_IniFile, "[system]\r\nlanguageFile=Chinese\r\n");
  RecordingFrmMain form;
  FrmMain = &form;
  form.FormCreate();
  const auto* file = form.menuBar()->findChild<QMenu*>(QStringLiteral("mmFile"));
  const auto* note = form.findChild<QLabel*>(QStringLiteral("lblNotYet5"));
  EXPECT_EQ(FromQ(file->title()), "文件(&F)");
  EXPECT_EQ(FromQ(form.N22->text()), "导出提醒记录(&E)...");
  EXPECT_EQ(FromQ(form.actSkin_Find->text()), "皮肤搜索(&F)");
  EXPECT_EQ(FromQ(note->text()), "收视指南暂未提供，敬请期待。");
  EXPECT_EQ(FromQ(form.bsSkinSpeedButton2->text()), "搜索");
  // The greeting lines are there from the start.
  EXPECT_NE(FromQ(form.pnlnow->text()).find("好,今天是"), std::string::npos) << form.pnlnow->text().toStdString();
  EXPECT_NE(FromQ(form.pnlnow2->text()).find(" 农历"), std::string::npos) << form.pnlnow2->text().toStdString();
  form.SelectLanguage("English");
  EXPECT_EQ(file->title(), QStringLiteral("&File"));
  EXPECT_EQ(form.N22->text(), QStringLiteral("&Export Reminders..."));
  EXPECT_EQ(form.actSkin_Find->text(), QStringLiteral("&Find Skin"));
  EXPECT_EQ(note->text(), QStringLiteral("The TV guide is not available yet."));
  EXPECT_EQ(form.bsSkinSpeedButton2->text(), QStringLiteral("Search"));
}

}  // namespace
