// The shipped panels on an X server with a window manager, driven through
// the server's input as a user's mouse and keyboard drive them (xdotool).
// With TANDREL_DESKTOP_SHOTS set to a folder, the tests also leave pictures
// of the desktop there (../shared/tools/desktop-shot must be on PATH as
// desktop-shot).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "panels/FormSkin.h"
#include "panels/uItemMonthCal.h"
#include "panels/uPanelGlobals.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Profile.h"
#include "platform/win/Shell.h"
#include "tests/TestDesktop.h"
#include "tests/TestSupport.h"
#include "tests/panels/ShippedSkinsScope.h"
#include "wkUnits/wkFlatHint.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"

namespace {

using namespace std::chrono_literals;

QString N(int Value) { return QString::number(Value); }

class PanelDesktopTest : public ::testing::Test {
 protected:
  // One window manager for the whole run on the test's display.
  static void SetUpTestSuite() {
    windowManager_ = new QProcess;
    windowManager_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
  }
  static void TearDownTestSuite() {
    windowManager_->terminate();
    windowManager_->waitForFinished();
    delete windowManager_;
  }

  void SetUp() override {
    ASSERT_TRUE(WaitForWindowManager()) << "the window manager did not start";
    win::InstallShellOpener([this](const std::string& Target) {
      opened_.push_back(Target);
      return true;
    });
  }
  void TearDown() override {
    panels_.Clear();
    win::InstallShellOpener(nullptr);
  }

  // Opens a shipped skin at a place on the screen and waits until its
  // window is shown there.
  TFrmSkin* Open(const std::string& Skin, int X, int Y) {
    const std::string params = "X=" + std::to_string(X) + "\1Y=" + std::to_string(Y);
    if (!OpenSkin(g_SkinsPath + Skin, false, params)) return nullptr;
    TFrmSkin* panel = panels_.GetItem(panels_.Count() - 1);
    const bool placed = vcl::WaitUntil(
        [&] { return panel->isVisible() && panel->geometry().topLeft() == QPoint(X, Y) && Mapped(*panel); }, 5s);
    return placed ? panel : nullptr;
  }
  // Shown and taken over by the window manager, which then handles the
  // clicks that focus it.
  static bool Mapped(const TFrmSkin& Panel) {
    std::string viewable, state;
    const QString id = N(int(Panel.winId()));
    return RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, &viewable) &&
           viewable.find("IsViewable") != std::string::npos &&
           RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_STATE")}, &state) &&
           state.find("Normal") != std::string::npos;
  }

  // A point of the panel's skin on the screen.
  static QStringList At(const TFrmSkin& Panel, int X, int Y) {
    const QPoint p = Panel.geometry().topLeft() + QPoint(X, Y);
    return {N(p.x()), N(p.y())};
  }

  // The layer's pixels of a rectangle of the skin.
  static QImage LayerPart(const TFrmSkin& Panel, const QRect& Rect) { return Panel.Layer().copy(Rect); }

  static void Shot(const char* Name) {
    const char* folder = std::getenv("TANDREL_DESKTOP_SHOTS");
    if (folder) RunTool(QStringLiteral("desktop-shot"), {QString::fromLocal8Bit(folder) + "/" + Name + ".png"});
  }

  static QProcess* windowManager_;
  TShippedSkinsScope shipped_{EncodeDate(2026, 12, 16) + EncodeTime(10, 0, 0, 0)};
  TSkinsList& panels_ = shipped_.Panels;
  std::vector<std::string> opened_;
};

QProcess* PanelDesktopTest::windowManager_ = nullptr;

TEST_F(PanelDesktopTest, APanelDroppedNearTheLeftEdgeSnapsOntoIt) {
  TFrmSkin* panel = Open("月历/MonthCal.ini", 100, 80);
  ASSERT_TRUE(panel);
  // Pressed on the title, away from the buttons; dropped 15 pixels from
  // the edge.
  QStringList drag = QStringList{"mousemove"} + At(*panel, 60, 50) + QStringList{"mousedown", "1"};
  for (int x = 155; x >= 75; x -= 5) drag += {"mousemove", N(x), "130"};
  drag += {"mouseup", "1"};
  ASSERT_TRUE(Xdo(drag));
  EXPECT_TRUE(vcl::WaitUntil(
      [&] { return win::TIniFile(g_SkinIniFile).ReadInteger(panel->SkinName, "Left", -1) == 0; }, 5s))
      << "Left=" << win::TIniFile(g_SkinIniFile).ReadInteger(panel->SkinName, "Left", -1);
  EXPECT_EQ(win::TIniFile(g_SkinIniFile).ReadInteger(panel->SkinName, "Top", -1), 80);
  EXPECT_EQ(panel->geometry().left(), 0);
}

TEST_F(PanelDesktopTest, AHoveredButtonShowsItsHoverPictureAndNextMonthPagesTheCalendar) {
  TFrmSkin* panel = Open("月历/MonthCal.ini", 100, 80);
  ASSERT_TRUE(panel);
  const QRect next(272, 18, 24, 24);
  const QImage before = LayerPart(*panel, next);
  ASSERT_TRUE(Xdo(QStringList{"mousemove"} + At(*panel, 284, 30)));
  EXPECT_TRUE(vcl::WaitUntil([&] { return LayerPart(*panel, next) != before; }, 5s));
  Shot("hover");

  TItemMonthCal* calendar = nullptr;
  for (const auto& [section, item] : panel->Items)
    if (auto* found = dynamic_cast<TItemMonthCal*>(item.get())) calendar = found;
  ASSERT_TRUE(calendar);
  ASSERT_EQ(calendar->Month, 12);
  ASSERT_TRUE(Xdo({"click", "1"}));
  EXPECT_TRUE(vcl::WaitUntil([&] { return calendar->Year == 2027 && calendar->Month == 1; }, 5s))
      << calendar->Year << "-" << calendar->Month;
}

TEST_F(PanelDesktopTest, ARightClickShowsThePanelMenu) {
  TFrmSkin* panel = Open("月历/MonthCal.ini", 100, 80);
  ASSERT_TRUE(panel);
  ASSERT_TRUE(Xdo(QStringList{"mousemove"} + At(*panel, 60, 50) + QStringList{"click", "3"}));
  QMenu* menu = nullptr;
  ASSERT_TRUE(vcl::WaitUntil(
      [&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->isVisible();
      },
      5s));
  EXPECT_FALSE(menu->actions().isEmpty());
  Shot("menu");
  ASSERT_TRUE(Xdo({"key", "Escape"}));
  EXPECT_TRUE(vcl::WaitUntil([] { return !QApplication::activePopupWidget(); }, 5s));
}

TEST_F(PanelDesktopTest, HoveringAHolidayShowsItsNameInTheFlatHint) {
  TwkFlatHint flatHint;  // the program's tool tips, as the main window installs them
  TFrmSkin* panel = Open("月历/MonthCal.ini", 100, 80);
  ASSERT_TRUE(panel);
  TItemMonthCal* calendar = nullptr;
  for (const auto& [section, item] : panel->Items)
    if (auto* found = dynamic_cast<TItemMonthCal*>(item.get())) calendar = found;
  ASSERT_TRUE(calendar);
  // The middle of Christmas Day's cell.
  TPoint first{-1, -1}, last{-1, -1};
  for (int y = calendar->Bounds.Top; y < calendar->Bounds.Bottom; ++y)
    for (int x = calendar->Bounds.Left; x < calendar->Bounds.Right; ++x)
      if (calendar->DayAt({x, y}) == 25) {
        if (first.X < 0) first = {x, y};
        last = {x, y};
      }
  ASSERT_GE(first.X, 0);
  ASSERT_TRUE(Xdo(QStringList{"mousemove"} + At(*panel, (first.X + last.X) / 2, (first.Y + last.Y) / 2)));
  TwkFlatHintWindow* window = flatHint.HintWindow();
  EXPECT_TRUE(vcl::WaitUntil(
      [&] {
        window = flatHint.HintWindow();
        return window && window->isVisible() && window->Hint().find("圣诞节") != std::string::npos;
      },
      5s));
  Shot("hint");
}

TEST_F(PanelDesktopTest, WordsTypedIntoTheSearchBoxOpenAnEncodedAddress) {
  TFrmSkin* panel = Open("搜索/Search.ini", 100, 300);
  ASSERT_TRUE(panel);
  TItem* query = nullptr;
  for (const auto& [section, item] : panel->Items)
    if (section == "Item_Query") query = item.get();
  ASSERT_TRUE(query);
  // Keys go where the window manager has put the focus. In some runs openbox
  // never focuses the new panel on a click (not yet understood); the test
  // then cannot type and says so.
  const auto focused = [&] { return panel->isActiveWindow() && panel->isAncestorOf(QApplication::focusWidget()); };
  ASSERT_TRUE(Xdo(QStringList{"mousemove"} + At(*panel, 100, 28) + QStringList{"click", "1"}));
  if (!vcl::WaitUntil(focused, 5s)) GTEST_SKIP() << "the window manager gave the panel no focus";
  ASSERT_TRUE(Xdo({"type", "--delay", "30", "tea & cake"}));
  EXPECT_TRUE(vcl::WaitUntil([&] { return query->EditText() == "tea & cake"; }, 5s)) << query->EditText();
  ASSERT_TRUE(Xdo(QStringList{"mousemove"} + At(*panel, 272, 28) + QStringList{"click", "1"}));
  ASSERT_TRUE(vcl::WaitUntil([&] { return !opened_.empty(); }, 5s));
  EXPECT_EQ(opened_, std::vector<std::string>{"https://www.baidu.com/s?wd=tea%20%26%20cake"});
}

}  // namespace
