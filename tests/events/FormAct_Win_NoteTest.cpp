/*
 * Drives real note windows through ShowNoteWindow and checks their place, mode, timers, sound,
 * action, drawing and dragging. The fixture builds a resource folder with a known skin, swaps in
 * recording services and a counted refill callback, and deletes leftover notes at the end. Notes
 * are found again by caption, so a test that wants a new window needs a caption not yet open.
 * Countdown and blinking are fired by hand through OnTimer; the shake runs on the event loop, and
 * Show waits for it. Closing hides a note at once but deletes it later, so its fields can still be
 * read.
 */
#include "events/FormAct_Win_Note.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <string>
#include <vector>

#include "events/FormActCfg_Win_Note.h"
#include "events/uXml.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Shell.h"
#include "tests/LanguageFixture.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"

namespace {

// The main window's player and balloon, as calls.
class TRecordingServices final : public TAppServices {
 public:
  void ShowBalloon(const std::string& Title, const std::string&, int) override { calls.push_back("balloon " + Title); }
  void PlaySoundFile(const std::string& FileName) override { calls.push_back("play " + FileName); }
  void StopSound() override { calls.push_back("stop"); }
  std::vector<std::string> calls;
};

// Entries joined by character 1, as an action-parameter string.
std::string Params(const std::vector<std::string>& entries) {
  std::string s;
  // An empty entry after the first leaves a trailing separator, so {"SkinFile=card", ""} ends in
  // character 1; the placing test passes such a string.
  for (const std::string& e : entries) s += (s.empty() ? "" : "\x01") + e;
  return s;
}

QSize ScreenSize() { return QGuiApplication::primaryScreen()->geometry().size(); }

const QRect kTitleRect(10, 6, 180, 24), kTextRect(10, 40, 180, 70);

// A resource folder with a white 200 x 120 skin "card" (black text, red
// title), the recording services and the reminder-list refill counted; every
// note still open is gone afterwards.
class NoteWindowTest : public testing::Test {
 protected:
  NoteWindowTest() {
    savedResPath_ = g_ResPath;
    g_ResPath = dir / "Res/";
    ForceFolder(g_ResPath + "WinRemind/");
    ForceFolder(g_ResPath + "Sounds/");
    QImage card(200, 120, QImage::Format_ARGB32);
    card.fill(Qt::white);
    card.save(QString::fromStdString(g_ResPath + "WinRemind/card.png"));
    // Black text and a red title on white let the drawing test tell by colour which of the two a
    // pixel belongs to.
    WriteBytes(g_ResPath + "WinRemind/card.ini",
               "[skin]\r\nFileName=card.png\r\nText=10/40/180/70\r\nTextFont=宋体/16/clBlack/0/0/0/0/\r\n"
               "Title=10/6/180/24\r\nTitleFont=宋体/16/#FF0000/1/0/0/0/\r\n");
    InstallAppServices(&services);
    g_FillRemindList = [this] { ++refills; };
    TFrmAct_Win_Note::ShakePause = 1;
  }
  ~NoteWindowTest() override {
    // Closed notes whose deletion is still pending are caught as well, since hidden windows are in
    // the list too. The list is a copy, so deleting does not disturb the loop. The notes go before
    // the services and the callback, which a closing note calls.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TFrmAct_Win_Note*>(w)) delete w;
    g_FillRemindList = nullptr;
    InstallAppServices(nullptr);
    g_ResPath = savedResPath_;
    TFrmAct_Win_Note::ShakePause = 40;
  }

  // ASSERT_TRUE returns from its function and so needs a void one; a constructor cannot hold it,
  // hence this helper.
  static void ForceFolder(const std::string& path) { ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path))); }

  // Shows the note and waits for its shake to end.
  TFrmAct_Win_Note* Show(const std::string& caption, const std::string& params, const std::string& title = "T",
                         const std::string& text = "") {
    ShowNoteWindow(caption, title, text, params);
    TFrmAct_Win_Note* note = FindNoteWindow(caption);
    if (note) {
      // ShowNoteWindow has already made the first step of the shake when it returns: a note placed
      // at (100, 50) is at (100, 47) here and is awaited at (100, 50).
      const QPoint placed = note->pos() + QPoint(0, 3);  // the first step went up
      EXPECT_TRUE(ProcessEventsUntil([&] { return note->pos() == placed; }, 2000));
    }
    return note;
  }

  // Counts visible notes only, as a closed one stays among the top-level widgets until its
  // deferred deletion.
  static int OpenNotes() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TFrmAct_Win_Note*>(w) && w->isVisible()) ++n;
    return n;
  }

  TempDir dir;
  TRecordingServices services;
  int refills = 0;

 private:
  std::string savedResPath_;
};

TEST_F(NoteWindowTest, PlacesTheNoteOnTheScreen) {
  // The corner places keep 20 pixels from the edges: on a screen of 800 x 600 the 200 x 120 note
  // stands at (580, 460) for BottomRight and at (300, 240) for Center.
  const int W = ScreenSize().width(), H = ScreenSize().height(), w = 200, h = 120;
  struct Case {
    std::string params;
    QPoint place;
  };
  // No position means the centre, an unknown one the bottom right, and a coordinate that is no
  // number counts as 0.
  const std::vector<Case> cases = {
      {"ShowPos=BottomRight", {W - w - 20, H - h - 20}},
      {"ShowPos=TopLeft", {20, 20}},
      {"ShowPos=BottomLeft", {20, H - h - 20}},
      {"ShowPos=TopRight", {W - w - 20, 20}},
      {"ShowPos=Center", {(W - w) / 2, (H - h) / 2}},
      {"", {(W - w) / 2, (H - h) / 2}},
      {Params({"ShowPos=Custom", "ShowPosX=100", "ShowPosY=50"}), {100, 50}},
      {Params({"ShowPos=Custom", "ShowPosX=x", "ShowPosY=50"}), {0, 50}},
      {"ShowPos=Middle", {W - w - 20, H - h - 20}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    // A new number in the caption for each case: a caption already open would only bring its old
    // note up.
    TFrmAct_Win_Note* note = Show("place" + std::to_string(n++), Params({"SkinFile=card", c.params}));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->geometry(), QRect(c.place, QSize(w, h)));
  }
}

TEST_F(NoteWindowTest, FormStateChoosesTheWindowMode) {
  using vcl::TLayeredMode;
  // Without FormState the note stays on top, as with 2, whereas the settings dialog builds
  // FormState=0 from an empty string; the unknown 7 gives a plain window.
  const std::vector<std::pair<std::string, TLayeredMode>> cases = {
      {"", TLayeredMode::StayOnTop},          {"FormState=2", TLayeredMode::StayOnTop},
      {"FormState=1", TLayeredMode::Desktop}, {"formstate=1", TLayeredMode::Desktop},
      {"FormState=0", TLayeredMode::Plain},   {"FormState=7", TLayeredMode::Plain},
  };
  int n = 0;
  for (const auto& [params, mode] : cases) {
    SCOPED_TRACE(params);
    TFrmAct_Win_Note* note = Show("state" + std::to_string(n++), params);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Mode(), mode);
  }
}

TEST_F(NoteWindowTest, CountsDownInTheTitleAndClosesAfterFifteenSeconds) {
  TFrmAct_Win_Note* note = Show("count", "SkinFile=card", "Meeting");
  ASSERT_NE(note, nullptr);
  QPointer<TFrmAct_Win_Note> alive(note);
  EXPECT_EQ(note->AutoCloseSec, 15);
  EXPECT_EQ(note->TitleShown, "Meeting");
  EXPECT_TRUE(note->tmrCountDown->Enabled());
  EXPECT_EQ(note->tmrCountDown->Interval(), 1000);
  // OnTimer is called directly and the event loop does not run meanwhile, so the timer adds no
  // ticks of its own. 14 ticks show 14 down to 1; the fifteenth closes the note instead of showing
  // 0.
  for (int left = 14; left >= 1; --left) {
    note->tmrCountDown->OnTimer();
    EXPECT_EQ(note->TitleShown, "Meeting(" + std::to_string(left) + ")");
    ASSERT_TRUE(note->isVisible());
  }
  note->tmrCountDown->OnTimer();
  EXPECT_FALSE(note->isVisible());
  EXPECT_EQ(FindNoteWindow("count"), nullptr);
  EXPECT_EQ(services.calls, std::vector<std::string>{"stop"});
  EXPECT_EQ(refills, 1);
  // The close only posts the deletion; sending the DeferredDelete events by type carries it out
  // here without an event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

TEST_F(NoteWindowTest, AutoCloseSettings) {
  struct Case {
    std::string params;
    int seconds;
  };
  const std::vector<Case> cases = {{"AutoCloseSec=3", 3},
                                   {"AutoCloseSec=soon", 15},
                                   {"isAutoClose=0", 0},
                                   {Params({"isAutoClose=0", "AutoCloseSec=3"}), 0},
                                   {Params({"isAutoClose=1", "AutoCloseSec=3"}), 3}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    TFrmAct_Win_Note* note = Show("auto" + std::to_string(n++), c.params);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->AutoCloseSec, c.seconds);
    EXPECT_EQ(note->tmrCountDown->Enabled(), c.seconds > 0);
  }
  // A note that never closes by itself stays open while the others count down.
  TFrmAct_Win_Note* stays = FindNoteWindow("auto2");
  // The five notes hold 3, 15, 0, 0 and 3 seconds. After 15 rounds the three timed ones are
  // closed, and the Enabled test keeps the loop off them once their timer stops, leaving auto2 and
  // auto3.
  for (int i = 0; i < 15; ++i)
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* note = qobject_cast<TFrmAct_Win_Note*>(w); note && note->tmrCountDown->Enabled())
        note->tmrCountDown->OnTimer();
  EXPECT_EQ(OpenNotes(), 2);
  EXPECT_EQ(FindNoteWindow("auto2"), stays);
  EXPECT_EQ(stays->TitleShown, "T");
}

TEST_F(NoteWindowTest, PlaysTheSoundFromItsPathOrTheSoundsFolder) {
  // The content does not matter, since the player only records the name; the files just have to
  // exist, as nowhere.wav shows by playing nothing.
  WriteBytes(g_ResPath + "Sounds/ding.wav", "RIFF");
  WriteBytes(dir / "own.wav", "RIFF");
  struct Case {
    std::string sound;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {{"ding.wav", {"play " + g_ResPath + "Sounds/ding.wav"}},
                                   {dir / "own.wav", {"play " + dir / "own.wav"}},
                                   {"nowhere.wav", {}},
                                   {"", {}}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sound);
    services.calls.clear();
    ASSERT_NE(Show("sound" + std::to_string(n++), "PlaySound=" + c.sound), nullptr);
    EXPECT_EQ(services.calls, c.calls);
  }
}

TEST_F(NoteWindowTest, RunsTheActionBeforeTheNoteAndOnlyOnce) {
  // The action opens a document through the desktop (a recording opener).
  const std::string document = dir / "agenda.txt";
  WriteBytes(document, "agenda");
  std::vector<std::string> opened;
  bool noteOpenDuringAction = false;
  // The opener stands for the desktop and looks for the note at the moment the action runs;
  // finding none proves that the action comes first.
  win::InstallShellOpener([&](const std::string& target) {
    opened.push_back(target);
    noteOpenDuringAction = FindNoteWindow("42") != nullptr;
    return true;
  });
  TFrmAct_Win_Note* first = Show("42", Params({"SkinFile=card", "Action=" + document}), "first");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{document});
  EXPECT_FALSE(noteOpenDuringAction);

  // A second show of the same caption only brings up the first note.
  WriteBytes(g_ResPath + "Sounds/ding.wav", "RIFF");
  // Called directly, as Show's wait is made for a note just opened and one step into its shake.
  // The opener is still installed, so a second run of the action would be counted.
  ShowNoteWindow("42", "second", "", Params({"PlaySound=ding.wav", "Action=" + document}));
  win::InstallShellOpener(nullptr);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(OpenNotes(), 1);
  EXPECT_EQ(FindNoteWindow("42"), first);
  EXPECT_EQ(first->Title, "first");
  // Found by its name, the window bears its title.
  EXPECT_EQ(FromQ(first->windowTitle()), "first");
  EXPECT_EQ(FindNoteWindow("first"), nullptr);
  EXPECT_TRUE(services.calls.empty());
  // Another caption is another note.
  ASSERT_NE(Show("43", "SkinFile=card"), nullptr);
  EXPECT_EQ(OpenNotes(), 2);
}

TEST_F(NoteWindowTest, ClosingStopsTheSoundWhileAnotherNoteIsOpen) {
  WriteBytes(g_ResPath + "Sounds/ding.wav", "RIFF");
  TFrmAct_Win_Note* first = Show("1", "PlaySound=ding.wav");
  ASSERT_NE(Show("2", "PlaySound=ding.wav"), nullptr);
  services.calls.clear();
  ASSERT_NE(first, nullptr);
  first->close();
  EXPECT_EQ(services.calls, std::vector<std::string>{"stop"});
  EXPECT_EQ(refills, 1);
  EXPECT_EQ(OpenNotes(), 1);
}

TEST_F(NoteWindowTest, ADoubleClickCloses) {
  TFrmAct_Win_Note* note = Show("dbl", "SkinFile=card");
  ASSERT_NE(note, nullptr);
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(50, 50), note->mapToGlobal(QPointF(50, 50)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(note, &click);
  EXPECT_EQ(FindNoteWindow("dbl"), nullptr);
  // The note is closed but not yet deleted, so its fields can still be read; closing has set the
  // countdown to 0.
  EXPECT_FALSE(note->tmrCountDown->Enabled());
  EXPECT_EQ(note->AutoCloseSec, 0);
  EXPECT_EQ(services.calls, std::vector<std::string>{"stop"});
}

TEST_F(NoteWindowTest, DrawsTitleAndTextInsideTheirRectangles) {
  TFrmAct_Win_Note* note = Show("draw", "SkinFile=card", "Title 标题", "Text 正文\r\nsecond line");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->TextRect, kTextRect);
  EXPECT_EQ(note->TitleRect, kTitleRect);
  const QImage layer = note->Layer().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(layer.size(), QSize(200, 120));
  // White pixels are background. Smoothed glyph edges may be neither clearly dark nor clearly red,
  // so within the rectangles only strong colours count, while outside them a single pixel that is
  // not white fails the test.
  int dark = 0, red = 0, outside = 0;
  for (int y = 0; y < layer.height(); ++y)
    for (int x = 0; x < layer.width(); ++x) {
      const QColor c = layer.pixelColor(x, y);
      if (c == Qt::white) continue;
      if (kTextRect.contains(x, y)) dark += c.red() < 100 && c.green() < 100;
      else if (kTitleRect.contains(x, y)) red += c.red() > 200 && c.green() < 100;
      else ++outside;
    }
  EXPECT_GT(dark, 100);
  EXPECT_GT(red, 50);
  EXPECT_EQ(outside, 0);
}

TEST_F(NoteWindowTest, SkinDefaultsAndMissingPictures) {
  // Without a skin INI the picture "default" of the folder is used, the text
  // in 0/0/50/100 and the title in 0/0/50/15.
  QImage plain(80, 60, QImage::Format_ARGB32);
  plain.fill(Qt::white);
  plain.save(QString::fromStdString(g_ResPath + "WinRemind/default"), "PNG");
  // Has to come before default.ini is written further down, which would supply other rectangles.
  // The text's height of 100 is kept though the picture is only 60 high.
  TFrmAct_Win_Note* note = Show("defaults", "");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->Layer().size(), QSize(80, 60));
  EXPECT_EQ(note->TextRect, QRect(0, 0, 50, 100));
  EXPECT_EQ(note->TitleRect, QRect(0, 0, 50, 15));

  // Short rectangles: the text takes the picture, the title keeps its own.
  WriteBytes(g_ResPath + "WinRemind/short.ini", "[skin]\r\nFileName=default\r\nText=1/2\r\nTitle=3\r\n");
  // The blanks around the name are trimmed. Fewer than four numbers count as no rectangle: the
  // text then gets 0/0/80/60, the title an empty one.
  TFrmAct_Win_Note* shortRects = Show("short", "SkinFile= short ");
  ASSERT_NE(shortRects, nullptr);
  EXPECT_EQ(shortRects->TextRect, QRect(0, 0, 80, 60));
  EXPECT_EQ(shortRects->TitleRect, QRect());

  // A missing picture gives an empty window; a skin name that leads out of
  // the skin folder reads no file there.
  WriteBytes(g_ResPath + "WinRemind/lost.ini", "[skin]\r\nFileName=lost.png\r\n");
  // Lies one folder above the skins and names the 200 x 120 card, so a layer of that size would
  // show that the file had been read.
  WriteBytes(g_ResPath + "outside.ini", "[skin]\r\nFileName=../WinRemind/card.png\r\n");
  for (const std::string skin : {"lost", "../outside"}) {
    SCOPED_TRACE(skin);
    TFrmAct_Win_Note* empty = Show(skin, "SkinFile=" + skin);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_NE(empty->Layer().size(), QSize(200, 120));
  }
  // The two cases differ: "lost" has its INI but no picture and stays without a layer, while
  // "../outside" gets no INI and falls back to the 80 x 60 default picture.
  EXPECT_TRUE(FindNoteWindow("lost")->Layer().isNull());
  EXPECT_EQ(FindNoteWindow("../outside")->SkinIni, "");
  EXPECT_EQ(FindNoteWindow("../outside")->Layer().size(), QSize(80, 60));

  // Parameters that name no skin take the skin "default" when there is one.
  WriteBytes(g_ResPath + "WinRemind/default.ini",
             "[skin]\r\nFileName=default\r\nText=5/20/70/35\r\nTitle=5/2/70/16\r\n");
  for (const std::string params : {"", "SkinFile= "}) {
    SCOPED_TRACE(params);
    TFrmAct_Win_Note* named = Show("none" + params, params);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->SkinIni, g_ResPath + "WinRemind/default.ini");
    EXPECT_EQ(named->TextRect, QRect(5, 20, 70, 35));
    EXPECT_EQ(named->TitleRect, QRect(5, 2, 70, 16));
  }
}

TEST_F(NoteWindowTest, BlinksBetweenTwoAlphasSharedByAllNotes) {
  TFrmAct_Win_Note* a = Show("a", "WinBlendValue=200");
  TFrmAct_Win_Note* b = Show("b", "WinBlendValue=300");
  TFrmAct_Win_Note* c = Show("c", "");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->ConstantAlpha(), 200);
  // Only the low byte is kept: 300 & 0xFF is 44.
  EXPECT_EQ(b->ConstantAlpha(), 300 & 0xFF);
  EXPECT_EQ(c->ConstantAlpha(), 255);
  EXPECT_TRUE(a->Timer1->Enabled());
  EXPECT_EQ(a->Timer1->Interval(), 1000);
  a->Timer1->OnTimer();
  // Which of the two alphas comes first depends on ticks before this one, from whichever note, so
  // both are accepted and the other is expected next.
  const int first = a->ConstantAlpha();
  ASSERT_TRUE(first == 100 || first == 255);
  const int second = first == 100 ? 255 : 100;
  b->Timer1->OnTimer();
  EXPECT_EQ(b->ConstantAlpha(), second);
  a->Timer1->OnTimer();
  EXPECT_EQ(a->ConstantAlpha(), first);
}

TEST_F(NoteWindowTest, ShakesFiveRoundsAndComesBack) {
  // Each pass of the event loop fires the shake's timer at most once, so
  // every place it takes is seen.
  TFrmAct_Win_Note::ShakePause = 15;
  ShowNoteWindow("shake", "T", "", Params({"SkinFile=card", "ShowPos=Custom", "ShowPosX=100", "ShowPosY=50"}));
  TFrmAct_Win_Note* note = FindNoteWindow("shake");
  ASSERT_NE(note, nullptr);
  std::vector<QPoint> places{note->pos()};
  // 20 places are five rounds of four steps: up, left, down and right by 3 pixels, back to the
  // start.
  ProcessEventsUntil([&] {
    QCoreApplication::processEvents();
    if (note->pos() != places.back()) places.push_back(note->pos());
    return places.size() >= 20;
  }, 2000);
  // ... and then it stays.
  ProcessEventsUntil([] { return false; }, 60);
  // The 60 ms waited are four pauses of 15 ms, room for a sixth round to begin if the shake did
  // not stop.
  EXPECT_EQ(note->pos(), QPoint(100, 50));
  std::vector<QPoint> want;
  for (int round = 0; round < 5; ++round)
    for (QPoint p : {QPoint(100, 47), QPoint(97, 47), QPoint(97, 50), QPoint(100, 50)}) want.push_back(p);
  EXPECT_EQ(places, want);
}

TEST_F(NoteWindowTest, DraggingMovesTheNoteAndSnapsToTheWorkArea) {
  TFrmAct_Win_Note* note = Show("drag", Params({"SkinFile=card", "ShowPos=Custom", "ShowPosX=300", "ShowPosY=200"}));
  ASSERT_NE(note, nullptr);
  const QRect area = note->screen()->availableGeometry();
  auto mouse = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
    // The local position is worked out from where the note is now, as for a real mouse, since the
    // note moves under the pointer between events.
    QMouseEvent e(type, note->mapFromGlobal(QPointF(global)), QPointF(global), Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(note, &e);
  };
  mouse(QEvent::MouseButtonPress, {310, 210}, Qt::LeftButton);  // grabbed at (10, 10)
  struct Case {
    QPoint to, place;
  };
  // Less the grab point (10, 10), the pointer at (410, 260) asks for (400, 250). The other cases
  // ask for places 15 pixels from the left edge, 19 from the top, 15 from the right and 5 beyond
  // the bottom, and snap. QRect's right() and bottom() are the last pixel inside, hence the + 1.
  const std::vector<Case> cases = {
      {{410, 260}, {400, 250}},                                                  // free
      {{area.left() + 25, 260}, {area.left(), 250}},                             // left edge
      {{410, area.top() + 29}, {400, area.top()}},                               // top edge
      {{area.right() + 1 - 200 + 10 - 15, 260}, {area.right() + 1 - 200, 250}},  // right edge
      {{410, area.bottom() + 1 - 120 + 10 + 5}, {400, area.bottom() + 1 - 120}},  // bottom edge
  };
  for (const Case& c : cases) {
    mouse(QEvent::MouseMove, c.to, Qt::LeftButton);
    EXPECT_EQ(note->pos(), c.place) << c.to.x() << "," << c.to.y();
  }
  mouse(QEvent::MouseButtonRelease, {410, 260}, Qt::NoButton);
  const QPoint released = note->pos();
  mouse(QEvent::MouseMove, {500, 300}, Qt::NoButton);
  EXPECT_EQ(note->pos(), released);
}

TEST_F(NoteWindowTest, TakesItsHintFromTheLanguageFileAndStaysEnabled) {
  TFrmAct_Win_Note* note = nullptr;
  {
    const TLanguageFixture language("[TFrmAct_Win_Note]\r\nFrmAct_Win_Note_Hint=点击关闭\r\n");
    // The note takes its hint while the language fixture lives and keeps it after the block, where
    // the fixture is gone.
    note = Show("hint", "");
  }
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(FromQ(note->toolTip()), "点击关闭");

  TFrmAct_Win_Note untranslated(2);
  EXPECT_EQ(untranslated.toolTip(), QStringLiteral("Click mouse for close window"));
  // Qt sends no mouse input to a disabled widget, so a note that could be disabled could no longer
  // be closed by a double click.
  untranslated.setEnabled(false);
  EXPECT_TRUE(untranslated.isEnabled());
}

TEST_F(NoteWindowTest, TheShippedSkinsOpenWithTheirPictures) {
  g_ResPath = ResourceFile("Res/");
  EXPECT_EQ(NoteWindowSkins().Text(), "Blue\\Note\r\ndefault\r\n");
  // No skin named is the skin "default": title and text apart, as it lays them out.
  for (const std::string skin : {"default", "Blue\\Note", ""}) {
    SCOPED_TRACE(skin);
    TFrmAct_Win_Note* note =
        Show("note " + skin, skin.empty() ? "" : "SkinFile=" + skin, "Title 标题", "Text 正文");
    ASSERT_NE(note, nullptr);
    const QImage layer = note->Layer();
    ASSERT_FALSE(layer.isNull());
    EXPECT_TRUE(layer.rect().contains(note->TextRect) && layer.rect().contains(note->TitleRect));
    EXPECT_FALSE(note->TextRect.intersects(note->TitleRect));
    // Translucent around the card, opaque enough inside it.
    EXPECT_EQ(qAlpha(layer.pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(layer.pixel(note->TextRect.center())), 200);
  }
}

}  // namespace
