// The main window's page buttons: the icons below the skins icon laid out from
// the key through the lists, the opening page, and the skins page taking over
// when the page shown loses its icon.
#include <gtest/gtest.h>

#include <QStackedWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/rtl/System.h"
#include "shell/PubLib.h"
#include "shell/uPageButtons.h"
#include "tests/shell/PageButtonsTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/FlatImage.h"

namespace {

// The pages of the icons below sm1 that are shown, from the top; each must
// stand 42 pixels below the one before, from 0.
std::vector<int> ShownOrder(const TFrmMain& form) {
  std::vector<std::pair<int, int>> shown;  // top, page
  for (int n = 2; n <= PageCount; ++n)
    if (!form.NavIcons[n - 1]->isHidden()) shown.push_back({form.NavIcons[n - 1]->y(), n});
  std::sort(shown.begin(), shown.end());
  std::vector<int> pages;
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].first, int(i) * 42) << "page " << shown[i].second;
    EXPECT_EQ(form.NavIcons[shown[i].second - 1]->x(), 8);
    pages.push_back(shown[i].second);
  }
  return pages;
}

const std::vector<int> kBuiltInOrder = {11, 2, 3, 4, 9, 6, 10, 13, 5, 12, 7, 8, 14};

class MainPageButtonsTest : public testing::Test {
 protected:
  // The pages' on-show steps are not under test.
  void SetUp() override { g_PageHooks = {}; }
  void TearDown() override { ResetPubLibVariables(); }

  TPageButtonState state;
  PagedFrmMain form;
};

TEST_F(MainPageButtonsTest, TheKeyDecidesWhichIconsStandWhereAndTheOpeningPage) {
  struct Case {
    const char* name;
    std::string key;
    std::vector<int> order;
    int opening;
  };
  const std::vector<Case> cases = {
      {"default", "1;1;1;1;1;1;1;1;1;1;1;1;1;", kBuiltInOrder, 10},
      {"calendar off", "0;1;1;1;1;1;1;1;1;1;1;1;1;", {2, 3, 4, 9, 6, 10, 13, 5, 12, 7, 8, 14}, 1},
      {"two flags", "1;0;", {11, 3, 4, 9, 6, 10, 13, 5, 12, 7, 8, 14}, 10},
      {"two flags, no last ';'", "1;0", kBuiltInOrder, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.SetKey(c.key);
    g_OpeningPage = 10;
    LoadMainFormButtons();
    form.ApplyMainFormButtons();
    EXPECT_EQ(ShownOrder(form), c.order);
    EXPECT_EQ(g_OpeningPage, c.opening);
    EXPECT_EQ(g_NavVisibleCount, int(c.order.size()));
    EXPECT_EQ(form.NavIcons[0]->y(), 4) << "sm1 is not touched";
  }
}

TEST_F(MainPageButtonsTest, WithEveryEntryHiddenNoIconStandsAndTheOpeningPageStays) {
  state.SetKey("0;0;0;0;0;0;0;0;0;0;0;0;0;");
  g_OpeningPage = 5;
  LoadMainFormButtons();
  form.ApplyMainFormButtons();
  EXPECT_TRUE(ShownOrder(form).empty());
  EXPECT_EQ(g_OpeningPage, 5);
  EXPECT_EQ(g_NavVisibleCount, 0);
  EXPECT_FALSE(form.NavIcons[0]->isHidden());
}

TEST_F(MainPageButtonsTest, HidingThePageShownSwitchesToTheSkinsPage) {
  LoadMainFormButtons();
  form.SelectPage(3);
  state.SetKey("1;1;0;");  // the task list's entry
  LoadMainFormButtons();
  form.ApplyMainFormButtons();
  EXPECT_EQ(form.RzPManager->currentIndex(), 0);
  EXPECT_EQ(g_CurrentPageNo, 1);
  // Hiding another page than the one shown leaves it.
  form.SelectPage(2);
  state.SetKey("1;1;0;0;");
  LoadMainFormButtons();
  form.ApplyMainFormButtons();
  EXPECT_EQ(g_CurrentPageNo, 2);
}

TEST_F(MainPageButtonsTest, TheMainWindowsCreationLaysTheIconsOutAndItsFirstShowingOpensTheFirstEntrysPage) {
  const TOfflineMachine machine(state.dir / "proc/");
  g_AppPath = state.dir.Path();
  setenv("LANG", "en_US.UTF-8", 1);
  SetCommandLine(0, nullptr);
  state.SetKey("0;1;");
  RecordingFrmMain created;  // its pages come with the creation
  created.FormCreate();
  EXPECT_EQ(ShownOrder(created), (std::vector<int>{2, 3, 4, 9, 6, 10, 13, 5, 12, 7, 8, 14}));
  EXPECT_EQ(g_OpeningPage, 1);
  EXPECT_EQ(created.StartupSteps.back(), "page buttons");
  // The first showing opens the first shown entry's page.
  created.show();
  EXPECT_EQ(g_CurrentPageNo, 2);
  EXPECT_EQ(created.RzPManager->currentIndex(), 1);
  created.hide();
}

}  // namespace
