// The main window's frame around its pages: the greeting lines on a set
// clock, the progress gauge's place, the web search against a local engine,
// the arrow panel, and the advertisement area fetched from a local server
// while the event loop runs. The network's state comes from a fixture route
// table; the desktop's opener is recorded.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "events/uXml.h"
#include "panels/FormSidebar.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/WebView.h"
#include "platform/win/Shell.h"
#include "platform/win/SystemRoots.h"
#include "shell/MainSettings.h"
#include "panels/FormSidebar.h"
#include "shell/PubLib.h"
#include "tests/HttpPeer.h"
#include "tests/RecordingBalloons.h"
#include "tests/TestSupport.h"
#include "tests/events/EventsTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wk_Calendar.h"

namespace {

using namespace std::chrono_literals;

// The window is a member and so already exists when SetUp installs the clock, folders and route
// table; tests see these take effect on calls made afterwards. It is held by pointer so that a
// test can destroy it early and measure how long that takes.
class LookTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPubLibVariables();
    ResetSettingVariables();
    InstallClock(&clock);
    g_AppPath = dir.Path();
    g_ResPath = dir / "Res/";
    ForceDirectories(g_ResPath + "manage");
    RouteTable(dir / "proc/", true);
    win::SetProcRoot(dir / "proc/");
    // The function keeps a pointer to this fixture, so TearDown has to remove it before the
    // fixture is gone. Answering true tells the program that the page was opened, and no real
    // browser starts.
    win::InstallShellOpener([this](const std::string& target) {
      opened.push_back(target);
      return true;
    });
  }
  // Runs before the members are destroyed, so the clock and the opener are uninstalled while the
  // objects they refer to still exist.
  void TearDown() override {
    win::InstallShellOpener(nullptr);
    win::SetProcRoot("");
    InstallClock(nullptr);
    g_WebURL = savedWebURL_;
    g_SearchEngineURL = savedEngine_;
    ResetPubLibVariables();
    ResetSettingVariables();
  }

  std::string Greeting() {
    std::string text;
    form->GreetingText(0, text);
    return text;
  }
  bool ShowsPage(TFrmMain& f) { return f.pnlAdvertisement->currentWidget() == f.WebAdvertisement; }

  TempDir dir;
  TFakeClock clock{DT(2026, 12, 16, 11, 30, 0)};  // a Wednesday
  std::vector<std::string> opened;
  std::unique_ptr<PagedFrmMain> form = std::make_unique<PagedFrmMain>();

 private:
  const std::string savedWebURL_ = g_WebURL, savedEngine_ = g_SearchEngineURL;
};

// Each period is tested at its first and last minute: morning to 9:59, AM to 11:59, PM to 18:59,
// night from 19:00. The date part stays in Chinese for every language.
TEST_F(LookTest, TheGreetingFollowsTheHourInEachLanguage) {
  struct Case {
    int hour, minute;
    const char *chinese, *english;
  };
  const Case cases[] = {
      {0, 0, "早上好,", "Good Morning,"}, {9, 59, "早上好,", "Good Morning,"}, {10, 0, "上午好,", "Good AM,"},
      {11, 30, "上午好,", "Good AM,"},    {11, 59, "上午好,", "Good AM,"},     {12, 0, "下午好,", "Good PM,"},
      {18, 59, "下午好,", "Good PM,"},    {19, 0, "晚上好,", "Good night,"},   {23, 59, "晚上好,", "Good night,"}};
  // Both Chinese languages take the Chinese words; any other the English ones.
  const std::pair<const char*, bool> languages[] = {
      {"chinese", true}, {"chinese traditional", true}, {"english", false}, {"deutsch", false}};
  for (const auto& [language, chinese] : languages)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language) + " " + std::to_string(c.hour) + ":" + std::to_string(c.minute));
      g_LangName = language;
      // The window is not rebuilt between cases: language and clock are read anew whenever the
      // text is made.
      clock.Set(DT(2026, 12, 16, c.hour, c.minute, 0));
      EXPECT_EQ(Greeting(), std::string(chinese ? c.chinese : c.english) + "今天是2026年12月16日 周三");
    }
}

TEST_F(LookTest, AtHalfPastElevenTheEnglishGreetingIsGoodAM) {
  g_LangName = "english";
  form->ShowGreetings();
  EXPECT_EQ(FromQ(form->pnlnow->text()).rfind("Good AM,", 0), 0u) << form->pnlnow->text().toStdString();
}

TEST_F(LookTest, TheWeekdayWordFollowsTheDate) {
  g_LangName = "chinese";
  // The index is the number of days after Sunday, which matches the loop because 13 December 2026
  // is a Sunday.
  const char* words[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
  for (int i = 0; i < 7; ++i) {
    clock.Set(DT(2026, 12, 13 + i, 8, 0, 0));  // from a Sunday
    EXPECT_EQ(Greeting(), std::string("早上好,今天是2026年12月") + std::to_string(13 + i) + "日 " + words[i]);
  }
}

// This line follows the day chosen in the calendar and not the clock, which stands in 2026 here.
// 11 February 2024 is the second day of the lunar year that began on the 10th.
TEST_F(LookTest, TheSecondLineNamesTheCalendarsDayWithItsLunarYear) {
  const TDateTime day = DT(2024, 2, 11);
  form->wkCal->SetCalDate(day);
  std::string text;
  form->GreetingText(1, text);
  EXPECT_EQ(text, FormatDateTime("dddddd dddd", day) + " 农历甲辰年(龙) 正月初二");
  form->ShowGreetings();
  EXPECT_EQ(FromQ(form->pnlnow2->text()), text);
}

// The timer's handler is called directly, once in the last second of the old day and once at
// midnight, so the test needs no waiting.
TEST_F(LookTest, AtADayChangeTheGreetingShowsTheNewDay) {
  g_LangName = "chinese";
  g_EventDB = new TEventDB(dir / "data.dat");
  clock.Set(DT(2026, 12, 16, 23, 59, 59));
  // Taken from the installed clock, so the program's stored day agrees with the day the greeting
  // shows before the change.
  g_TodayDate = Date();
  g_CurDate = Now();
  form->ShowGreetings();
  EXPECT_EQ(FromQ(form->pnlnow->text()), "晚上好,今天是2026年12月16日 周三");
  form->tmrTimeTimer();
  clock.Set(DT(2026, 12, 17, 0, 0, 0));
  form->tmrTimeTimer();
  EXPECT_EQ(FromQ(form->pnlnow->text()), "早上好,今天是2026年12月17日 周四");
}

// The difference is halved and rounded toward zero. A width of 201 gives (201 - 300) / 2 = -49,
// where halving each side first would give 100 - 150 = -50. The height 601 gives 583 / 2 = 291.
TEST_F(LookTest, TheGaugeIsCentredByTruncatedHalvesAndStartsEmpty) {
  struct Case {
    int width, height, left, top;
  };
  form->ProgressBar->resize(300, 18);
  for (const Case& c :
       {Case{800, 600, 250, 291}, Case{801, 601, 250, 291}, Case{200, 100, -50, 41}, Case{201, 101, -49, 41}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    form->setFixedSize(c.width, c.height);
    // A range and a value left over from an earlier run, so the checks show that the gauge is
    // really reset.
    form->ProgressBar->setRange(0, 10);
    form->ProgressBar->setValue(7);
    form->InitProgressGauge(40);
    EXPECT_EQ(form->ProgressBar->pos(), QPoint(c.left, c.top));
    EXPECT_EQ(form->ProgressBar->minimum(), 0);
    EXPECT_EQ(form->ProgressBar->maximum(), 40);
    EXPECT_EQ(form->ProgressBar->value(), 0);
  }
}

// Blank text and the untouched placeholder both lead to the engine's start page; anything else is
// trimmed and sent as a query.
TEST_F(LookTest, TheWebSearchShowsTheEnginesPageForTheTextOrItsStartPage) {
  THttpPeer engine;
  engine.Page("/s", "<p>Results</p>");
  engine.Page("/index.php", "<p>Start</p>");
  engine.Start();
  g_SearchEngineURL = "http://127.0.0.1:" + std::to_string(engine.Port());
  struct Case {
    const char* typed;
    const char* target;
    const char* shown;
  };
  // The query goes as GBK bytes, every one but the unreserved percent-encoded.
  for (const Case& c :
       {Case{" 天气 a&b=c ", "/s?tn=tekoni_dg&wd=%CC%EC%C6%F8%20a%26b%3Dc", "Results"},
        Case{"搜索网页...", "/index.php?tn=tekoni_dg", "Start"}, Case{"   ", "/index.php?tn=tekoni_dg", "Start"}}) {
    SCOPED_TRACE(c.typed);
    // Goes back to the reminder page first, so that each case has to switch to the result page
    // itself.
    form->SelectPage(2);
    form->bsSkinURLEdit1->setText(ToQ(c.typed));
    // Counted per case because the engine's list grows over the loop; exactly one more shows that
    // a search asks once.
    const size_t before = engine.Requests().size();
    form->bsSkinSpeedButton2->click();
    EXPECT_EQ(form->RzPManager->currentIndex(), 8);
    EXPECT_EQ(g_CurrentPageNo, 9);
    EXPECT_TRUE(form->statusBar()->isHidden());
    ASSERT_TRUE(vcl::WaitUntil([&] { return form->WBSMS->LocationURL() == g_SearchEngineURL + c.target; }, 10s));
    ASSERT_EQ(engine.Requests().size(), before + 1);
    // In the first case the outer spaces are gone, 天气 has become CC EC C6 F8, and the inner space,
    // & and = are encoded as 20, 26 and 3D, so the typed & cannot start a new parameter.
    EXPECT_EQ(engine.Requests().back().Target, c.target);
    EXPECT_EQ(form->WBSMS->DocumentText(), c.shown);
  }
  // Enter in the box searches too.
  form->bsSkinURLEdit1->setText(QStringLiteral("x"));
  // Raises the signal directly; no key press or input focus is needed.
  QMetaObject::invokeMethod(form->bsSkinURLEdit1, "returnPressed");
  ASSERT_TRUE(
      vcl::WaitUntil([&] { return form->WBSMS->LocationURL() == g_SearchEngineURL + "/s?tn=tekoni_dg&wd=x"; }, 10s));
  EXPECT_EQ(engine.Requests().back().Target, "/s?tn=tekoni_dg&wd=x");
  EXPECT_TRUE(opened.empty()) << "the desktop's browser is never asked";
}

// The engine holds its answer until Release, which gives the test a stable moment in which the
// search is under way.
TEST_F(LookTest, ASlowEngineNeverHoldsTheEventLoopAndThePageStaysBlankMeanwhile) {
  THttpPeer engine;
  engine.HeldPage("/s", "<p>Late results</p>");
  engine.Start();
  g_SearchEngineURL = "http://127.0.0.1:" + std::to_string(engine.Port());
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(5);
  form->bsSkinURLEdit1->setText(ToQ("日历"));
  form->WebSearch();
  EXPECT_EQ(form->WBSMS->LocationURL(), "about:blank");
  // Both conditions together show that the loop kept running while the request was already with
  // the engine.
  EXPECT_TRUE(vcl::WaitUntil([&] { return ticks >= 10 && engine.Requests().size() == 1; }, 5s));
  const std::string target = "/s?tn=tekoni_dg&wd=%C8%D5%C0%FA";
  EXPECT_EQ(engine.Requests().back().Target, target);
  EXPECT_EQ(form->WBSMS->LocationURL(), "about:blank");
  EXPECT_EQ(form->WBSMS->DocumentText(), "");
  engine.Release();
  ASSERT_TRUE(vcl::WaitUntil([&] { return form->WBSMS->DocumentText() == "Late results"; }, 10s));
  EXPECT_EQ(form->WBSMS->LocationURL(), g_SearchEngineURL + target);
}

// Two engines, so that the older search can be answered after the newer one and their requests are
// counted apart.
TEST_F(LookTest, OfTwoSearchesInARowOnlyTheSecondsPageShows) {
  THttpPeer slow, quick;
  slow.HeldPage("/s", "<p>Old results</p>");
  quick.Page("/s", "<p>New results</p>");
  slow.Start();
  quick.Start();
  g_SearchEngineURL = "http://127.0.0.1:" + std::to_string(slow.Port());
  form->bsSkinURLEdit1->setText(QStringLiteral("old"));
  form->WebSearch();
  // Without this wait the second search might replace the first before it was ever sent, and there
  // would be no late answer to ignore.
  ASSERT_TRUE(slow.WaitForRequests(1));
  g_SearchEngineURL = "http://127.0.0.1:" + std::to_string(quick.Port());
  form->bsSkinURLEdit1->setText(QStringLiteral("new"));
  form->WebSearch();
  ASSERT_TRUE(vcl::WaitUntil([&] { return form->WBSMS->DocumentText() == "New results"; }, 10s));
  // The first engine answers now; its page never replaces the second's.
  slow.Release();
  // A wait that is meant to run out: the old page gets 1.5 seconds to appear, and any change of
  // the text ends it early and fails the test.
  EXPECT_FALSE(vcl::WaitUntil([&] { return form->WBSMS->DocumentText() != "New results"; }, 1500ms));
  EXPECT_EQ(form->WBSMS->LocationURL(), g_SearchEngineURL + "/s?tn=tekoni_dg&wd=new");
  EXPECT_EQ(quick.Requests().size(), 1u);
}

// The address changes from about:blank even when there is nothing to show, which is how the test
// knows that the fetch has ended.
TEST_F(LookTest, AnEmptyAnswerOrAFailingEngineLeavesTheResultPageBlank) {
  THttpPeer engine;
  engine.Page("/s", "");
  engine.Page("/index.php", "<p>Gone</p>", 500);
  engine.Start();
  g_SearchEngineURL = "http://127.0.0.1:" + std::to_string(engine.Port());
  // "x" asks for /s, which answers with no content; the empty text asks for /index.php, which
  // answers with status 500. The body sent with the error must not be shown.
  for (const char* typed : {"x", ""}) {
    SCOPED_TRACE(typed);
    form->bsSkinURLEdit1->setText(QString::fromLatin1(typed));
    const size_t before = engine.Requests().size();
    form->WebSearch();
    ASSERT_TRUE(vcl::WaitUntil([&] { return form->WBSMS->LocationURL() != "about:blank"; }, 10s));
    EXPECT_EQ(engine.Requests().size(), before + 1);
    EXPECT_EQ(form->WBSMS->DocumentText(), "");
  }
}

TEST_F(LookTest, AnEngineThatPassesTheTimeLimitLeavesTheResultPageBlank) {
  THttpPeer engine;
  engine.HeldPage("/s", "<p>Too late</p>");
  engine.Start();
  g_SearchEngineURL = "http://127.0.0.1:" + std::to_string(engine.Port());
  const auto savedLimit = std::exchange(g_HTTPTimeLimit, 300ms);
  form->bsSkinURLEdit1->setText(QStringLiteral("x"));
  form->WebSearch();
  // The result is kept and asserted two lines later, because a failed ASSERT returns at once and
  // would leave the short time limit in place for later tests.
  const bool answered = vcl::WaitUntil([&] { return form->WBSMS->LocationURL() != "about:blank"; }, 5s);
  g_HTTPTimeLimit = savedLimit;
  ASSERT_TRUE(answered);
  EXPECT_EQ(form->WBSMS->LocationURL(), g_SearchEngineURL + "/s?tn=tekoni_dg&wd=x");
  EXPECT_EQ(form->WBSMS->DocumentText(), "");
}

// Covers a fetch in progress and one already replaced by a newer search; the window has to finish
// with both before it is gone.
TEST_F(LookTest, AWindowThatGoesBeforeTheEngineAnswersGivesItsFetchesUp) {
  THttpPeer engine;
  engine.HeldPage("/s", "<p>Too late</p>");  // held for 10 s
  engine.Start();
  g_SearchEngineURL = "http://127.0.0.1:" + std::to_string(engine.Port());
  form->bsSkinURLEdit1->setText(QStringLiteral("a"));
  form->WebSearch();
  ASSERT_TRUE(engine.WaitForRequests(1));
  form->bsSkinURLEdit1->setText(QStringLiteral("b"));
  form->WebSearch();  // the first fetch is told to stop and may still be ending
  ASSERT_TRUE(engine.WaitForRequests(2));
  const auto start = std::chrono::steady_clock::now();
  form.reset();  // both fetches are cancelled and joined; no answer arrives
  // The limit is half of the 10 seconds for which the pages are held, so a window that waited for
  // the answers would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// The result page still opens but stays blank, and the address is not passed on to the desktop
// either.
TEST_F(LookTest, AnEngineAddressThatIsNoWebAddressOpensNothing) {
  for (const char* engine : {"file:///etc", "javascript:alert(1)//", "ftp://127.0.0.1:9"}) {
    SCOPED_TRACE(engine);
    g_SearchEngineURL = engine;
    form->bsSkinURLEdit1->setText(QStringLiteral("x"));
    form->WebSearch();
    EXPECT_EQ(form->RzPManager->currentIndex(), 8);
    EXPECT_EQ(form->WBSMS->LocationURL(), "about:blank");
    EXPECT_EQ(form->WBSMS->DocumentText(), "");
  }
  EXPECT_TRUE(opened.empty());
}

// The expected height is computed from the buttons, not given as a number, because it depends on
// the font in use.
TEST_F(LookTest, TheArrowPanelIsAsHighAsItsTwoButtonsStacked) {
  QWidget* panel = form->bsSkinSpeedButton1->parentWidget();
  // Two conditions: the panel is as high as both buttons together, and the lower button starts
  // where the upper one ends. Heights alone would not notice a gap or an overlap.
  auto fits = [&] {
    return panel->height() == form->bsSkinSpeedButton1->height() + form->bsSkinSpeedButton3->height() &&
           form->bsSkinSpeedButton3->y() == form->bsSkinSpeedButton1->y() + form->bsSkinSpeedButton1->height();
  };
  form->resize(900, 600);
  form->show();
  EXPECT_TRUE(fits());
  // A larger font, as a window skin may bring: fitted again.
  QFont font = form->bsSkinSpeedButton1->font();
  font.setPointSizeF(font.pointSizeF() * 2);
  form->bsSkinSpeedButton1->setFont(font);
  form->bsSkinSpeedButton3->setFont(font);
  form->FitNavArrows();
  // The new sizes may need some passes of the event loop, so the test waits up to two seconds and
  // then checks once more to report the result.
  ProcessEventsUntil([&] { return fits(); }, 2000);
  EXPECT_TRUE(fits());
  // Guards against an empty success: with all heights at 0 the conditions above would hold too.
  EXPECT_GT(panel->height(), 0);
  form->hide();
}

// The colour the box draws its text in, the window skin's style sheet and
// its own taken into account.
QColor TextColour(QLineEdit* Edit) {
  // A style sheet reaches the widget's palette when the widget is polished, which otherwise may
  // not happen until it is shown.
  Edit->ensurePolished();
  return Edit->palette().color(QPalette::Text);
}

// Delivers the event straight to the object and returns when it has been handled. The window need
// not be visible or active, so the test does not depend on the desktop's focus.
void Send(QObject* Receiver, QEvent::Type Type) {
  QFocusEvent event(Type);
  QApplication::sendEvent(Receiver, &event);
}

// The placeholder is real text in the box, so it has to be removed on entering and put back on
// leaving. The whole cycle runs without and with a skin's style sheet, since a sheet could
// override the two colours.
TEST_F(LookTest, TheSearchBoxHoldsItsPlaceholderInSilverWhileBlank) {
  const QColor silver(0xC0, 0xC0, 0xC0), black(Qt::black);
  // Under a window skin, whose style sheet gives edits a colour of their own, too.
  for (const char* skin : {"", "QLineEdit { color: #204060; }"}) {
    SCOPED_TRACE(skin);
    qApp->setStyleSheet(QLatin1String(skin));
    // A window of its own, built after the sheet is set; the fixture's window was made before it.
    auto window = std::make_unique<PagedFrmMain>();
    QLineEdit* box = window->bsSkinURLEdit1;
    EXPECT_EQ(FromQ(box->text()), "搜索网页...");
    EXPECT_EQ(TextColour(box), silver);
    // Entering takes the placeholder away and writes in black.
    for (const char* shown : {"搜索网页...", " 搜索网页... "}) {
      SCOPED_TRACE(shown);
      box->setText(ToQ(shown));
      Send(box, QEvent::FocusIn);
      EXPECT_EQ(FromQ(box->text()), "");
      EXPECT_EQ(TextColour(box), black);
      // Leaving with text keeps it; entering again keeps it too.
      box->setText(ToQ("天气"));
      Send(box, QEvent::FocusOut);
      Send(box, QEvent::FocusIn);
      EXPECT_EQ(FromQ(box->text()), "天气");
      EXPECT_EQ(TextColour(box), black);
      // Leaving it blank brings the placeholder back in silver.
      box->setText(QStringLiteral("   "));
      Send(box, QEvent::FocusOut);
      EXPECT_EQ(FromQ(box->text()), "搜索网页...");
      EXPECT_EQ(TextColour(box), silver);
    }
  }
  // The sheet belongs to the application, so it would stay in force for later tests.
  qApp->setStyleSheet(QString());
}

// The reminder is added straight to the store, so the page can show it only if the focus event
// reads the store again.
TEST_F(LookTest, EnteringTheSearchBoxRefillsTheReminderOrTaskPageShown) {
  g_EventDB = new TEventDB(dir / "data.dat");
  TRemindRec remind = MakeRemind(srkNone, 1, DT(2026, 12, 20, 9, 0), "Dentist");
  ASSERT_GT(g_EventDB->AddRemind(remind), 0);
  auto* counted = form->statusBar()->findChild<QLabel*>(QStringLiteral("bsSkinStatusPanel2"));
  struct Case {
    int sheet;
    const char* count;
  };
  // Reminders count one row, tasks none; another page is left alone.
  for (const Case& c : {Case{1, "1"}, Case{2, "0"}, Case{4, "stale"}}) {
    SCOPED_TRACE(c.sheet);
    // Changes the sheet directly and not through SelectPage, so a refill cannot come from the page
    // switch.
    form->RzPManager->setCurrentIndex(c.sheet);
    // A text that the program does not write: if it is still there afterwards, the status was not
    // touched, which is what sheet 4 expects.
    counted->setText(QStringLiteral("stale"));
    Send(form->bsSkinURLEdit1, QEvent::FocusIn);
    EXPECT_EQ(FromQ(counted->text()), c.count);
    if (c.sheet == 1) {
      EXPECT_EQ(form->lvRemind->RowCount(), 1);
    }
  }
}

TEST_F(LookTest, TheSearchBarSwitchShowsTheBarWhileChecked) {
  QAction* item = form->search_baidu;
  EXPECT_TRUE(form->menuBar()->findChild<QMenu*>(QStringLiteral("mmTools"))->actions().contains(item));
  EXPECT_TRUE(item->isChecked());
  EXPECT_FALSE(form->bsSkinScrollBox1->isHidden());
  for (bool checked : {false, true, false}) {
    item->trigger();
    EXPECT_EQ(item->isChecked(), checked);
    // isHidden gives the bar's own state. isVisible would be false in either case, because the
    // window is not shown in this test.
    EXPECT_EQ(form->bsSkinScrollBox1->isHidden(), !checked);
  }
}

// The menu item is invisible but still works when triggered. The side bar is created on the first
// trigger, even though that one switches it off, and it has to be freed at the end of the test.
TEST_F(LookTest, TheSideBarSwitchIsCheckedAndHiddenAndShowsAndHidesTheSideBar) {
  QAction* item = form->c1;
  EXPECT_TRUE(form->menuBar()->findChild<QMenu*>(QStringLiteral("mmTools"))->actions().contains(item));
  EXPECT_TRUE(item->isChecked());
  EXPECT_FALSE(item->isVisible()) << "until the side bar comes";
  item->trigger();
  EXPECT_FALSE(item->isChecked());
  ASSERT_NE(g_Sidebar, nullptr) << "made by its first use";
  EXPECT_FALSE(g_Sidebar->isVisible());
  item->trigger();
  EXPECT_TRUE(g_Sidebar->isVisible());
  EXPECT_TRUE(g_SidebarShown);
  item->trigger();
  EXPECT_FALSE(g_Sidebar->isVisible());
  EXPECT_FALSE(g_SidebarShown);
  FreeSidebar();
}

TEST_F(LookTest, TheLaunchersOpenTheMakersPagesInTheDesktopsBrowser) {
  g_WebURL = "127.0.0.1:8642";
  // The fixture does not save this address, so the test keeps it and puts it back at the end.
  const std::string savedSkinSite = std::exchange(g_SkinSiteURL, "http://skins.example:81");
  const struct {
    QAction* action;
    const char* address;
  } cases[] = {{form->actSendeCard, "http://127.0.0.1:8642/ECARD/page/ecard.jsp"},
               {form->actMenology, "http://127.0.0.1:8642/Fiche/page/menology.jsp"},
               {form->actDownSkinList, "http://skins.example:81/SKIN/page/skinList.jsp"},
               {form->actScreenSearchWap, "http://127.0.0.1:8642/SCREENS/page/screenSearchWap.jsp"},
               {form->actTekoniScreenLight, "http://127.0.0.1:8642/images/imageIndex.action?sortid=1"},
               {form->actFullTekoniMoney, "http://127.0.0.1:8642/COIN/page/index.jsp"}};
  const QList<QAction*> work = form->menuBar()->findChild<QMenu*>(QStringLiteral("mmWork"))->actions();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_TRUE(work.contains(c.action));
    opened.clear();
    c.action->trigger();
    EXPECT_EQ(opened, std::vector<std::string>{c.address});
  }
  // A click on the advertisement's picture opens the service's home page.
  opened.clear();
  // The release of the left button is enough to count as a click; no press is sent before it.
  QMouseEvent click(QEvent::MouseButtonRelease, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton, Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(form->ImgAdvertisement, &click);
  EXPECT_EQ(opened, std::vector<std::string>{"http://127.0.0.1:8642"});
  // Addresses that are no web address open nothing.
  g_WebURL = "";
  g_SkinSiteURL = "javascript:alert(1)//";
  for (const auto& c : cases) c.action->trigger();
  QApplication::sendEvent(form->ImgAdvertisement, &click);
  // The list was not cleared after the picture's click, so 1 means that none of the seven attempts
  // since then added anything.
  EXPECT_EQ(opened.size(), 1u);
  g_SkinSiteURL = savedSkinSite;
}

class AdvertisementTest : public LookTest {
 protected:
  // The base comes first: it sets the resource path and creates the folder into which the picture
  // is copied.
  void SetUp() override {
    LookTest::SetUp();
    CopyFile(ResourceFile("Res/manage/Advertisement.gif"), g_ResPath + "manage/Advertisement.gif", false);
  }
  // The page is registered before the server starts, and the port is read after the start. The
  // program picks the address up from the global when it loads the advertisement, so this has to
  // run before that.
  void Serve(const std::string& page) {
    peer.Page("/VELLORA/page/ad.jsp", page);
    peer.Start();
    g_WebURL = "127.0.0.1:" + std::to_string(peer.Port());
  }
  // Looks at the loaded picture too, since the picture's label can be the current widget while it
  // is empty.
  bool ShowsPicture(TFrmMain& f) {
    return f.pnlAdvertisement->currentWidget() == f.ImgAdvertisement && !f.ImgAdvertisement->pixmap().isNull();
  }
  THttpPeer peer;
};

// The outcome of the first fetch is kept by the window, so a reload can restore the view without
// the network.
TEST_F(AdvertisementTest, AnAnsweredPageShowsInTheViewAndAReloadFetchesNothing) {
  Serve("<p>Spring <a href=\"/offer\">offer</a></p>");
  form->LoadAdvertisement();
  EXPECT_TRUE(ShowsPicture(*form)) << "the picture until the answer comes";
  ASSERT_TRUE(vcl::WaitUntil([&] { return ShowsPage(*form); }, 10s));
  EXPECT_TRUE(form->AdvertisementAnswered());
  EXPECT_TRUE(form->AdvertisementOnline());
  EXPECT_EQ(form->WebAdvertisement->LocationURL(), "http://" + g_WebURL + "/VELLORA/page/ad.jsp");
  EXPECT_EQ(Trim(form->WebAdvertisement->DocumentText()), "Spring offer");

  // After a skin change: the stored outcome, whatever the network does now.
  RouteTable(dir / "proc/", false);
  form->ReloadAdvertisement();
  EXPECT_TRUE(ShowsPage(*form));
  EXPECT_EQ(Trim(form->WebAdvertisement->DocumentText()), "Spring offer");
  EXPECT_EQ(peer.Requests().size(), 1u);
}

// Being online and having an answer are two separate results: an empty page leaves the first true
// and the second false, and the picture stays in both situations.
TEST_F(AdvertisementTest, AnEmptyAnswerOrNoConnectionShowsThePicture) {
  Serve("");
  form->LoadAdvertisement();
  ASSERT_TRUE(peer.WaitForRequests(1));
  ASSERT_TRUE(vcl::WaitUntil([&] { return form->AdvertisementOnline(); }, 10s));
  EXPECT_FALSE(form->AdvertisementAnswered());
  EXPECT_TRUE(ShowsPicture(*form));
  EXPECT_EQ(form->ImgAdvertisement->pixmap().size(), QSize(440, 56));
  EXPECT_EQ(form->WebAdvertisement->LocationURL(), "about:blank");

  // Offline: nothing is asked, the picture stays.
  RouteTable(dir / "proc/", false);
  // A new load, unlike a reload, does look at the network again, so the online state drops back to
  // false. The request count below shows that the server was not asked.
  form->LoadAdvertisement();
  EXPECT_FALSE(form->AdvertisementOnline());
  EXPECT_TRUE(ShowsPicture(*form));
  form->ReloadAdvertisement();
  EXPECT_TRUE(ShowsPicture(*form));
  EXPECT_EQ(peer.Requests().size(), 1u);

  // A missing picture leaves the area empty.
  DeleteFile(g_ResPath + "manage/Advertisement.gif");
  form->ReloadAdvertisement();
  // The area stays on the picture's label and does not switch to the web view; there is just
  // nothing in it.
  EXPECT_EQ(form->pnlAdvertisement->currentWidget(), form->ImgAdvertisement);
  EXPECT_TRUE(form->ImgAdvertisement->pixmap().isNull());
}

TEST_F(AdvertisementTest, AnOversizedPageIsNotTaken) {
  // 2 << 20 is 2,097,152 characters. The server was reached, so the online state is true, but a
  // page of this size counts as not answered.
  Serve("<p>" + std::string(2 << 20, 'x') + "</p>");
  form->LoadAdvertisement();
  ASSERT_TRUE(vcl::WaitUntil([&] { return form->AdvertisementOnline(); }, 10s));
  EXPECT_FALSE(form->AdvertisementAnswered());
  EXPECT_TRUE(ShowsPicture(*form));
}

// Loading returns at once with the picture in place, and the page replaces it when the held answer
// is released. The page is registered here and not through Serve, because Serve answers without
// holding.
TEST_F(AdvertisementTest, ASlowServerNeverHoldsTheEventLoop) {
  peer.HeldPage("/VELLORA/page/ad.jsp", "<p>Late news</p>");
  peer.Start();
  g_WebURL = "127.0.0.1:" + std::to_string(peer.Port());
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(5);
  form->LoadAdvertisement();
  EXPECT_TRUE(ShowsPicture(*form));
  // The page is held back, and meanwhile the timer keeps ticking.
  EXPECT_TRUE(vcl::WaitUntil([&] { return ticks >= 10 && peer.Requests().size() == 1; }, 5s));
  EXPECT_TRUE(ShowsPicture(*form));
  peer.Release();
  EXPECT_TRUE(vcl::WaitUntil([&] { return ShowsPage(*form); }, 10s));
  EXPECT_EQ(form->WebAdvertisement->DocumentText(), "Late news");
}

TEST_F(AdvertisementTest, AWindowThatGoesBeforeTheAnswerGivesItsFetchUp) {
  peer.HeldPage("/VELLORA/page/ad.jsp", "<p>Too late</p>");  // held for 10 s
  peer.Start();
  g_WebURL = "127.0.0.1:" + std::to_string(peer.Port());
  form->LoadAdvertisement();
  // The request has to be with the server before the window goes; otherwise there might be no
  // fetch under way to give up.
  ASSERT_TRUE(peer.WaitForRequests(1));
  const auto start = std::chrono::steady_clock::now();
  form.reset();  // the fetch is cancelled and joined; its answer never arrives
  // Well under the 10 seconds of the held answer, so waiting for it to arrive would fail the test.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(AdvertisementTest, OnlyWebLinksOfThePageOpen) {
  Serve("<p><a href=\"/offer?id=3\">a</a></p>");
  form->LoadAdvertisement();
  ASSERT_TRUE(vcl::WaitUntil([&] { return ShowsPage(*form); }, 10s));
  // The links are raised as signals on the view's inner browser, so the page itself needs to
  // contain just one of them.
  auto* browser = form->WebAdvertisement->findChild<QTextBrowser*>();
  ASSERT_NE(browser, nullptr);
  for (const char* link : {"/offer?id=3", "https://shop.example/x", "javascript:alert(1)", "file:///etc/passwd",
                           "mailto:a@b.example", "tandrel:run"})
    emit browser->anchorClicked(QUrl(QString::fromLatin1(link)));
  // The relative link is completed with the page's own host, the https link passes unchanged, and
  // the other four schemes are dropped without reaching the opener.
  EXPECT_EQ(opened, (std::vector<std::string>{"http://" + g_WebURL + "/offer?id=3", "https://shop.example/x"}));
}

}  // namespace
