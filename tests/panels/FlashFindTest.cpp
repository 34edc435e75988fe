// The Flash window playing a generated movie from the skin's folder or the
// web, and the find browser showing the find command's page.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <chrono>

#include "panels/FormFind.h"
#include "panels/FormFlashswf.h"
#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "platform/rtl/Files.h"
#include "platform/win/Profile.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/WebView.h"
#include "tests/HttpPeer.h"
#include "tests/TestSupport.h"
#include "tools/SolidSwf.h"

namespace {

using namespace std::chrono_literals;

// Pages load asynchronously, so the title is polled for up to a minute; false means it never
// matched in that time.
bool TitleBecomes(const vcl::TWebView& view, const std::string& title) {
  return vcl::WaitUntil([&] { return view.PageTitle() == title; }, 60s);
}

// The colour in the middle of the view, as the user sees it.
QColor Middle(vcl::TWebView& view) {
  const QImage picture = view.grab().toImage();
  return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// Each channel may be off by at most 7, so a wanted red of 0x20 (32) accepts 25 to 39. Alpha is
// not compared.
bool Near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
}

class FlashFindTest : public testing::Test {
 protected:
  // Puts green.swf beside the skin file and outside.swf two folders above it, which gives one
  // movie inside the skin's folder and one outside. The hooks are installed last, and the tests
  // call the windows mostly through them.
  void SetUp() override {
    ForceDirectories(dir / "skins/flash");
    skinFile = dir / "skins/flash/flash.ini";
    WriteBytes(skinFile, "[Item1]\r\nType=flashswf\r\n");
    WriteBytes(dir / "skins/flash/green.swf", SolidSwf(0x20, 0xA0, 0x40, 160, 120));
    WriteBytes(dir / "outside.swf", SolidSwf(0xff, 0, 0, 160, 120));
    peer.Server().Get("/blue.swf", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(SolidSwf(0x20, 0x40, 0xC0, 160, 120), "application/x-shockwave-flash");
    });
    // The title echoes the query, so "/find?q=one" yields "found one" and a test can tell which
    // page is loaded.
    peer.Server().Get("/find", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("<html><head><title>found " + req.get_param_value("q") + "</title></head></html>", "text/html");
    });
    peer.Start();
    InstallSideWindowHooks();
  }
  void TearDown() override {
    CloseFlashWindow();
    CloseFindBrowser();
    // No event loop runs between tests, so deletions still queued by closing the windows are
    // carried out here, before the server and the temporary folder are destroyed as members.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g_PanelHooks = {};
  }
  TempDir dir;
  std::string skinFile;
  THttpPeer peer;
};

TEST_F(FlashFindTest, AMovieOfTheSkinsFolderPlaysInAWindowOnTop) {
  g_PanelHooks.PlayFlash(skinFile, dir / "skins/flash/green.swf", 40, 30, 160, 120);
  ASSERT_NE(FrmFlash, nullptr);
  EXPECT_EQ(FrmFlash->geometry(), QRect(40, 30, 160, 120));
  EXPECT_TRUE(FrmFlash->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(g_FlashSkinFile, skinFile);
  ASSERT_TRUE(TitleBecomes(*FrmFlash->ShockwaveFlash1, "playing")) << FrmFlash->ShockwaveFlash1->PageTitle();
  // The title alone does not prove that anything is drawn, so the middle pixel is compared with
  // the colour the movie was generated with.
  EXPECT_TRUE(vcl::WaitUntil([] { return Near(Middle(*FrmFlash->ShockwaveFlash1), QColor(0x20, 0xA0, 0x40)); }, 30s));

  // A movie outside the skin's folder is not played.
  g_PanelHooks.PlayFlash(skinFile, dir / "outside.swf", 40, 30, 160, 120);
  // The refused movie leaves the window open but empties the movie name and turns the page blank,
  // so the green one does not play on.
  EXPECT_EQ(g_FlashMovie, "");
  EXPECT_TRUE(vcl::WaitUntil([] { return FrmFlash->ShockwaveFlash1->PageUrl() == "about:blank"; }, 30s));
}

TEST_F(FlashFindTest, AMovieFromTheWebIsFetchedAndPlayedFromAFolderOfItsOwn) {
  EXPECT_TRUE(ShowFlashWindow(0, 0, 160, 120, peer.Url("/blue.swf")));
  ASSERT_TRUE(TitleBecomes(*FrmFlash->ShockwaveFlash1, "playing")) << FrmFlash->ShockwaveFlash1->PageTitle();
  EXPECT_TRUE(vcl::WaitUntil([] { return Near(Middle(*FrmFlash->ShockwaveFlash1), QColor(0x20, 0x40, 0xC0)); }, 30s));
  // The single request is the fetch of blue.swf itself.
  EXPECT_EQ(peer.Requests().size(), 1u) << "the movie asks the network for nothing";
}

TEST_F(FlashFindTest, TheFlashWindowOfAnotherPanelIsClosedAndAClosingPanelClosesItsOwn) {
  g_PanelHooks.PlayFlash(skinFile, dir / "skins/flash/green.swf", 40, 30, 160, 120);
  // A QPointer turns null when its object is destroyed, so it still reports the fate of the first
  // window after FrmFlash points to the second.
  QPointer<TFrmFlash> first(FrmFlash);
  ForceDirectories(dir / "skins/other");
  WriteBytes(dir / "skins/other/green.swf", SolidSwf(0x20, 0xA0, 0x40, 160, 120));
  g_PanelHooks.PlayFlash(dir / "skins/other/other.ini", dir / "skins/other/green.swf", 0, 0, 160, 120);
  EXPECT_TRUE(vcl::WaitUntil([&] { return first.isNull(); }, 5s));
  ASSERT_NE(FrmFlash, nullptr);

  TFrmSkin panel;
  panel.SkinFileName = skinFile;
  // The panel has a Flash item from the start, so the window surviving the first call below can
  // only be due to the differing skin file.
  panel.ItemKinds.Include(ikFlashSWF);
  CloseSideWindows(panel);
  EXPECT_NE(FrmFlash, nullptr) << "the window belongs to the other panel";
  panel.SkinFileName = dir / "skins/other/other.ini";
  CloseSideWindows(panel);
  // Checked without waiting: the global must be null as soon as the call returns, even if the
  // object itself is deleted later.
  EXPECT_EQ(FrmFlash, nullptr);
}

TEST_F(FlashFindTest, TheFindBrowserShowsThePageAndHidesWhenClosed) {
  g_PanelHooks.ShowFindBox(nullptr, 10, 20, 300, 200, peer.Url("/find?q=one"));
  ASSERT_NE(FrmFind, nullptr);
  EXPECT_EQ(FrmFind->geometry(), QRect(10, 20, 300, 200));
  EXPECT_TRUE(TitleBecomes(*FrmFind->WebBrowser1, "found one")) << FrmFind->WebBrowser1->PageTitle();

  // Kept to show that the second search reuses the same form with a new place and page, and that
  // only CloseFindBrowser resets the global.
  TFrmFind* form = FrmFind;
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(FrmFind, form) << "closing only hides it";
  EXPECT_TRUE(ShowFindBrowser(50, 60, 320, 240, peer.Url("/find?q=two")));
  EXPECT_EQ(FrmFind, form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->geometry(), QRect(50, 60, 320, 240));
  EXPECT_TRUE(TitleBecomes(*form->WebBrowser1, "found two"));
  CloseFindBrowser();
  EXPECT_EQ(FrmFind, nullptr);
}

TEST_F(FlashFindTest, TheFindBoxFollowsThePanelThatOpenedItAndClosesWithIt) {
  const std::string saved = g_FindRectSection;
  g_FindRectSection = "Item3";
  const std::string findSkin = dir / "skins/flash/find.ini";
  WriteBytes(findSkin, "[Item3]\r\nEnable=1\r\nFindRect=5/6/300/200/0/0\r\n");
  // ShowFindBrowser takes no skin file, so the test names the owning panel's file itself.
  g_FindSkinFile = findSkin;
  ShowFindBrowser(105, 106, 300, 200, peer.Url("/find?q=one"));
  ASSERT_NE(FrmFind, nullptr);
  TFrmSkin other, panel;
  other.SkinFileName = skinFile;
  panel.SkinFileName = findSkin;
  other.move(400, 400);
  // The panels are not shown here, so the hook is called by hand after each move.
  g_PanelHooks.PanelMoved(&other);
  EXPECT_EQ(FrmFind->pos(), QPoint(105, 106)) << "another panel moved";
  panel.move(200, 300);
  g_PanelHooks.PanelMoved(&panel);
  // The box stands at the panel's corner plus the first two numbers of FindRect: 200 + 5 and 300 +
  // 6. Its size stays the same.
  EXPECT_EQ(FrmFind->pos(), QPoint(205, 306));
  EXPECT_EQ(FrmFind->size(), QSize(300, 200));

  CloseSideWindows(other);
  EXPECT_NE(FrmFind, nullptr);
  CloseSideWindows(panel);
  EXPECT_EQ(FrmFind, nullptr);
  EXPECT_EQ(g_FindSkinFile, "");
  // Closing the owner switches the item from 1 to 0 in its skin file, while FindRect keeps its
  // offset 5/6 rather than taking the moved screen position.
  EXPECT_EQ(win::TIniFile(findSkin).ReadString("Item3", "Enable", ""), "0");
  EXPECT_EQ(win::TIniFile(findSkin).ReadString("Item3", "FindRect", ""), "5/6/300/200/0/0");
  g_FindRectSection = saved;
}

// A panel that stays on top raises the find box, and keeps it on top only
// when the box is its own.
TEST_F(FlashFindTest, TheFindBoxStaysOnTopWithThePanelThatOpenedIt) {
  g_FindSkinFile = dir / "skins/flash/find.ini";
  ShowFindBrowser(10, 20, 300, 200, peer.Url("/find?q=one"));
  ASSERT_NE(FrmFind, nullptr);
  const auto onTop = [] { return bool(FrmFind->windowFlags() & Qt::WindowStaysOnTopHint); };
  TFrmSkin other, panel;
  other.SkinFileName = skinFile;
  panel.SkinFileName = g_FindSkinFile;
  // Both panels get the same style, so the skin file name is what decides between them.
  for (TFrmSkin* p : {&other, &panel}) p->FormShowStyle = 2;
  other.ApplyShowStyle();
  EXPECT_FALSE(onTop()) << "another panel's";
  panel.ApplyShowStyle();
  EXPECT_TRUE(onTop());
  // Qt hides a widget when its window flags are changed, so the box must have been shown again
  // afterwards.
  EXPECT_TRUE(FrmFind->isVisible());
  // The name points into this test's temporary folder and must not carry over to the next test.
  g_FindSkinFile.clear();
}

}  // namespace
