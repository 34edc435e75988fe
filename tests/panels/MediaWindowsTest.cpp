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

// A mono 16 kHz 16-bit PCM WAVE file of a 440 Hz square tone.
std::string WaveFile(int milliseconds) {
  const uint32_t rate = 16000, samples = rate * milliseconds / 1000, dataSize = samples * 2;
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string wave = "RIFF" + u32(36 + dataSize) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2) +
                     u16(2) + u16(16) + "data" + u32(dataSize);
  for (uint32_t i = 0; i < samples; ++i) wave += u16((i / 18) % 2 ? 8000 : uint16_t(-8000));
  return wave;
}

std::string StatusLine() { return FromQ(FormWMPPlay->Label1->text()); }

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

class MediaPopupPlayTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { sound = new TNullSoundServer; }
  static void TearDownTestSuite() {
    delete sound;
    sound = nullptr;
  }
  void SetUp() override {
    if (!sound->Started()) GTEST_SKIP() << "no sound server to play on (pulseaudio)";
    WriteBytes(dir / "tone.wav", WaveFile(3000));
    WriteBytes(dir / "other.wav", WaveFile(3000));
  }
  void TearDown() override {
    CloseMediaPlayerWindow();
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
  EXPECT_EQ(FormWMPPlay->Label1->geometry(), QRect(0, 169, 240, 11));
  EXPECT_EQ(FormWMPPlay->WindowsMediaPlayer1->geometry(), QRect(0, 0, 240, 169));
  EXPECT_EQ(StatusLine(), " 正在连接");
  EXPECT_TRUE(FormWMPPlay->Timer1->Enabled());
  EXPECT_EQ(FormWMPPlay->Timer1->Interval(), 2000);
  ASSERT_TRUE(vcl::WaitUntil(
      [] {
        FormWMPPlay->Timer1Timer();
        return StatusLine() == " 正在播放";
      },
      20s))
      << StatusLine();

  TFormWMPPlay* form = FormWMPPlay;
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
  EXPECT_EQ(FormWMPPlay, nullptr);
}

TEST_F(MediaPopupPlayTest, AnAddressThePlayerRefusesShowsSoAndPlaysNothing) {
  for (const std::string& address : {std::string("ftp://tv.example/a.mp4"), dir / "missing.wav", std::string("")}) {
    SCOPED_TRACE(address);
    ShowMediaPlayerWindow(0, 0, 100, 80, address);
    EXPECT_EQ(StatusLine(), " 无法播放");
    EXPECT_FALSE(FormWMPPlay->Timer1->Enabled());
  }
}

TEST_F(MediaPopupPlayTest, ThePanelsCommandsCloseThePopupOfAnotherSkinFileFirst) {
  InstallSideWindowHooks();
  g_PanelHooks.ShowMediaPopup("a/a.ini", dir / "tone.wav", 10, 10, 200, 150);
  QPointer<TFormWMPPlay> first(FormWMPPlay);
  ASSERT_TRUE(first);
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
  struct Case {
    const char* owner;
    bool media;
    bool closed;
    int trims;
  } cases[] = {{"a/a.ini", false, false, 0}, {"b/b.ini", true, true, 0}, {"a/a.ini", true, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    trims = 0;
    g_PanelHooks.ShowMediaPopup(c.owner, dir / "tone.wav", 0, 0, 100, 80);
    panel.ItemKinds.Clear();
    if (c.media) panel.ItemKinds.Include(ikWMPPlay);
    CloseSideWindows(panel);
    EXPECT_EQ(FormWMPPlay == nullptr, c.closed);
    EXPECT_EQ(trims, c.trims);
    CloseMediaPlayerWindow();
  }
}

class StreamPickerTest : public testing::Test {
 protected:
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

  win::TIniFile(g_IniFile).WriteString("system", "DefaultRadioURL", "http://radio.example/setting");
  EXPECT_EQ(ReadMediaStreams(g_RadioIniFile)[1].URL, "http://radio.example/setting");
  EXPECT_TRUE(ReadMediaStreams(dir / "missing.ini").empty());
}

TEST_F(StreamPickerTest, ADoubleClickChoosesTheStationForThePanelAndCloses) {
  WriteBytes(g_RadioIniFile, "[Rock]\r\nURL=http://radio.example/rock\r\n[Jazz]\r\nURL=http://radio.example/jazz\r\n");
  TFrmSelectWMP picker(skinFile, "Jazz");
  picker.show();
  ASSERT_EQ(picker.ListBox1->count(), 2);
  EXPECT_EQ(FromQ(picker.ListBox1->item(0)->text()), "Rock");
  EXPECT_EQ(picker.ListBox1->currentRow(), 1);
  EXPECT_EQ(FromQ(picker.ListBox1->toolTip()), "双击选择");
  picker.ListBox1DblClick(-1);
  EXPECT_TRUE(picker.isVisible());
  EXPECT_EQ(g_MediaStreamUrl, "http://radio.example/before");
  picker.ListBox1DblClick(0);
  EXPECT_FALSE(picker.isVisible());
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_EQ(g_MediaStreamUrl, "http://radio.example/rock");
  EXPECT_EQ(win::TIniFile(skinFile).ReadString("Item0", "Text", ""), "Rock");
}

TEST_F(StreamPickerTest, ThePickerRunsModallyLeftOfXAndTellsAChangeThroughTheHook) {
  WriteBytes(g_RadioIniFile, "[Rock]\r\nURL=http://radio.example/rock\r\n");
  InstallSideWindowHooks();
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
    EXPECT_EQ(where.topLeft(), QPoint(400 - where.width(), 30));
    EXPECT_EQ(url, c.url);
    EXPECT_FALSE(g_PanelHooks.StreamPickerOpen());
  }
}

TEST_F(StreamPickerTest, WithoutTheListThePickerIsEmptyAndNothingChanges) {
  QTimer::singleShot(0, [] {
    if (FrmSelectWMP) {
      EXPECT_EQ(FrmSelectWMP->ListBox1->count(), 0);
      FrmSelectWMP->ListBox1DblClick(0);
      FrmSelectWMP->reject();
    }
  });
  EXPECT_FALSE(SelectMediaStream(200, 0, skinFile, "Jazz"));
  EXPECT_EQ(g_MediaStreamUrl, "http://radio.example/before");
  EXPECT_EQ(win::TIniFile(skinFile).ReadString("Item0", "Text", ""), "Jazz");
}

}  // namespace
