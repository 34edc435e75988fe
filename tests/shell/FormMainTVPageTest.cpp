// Page 5, the TV guide, against the fake service with a week of programmes:
// the week and its weekday buttons, the channel boxes, programmes from the
// table or downloaded while the page polls, the wait's end, the rebuild after
// the channel dialog, reminders and the export.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "online/UTVPreference.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/Timer.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "tests/online/TVGuideTestSupport.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

// Counts the times a widget was shown.
class ShowCounter : public QObject {
 public:
  // Installing the filter is all the wiring there is: the counter sees the widget's events from
  // here on, so shows before its construction are not counted.
  explicit ShowCounter(QWidget* Watched) { Watched->installEventFilter(this); }
  int Shows = 0;

 protected:
  // Returning false passes every event on, so the watched widget behaves as it would without the
  // counter. A widget shown and hidden again still leaves its count here, which a later look at
  // isHidden() could not tell.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) ++Shows;
    return false;
  }
};

// The page of a main window on a Wednesday, 2024-05-22 10:00, shown once.
class TVPageTest : public TVServiceTest {
 protected:
  // The form is a member and so already built when this body runs; the clock and resource path set
  // here apply to what it does afterwards, such as ShowTVPage.
  TVPageTest() {
    clock.Set(DT(2024, 5, 22, 10, 0, 0));
    savedResPath_ = g_ResPath;
    g_ResPath = ResourceFile("Res/");
    form.tmrTime->SetEnabled(false);  // the main loop runs when a test calls it
  }
  // This body runs before the form member is destroyed, so the window's destructor already finds
  // the globals null.
  ~TVPageTest() override {
    // The store and lists are the fixture's, not the window's to free.
    g_EventDB = nullptr;
    g_RemindList = nullptr;
    g_RemindItemMgr = g_TodoItemMgr = nullptr;
    g_ResPath = savedResPath_;
  }

  // The captions of a box's buttons, top to bottom.
  static std::vector<std::string> Captions(QScrollArea* Box) {
    std::vector<std::string> captions;
    // The order comes from the layout, because findChildren would give the order of creation
    // instead. Items that are not channel buttons, such as a spacer, fail the cast and are
    // skipped.
    QLayout* layout = Box->widget()->layout();
    for (int i = 0; i < layout->count(); ++i)
      if (auto* button = qobject_cast<TTVButton*>(layout->itemAt(i)->widget()))
        captions.push_back(FromQ(button->text()));
    return captions;
  }
  // Callers use the result at once, so the caption must exist in the box; a missing one is
  // reported as a failure and gives null.
  static TTVButton* Channel(QScrollArea* Box, const std::string& Caption) {
    for (TTVButton* button : Box->widget()->findChildren<TTVButton*>())
      if (FromQ(button->text()) == Caption) return button;
    ADD_FAILURE() << "no button " << Caption;
    return nullptr;
  }
  // Bold, underlined and drawn in FontColour (its underline is).
  static bool DrawnChosen(QAbstractButton* Button, const QColor& FontColour) {
    if (!Button->font().bold() || !Button->font().underline()) return false;
    // grab() renders a widget even when its window is hidden, so this also works in the tests that
    // never call show(). The match is exact: smoothed letter edges blend with the background, but
    // one pure pixel is enough.
    const QImage drawn = Button->grab().toImage();
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x)
        if (drawn.pixelColor(x, y) == FontColour) return true;
    return false;
  }
  // The rows of lvTV as "date time title".
  std::vector<std::string> Listed() {
    std::vector<std::string> rows;
    for (int i = 0; i < form.lvTV->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* row = form.lvTV->topLevelItem(i);
      rows.push_back(FromQ(row->text(2) + " " + row->text(3) + " " + row->text(4)));
    }
    return rows;
  }
  // Object names are compared rather than captions, because a test may change a button's text.
  std::vector<std::string> Checked() {
    std::vector<std::string> names;
    for (QToolButton* button : form.TVWeekdayButtons)
      if (button->isChecked()) names.push_back(FromQ(button->objectName()));
    return names;
  }
  // Until the wait for programmes has ended.
  bool WaitEnds() { return ProcessEventsUntil([this] { return !form.tmrShowTVPro->Enabled(); }); }

  PagedFrmMain form;

 private:
  std::string savedResPath_;
};

// The same week is reached from its middle, its end and its start: Sunday the 26th at 23:00 still
// belongs to the Monday six days earlier, and Monday the 20th at 00:00 is its own week's start.
// Buttons count from 0 for Monday, so button 6 is 20 + 6 = the 26th.
TEST_F(TVPageTest, TheWeekStartsOnMondayAndAWeekdayButtonShowsItsDay) {
  const struct {
    TDateTime today;
    const char* todayWord;
    int button;
    const char* day;
    const char* caption;
  } cases[] = {
      {DT(2024, 5, 22, 10, 0, 0), "周三", 6, "2024-05-26", "2024年05月26日 周日 收视指南"},
      {DT(2024, 5, 26, 23, 0, 0), "周日", 0, "2024-05-20", "2024年05月20日 周一 收视指南"},
      {DT(2024, 5, 20, 0, 0, 0), "周一", 2, "2024-05-22", "2024年05月22日 周三 收视指南"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    // The clock has to move before ComputeTVWeek, which takes today from it and resets the chosen
    // day to today; the click below then moves the day away from it.
    clock.Set(c.today);
    form.ComputeTVWeek();
    EXPECT_EQ(g_TVWeekStart, DT(2024, 5, 20));
    EXPECT_EQ(g_TVDay, FormatDateTime("yyyy-mm-dd", c.today));
    EXPECT_EQ(g_TVWeekday, c.todayWord);
    // A translated caption does not change the day's word.
    form.TVWeekdayButtons[c.button]->setText(QStringLiteral("Day"));
    form.TVWeekdayButtons[c.button]->click();
    EXPECT_EQ(g_TVDay, c.day);
    // TVWeekdayWord counts from 1 while the buttons count from 0, so button 6 asks for word 7, 周日.
    EXPECT_EQ(g_TVWeekday, TVWeekdayWord(c.button + 1));
    EXPECT_EQ(FromQ(form.pnlnow->text()), c.caption);
    EXPECT_EQ(g_TVShownWeekday, TVWeekdayWord(c.button + 1));
    EXPECT_EQ(Checked(), std::vector<std::string>{form.TVWeekdayButtons[c.button]->objectName().toStdString()});
    EXPECT_TRUE(DrawnChosen(form.TVWeekdayButtons[c.button], QColor(0, 0, 255)));
    // The click starts a wait even without a channel. Letting it run out keeps its timer from
    // reaching into the next case.
    ASSERT_TRUE(WaitEnds()) << "no channel: the wait ends at its first poll";
  }
  // Showing the page again draws the caption's weekday pressed.
  form.TVWeekdayButtons[4]->setChecked(true);
  form.ShowTVPage();
  EXPECT_EQ(Checked(), std::vector<std::string>{"btn5"});
  // The clock still stands at the last case, Monday the 20th, so button 0 is today's; being today
  // is not enough to be drawn as chosen.
  EXPECT_FALSE(DrawnChosen(form.TVWeekdayButtons[0], QColor(0, 0, 255)));
}

TEST_F(TVPageTest, TheBoxesListTheChannelsTopDownAndTheExtraOnesLastLineOnTop) {
  // The file must exist before the page is first shown, since that is when the boxes are filled
  // from it.
  WriteBytes(dir / "Channel.txt", "A\r\nB\r\n");
  // Size and visibility matter here: 59 buttons of 22 pixels need 1298, more than a window 600
  // high can hold, and a scroll bar reports itself visible only inside a shown window.
  form.resize(800, 600);
  form.show();
  form.SelectPage(5);
  const std::vector<std::string> satellite = Captions(form.ScrollBox1);
  ASSERT_EQ(satellite.size(), 59u);
  EXPECT_EQ(satellite.front(), "CCTV-1");
  EXPECT_EQ(satellite[12], "CCTV-新闻");
  EXPECT_EQ(satellite.back(), "CETV-2");
  EXPECT_EQ(Captions(form.ScrollBox2), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(form.RzPTV->currentIndex(), 0);
  EXPECT_EQ(g_TVDay, "2024-05-22");
  // Each 22 pixels high, one below the other, in a box that scrolls.
  ASSERT_TRUE(ProcessEventsUntil([this] { return form.ScrollBox1->widget()->height() == 59 * 22; }));
  const QList<TTVButton*> buttons = form.ScrollBox1->widget()->findChildren<TTVButton*>();
  for (TTVButton* button : buttons) {
    EXPECT_EQ(button->height(), 22);
    // A multiple of 22 means no margin or spacing crept in: the buttons sit at 0, 22, 44 and so
    // on.
    EXPECT_EQ(button->y() % 22, 0);
  }
  EXPECT_TRUE(form.ScrollBox1->verticalScrollBar()->isVisible());
  form.hide();

  // Showing it again builds nothing anew, clears the choice and the list.
  Channel(form.ScrollBox1, "CCTV-1")->click();
  ASSERT_TRUE(WaitEnds());
  EXPECT_FALSE(Listed().empty());
  form.SelectPage(5);
  // Boxes filled a second time without being emptied would hold 118 buttons.
  EXPECT_EQ(Captions(form.ScrollBox1).size(), 59u);
  EXPECT_EQ(g_TVChannel, "");
  EXPECT_TRUE(Listed().empty());
  EXPECT_FALSE(DrawnChosen(Channel(form.ScrollBox1, "CCTV-1"), QColor(255, 0, 0)));
}

TEST_F(TVPageTest, AChannelInTheTableFillsTheListAtOnceWithoutARequest) {
  // The later programme is stored first and a Friday one is added, so the expected list proves
  // both the sorting by time and the filter by day.
  StoreRows("CCTV-1", {{"2024-05-22 19:38:00", "焦点访谈"}, {"2024-05-22 19:00:00", "新闻联播"},
                       {"2024-05-24 19:00:00", "周五新闻"}});
  form.ShowTVPage();
  Channel(form.ScrollBox1, "CCTV-1")->click();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"2024-05-22 19:00:00 新闻联播", "2024-05-22 19:38:00 焦点访谈"}));
  EXPECT_FALSE(form.pnlShowPlan->isVisible());
  EXPECT_FALSE(form.tmrShowTVPro->Enabled());
  // A request that was only queued by the click gets its chance to reach the service before the
  // log is checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(service.Requests().empty());

  // A weekday first, then the channel: the weekday's day.
  form.ShowTVPage();
  form.TVWeekdayButtons[4]->click();
  ASSERT_TRUE(WaitEnds());
  // Clearing the log after the weekday's own wait leaves only what the channel click causes.
  service.ClearLog();
  Channel(form.ScrollBox1, "CCTV-1")->click();
  EXPECT_EQ(Listed(), std::vector<std::string>{"2024-05-24 19:00:00 周五新闻"});
  QCoreApplication::processEvents();
  EXPECT_TRUE(service.Requests().empty());
}

TEST_F(TVPageTest, AChannelOfNoRowsIsDownloadedWhileThePagePolls) {
  form.resize(800, 600);
  form.SelectPage(5);
  Channel(form.ScrollBox1, "湖南卫视")->click();
  // isHidden() tells the panel's own state; isVisible() would also depend on the window, which
  // this test does not show.
  EXPECT_FALSE(form.pnlShowPlan->isHidden());
  EXPECT_EQ(FromQ(form.lblShowDown->text()), "正在打开>>湖南卫视");
  EXPECT_TRUE(DrawnChosen(Channel(form.ScrollBox1, "湖南卫视"), QColor(255, 0, 0)));
  EXPECT_FALSE(DrawnChosen(Channel(form.ScrollBox1, "CCTV-1"), QColor(255, 0, 0)));
  ASSERT_TRUE(WaitEnds());
  EXPECT_EQ(Listed(), (std::vector<std::string>{"2024-05-22 08:00:00 动画大放映", "2024-05-22 12:00:00 湖南新闻",
                                                "2024-05-22 19:30:00 新闻大求真", "2024-05-22 20:10:00 金鹰独播剧场"}));
  EXPECT_TRUE(form.pnlShowPlan->isHidden());
  // Polling must not ask again: however many polls the wait took, the service saw one query.
  EXPECT_EQ(service.Requests(kQueryPrograms).size(), 1u);
  EXPECT_EQ(form.lvTV->topLevelItem(0)->textAlignment(3) & Qt::AlignRight, Qt::AlignRight);
}

TEST_F(TVPageTest, AChannelWithNothingSaysSoBrieflyAndLeavesTheListEmpty) {
  form.resize(800, 600);
  // A child gets its show event only when its window is visible too, so without this the counter
  // would stay at 0.
  form.show();
  form.SelectPage(5);
  const ShowCounter shows(form.txtNoProgram);
  Channel(form.ScrollBox1, "CCTV-9")->click();
  ASSERT_TRUE(WaitEnds());
  EXPECT_EQ(FromQ(form.txtNoProgram->text()), "暂无[CCTV-9]电视节目");
  EXPECT_EQ(shows.Shows, 1);
  EXPECT_TRUE(form.txtNoProgram->isHidden());
  EXPECT_TRUE(form.pnlShowPlan->isHidden());
  EXPECT_TRUE(Listed().empty());
  // The fetch counts as failed here, unlike an answer that is well formed but lists no programmes,
  // which leaves the flag true.
  EXPECT_FALSE(g_TVFetchOK);
  form.hide();
}

// The service answers a channel without programmes: the page polls until
// its give-up, at the latest 5 seconds after the first poll.
TEST_F(TVPageTest, TheWaitEndsAtTheLatestFiveSecondsAfterItsFirstPoll) {
  service.Answer(kQueryPrograms, "<channel><programs/></channel>");
  form.SelectPage(5);
  Channel(form.ScrollBox1, "CCTV-1")->click();
  // The first poll starts tmrCloseWait, so its being enabled marks the moment from which the
  // give-up is counted.
  ASSERT_TRUE(ProcessEventsUntil([this] { return form.tmrCloseWait->Enabled(); })) << "the first poll";
  ASSERT_EQ(service.Requests(kQueryPrograms).size(), 1u);
  EXPECT_TRUE(g_TVFetchOK);
  // The clock's 10:00:00 is a 5-second boundary: the give-up comes at 10:00:05.
  for (int second = 1; second <= 4; ++second) {
    // The clock moves before the tick, because the ticker's timers judge by the clock's time.
    // Seconds 1 to 4 are no multiple of 5, so nothing fires until the fifth step below.
    clock.StepSeconds(1);
    vcl::TSecondTicker::Instance().Tick();
    form.tmrShowTVPro->OnTimer();  // polls do not restart the count
    EXPECT_TRUE(form.tmrShowTVPro->Enabled()) << second;
    EXPECT_FALSE(form.pnlShowPlan->isHidden()) << second;
  }
  clock.StepSeconds(1);
  vcl::TSecondTicker::Instance().Tick();
  EXPECT_FALSE(form.tmrShowTVPro->Enabled());
  EXPECT_TRUE(form.pnlShowPlan->isHidden());
  EXPECT_FALSE(form.tmrCloseWait->Enabled());
  EXPECT_TRUE(Listed().empty());
}

TEST_F(TVPageTest, TheChannelDialogsNewChannelGetsItsButton) {
  WriteBytes(dir / "Channel.txt", "A\r\nB\r\n");
  form.SelectPage(5);
  // The click on BtnTVSetup does not return while the modal dialog is open, so the work inside the
  // dialog is queued first and runs in the dialog's own event loop.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TFrmTVPreference*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->RzPageControl1->currentIndex(), 0);
    dialog->edtNew->setText(QStringLiteral("C"));
    dialog->actAddExecute();
    dialog->btnOK->click();
  });
  form.BtnTVSetup->click();
  // Accepting the dialog only sets the flag and starts the timer; the boxes are rebuilt on the
  // timer's tick, made by hand below.
  EXPECT_TRUE(form.tmrTV->Enabled());
  EXPECT_TRUE(g_TVChannelsChanged);
  form.tmrTV->OnTimer();
  // The new channel is the last one in the list and therefore comes out on top.
  EXPECT_EQ(Captions(form.ScrollBox2), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(Captions(form.ScrollBox1).size(), 59u);
  EXPECT_FALSE(g_TVChannelsChanged);
  EXPECT_FALSE(form.tmrTV->Enabled());

  // A tick without a change does nothing and keeps ticking.
  form.tmrTV->SetEnabled(true);
  // The file now holds one channel but the flag is not set, so the box keeps its three buttons:
  // the flag decides on a rebuild, not the file's content.
  WriteBytes(dir / "Channel.txt", "D\r\n");
  form.tmrTVTimer();
  EXPECT_EQ(Captions(form.ScrollBox2).size(), 3u);
  EXPECT_TRUE(form.tmrTV->Enabled());
  form.tmrTV->SetEnabled(false);
}

// The choice goes by caption, so the twin in the other box is marked as well, although only one
// was clicked.
TEST_F(TVPageTest, AChannelInBothBoxesIsChosenInBothWithOneDownload) {
  WriteBytes(dir / "Channel.txt", "CCTV-1\r\n");
  form.SelectPage(5);
  Channel(form.ScrollBox2, "CCTV-1")->click();
  EXPECT_TRUE(DrawnChosen(Channel(form.ScrollBox1, "CCTV-1"), QColor(255, 0, 0)));
  EXPECT_TRUE(DrawnChosen(Channel(form.ScrollBox2, "CCTV-1"), QColor(255, 0, 0)));
  ASSERT_TRUE(WaitEnds());
  EXPECT_EQ(service.Requests(kQueryPrograms).size(), 1u);
  EXPECT_EQ(Listed().size(), 5u);
}

TEST_F(TVPageTest, ThreeSelectedProgrammesBecomeThreeReminders) {
  StoreRows("CCTV-1", {{"2024-05-22 07:00:00", "朝闻天下"}, {"2024-05-22 12:00:00", "新闻30分"},
                       {"2024-05-22 19:00:00", "新闻联播"}, {"2024-05-22 19:38:00", "焦点访谈"}});
  form.SelectPage(5);
  Channel(form.ScrollBox1, "CCTV-1")->click();
  ASSERT_EQ(form.lvTV->topLevelItemCount(), 4);
  // Rows are selected out of order and row 1 is left out; the reminders must still come in list
  // order and without 新闻30分.
  for (int row : {3, 0, 2}) form.lvTV->topLevelItem(row)->setSelected(true);
  form.actAddRemind->trigger();
  ASSERT_EQ(g_EventDB->RemindCount(), 3);
  const std::pair<const char*, TDateTime> expected[] = {{"朝闻天下[CCTV-1]", DT(2024, 5, 22, 7, 0, 0)},
                                                        {"新闻联播[CCTV-1]", DT(2024, 5, 22, 19, 0, 0)},
                                                        {"焦点访谈[CCTV-1]", DT(2024, 5, 22, 19, 38, 0)}};
  for (int i = 0; i < 3; ++i) {
    TRemindRec r;
    g_EventDB->GetRemindByIndex(i, r);
    EXPECT_EQ(r.Caption, expected[i].first);
    EXPECT_EQ(r.StartTime, expected[i].second);
    EXPECT_EQ(r.RecurringType, srkNone);
    // A reminder ends at the midnight after its programme, whatever the hour it starts.
    EXPECT_EQ(r.EndTime, DT(2024, 5, 23));
  }
  // The 07:00 programme counts too, although the clock already shows 10:00.
  EXPECT_EQ(pending.Count(), 3) << "all three are today's";
}

TEST_F(TVPageTest, TheListIsExportedAsItShows) {
  StoreRows("CCTV-1", {{"2024-05-22 19:00:00", "新闻联播"}});
  const auto savedDefault = g_DefaultApplicationFor;
  const auto savedAsk = g_AskSaveFileName;
  // Both hooks are global, so they are replaced only for this test and put back at its end. The
  // checks in between are EXPECTs, which do not leave the test early and skip the restoring.
  g_DefaultApplicationFor = [](const std::string&) { return std::string(); };
  g_AskSaveFileName = [this](const TSaveDialogRequest&) { return dir / "tv.txt"; };
  form.SelectPage(5);
  Channel(form.ScrollBox1, "CCTV-1")->click();
  form.d1->trigger();
  // The line break stands before each row, so the file ends without one.
  EXPECT_EQ(ReadBytes(dir / "tv.txt"), "_________time___program___\r\n___CCTV-1___2024-05-22___19:00:00___新闻联播");
  g_DefaultApplicationFor = savedDefault;
  g_AskSaveFileName = savedAsk;
}

TEST_F(TVPageTest, TheWeekFollowsTheDayChange) {
  // The main loop compares the clock with these two, so they must hold Wednesday before the clock
  // jumps, or no day change would be noticed.
  g_TodayDate = Date();
  g_CurDate = Now();
  form.ShowTVPage();
  // One second into the next Monday changes the day and the week together; a step to Thursday
  // would have left the week's start at the 20th.
  clock.Set(DT(2024, 5, 27, 0, 0, 1));
  form.tmrTimeTimer();
  EXPECT_EQ(g_TVDay, "2024-05-27");
  EXPECT_EQ(g_TVWeekday, "周一");
  EXPECT_EQ(g_TVWeekStart, DT(2024, 5, 27));
}

}  // namespace
