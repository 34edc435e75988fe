// The side bar: its place and pictures, its two buttons, and the panels
// docked into it from the panel state file, stacked, undocked, hidden and
// shown with it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <filesystem>

#include "panels/FormSidebar.h"
#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "platform/rtl/Files.h"
#include "platform/win/Profile.h"
#include "tests/panels/PanelTestSupport.h"
#include "wkUnits/wkGlobals.h"

namespace {

// Each picture gets a flat colour of its own, so a single pixel of the bar tells which picture,
// and which row of a button's picture, was drawn there.
const QColor kStrip(20, 40, 200), kHead(0, 160, 0);
const QColor kAddLooks[] = {Qt::red, Qt::yellow, Qt::magenta}, kHideLooks[] = {Qt::cyan, Qt::white, Qt::black};

// The side bar's pictures of one colour each (a button's looks one row
// each) in a program folder of the test's own.
class TSidebarFixture : public TPanelFixture {
 public:
  // The old g_AppPath is kept before the body points it at app_, because the pictures below are
  // written under it and the destructor has to put it back.
  TSidebarFixture() : savedApp_(g_AppPath) {
    g_AppPath = app_.Path();
    ForceDirectories(g_AppPath + "Res/Sidebar/default");
    Picture("default/Right Hover.png", 10, 10, {kStrip});
    Picture("tb_bg1.png", 150, 62, {kHead});
    Picture("tb_add.png", 31, 66, {kAddLooks[0], kAddLooks[1], kAddLooks[2]});
    Picture("tb_del.png", 31, 66, {kHideLooks[0], kHideLooks[1], kHideLooks[2]});
    ifShowFrmSidebar = false;
  }
  // The bar is freed first, then the globals the tests changed are put back. The hooks hold
  // lambdas that capture a test's locals by reference, so they must not stay set for the next
  // test.
  ~TSidebarFixture() {
    FreeSidebar();
    g_PanelHooks.ShowSkinsPage = nullptr;
    g_PanelHooks.SidebarHidden = nullptr;
    ifShowFrmSidebar = false;
    g_AppPath = savedApp_;
  }
  // Rows of equal height, one colour each.
  void Picture(const std::string& Name, int Width, int Height, const std::vector<QColor>& Rows) const {
    QImage image(Width, Height, QImage::Format_ARGB32);
    QPainter painter(&image);
    // A height of 66 with three colours gives rows of 22: 0 to 21, 22 to 43 and 44 to 65. Rows
    // must not be empty, and Height has to divide evenly, as a remainder at the bottom would stay
    // unpainted.
    const int row = Height / static_cast<int>(Rows.size());
    for (size_t i = 0; i < Rows.size(); ++i) painter.fillRect(0, row * int(i), Width, row, Rows[i]);
    painter.end();
    image.save(QString::fromStdString(g_AppPath + "Res/Sidebar/" + Name), "PNG");
  }
  // A 272 x 40 skin saved docked at Top.
  TFrmSkin* OpenDocked(const std::string& Name, int Top) {
    WriteSkin(Name + "/s.ini", "[system]\r\nWidth=272\r\nHeight=40\r\n");
    // The state file's section is named with a backslash although OpenSkin gets the name with a
    // slash. The keys are written before the opening so that the panel starts from them.
    const std::string key = Name + "\\s.ini";
    win::TIniFile(StateFile()).WriteString(key, "Docked", "1");
    win::TIniFile(StateFile()).WriteString(key, "Top", std::to_string(Top));
    win::TIniFile(StateFile()).WriteString(key, "Left", "100");
    return OpenSkin(Name + "/s.ini", false) ? Panel(key) : nullptr;
  }

 private:
  TempDir app_;
  std::string savedApp_;
};

// A pixel of the side bar's layer, without its alpha.
QColor Pixel(int X, int Y) {
  QColor c = g_Sidebar->Layer().convertToFormat(QImage::Format_ARGB32).pixelColor(X, Y);
  // QColor's comparison includes alpha and the expected colours are opaque, so alpha is set to 255
  // to leave a comparison of red, green and blue.
  c.setAlpha(255);
  return c;
}

// sendEvent delivers at once, so a look can be checked on the next line without running the event
// loop. A type other than Enter and Leave is sent as a left-button mouse event at (2, 2).
void Send(QWidget* Target, QEvent::Type Type) {
  if (Type == QEvent::Enter) {
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), Target->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(Target, &event);
  } else if (Type == QEvent::Leave) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(Target, &event);
  } else {
    QMouseEvent event(Type, QPointF(2, 2), Target->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &event);
  }
}

TEST(FormSidebarTest, WithTheSwitchOffTheSideBarIsMadeAlongTheRightEdgeButStaysHidden) {
  TSidebarFixture f;
  ShowSidebar();
  ASSERT_NE(g_Sidebar, nullptr);
  EXPECT_FALSE(g_Sidebar->isVisible());
  EXPECT_FALSE(g_SidebarShown);
  const TRect desktop = VirtualDesktopRect();
  EXPECT_EQ(g_Sidebar->geometry(), QRect(desktop.Right - 142, 0, 142, desktop.Bottom));
  ASSERT_EQ(g_DockedPanels, &g_Sidebar->DockBar);
  EXPECT_EQ(g_DockedPanels->Bounds.Left, desktop.Right - 142);
  EXPECT_EQ(g_DockedPanels->Bounds.Bottom, desktop.Bottom);
  EXPECT_TRUE(g_Sidebar->Layer().isNull()) << "a hidden bar is not drawn";
  TFrmSidebar* first = g_Sidebar;
  TFrmSidebar::SetSidebarVisible(true);
  EXPECT_EQ(g_Sidebar, first) << "made once";
  EXPECT_TRUE(g_Sidebar->isVisible());
  EXPECT_TRUE(g_SidebarShown);
  EXPECT_EQ(g_Sidebar->geometry(), QRect(desktop.Right - 142, 0, 142, desktop.Bottom));
  // (100, 300) lies below the 62-pixel head, (100, 30) inside it but right of both buttons, and
  // (10, 20) within the first 22-pixel row of the add button's picture.
  EXPECT_EQ(Pixel(100, 300), kStrip);
  EXPECT_EQ(Pixel(100, 30), kHead);
  EXPECT_EQ(Pixel(10, 20), kAddLooks[0]);
}

TEST(FormSidebarTest, TheBarShowsItsStripHeadAndButtonsAndAButtonsLookFollowsTheMouse) {
  TSidebarFixture f;
  ifShowFrmSidebar = true;
  ShowSidebar();
  ASSERT_TRUE(g_Sidebar->isVisible());
  EXPECT_EQ(Pixel(100, 300), kStrip);
  EXPECT_EQ(Pixel(100, 30), kHead);
  EXPECT_EQ(Pixel(10, 20), kAddLooks[0]);
  EXPECT_EQ(Pixel(45, 20), kHideLooks[0]);
  // The steps build on each other: each starts from the looks the one before left, and both
  // buttons are read every time to show that one does not change the other.
  struct Step {
    QWidget* button;
    QEvent::Type type;
    QColor add, hide;
  } steps[] = {
      {g_Sidebar->btnAdd, QEvent::Enter, kAddLooks[1], kHideLooks[0]},
      {g_Sidebar->btnAdd, QEvent::MouseButtonPress, kAddLooks[2], kHideLooks[0]},
      {g_Sidebar->btnAdd, QEvent::Leave, kAddLooks[0], kHideLooks[0]},
      {g_Sidebar->btnHide, QEvent::Enter, kAddLooks[0], kHideLooks[1]},
      {g_Sidebar->btnHide, QEvent::MouseButtonPress, kAddLooks[0], kHideLooks[2]},
      {g_Sidebar->btnHide, QEvent::Leave, kAddLooks[0], kHideLooks[0]},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button->objectName().toStdString() + " " + std::to_string(s.type));
    Send(s.button, s.type);
    EXPECT_EQ(Pixel(10, 20), s.add);
    EXPECT_EQ(Pixel(45, 20), s.hide);
  }
  g_Sidebar->btnAdd->setEnabled(false);
  Send(g_Sidebar->btnAdd, QEvent::Enter);
  EXPECT_EQ(Pixel(10, 20), kAddLooks[0]) << "a disabled button keeps its look";
}

TEST(FormSidebarTest, AddOpensTheSkinsPageAndHideHidesTheBarAndItsPanelsEvenWithoutItsPicture) {
  TSidebarFixture f;
  int skinsPage = 0, hidden = 0;
  g_PanelHooks.ShowSkinsPage = [&] { ++skinsPage; };
  g_PanelHooks.SidebarHidden = [&] { ++hidden; };
  std::filesystem::remove(NativePath(g_AppPath + "Res/Sidebar/tb_del.png"));
  // A bitmap cached by an earlier test could stand in for the removed file, so the cache is
  // emptied before the bar is shown.
  gdiplus::TGPBitmap::ClearCache();
  ifShowFrmSidebar = true;
  ShowSidebar();
  TFrmSkin* panel = f.OpenDocked("a", 100);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Pixel(45, 20), kHead) << "no picture: the head shows there";

  Send(g_Sidebar->btnAdd, QEvent::MouseButtonPress);
  Send(g_Sidebar->btnAdd, QEvent::MouseButtonRelease);
  EXPECT_EQ(skinsPage, 1);
  EXPECT_TRUE(g_Sidebar->isVisible());

  Send(g_Sidebar->btnHide, QEvent::MouseButtonPress);
  Send(g_Sidebar->btnHide, QEvent::MouseButtonRelease);
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(g_Sidebar->isVisible());
  EXPECT_FALSE(g_SidebarShown);
  EXPECT_FALSE(panel->isVisible()) << "docked panels go with the bar";
  TFrmSidebar::SetSidebarVisible(true);
  EXPECT_TRUE(panel->isVisible());
}

TEST(FormSidebarTest, PanelsSavedDockedAreStackedUndockedAndDockedAgainAcrossAReopening) {
  TSidebarFixture f;
  // The start opens the panels before the side bar is shown.
  TFrmSkin* a = f.OpenDocked("a", 100);
  TFrmSkin* b = f.OpenDocked("b", 300);
  ASSERT_TRUE(a && b);
  ifShowFrmSidebar = true;
  ShowSidebar();
  const TDockBar& bar = *g_DockedPanels;
  ASSERT_EQ(bar.Panels, (std::vector<TFrmSkin*>{a, b}));
  EXPECT_EQ(a->ZoomSize, 50);
  // At zoom 50 the 272 x 40 skin becomes 136 x 20. The saved tops 100 and 300 give way to the
  // stack: the first panel stands at 40, the next at 40 + 20 and a gap of 5, which is 65, and that
  // new top is written back to the state file.
  EXPECT_EQ(a->geometry(), QRect(bar.Bounds.Right - 136, 40, 136, 20));
  EXPECT_EQ(b->geometry(), QRect(bar.Bounds.Right - 136, 65, 136, 20));
  EXPECT_EQ(win::TIniFile(f.StateFile()).ReadInteger("b\\s.ini", "Top", 0), 65);

  // a leaves the bar: b moves up; a is saved undocked.
  a->SetDocked(false);
  UndockPanel(*g_DockedPanels, a);
  // Saved after the flag is cleared, so that the file gets Docked as off.
  a->SavePanelPosition();
  EXPECT_EQ(bar.Panels, std::vector<TFrmSkin*>{b});
  EXPECT_EQ(b->y(), 40);
  EXPECT_FALSE(win::TIniFile(f.StateFile()).ReadBool("a\\s.ini", "Docked", true));

  // b closed and opened again comes back into the shown bar.
  CloseSkin("b\\s.ini");
  EXPECT_TRUE(bar.Panels.empty());
  // Closing is not undocking: the entry keeps Docked on, and that brings the panel back into the
  // bar when it is opened below.
  EXPECT_TRUE(win::TIniFile(f.StateFile()).ReadBool("b\\s.ini", "Docked", false));
  ASSERT_TRUE(OpenSkin("b/s.ini", false));
  // Looked up anew, since b still points to the panel that was closed.
  TFrmSkin* again = f.Panel("b\\s.ini");
  EXPECT_EQ(bar.Panels, std::vector<TFrmSkin*>{again});
  EXPECT_TRUE(again->Docked);
  EXPECT_EQ(again->ZoomSize, 50);

  // A docked panel that goes while the bar is hidden leaves it too.
  TFrmSidebar::SetSidebarVisible(false);
  CloseSkin("b\\s.ini");
  EXPECT_TRUE(bar.Panels.empty());
}

}  // namespace
