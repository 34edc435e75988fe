// The media pop-up playing on the machine's sound output (a null sink of
// the test's own) and the stream picker over "radio.ini".
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "panels/FormSkin.h"
#include "panels/UFormWMPPlay.h"
#include "panels/USelectWMP.h"
#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Profile.h"
#include "tests/NullSoundServer.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkGlobals.h"

// Full stacks of allocations, so that the leak suppression of Qt
// Multimedia's video window (tests/lsan.supp) matches: the library has no
// frame pointers.
extern "C" __attribute__((visibility("default"), no_sanitize("address", "undefined"))) const char*
__asan_default_options() {
  return "fast_unwind_on_malloc=0";
}

namespace {

using namespace std::chrono_literals;

// Reads the label through the global FormWMPPlay, so a pop-up has to be open. The label's text
// starts with a blank, which is why the expected words below do too.
std::string StatusLine() { return FromQ(FormWMPPlay->Label1->text()); }

// Only the playing status is cut: "正在播放: tone.wav" loses the file name. The others pass whole
// behind one blank, so an empty status gives a single blank.
TEST(MediaPopupTest, TheStatusLineShortensPlayingToTheWord) {
  struct Case {
    const char* status;
    const char* line;
  } cases[] = {{"正在播放: tone.wav", " 正在播放"},
               {"正在播放", " 正在播放"},
               {"正在连接...", " 正在连接..."},
               {"无法播放", " 无法播放"},
               {"", " "}};
  for (const Case& c : cases) EXPECT_EQ(MediaStatusLine(c.status), c.line) << c.status;
}

// One sound server serves the whole suite through the static pointer, while each test gets its own
// folder with two sound files.
class MediaPopupPlayTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { sound = new TNullSoundServer; }
  static void TearDownTestSuite() {
    delete sound;
    sound = nullptr;
  }
  void SetUp() override {
    // TearDown runs after a skip as well, so it must cope with no pop-up being open.
    if (!sound->Started()) GTEST_SKIP() << "no sound server to play on (pulseaudio)";
    WriteBytes(dir / "tone.wav", WaveFile(3000));
    WriteBytes(dir / "other.wav", WaveFile(3000));
  }
  void TearDown() override {
    CloseMediaPlayerWindow();
    // No event loop runs here, so deletions put off with deleteLater would stay pending; they are
    // delivered by hand before the hooks are emptied and the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g_PanelHooks = {};
  }
  static TNullSoundServer* sound;
  TempDir dir;
};
TNullSoundServer* MediaPopupPlayTest::sound = nullptr;

TEST_F(MediaPopupPlayTest, ALocalSoundPlaysAndASecondAddressSwitchesItWhereItStands) {
  EXPECT_TRUE(ShowMediaPlayerWindow(30, 40, 240, 180, dir / "tone.wav"));
  ASSERT_NE(FormWMPPlay, nullptr);
  EXPECT_TRUE(FormWMPPlay->isVisible());
  EXPECT_EQ(FormWMPPlay->geometry(), QRect(30, 40, 240, 180));
  EXPECT_TRUE(FormWMPPlay->windowFlags() & Qt::WindowStaysOnTopHint);
  // The label takes the bottom 11 pixels of the 180 and the player the 169 above it.
  EXPECT_EQ(FormWMPPlay->Label1->geometry(), QRect(0, 169, 240, 11));
  EXPECT_EQ(FormWMPPlay->WindowsMediaPlayer1->geometry(), QRect(0, 0, 240, 169));
  EXPECT_EQ(StatusLine(), " 正在连接");
  EXPECT_TRUE(FormWMPPlay->Timer1->Enabled());
  EXPECT_EQ(FormWMPPlay->Timer1->Interval(), 2000);
  ASSERT_TRUE(vcl::WaitUntil(
      [] {
        // The handler is called on each poll instead of waiting for the 2000 ms timer; it brings
        // the label up to the player's present status.
        FormWMPPlay->Timer1Timer();
        return StatusLine() == " 正在播放";
      },
      20s))
      << StatusLine();

  TFormWMPPlay* form = FormWMPPlay;
  // The different rectangle is deliberate: an open pop-up takes the new address but keeps its form
  // and its first place and size.
  EXPECT_TRUE(ShowMediaPlayerWindow(500, 500, 100, 100, dir / "other.wav"));
  EXPECT_EQ(FormWMPPlay, form);
  EXPECT_EQ(form->geometry(), QRect(30, 40, 240, 180));
  EXPECT_EQ(form->URL, dir / "other.wav");
  EXPECT_TRUE(vcl::WaitUntil(
      [] {
        FormWMPPlay->Timer1Timer();
        return StatusLine() == " 正在播放";
      },
      20s));

  form->Stop();
  EXPECT_TRUE(vcl::WaitUntil(
      [] {
        FormWMPPlay->Timer1Timer();
        return StatusLine() == " 已停止";
      },
      10s));
  CloseMediaPlayerWindow();
  // The global must be null as soon as the close returns, without waiting for events.
  EXPECT_EQ(FormWMPPlay, nullptr);
}

TEST_F(MediaPopupPlayTest, AnAddressThePlayerRefusesShowsSoAndPlaysNothing) {
  // An unsupported scheme, a missing file and an empty address all count as refusals. Nothing
  // closes the pop-up between rounds, so the later ones also cover switching an open pop-up to a
  // bad address.
  for (const std::string& address : {std::string("ftp://tv.example/a.mp4"), dir / "missing.wav", std::string("")}) {
    SCOPED_TRACE(address);
    ShowMediaPlayerWindow(0, 0, 100, 80, address);
    EXPECT_EQ(StatusLine(), " 无法播放");
    // A refused address leaves no playback whose status would need polling, so the timer has to be
    // off.
    EXPECT_FALSE(FormWMPPlay->Timer1->Enabled());
  }
}

TEST_F(MediaPopupPlayTest, ThePanelsCommandsCloseThePopupOfAnotherSkinFileFirst) {
  InstallSideWindowHooks();
  g_PanelHooks.ShowMediaPopup("a/a.ini", dir / "tone.wav", 10, 10, 200, 150);
  // The QPointer turns null when the form is destroyed. That is the only way to watch the old
  // pop-up end, since FormWMPPlay already points to its successor by then.
  QPointer<TFormWMPPlay> first(FormWMPPlay);
  ASSERT_TRUE(first);
  // With the same skin file the position 90, 90 is ignored; the pop-up stays at 10, 10 and only
  // the address changes.
  g_PanelHooks.ShowMediaPopup("a/a.ini", dir / "other.wav", 90, 90, 200, 150);
  EXPECT_EQ(FormWMPPlay, first.data()) << "the same panel's pop-up is switched";
  EXPECT_EQ(first->pos(), QPoint(10, 10));
  g_PanelHooks.StretchMediaPopup(320, 240);
  EXPECT_EQ(first->size(), QSize(320, 240));

  g_PanelHooks.ShowMediaPopup("b/b.ini", dir / "tone.wav", 50, 60, 200, 150);
  EXPECT_TRUE(vcl::WaitUntil([&] { return first.isNull(); }, 5s)) << "the other panel's pop-up is gone";
  ASSERT_NE(FormWMPPlay, nullptr);
  EXPECT_EQ(FormWMPPlay->pos(), QPoint(50, 60));
  EXPECT_EQ(g_MediaSkinFile, "b/b.ini");
}

TEST_F(MediaPopupPlayTest, AClosingMediaPanelClosesThePopupTrimmingWhenItPlayedForIt) {
  InstallSideWindowHooks();
  int trims = 0;
  g_PanelHooks.TrimMemory = [&trims] { ++trims; };
  TFrmSkin panel;
  panel.SkinFileName = "a/a.ini";
  // Having a media item decides whether the pop-up closes; owning it decides whether memory is
  // trimmed. The owner without a media item leaves it open, a media panel that isn't the owner
  // closes it with no trim, and the owning media panel closes it with one.
  struct Case {
    const char* owner;
    bool media;
    bool closed;
    int trims;
  } cases[] = {{"a/a.ini", false, false, 0}, {"b/b.ini", true, true, 0}, {"a/a.ini", true, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    // Reset before the pop-up is shown, so a trim made while showing would be counted too.
    trims = 0;
    g_PanelHooks.ShowMediaPopup(c.owner, dir / "tone.wav", 0, 0, 100, 80);
    panel.ItemKinds.Clear();
    if (c.media) panel.ItemKinds.Include(ikWMPPlay);
    CloseSideWindows(panel);
    EXPECT_EQ(FormWMPPlay == nullptr, c.closed);
    EXPECT_EQ(trims, c.trims);
    // The first row leaves its pop-up open; closing it here makes each row start with none.
    CloseMediaPlayerWindow();
  }
}

TEST_F(MediaPopupPlayTest, TheRadioPlaysOnAHiddenPlayerOfItsOwnerAndStopsWhenItsPanelCloses) {
  QWidget owner;
  InstallSideWindowHooks();
  InstallRadioHooks(&owner);
  // Installed a second time on purpose: the owner must keep its one player rather than gain
  // another.
  InstallRadioHooks(&owner);
  ASSERT_EQ(owner.findChildren<TRadioPlayer*>().size(), 1) << "one radio for the owner";
  TRadioPlayer* radio = owner.findChild<TRadioPlayer*>();
  EXPECT_TRUE(radio->isHidden());
  EXPECT_EQ(radio->Status(), "已停止");
  EXPECT_FALSE(radio->Play("ftp://radio.example/a"));
  int trims = 0;
  g_PanelHooks.TrimMemory = [&trims] { ++trims; };
  // Tests for a prefix, since the status may carry more after the word, such as a file name.
  const auto playing = [radio] { return radio->Status().rfind("正在播放", 0) == 0; };

  g_PanelHooks.PlayRadio("a/a.ini", dir / "tone.wav");
  ASSERT_TRUE(vcl::WaitUntil(playing, 20s)) << radio->Status();
  // CloseSideWindows compares this global with the closing panel's skin file to tell whose radio
  // is playing.
  g_RadioSkinFile = "a/a.ini";
  TFrmSkin panel;
  panel.ItemKinds.Include(ikWMPRadio);
  // The radio stops only when the panel both has a radio item and is its owner; the first two rows
  // each lack one of these. The stopping row must be last, because the others expect the radio
  // still to be playing.
  struct Case {
    const char* skinFile;
    bool radioPanel;
    bool stops;
  } cases[] = {{"b/b.ini", true, false}, {"a/a.ini", false, false}, {"a/a.ini", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skinFile);
    panel.SkinFileName = c.skinFile;
    panel.ItemKinds.Clear();
    if (c.radioPanel) panel.ItemKinds.Include(ikWMPRadio);
    CloseSideWindows(panel);
    // The count is not reset between rows; it reads 0, 0, 1 because only the last row trims.
    EXPECT_EQ(trims, c.stops ? 1 : 0);
    if (c.stops)
      EXPECT_TRUE(vcl::WaitUntil([radio] { return radio->Status() == "已停止"; }, 10s)) << radio->Status();
    else
      EXPECT_TRUE(playing()) << radio->Status();
  }

  // A stream again, then the radio's own stop.
  g_PanelHooks.PlayRadio("a/a.ini", dir / "other.wav");
  ASSERT_TRUE(vcl::WaitUntil(playing, 20s)) << radio->Status();
  g_PanelHooks.StopRadio();
  EXPECT_TRUE(vcl::WaitUntil([radio] { return radio->Status() == "已停止"; }, 10s)) << radio->Status();
  // TearDown does not clear this global, and the picker's following of a panel depends on it.
  g_RadioSkinFile.clear();
}

TEST_F(MediaPopupPlayTest, TheMediaPopupFollowsItsMediaPanel) {
  InstallSideWindowHooks();
  const std::string skinFile = dir / "tv.ini";
  // The first two numbers of Rect are the item's offset in the panel. With the panel at 300, 50
  // the pop-up belongs at 300 + 12 = 312 and 50 + 34 = 84.
  WriteBytes(skinFile, "[Item0]\r\nType=wmpplay\r\nRect=12/34/200/150/0/1\r\n");
  TFrmSkin panel;
  panel.SkinFileName = skinFile;
  panel.ItemKinds.Include(ikWMPPlay);
  // The starting place, 112, 234, differs from the one the move leads to, so a pop-up left alone
  // can be told from one that followed.
  g_PanelHooks.ShowMediaPopup(skinFile, dir / "tone.wav", 112, 234, 200, 150);
  ASSERT_NE(FormWMPPlay, nullptr);
  struct Case {
    // Null stands for the skin file written above, whose path is known only at run time.
    const char* skinFile;
    bool mediaPanel;
    QPoint popup;  // after the panel moved to (300, 50)
  } cases[] = {{"other.ini", true, {112, 234}}, {nullptr, false, {112, 234}}, {nullptr, true, {312, 84}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mediaPanel);
    panel.SkinFileName = c.skinFile ? c.skinFile : skinFile;
    panel.ItemKinds.Clear();
    if (c.mediaPanel) panel.ItemKinds.Include(ikWMPPlay);
    panel.move(300, 50);
    g_PanelHooks.PanelMoved(&panel);
    EXPECT_EQ(FormWMPPlay->pos(), c.popup);
    EXPECT_EQ(FormWMPPlay->size(), QSize(200, 150));
    // Back to the origin, so that the next row makes the same move again.
    panel.move(0, 0);
  }
}

TEST(ContactChooserFollowTest, AMovingSMSPanelHasItsChooserFollowAndAnyOtherPanelItsChooserClose) {
  InstallSideWindowHooks();
  std::vector<std::string> calls;
  // Both recorders hold a reference to the local list, so the hooks must be emptied before this
  // test returns; there is no fixture to do it.
  g_PanelHooks.MoveContactChooser = [&](const std::string& SkinFile, int X, int Y) {
    calls.push_back("move " + SkinFile + " " + std::to_string(X) + "," + std::to_string(Y));
  };
  g_PanelHooks.CloseContactChooser = [&](const std::string& SkinFile) { calls.push_back("close " + SkinFile); };
  TFrmSkin panel;
  panel.SkinFileName = "sms/sms.ini";
  panel.setGeometry(100, 50, 300, 200);
  panel.ItemKinds.Include(ikSMSEdit);
  g_PanelHooks.PanelMoved(&panel);
  CloseSideWindows(panel);
  panel.ItemKinds.Clear();
  g_PanelHooks.PanelMoved(&panel);
  CloseSideWindows(panel);
  // Four actions leave exactly three calls. Comparing the whole list also catches a call that is
  // repeated, extra or out of order.
  EXPECT_EQ(calls, (std::vector<std::string>{"move sms/sms.ini 240,50", "close sms/sms.ini", "close sms/sms.ini"}));
  g_PanelHooks = {};
}

class StreamPickerTest : public testing::Test {
 protected:
  // The global file names point into the test's folder, and the stream address gets a known value
  // so that a test can tell when it was left unchanged.
  void SetUp() override {
    g_IniFile = dir / "Tandrel.ini";
    g_RadioIniFile = dir / "radio.ini";
    skinFile = dir / "radio.ini.skin";
    WriteBytes(skinFile, "[Item0]\r\nText=Jazz\r\n");
    g_MediaStreamUrl = "http://radio.example/before";
  }
  void TearDown() override { g_PanelHooks = {}; }
  TempDir dir;
  std::string skinFile;
};

TEST_F(StreamPickerTest, TheListKeepsTheFileOrderAndASectionWithoutAddressPlaysTheDefault) {
  WriteBytes(g_RadioIniFile,
             "[中国之声]\r\nURL=http://radio.example/zgzs\r\n[Jazz]\r\n[Blues]\r\nURL=rtsp://r.example/b\r\n");
  std::vector<TMediaStream> streams = ReadMediaStreams(g_RadioIniFile);
  ASSERT_EQ(streams.size(), 3u);
  EXPECT_EQ(streams[0].Name, "中国之声");
  EXPECT_EQ(streams[0].URL, "http://radio.example/zgzs");
  EXPECT_EQ(streams[1].Name, "Jazz");
  EXPECT_EQ(streams[1].URL, kDefaultRadioURL);
  EXPECT_EQ(streams[2].URL, "rtsp://r.example/b");

  // Written between two reads of the same list: the setting replaces the built-in default on the
  // next read, without a restart.
  win::TIniFile(g_IniFile).WriteString("system", "DefaultRadioURL", "http://radio.example/setting");
  EXPECT_EQ(ReadMediaStreams(g_RadioIniFile)[1].URL, "http://radio.example/setting");
  // A missing file gives no entries at all, not one entry with the default address.
  EXPECT_TRUE(ReadMediaStreams(dir / "missing.ini").empty());
}

TEST_F(StreamPickerTest, ADoubleClickChoosesTheStationForThePanelAndCloses) {
  WriteBytes(g_RadioIniFile, "[Rock]\r\nURL=http://radio.example/rock\r\n[Jazz]\r\nURL=http://radio.example/jazz\r\n");
  TFrmSelectWMP picker(skinFile, "Jazz");
  picker.show();
  ASSERT_EQ(picker.ListBox1->count(), 2);
  EXPECT_EQ(FromQ(picker.ListBox1->item(0)->text()), "Rock");
  // The name given to the constructor selects its row: "Jazz" is the second section, hence row 1.
  EXPECT_EQ(picker.ListBox1->currentRow(), 1);
  EXPECT_EQ(FromQ(picker.ListBox1->toolTip()), "双击选择");
  // Row -1 means no item was hit; the picker must stay open and the address unchanged.
  picker.ListBox1DblClick(-1);
  EXPECT_TRUE(picker.isVisible());
  EXPECT_EQ(g_MediaStreamUrl, "http://radio.example/before");
  // A valid row stores the address in the global, writes the name to the skin's Item0 and closes
  // the dialog as accepted.
  picker.ListBox1DblClick(0);
  EXPECT_FALSE(picker.isVisible());
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_EQ(g_MediaStreamUrl, "http://radio.example/rock");
  EXPECT_EQ(win::TIniFile(skinFile).ReadString("Item0", "Text", ""), "Rock");
}

TEST_F(StreamPickerTest, ThePickerRunsModallyLeftOfXAndTellsAChangeThroughTheHook) {
  WriteBytes(g_RadioIniFile, "[Rock]\r\nURL=http://radio.example/rock\r\n");
  InstallSideWindowHooks();
  // The rows build on each other. The first changes the address from the one set in SetUp; the
  // second picks the same station again, so nothing changes; the third closes without choosing,
  // yet the address in use is still handed back.
  struct Case {
    bool choose;
    bool changed;
    std::string url;
  } cases[] = {{true, true, "http://radio.example/rock"},
               {true, false, "http://radio.example/rock"},
               {false, false, "http://radio.example/rock"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choose);
    QRect where;
    bool sawOpen = false;
    // PickStream blocks in the dialog's own event loop, so the steps to take inside it are queued
    // beforehand.
    QTimer::singleShot(0, [&] {
      if (!FrmSelectWMP) return;
      where = FrmSelectWMP->geometry();
      sawOpen = g_PanelHooks.StreamPickerOpen();
      if (c.choose)
        FrmSelectWMP->ListBox1DblClick(0);
      else
        g_PanelHooks.CloseStreamPicker();
    });
    std::string url;
    EXPECT_EQ(g_PanelHooks.PickStream(400, 30, skinFile, "Rock", url), c.changed);
    EXPECT_TRUE(sawOpen);
    // X is the picker's right edge: its left side lies its own width before 400. The geometry is
    // taken while the picker is open, as it is closed by now.
    EXPECT_EQ(where.topLeft(), QPoint(400 - where.width(), 30));
    EXPECT_EQ(url, c.url);
    EXPECT_FALSE(g_PanelHooks.StreamPickerOpen());
  }
}

TEST_F(StreamPickerTest, TheOpenPickerFollowsARadioPanelWhoseRadioItIsOrNobodys) {
  WriteBytes(g_RadioIniFile, "[Rock]\r\nURL=http://radio.example/rock\r\n");
  InstallSideWindowHooks();
  TFrmSkin panel;
  panel.SkinFileName = skinFile;
  // "self" stands for the skin file, and an empty owner means that the radio belongs to no panel.
  // The picker follows in both cases, but not when another file owns the radio or the panel has no
  // radio item.
  struct Case {
    const char* radioOwner;
    bool radioPanel;
    bool follows;
  } cases[] = {{"", true, true}, {"self", true, true}, {"other.ini", true, false}, {"", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.radioOwner) + (c.radioPanel ? " radio" : ""));
    g_RadioSkinFile = std::string(c.radioOwner) == "self" ? skinFile : c.radioOwner;
    panel.ItemKinds.Clear();
    if (c.radioPanel) panel.ItemKinds.Include(ikWMPRadio);
    QPoint where;
    QTimer::singleShot(0, [&] {
      if (!FrmSelectWMP) return;
      panel.move(500, 70);
      g_PanelHooks.PanelMoved(&panel);
      where = FrmSelectWMP->pos();
      // Ends the modal loop; without it PickStream would not return.
      FrmSelectWMP->reject();
    });
    panel.move(400, 30);
    std::string url;
    g_PanelHooks.PickStream(400, 30, skinFile, "Rock", url);
    // A null point means the queued step found no picker.
    ASSERT_FALSE(where.isNull());
    // The picker is 160 wide, so following puts it at 340, 70 and staying leaves it at 240, 30.
    EXPECT_EQ(where, c.follows ? QPoint(500 - 160, 70) : QPoint(400 - 160, 30));
  }
  g_RadioSkinFile.clear();
}

TEST_F(StreamPickerTest, WithoutTheListThePickerIsEmptyAndNothingChanges) {
  QTimer::singleShot(0, [] {
    if (FrmSelectWMP) {
      EXPECT_EQ(FrmSelectWMP->ListBox1->count(), 0);
      // Row 0 does not exist in an empty list, so the double click must do nothing and leave the
      // dialog open for the reject below.
      FrmSelectWMP->ListBox1DblClick(0);
      FrmSelectWMP->reject();
    }
  });
  EXPECT_FALSE(SelectMediaStream(200, 0, skinFile, "Jazz"));
  EXPECT_EQ(g_MediaStreamUrl, "http://radio.example/before");
  EXPECT_EQ(win::TIniFile(skinFile).ReadString("Item0", "Text", ""), "Jazz");
}

}  // namespace
