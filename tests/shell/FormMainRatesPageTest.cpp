// Page 13, the rates, against local portals serving the fixture pages: each
// tab's pages and lists, the pop-up's refresh, pages that fail or answer too
// late, and the balloon of the industry tab.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "online/uWebService.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "shell/uRatePages.h"
#include "tests/HttpPeer.h"
#include "tests/RecordingBalloons.h"
#include "tests/TestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

using namespace std::chrono_literals;

// Reads the page whole as raw bytes, so the portal serves the fixture in whatever encoding it is
// stored in.
std::string Fixture(const std::string& Name) { return ReadBytes(TestDataFile("rates/" + Name)); }

// Points both portal addresses at one local server, so a single request log shows the order of the
// fetches across all tabs. The form is built before the constructor body changes the addresses, so
// these tests count on it reading them when a tab loads, not when it is created.
class RatesPageTest : public testing::Test {
 protected:
  RatesPageTest() {
    // Builds a handler that owns a copy of its page but reaches the failing flag through the
    // fixture. A test can therefore turn a working portal into a failing one between two loads
    // without registering anything again.
    const auto answer = [this](const std::string& Body) {
      return [this, Body](const httplib::Request&, httplib::Response& Res) {
        if (failing) {
          Res.status = 500;
          return;
        }
        Res.set_content(Body, "text/html");
      };
    };
    // Both markets share one path, so the choice is made by the query: t=sa gets the Shenzhen page
    // and everything else the Shanghai one. The sort parameters f and o do not change the answer,
    // which is why the tests compare the request targets and not just the rows.
    const auto stock = answer(Fixture("stock-sh.html")), stockSz = answer(Fixture("stock-sz.html"));
    portal.Server().Get("/list/stock.php", [stock, stockSz](const httplib::Request& Req, httplib::Response& Res) {
      (Req.get_param_value("t") == "sa" ? stockSz : stock)(Req, Res);
    });
    portal.Server().Get("/list/forex.php", answer(Fixture("forex.html")));
    portal.Server().Get("/data_stat/market_stat/hyrzf.php", answer(Fixture("industry.html")));
    portal.Start();
    g_FinancePortalURL = g_IndustryPortalURL = portal.Url("");
  }
  // The addresses are globals that outlive the fixture, so they go back to their former values
  // before the next test.
  ~RatesPageTest() override {
    g_FinancePortalURL = savedFinance_;
    g_IndustryPortalURL = savedIndustry_;
  }

  // The targets of the requests from the First on.
  std::vector<std::string> TargetsFrom(size_t First) {
    std::vector<std::string> targets;
    for (const THttpPeer::TRequest& request : portal.Requests()) targets.push_back(request.Target);
    // The clamp keeps the start inside the list: with 7 requests and First = 10 the result is
    // empty, where an unclamped iterator would run past the end.
    return {targets.begin() + static_cast<std::ptrdiff_t>(std::min(First, targets.size())), targets.end()};
  }
  static std::vector<std::string> Captions(const QTreeWidget* List) {
    std::vector<std::string> captions;
    for (int c = 0; c < List->columnCount(); ++c) captions.push_back(FromQ(List->headerItem()->text(c)));
    return captions;
  }
  // The row must exist, since topLevelItem gives null past the last one. Check the row count
  // before reading a cell.
  static std::string Cell(const QTreeWidget* List, int Row, int Column) {
    return FromQ(List->topLevelItem(Row)->text(Column));
  }

  // Declared before the form and so destroyed after it: the server is still there while the form
  // goes away.
  THttpPeer portal;
  // Atomic because the test thread sets it while the server's handlers read it on their own
  // threads.
  std::atomic<bool> failing{false};
  PagedFrmMain form;
  TRecordingBalloons balloons;  // after the form, which installs itself

 private:
  // Member initializers run before the constructor body, so these hold the addresses from before
  // the redirection.
  const std::string savedFinance_ = g_FinancePortalURL, savedIndustry_ = g_IndustryPortalURL;
};

TEST_F(RatesPageTest, ThePageHoldsFiveTabsOfListsWithTheirCaptionsAndPopUp) {
  ASSERT_EQ(form.RzPRate->count(), 5);
  const char* const sheets[] = {"Tsincrease", "TsDecrease", "Tsbusiness", "Tsbest", "TabSheet14"};
  const char* const tabs[] = {"Top Gainers", "Top Losers", "Top Turnover", "Industry Gainers",
                              "Commodities and Exchange Rates"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(form.RzPRate->widget(i)->objectName().toStdString(), sheets[i]);
    EXPECT_EQ(FromQ(form.RzPRate->tabText(i)), tabs[i]);
  }
  const struct {
    const char* label;
    vcl::TListView* list;
    const char* caption;
  } lists[] = {{"lblStockIclu", form.LVStockIclu, "Shanghai: top gainers"},
               {"lblStockIcShen", form.LVStockIcShen, "Shenzhen: top gainers"},
               {"lblStockDeLu", form.LVStockDeLu, "Shanghai: top losers"},
               {"lblStockDeShen", form.LVStockDeShen, "Shenzhen: top losers"},
               {"lblbusinessLu", form.LvbusinessLu, "Shanghai: top turnover"},
               {"lblbusinessShen", form.LvbusinessShen, "Shenzhen: top turnover"}};
  for (const auto& l : lists) {
    // The labels have no member in the form, so they are looked up by object name anywhere below
    // the tab control.
    const auto* label = form.RzPRate->findChild<QLabel*>(QLatin1String(l.label));
    ASSERT_NE(label, nullptr) << l.label;
    EXPECT_EQ(FromQ(label->text()), l.caption);
    EXPECT_EQ(label->parentWidget(), l.list->parentWidget()) << "the label heads its list";
    // Two levels up from the list: its parent is the pane it shares with the label, and the pane's
    // parent is the splitter.
    EXPECT_NE(qobject_cast<QSplitter*>(l.list->parentWidget()->parentWidget()), nullptr);
  }
  for (vcl::TListView* list : form.RateLists()) {
    EXPECT_EQ(list->columnCount(), 0) << "the pages bring the columns";
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(list->contextMenuPolicy(), Qt::CustomContextMenu);
  }
  EXPECT_EQ(form.PMRate->actions(), QList<QAction*>{form.s1});
  EXPECT_EQ(FromQ(form.s1->text()), "&Refresh Now");
  EXPECT_TRUE(portal.Requests().empty()) << "nothing loads before the page shows";
}

TEST_F(RatesPageTest, EachTabLoadsItsPagesIntoItsLists) {
  form.RzPRate->setCurrentIndex(2);  // a tab change loads that tab
  // Loading is finished when setCurrentIndex returns, so the two requests of tab 2 are already
  // logged and fall before this mark.
  const size_t before = portal.Requests().size();
  // Starting from tab 2 makes this call both go back to tab 0 and load it. If the tab change and
  // the page change each started a load, four targets would follow instead of two.
  form.SelectPage(13);
  EXPECT_EQ(form.RzPRate->currentIndex(), 0);
  EXPECT_EQ(TargetsFrom(before), (std::vector<std::string>{"/list/stock.php?t=ha", "/list/stock.php?t=sa"}))
      << "the first tab, once";
  EXPECT_EQ(Captions(form.LVStockIclu).size(), 11u);
  EXPECT_EQ(Captions(form.LVStockIclu)[4], "涨跌幅");
  EXPECT_EQ(form.LVStockIclu->columnWidth(4), 80);
  ASSERT_EQ(form.LVStockIclu->topLevelItemCount(), 5);
  EXPECT_EQ(Cell(form.LVStockIclu, 0, 1), "贵州茅台");
  EXPECT_EQ(Cell(form.LVStockIclu, 0, 10), "54.12亿");
  // The Shenzhen fixture has 3 rows and the Shanghai one 5, so swapped lists would show up in the
  // counts alone.
  ASSERT_EQ(form.LVStockIcShen->topLevelItemCount(), 3);
  EXPECT_EQ(Cell(form.LVStockIcShen, 0, 1), "五粮液");

  // One row for each remaining tab. A null second list marks a tab that is filled from a single
  // page.
  const struct {
    int tab;
    std::vector<std::string> targets;
    vcl::TListView *first, *second;
    int rows;
  } tabs[] = {{1,
               {"/list/stock.php?t=ha&f=chg_pct&o=asc", "/list/stock.php?t=sa&f=chg_pct&o=asc"},
               form.LVStockDeLu,
               form.LVStockDeShen,
               5},
              {2,
               {"/list/stock.php?t=ha&f=amount&o=desc", "/list/stock.php?t=sa&f=amount&o=desc"},
               form.LvbusinessLu,
               form.LvbusinessShen,
               5},
              {3, {"/data_stat/market_stat/hyrzf.php"}, form.LVbest, nullptr, 30},
              {4, {"/list/forex.php"}, form.LVFeq, nullptr, 12}};
  // Each step moves to a different tab, which matters because Qt signals a tab change only when
  // the index really changes. The loop ends on tab 4, and the refresh below relies on that.
  for (const auto& t : tabs) {
    SCOPED_TRACE(t.tab);
    const size_t from = portal.Requests().size();
    form.RzPRate->setCurrentIndex(t.tab);
    EXPECT_EQ(TargetsFrom(from), t.targets);
    EXPECT_EQ(t.first->topLevelItemCount(), t.rows);
    if (t.second) {
      EXPECT_EQ(t.second->topLevelItemCount(), 3);
    }
  }
  EXPECT_EQ(Captions(form.LVbest),
            (std::vector<std::string>{"排名", "行业名称", "公司家数", "领涨股票", "平均涨幅", "领涨股价"}));
  EXPECT_EQ(Cell(form.LVbest, 0, 4), "+5.10%");
  EXPECT_EQ(Cell(form.LVFeq, 11, 0), "NG");
  EXPECT_TRUE(balloons.Shown.empty());

  // The pop-up's refresh loads the tab shown again.
  const size_t from = portal.Requests().size();
  form.s1->trigger();
  EXPECT_EQ(TargetsFrom(from), std::vector<std::string>{"/list/forex.php"});
  // Still 12 and not 24: a refresh replaces the rows instead of adding to them.
  EXPECT_EQ(form.LVFeq->topLevelItemCount(), 12);
}

TEST_F(RatesPageTest, APageThatFailsEmptiesTheFirstListKeepsTheSecondAndOnlyTheIndustryTabSaysSo) {
  // The good pages are loaded first, so that the lists have rows which a failure could remove or
  // keep.
  form.SelectPage(13);
  form.RzPRate->setCurrentIndex(3);
  ASSERT_EQ(form.LVbest->topLevelItemCount(), 30);
  form.RzPRate->setCurrentIndex(0);
  ASSERT_EQ(form.LVStockIcShen->topLevelItemCount(), 3);
  failing = true;
  form.s1->trigger();
  // The first list loses its columns along with its rows, back to the state before any load.
  EXPECT_EQ(form.LVStockIclu->columnCount(), 0);
  EXPECT_EQ(form.LVStockIclu->topLevelItemCount(), 0);
  EXPECT_EQ(form.LVStockIcShen->topLevelItemCount(), 3) << "a second page that did not load changes nothing";
  EXPECT_EQ(Captions(form.LVStockIcShen).size(), 11u);
  form.RzPRate->setCurrentIndex(4);
  EXPECT_EQ(form.LVFeq->topLevelItemCount(), 0);
  EXPECT_TRUE(balloons.Shown.empty());
  form.RzPRate->setCurrentIndex(3);
  // The stock and exchange rate failures before this added no balloon, so the single one belongs
  // to the industry tab. The check has to stop the test, because the next lines index into the
  // list.
  ASSERT_EQ(balloons.Shown.size(), 1u);
  EXPECT_EQ(balloons.Shown[0].Title, GetLangString("rsAppName"));
  EXPECT_EQ(balloons.Shown[0].Text, GetLangString("rsNetBreakoffInfo"));
  EXPECT_EQ(balloons.Shown[0].Seconds, 15);
  EXPECT_EQ(form.LVbest->topLevelItemCount(), 30) << "the industry list keeps its rows";
}

TEST_F(RatesPageTest, APortalThatDoesNotAnswerInTimeGivesAnEmptyListAndTheWindowGoesOn) {
  // A second server of its own, so its request log holds just the three fetches made here.
  THttpPeer slow;
  slow.HeldPage("/list/stock.php", Fixture("stock-sh.html"));
  slow.HeldPage("/data_stat/market_stat/hyrzf.php", Fixture("industry.html"));
  slow.Start();
  g_FinancePortalURL = g_IndustryPortalURL = slow.Url("");
  // Three fetches at 300 ms each come to about 0.9 s, which leaves a wide margin below the 5 s
  // checked later, even on a slow machine.
  const auto savedLimit = std::exchange(g_ServiceTimeLimit, 300ms);
  const auto start = std::chrono::steady_clock::now();
  form.SelectPage(13);
  form.RzPRate->setCurrentIndex(3);
  const auto took = std::chrono::steady_clock::now() - start;
  // Restored before the checks, so the short limit cannot leak into other tests.
  g_ServiceTimeLimit = savedLimit;
  EXPECT_LT(took, 5s) << "each of the three fetches ends at the limit";
  // Two stock pages for the first tab and one industry page. The second stock page is still asked
  // for after the first has timed out.
  EXPECT_EQ(slow.Requests().size(), 3u);
  EXPECT_EQ(form.LVStockIclu->topLevelItemCount(), 0);
  // Empty because this list never had rows in this test; a failed industry page leaves the list as
  // it was.
  EXPECT_EQ(form.LVbest->topLevelItemCount(), 0);
  // Three fetches fail but one balloon appears, since the two stock pages fail silently.
  EXPECT_EQ(balloons.Shown.size(), 1u);
}

}  // namespace
