/*
 * Drives panel windows with hand-built Qt mouse events and checks what the pointer does to them:
 * hit testing under zoom, dragging, snapping, clicks, hover, hints, activation and docking. Each
 * test makes a TMouseFixture, which sets the globals the panel reads, and has Open write a small
 * skin to disk and load it. Press, Move, Release and DoubleClick feed events through Send, and the
 * outcome is read from the panel's fields, from hook callbacks or from the saved state file. Hooks
 * and settings are global and outlive a test, so the fixture sets or clears shared ones around it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <string>
#include <vector>

#include "panels/FormSidebar.h"
#include "panels/FormSkin.h"
#include "panels/FormSkinSetting.h"
#include "panels/uItemButton.h"
#include "panels/uPanelGlobals.h"
#include "platform/win/Profile.h"
#include "tests/ShownText.h"
#include "tests/panels/PanelTestSupport.h"

namespace {

// The panel settings and hooks the mouse reads, as a test leaves them.
class TMouseFixture : public TPanelFixture {
 public:
  // Set anew for each test because tests change these: one turns SnapToScreenEdges off and another
  // AutoShowHint, and neither turns it on again.
  TMouseFixture() {
    AutoShowHint = true;
    SnapToScreenEdges = true;
    g_SnapDistance = 20;
    g_HintKey.clear();
  }
  // The hooks hold lambdas that capture a test's locals by reference, so they must not stay set
  // for the next test. The page count goes back to 1 because the click tests raise it to 5 to
  // count deletions.
  ~TMouseFixture() {
    g_PanelHooks.ShowFlatHint = nullptr;
    g_PanelHooks.HideFlatHint = nullptr;
    g_PanelHooks.RunCommand = nullptr;
    FreeSidebar();
    g_PanelHooks.RaiseSideWindows = nullptr;
    g_PanelHooks.PanelMoved = nullptr;
    g_HintKey.clear();
    g_NoteCount = g_NoteIndex = 1;
  }

  // A 100 x 80 opaque panel "m\m.ini" with the given item sections, at
  // (200, 150).
  TFrmSkin* Open(const std::string& Items, int Width = 100, int Height = 80) {
    // The pictures and the skin file must be on disk before OpenSkin reads them. The background's
    // size becomes the panel's size, which the edge and docking tests rely on when they subtract
    // 100 or 80.
    WritePicture("m/bg.png", Width, Height, Qt::gray);
    WritePicture("m/b.png", 30, 10, Qt::blue);
    WriteSkin("m/m.ini", "[system]\r\nBackgroundBitmapName=bg.png\r\n" + Items);
    // Null tells the caller that the skin did not open, so every test asserts on the result before
    // using it.
    if (!OpenSkin("m/m.ini", false)) return nullptr;
    TFrmSkin* panel = Panel("m\\m.ini");
    // Placed after loading, so the start is the same wherever the panel first came up.
    panel->move(200, 150);
    return panel;
  }
};

// A three-cell button at skin Rect.
std::string Button(const std::string& Section, const std::string& Rect, const std::string& Command = "<!None>") {
  // The text ends in a line break with no new section, so a caller can append one more key to the
  // last button, as the hover test does with Checked=1.
  return "[" + Section + "]\r\nType=button\r\nRect=" + Rect + "\r\nBitmapName=b.png\r\nCommand=" + Command + "\r\n";
}

// sendEvent runs the panel's handler before it returns, so fields can be checked on the next line.
// Only effects that pass through the event queue, such as repaints and window activation, need
// processEvents first.
void Send(QWidget* Window, QEvent::Type Type, QPoint At, Qt::MouseButton Button = Qt::LeftButton) {
  // Qt's buttons() tells what is down after the event: a release no longer counts its own button,
  // while a press and a move do. A Move sent from here therefore reports the left button as held
  // even when no press came before it, as in the hover tests.
  const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Button);
  // The screen point is worked out from where the window stands now. When a drag has moved the
  // window, the same At means another screen point.
  QMouseEvent event(Type, QPointF(At), QPointF(Window->mapToGlobal(At)),
                    Type == QEvent::MouseMove ? Qt::NoButton : Button, held, Qt::NoModifier);
  QApplication::sendEvent(Window, &event);
}
void Press(QWidget* W, QPoint At, Qt::MouseButton B = Qt::LeftButton) { Send(W, QEvent::MouseButtonPress, At, B); }
void Release(QWidget* W, QPoint At, Qt::MouseButton B = Qt::LeftButton) { Send(W, QEvent::MouseButtonRelease, At, B); }
void Move(QWidget* W, QPoint At) { Send(W, QEvent::MouseMove, At); }
// A move of the pointer to a screen point, given in the window's pixels.
void MoveToScreen(QWidget* W, QPoint Screen) { Move(W, Screen - W->pos()); }

// Throws when there is no such button and gives null when the entry is of another type; the tests
// use the result unchecked.
TItemButton* ButtonItem(TFrmSkin* Panel, size_t I) { return dynamic_cast<TItemButton*>(Panel->Buttons.at(I).second); }

// The skin point is window * 100 / zoom, cut down and not rounded: at 150, 101 gives 67 and 1
// gives 0. A zoom of 0 or 301 counts as out of range and leaves the point as it is, which also
// avoids a division by zero.
TEST(FormSkinMouseTest, WindowPointsBecomeSkinPointsAtTheZoom) {
  struct Case {
    int zoom;
    QPoint window;
    TPoint skin;
  } cases[] = {{200, {100, 40}, {50, 20}}, {100, {100, 40}, {100, 40}}, {0, {100, 40}, {100, 40}},
               {150, {101, 1}, {67, 0}},   {50, {25, 7}, {50, 14}},     {301, {30, 30}, {30, 30}}};
  TMouseFixture f;
  TFrmSkin* panel = f.Open("");
  ASSERT_NE(panel, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    panel->ZoomSize = uint16_t(c.zoom);
    const TPoint got = panel->ToSkinPoint(c.window.x(), c.window.y());
    EXPECT_EQ(got.X, c.skin.X);
    EXPECT_EQ(got.Y, c.skin.Y);
  }
}

TEST(FormSkinMouseTest, AtZoom200APressAndAReleaseReachTheButtonAtHalfThePointAndRunItWithoutADrag) {
  // The button covers skin (45..55, 15..25): window (100, 40) lies on it at
  // zoom 200 and beside it at 100.
  struct Case {
    int zoom;
    bool onButton;
  } cases[] = {{200, true}, {100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    TMouseFixture f;
    // Each click on a button deletes a note page.
    g_NoteCount = g_NoteIndex = 5;
    const auto deletedPages = [] { return 5 - g_NoteCount; };
    TFrmSkin* panel = f.Open(Button("Item1", "45/15/10/10", "<!shortnote_del>"), 200, 160);
    ASSERT_NE(panel, nullptr);
    // The panel is 200 x 160 so that window (100, 40) is on it at zoom 100 too. At 200 the point
    // becomes skin (50, 20), inside the button; at 100 it stays (100, 40), on bare background.
    panel->SetZoom(c.zoom);
    Move(panel, {100, 40});
    EXPECT_EQ(ButtonItem(panel, 0)->State, c.onButton ? 2 : 0);
    EXPECT_EQ(panel->cursor().shape(), c.onButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const QPoint before = panel->pos();
    Press(panel, {100, 40});
    // A press on the button runs it instead of dragging the panel.
    EXPECT_EQ(panel->Dragging, !c.onButton);
    Move(panel, {101, 41});
    // In the dragged case the window has already moved by (1, 1), so this release lies one pixel
    // further on the screen than the move did. The panel must still end at (1, 1): the release
    // itself moves nothing.
    Release(panel, {101, 41});
    EXPECT_FALSE(panel->Dragging);
    EXPECT_EQ(deletedPages(), c.onButton ? 1 : 0);
    EXPECT_EQ(panel->pos(), before + (c.onButton ? QPoint() : QPoint(1, 1)));
  }
}

TEST(FormSkinMouseTest, ADraggedPanelSnapsToAWorkAreaEdgeWithin20PixelsAndSavesItsPlace) {
  enum Edge { Left, Top, Right, Bottom };
  struct Case {
    Edge edge;
    int distance;
    bool snaps;
  } cases[] = {{Left, 15, true},   {Left, 20, true},   {Left, 21, false},  {Left, -15, true}, {Top, 15, true},
               {Top, 20, true},    {Top, 21, false},   {Right, 15, true},  {Right, 20, true}, {Right, 21, false},
               {Bottom, 15, true}, {Bottom, 20, true}, {Bottom, 21, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.edge) + " " + std::to_string(c.distance));
    TMouseFixture f;
    TFrmSkin* panel = f.Open("");
    ASSERT_NE(panel, nullptr);
    // The distances are measured to the work area. For Right and Bottom the panel's far edge
    // counts, so at Right 15 the panel is dragged to area.Right - 115 and must land on area.Right
    // - 100. Left -15 puts it partly outside, and it is pulled back in.
    const TRect area = DesktopRect();
    QPoint target(area.Left + 300, area.Top + 200);  // far from every edge
    QPoint snapped = target;
    if (c.edge == Left) target.setX(area.Left + c.distance), snapped.setX(area.Left);
    if (c.edge == Top) target.setY(area.Top + c.distance), snapped.setY(area.Top);
    if (c.edge == Right) target.setX(area.Right - 100 - c.distance), snapped.setX(area.Right - 100);
    if (c.edge == Bottom) target.setY(area.Bottom - 80 - c.distance), snapped.setY(area.Bottom - 80);
    const QPoint grip(10, 10);
    Press(panel, grip);
    MoveToScreen(panel, target + grip);
    EXPECT_EQ(panel->pos(), c.snaps ? snapped : target);
    // The same screen point as the last move, turned into window pixels again because the snap may
    // have shifted the window under the pointer.
    Release(panel, panel->mapFromGlobal(target + grip));
    const win::TIniFile state(f.StateFile());
    // The default of -1 stands for a missing key, so a place that was not saved shows up as a
    // mismatch.
    EXPECT_EQ(state.ReadInteger("m\\m.ini", "Left", -1), panel->x());
    EXPECT_EQ(state.ReadInteger("m\\m.ini", "Top", -1), panel->y());
  }
}

TEST(FormSkinMouseTest, ADragWhoseReleaseWentElsewhereEndsAtTheNextMoveWithoutTheButton) {
  TMouseFixture f;
  TFrmSkin* panel = f.Open("");
  ASSERT_NE(panel, nullptr);
  // The two opacities are percentages: 90 at rest and 50 while dragged. PanelAlpha gives them on a
  // scale to 255, cut down: 90 becomes 229 and 50 becomes 127.
  panel->AlphaBlendValue = 90;
  panel->SelAlphaBlendValue = 50;
  panel->SetPanelAlpha(90);
  const QPoint start = panel->pos(), grip(10, 10);
  Press(panel, grip);
  MoveToScreen(panel, start + grip + QPoint(30, 0));
  ASSERT_EQ(panel->pos(), start + QPoint(30, 0));
  // A menu took the pointer and its release: the next move has no button.
  const QPoint at = start + grip + QPoint(60, 0) - panel->pos();
  // Built by hand because Move would report the left button as held. The pointer is now 60 pixels
  // from the start, but the panel must stay at 30: a move without the button ends the drag, brings
  // back the opacity and saves the place, and does not drag any further.
  QMouseEvent free(QEvent::MouseMove, QPointF(at), QPointF(panel->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(panel, &free);
  EXPECT_FALSE(panel->Dragging);
  EXPECT_EQ(panel->pos(), start + QPoint(30, 0));
  EXPECT_EQ(panel->PanelAlpha(), 90 * 255 / 100);
  EXPECT_EQ(win::TIniFile(f.StateFile()).ReadInteger(panel->SkinName, "Left", -1), start.x() + 30);
}

TEST(FormSkinMouseTest, SnappingIsOffWithTheSettingAndAPanelNearBothEdgesOfATinyAreaSnapsToTheTop) {
  TMouseFixture f;
  const TRect area = DesktopRect();
  // 10 pixels less high than the work area: near its top and its bottom.
  TFrmSkin* panel = f.Open("", 100, area.Height() - 10);
  ASSERT_NE(panel, nullptr);
  int left = area.Left + 300, top = area.Top + 8;
  // SnapToWorkArea changes both arguments in place. With its top at 8 the panel's bottom edge is 2
  // pixels above the work area's, so both edges are within 20, and the top wins although the
  // bottom is nearer.
  panel->SnapToWorkArea(left, top);
  EXPECT_EQ(top, area.Top);
  EXPECT_EQ(left, area.Left + 300);

  SnapToScreenEdges = false;
  left = area.Left + 5;
  top = area.Top + 8;
  panel->SnapToWorkArea(left, top);
  EXPECT_EQ(left, area.Left + 5);
  EXPECT_EQ(top, area.Top + 8);
}

TEST(FormSkinMouseTest, ADragMovesTheWindowOnceAMoveAndShowsItAtTheDragOpacityMeanwhile) {
  TMouseFixture f;
  TFrmSkin* panel = f.Open("");
  ASSERT_NE(panel, nullptr);
  panel->AlphaBlendValue = 90;
  panel->SelAlphaBlendValue = 50;
  panel->SetPanelAlpha(90);

  // Moves and repaints that reach the window while it is dragged.
  struct TCounter : QObject {
    int moves = 0, paints = 0;
    bool eventFilter(QObject*, QEvent* Event) override {
      if (Event->type() == QEvent::Move) ++moves;
      if (Event->type() == QEvent::Paint || Event->type() == QEvent::UpdateRequest) ++paints;
      // False passes the event on, so the panel still handles what is counted here.
      return false;
    }
  } counter;
  // The side windows over the panel come to the top at the press and
  // follow each move.
  int raised = 0, followed = 0;
  g_PanelHooks.RaiseSideWindows = [&](TFrmSkin* P) { raised += P == panel; };
  const QPoint grip(10, 10);
  Press(panel, grip);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(panel->PanelAlpha(), 50 * 255 / 100);
  // Delivers the repaint that the opacity change at the press may have queued. The counter goes in
  // only afterwards, so it sees the drag alone.
  QApplication::processEvents();
  g_PanelHooks.PanelMoved = [&](TFrmSkin* P) { followed += P == panel; };
  panel->installEventFilter(&counter);
  const QPoint start = panel->pos();
  for (int i = 1; i <= 60; ++i) {
    // The target is a screen point, which MoveToScreen turns into window pixels from the panel's
    // present place. A fixed window point would drift, since the window follows the pointer at
    // each step.
    MoveToScreen(panel, start + grip + QPoint(2 * i, i));
    QApplication::processEvents();
    EXPECT_EQ(counter.moves, i);
    EXPECT_EQ(followed, i);
    EXPECT_EQ(panel->pos(), start + QPoint(2 * i, i));
  }
  // Sixty moves and no repaint: dragging shifts the window and leaves its picture alone.
  EXPECT_EQ(counter.paints, 0);
  panel->removeEventFilter(&counter);
  Release(panel, grip);
  EXPECT_EQ(panel->PanelAlpha(), 90 * 255 / 100);

  // With dragging off, a press moves nothing.
  panel->SetMoveFormEnable(false);
  const QPoint before = panel->pos();
  Press(panel, grip);
  Move(panel, grip + QPoint(30, 30));
  Release(panel, grip + QPoint(30, 30));
  EXPECT_EQ(panel->pos(), before);
}

// The toolkit's order of a double-click.
void DoubleClick(QWidget* W, QPoint At) {
  Press(W, At);
  Release(W, At);
  // Qt sends the second press of a double-click as MouseButtonDblClick in place of
  // MouseButtonPress, so a handler for presses alone does not see it.
  Send(W, QEvent::MouseButtonDblClick, At);
  Release(W, At);
}

TEST(FormSkinMouseTest, ADoubleClickReachesTheItemsUnderItAndNeverStartsADrag) {
  TMouseFixture f;
  std::vector<std::string> commands;
  // Commands are only recorded, in the order they come. Where the two items overlap, at x 40..50
  // and y 40..50, both must run, Item1 first.
  g_PanelHooks.RunCommand = [&](const std::string& Command) { commands.push_back(Command); };
  TFrmSkin* panel = f.Open(
      "[Item1]\r\nType=fill\r\nRect=0/0/50/50\r\nDBClick=<!Run=one>\r\n"
      "[Item2]\r\nType=fill\r\nRect=40/40/50/30\r\nDBClick=<!Run=two>\r\n");
  ASSERT_NE(panel, nullptr);
  struct Case {
    QPoint at;
    std::vector<std::string> run;
  } cases[] = {
      {{10, 10}, {"<!Run=one>"}}, {{45, 45}, {"<!Run=one>", "<!Run=two>"}}, {{80, 60}, {"<!Run=two>"}}, {{95, 5}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x());
    commands.clear();
    const QPoint before = panel->pos();
    DoubleClick(panel, c.at);
    EXPECT_EQ(commands, c.run);
    // The pointer moves while the button is still down after the
    // double-click: the panel stays.
    Send(panel, QEvent::MouseButtonDblClick, c.at);
    EXPECT_FALSE(panel->Dragging);
    Move(panel, c.at + QPoint(40, 30));
    // The release has to clear DoubleClicked. If it stayed set, later presses could be taken for
    // the rest of this double-click and the panel would no longer drag.
    Release(panel, c.at + QPoint(40, 30));
    EXPECT_EQ(panel->pos(), before);
    EXPECT_FALSE(panel->DoubleClicked);
  }
  // The next plain press drags again.
  const QPoint before = panel->pos();
  Press(panel, {95, 5});
  Move(panel, {125, 35});
  Release(panel, {125, 35});
  EXPECT_EQ(panel->pos(), before + QPoint(30, 30));
}

TEST(FormSkinMouseTest, AfterADoubleClickOnAButtonTheNextPressDrags) {
  TMouseFixture f;
  TFrmSkin* panel = f.Open(Button("Item1", "0/0/20/20"));
  ASSERT_NE(panel, nullptr);
  // Here a button, not the bare panel, takes the double-click. That path must also leave nothing
  // behind that stops the drag below, which starts at (50, 50), well off the button.
  DoubleClick(panel, {5, 5});
  const QPoint before = panel->pos();
  Press(panel, {50, 50});
  Move(panel, {80, 70});
  Release(panel, {80, 70});
  EXPECT_EQ(panel->pos(), before + QPoint(30, 20));
}

TEST(FormSkinMouseTest, HoveringLightsTheButtonUnderThePointerAndPutsOutTheOthers) {
  TMouseFixture f;
  // Checked=1 follows the text of the last Button call, so it belongs to Item3. State 0 is a
  // button at rest and 2 a lit one.
  TFrmSkin* panel = f.Open(Button("Item1", "0/0/20/20") + Button("Item2", "30/0/20/20") +
                           Button("Item3", "60/0/20/20") + "Checked=1\r\n");
  ASSERT_NE(panel, nullptr);
  struct Case {
    QPoint at;
    std::vector<int> states;
    Qt::CursorShape cursor;
  } cases[] = {
      {{5, 5}, {2, 0, 0}, Qt::PointingHandCursor},
      {{20, 20}, {2, 0, 0}, Qt::PointingHandCursor},  // the edges belong to the button
      {{35, 5}, {0, 2, 0}, Qt::PointingHandCursor},
      {{65, 5}, {0, 0, 0}, Qt::PointingHandCursor},  // a checked button keeps its state
      {{25, 50}, {0, 0, 0}, Qt::ArrowCursor},
  };
  // The steps share one panel, so each also checks that the button lit by the step before went
  // out.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x());
    Move(panel, c.at);
    for (size_t i = 0; i < c.states.size(); ++i) EXPECT_EQ(ButtonItem(panel, i)->State, c.states[i]) << i;
    EXPECT_EQ(panel->cursor().shape(), c.cursor);
  }
  // A lit button is drawn in its hover cell: it was repainted.
  Move(panel, {5, 5});
  // Coming from (25, 50), where nothing was lit, only Item1 changes. The repainted part is its own
  // 0..20 and does not reach Item2, which starts at 30.
  EXPECT_FALSE(ButtonItem(panel, 0)->Dirty);
  EXPECT_EQ(panel->DirtyRect().Left, 0);
  EXPECT_EQ(panel->DirtyRect().Right, 20);
}

TEST(FormSkinMouseTest, AnItemsHintShowsAsItIsNeverAsMarkup) {
  TMouseFixture f;
  // Qt guesses whether a tool tip is rich text from how it looks. Passed on unchanged, this hint
  // would show in bold and ask for the image, so the panel has to hand it over in a form that
  // displays the tags as text.
  TFrmSkin* panel = f.Open("[Item1]\r\nType=fill\r\nRect=0/0/40/40\r\nHint=<b>first</b> <img src=\"/etc/x.png\">\r\n");
  ASSERT_NE(panel, nullptr);
  panel->FormShowStyle = 2;
  Move(panel, {5, 5});
  EXPECT_EQ(ShownText(panel->toolTip()), "<b>first</b> <img src=\"/etc/x.png\">");
}

TEST(FormSkinMouseTest, AHintShowsAgainOnlyOnAnItemWithAnotherKey) {
  TMouseFixture f;
  std::vector<std::string> shown;
  int hidden = 0;
  // Style 1 shows hints through these two hooks. Both lists run on over all the steps, so each
  // case gives the whole history so far and not just its own call.
  g_PanelHooks.ShowFlatHint = [&](const std::string& Text) { shown.push_back(Text); };
  g_PanelHooks.HideFlatHint = [&] { ++hidden; };
  TFrmSkin* panel = f.Open(
      "[Item1]\r\nType=fill\r\nRect=0/0/40/40\r\nHint=first\r\n"
      "[Item2]\r\nType=fill\r\nRect=50/0/40/40\r\nHint=second\r\n"
      "[Item3]\r\nType=fill\r\nRect=20/20/10/10\r\n");
  ASSERT_NE(panel, nullptr);
  panel->FormShowStyle = 1;
  struct Case {
    QPoint at;
    std::vector<std::string> shown;
    int hidden;
    std::string key;
  } cases[] = {
      {{5, 5}, {"first"}, 0, "Item1:Item1"},
      {{10, 10}, {"first"}, 0, "Item1:Item1"},  // the same key: not again
      {{25, 25}, {"first"}, 0, "Item1:Item1"},  // a hintless item on top lets the one below speak
      {{60, 5}, {"first", "second"}, 0, "Item2:Item2"},
      {{45, 5}, {"first", "second"}, 1, ""},  // no hint: taken down
      {{60, 5}, {"first", "second", "second"}, 1, "Item2:Item2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x());
    // Going straight from Item1 to Item2 shows the new text without a call to hide the old one.
    // Passing over the gap at 45 hides it and clears the key, and that is why Item2's hint then
    // shows a second time.
    Move(panel, c.at);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(hidden, c.hidden);
    EXPECT_EQ(g_HintKey, c.key);
    // The flat hint alone: the program's tool tips would show it twice.
    EXPECT_EQ(panel->toolTip(), QString());
  }
  // Leaving the window counts like moving to a place without a hint: one more hide, and an empty
  // key so that the same item can speak again.
  panel->FormMouseLeave();
  EXPECT_EQ(hidden, 2);
  EXPECT_EQ(g_HintKey, "");

  // Other styles use the window's own tip; the flat hint stays away.
  panel->FormShowStyle = 2;
  Move(panel, {5, 5});
  EXPECT_EQ(panel->toolTip(), QStringLiteral("first"));
  Move(panel, {45, 5});
  EXPECT_EQ(panel->toolTip(), QString());
  EXPECT_EQ(shown.size(), 3u);

  // Without AutoShowHint there is no hint.
  AutoShowHint = false;
  // The point is on Item2, which has a hint, so the empty tip comes from the setting alone.
  Move(panel, {60, 5});
  EXPECT_EQ(panel->toolTip(), QString());
}

TEST(FormSkinMouseTest, ActivationShowsTheActiveWindowItemsAndDeactivationHidesThemAndTheHint) {
  TMouseFixture f;
  int hidden = 0;
  g_PanelHooks.HideFlatHint = [&] { ++hidden; };
  TFrmSkin* panel = f.Open(
      "[Item1]\r\nType=fill\r\nRect=0/0/10/10\r\nShowMode=Active Window\r\n"
      "[Item2]\r\nType=fill\r\nRect=20/0/10/10\r\n");
  ASSERT_NE(panel, nullptr);
  TItem* active = panel->Items[0].second.get();
  TItem* always = panel->Items[1].second.get();
  struct Step {
    bool activate;
    bool hidden;
    std::vector<std::string> paints;
  } steps[] = {
      {true, false, {"Paint Item1 dirty"}},
      {true, false, {}},  // no change: no repaint
      {false, true, {"Paint Item1 dirty"}},
      {false, true, {}},
  };
  // Starts the item hidden so that the first activation has something to change.
  active->Hidden = true;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.activate);
    // The paint log and the key are set afresh for each step, so a step sees only its own paints
    // and can tell whether the key was kept or cleared.
    g_FillCalls.clear();
    g_HintKey = "Item2:Item2";
    if (s.activate)
      panel->FormActivate();
    else
      panel->FormDeactivate();
    EXPECT_EQ(active->Hidden, s.hidden);
    EXPECT_FALSE(always->Hidden);
    EXPECT_EQ(g_FillCalls, s.paints);
    EXPECT_EQ(g_HintKey, s.activate ? "Item2:Item2" : "");
  }
  // Both deactivations take the hint down, even the second, which found the item already hidden
  // and painted nothing.
  EXPECT_EQ(hidden, 2);

  // A press on an inactive panel activates it.
  Press(panel, {50, 50});
  Release(panel, {50, 50});
  EXPECT_FALSE(active->Hidden);
}

TEST(FormSkinMouseTest, RefreshingRestylingAndReopeningAPanelLeaveTheActiveWindowAloneAndAClickTakesIt) {
  TMouseFixture f;
  TFrmSkin* panel = f.Open(Button("Item1", "0/0/20/20"));
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->TakesFocus());
  QWidget other;
  other.show();
  other.activateWindow();
  // Activation arrives through the event loop, so the test waits for it; without the other window
  // active the checks below would prove nothing.
  ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::activeWindow() == &other; }));

  panel->RefreshSkin(true);
  panel->SetShowStyle(2);
  panel->SetZoom(150);
  panel->SetPanelAlpha(50);
  Move(panel, {5, 5});  // hovering lights the button, which repaints it
  ASSERT_TRUE(OpenSkin("m/m.ini", true));
  // A panel that asked for activation would get it only once events are handled, so they are run
  // before the check.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &other);

  // At zoom 150 this is skin (40, 40), beside the button, so a plain press on the background is
  // enough to take the focus.
  Press(panel, {60, 60});
  Release(panel, {60, 60});
  EXPECT_TRUE(ProcessEventsUntil([&] { return QApplication::activeWindow() == panel; }));
}

TEST(FormSkinMouseTest, ADragOverTheShownSideBarDocksThePanelAndADragOffItUndocksIt) {
  TMouseFixture f;
  TFrmSkin* panel = f.Open("");
  ASSERT_NE(panel, nullptr);
  const TRect area = DesktopRect();
  ifShowFrmSidebar = false;
  ShowSidebar();
  ASSERT_NE(g_DockedPanels, nullptr);
  const TDockBar& bar = *g_DockedPanels;
  // The panel is 100 wide, so a left edge at -90 reaches 10 pixels over the bar, -70 reaches 30
  // and -200 stays 100 short of it.
  const QPoint grip(10, 10);
  // A marker, not an offset: the loop compares against it and then sends no move.
  constexpr int kClick = 1000;  // pressed and released where it is
  struct Step {
    bool shown;
    int left;  // where the panel's left edge is dragged, from the bar's left
    bool docked;
  } steps[] = {
      {false, -70, false},                                               // 30 pixels over a hidden bar
      {true, kClick, false},                                             // a click is no drag onto the bar, now shown
      {true, -90, false},                                                // 10 pixels over the bar: not enough
      {true, -70, true},     {true, kClick, true}, {true, -200, false},  // off it again
  };
  // The steps build on each other. The first leaves the panel 30 pixels over the bar's place, so
  // the click that follows is made where a drag would have docked it, and the later click shows
  // that a docked panel stays docked.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.left);
    if (s.shown != g_SidebarShown) TFrmSidebar::SetSidebarVisible(s.shown);
    Press(panel, grip);
    if (s.left != kClick) MoveToScreen(panel, QPoint(bar.Bounds.Left + s.left, area.Top + 200) + grip);
    Release(panel, grip);
    EXPECT_EQ(panel->Docked, s.docked);
    EXPECT_EQ(bar.Panels, s.docked ? std::vector<TFrmSkin*>{panel} : std::vector<TFrmSkin*>{});
    // A docked panel is laid out at the bar's right edge, below its top.
    if (s.docked) {
      EXPECT_EQ(panel->pos(), QPoint(bar.Bounds.Right - 100, bar.Bounds.Top + 40));
    }
    // The default is the opposite of what is expected, so a missing key fails the check in either
    // case.
    EXPECT_EQ(win::TIniFile(f.StateFile()).ReadBool("m\\m.ini", "Docked", !s.docked), s.docked);
  }
}

TEST(FormSkinMouseTest, DockingClosesThePanelsSideWindowsAndCancelsItsSettingsDialog) {
  TMouseFixture f;
  // Item1 covers the whole panel, so the press at the grip lands on it and must still start a
  // drag.
  TFrmSkin* panel = f.Open("[Item1]\r\nType=smsedit\r\nRect=0/0/100/80\r\n[Item2]\r\nType=wmpradio\r\n");
  ASSERT_NE(panel, nullptr);
  std::vector<std::string> closed;
  g_PanelHooks.StopRadio = [&] { closed.push_back("radio"); };
  g_PanelHooks.CloseContactChooser = [&](const std::string& SkinFile) { closed.push_back("chooser " + SkinFile); };
  // StopRadio takes no argument; this global is what ties the radio to the panel being docked.
  g_RadioSkinFile = panel->SkinFileName;
  TFrmSkinSetting dialog(panel->SkinName);
  panel->SettingsDialog = &dialog;
  // Filled while the panel is still undocked. Cancelling the dialog later must not bring that old
  // state back, which the checks at the end look for.
  dialog.FillFromPanel();
  // open() returns at once, where exec() would hold the test until the dialog closed.
  dialog.open();
  ifShowFrmSidebar = false;
  ShowSidebar();
  TFrmSidebar::SetSidebarVisible(true);
  const TDockBar& bar = *g_DockedPanels;
  const QPoint grip(10, 10);
  Press(panel, grip);
  MoveToScreen(panel, QPoint(bar.Bounds.Left - 70, DesktopRect().Top + 200) + grip);
  EXPECT_TRUE(closed.empty()) << "a drag alone closes nothing";
  // Docking happens at the release, and the side windows close with it: the radio first, then the
  // chooser.
  Release(panel, grip);
  ASSERT_TRUE(panel->Docked);
  EXPECT_EQ(closed, (std::vector<std::string>{"radio", "chooser " + panel->SkinFileName}));
  ASSERT_TRUE(ProcessEventsUntil([&] { return !dialog.isVisible(); }));
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // What Cancel read back is the docked panel.
  EXPECT_TRUE(panel->Docked);
  EXPECT_EQ(bar.Panels, std::vector<TFrmSkin*>{panel});
  EXPECT_EQ(panel->pos(), QPoint(bar.Bounds.Right - 100, bar.Bounds.Top + 40));
  // TMouseFixture's destructor does not reset these three, so the test does it.
  g_RadioSkinFile.clear();
  g_PanelHooks.StopRadio = nullptr;
  g_PanelHooks.CloseContactChooser = nullptr;
}

TEST(FormSkinMouseTest, AReleaseActsOnlyOnTheButtonThePressWentDownOnAndNeverAfterADrag) {
  // Two delete buttons, Item1 at skin 0..20 and Item2 at 40..60 along the
  // top; the panel sits 12 pixels from the work area's left edge, so that a
  // drag snaps it there.
  struct Case {
    const char* name;
    bool movable;
    QPoint press;
    std::vector<QPoint> moves;  // window points, each sent as it stands
    QPoint release;
    int deleted;
  } cases[] = {
      {"a click on Item1", true, {5, 5}, {}, {5, 5}, 1},
      {"a click on Item2 with a move inside it", true, {45, 5}, {{50, 8}}, {50, 8}, 1},
      {"pressed on Item1, released on Item2", true, {5, 5}, {}, {45, 5}, 0},
      {"pressed beside them, released on Item2", false, {30, 50}, {}, {45, 5}, 0},
      {"a drag whose snap slides Item2 under the pointer", true, {30, 5}, {{31, 5}}, {44, 5}, 0},
      {"a right-button click", true, {5, 5}, {}, {5, 5}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMouseFixture f;
    // Each click on a button deletes a note page.
    g_NoteCount = g_NoteIndex = 5;
    const auto deletedPages = [] { return 5 - g_NoteCount; };
    TFrmSkin* panel =
        f.Open(Button("Item1", "0/0/20/20", "<!shortnote_del>") + Button("Item2", "40/0/20/20", "<!shortnote_del>"));
    ASSERT_NE(panel, nullptr);
    panel->SetMoveFormEnable(c.movable);
    const TRect area = DesktopRect();
    // In the snap case the press at 30 is between the buttons and the move to 31 would put the
    // panel 13 pixels from the edge, so it snaps to 0. The window slides 12 pixels left and the
    // pointer, still at the same screen point, is now at window 43, on Item2. The release there
    // must delete nothing, because it ends a drag.
    panel->move(area.Left + 12, area.Top + 200);
    // The button is chosen by the case's name, so a case whose name contains "right" is sent with
    // the right button; keep this in mind when renaming or adding one.
    const Qt::MouseButton button =
        std::string(c.name).find("right") != std::string::npos ? Qt::RightButton : Qt::LeftButton;
    Press(panel, c.press, button);
    for (const QPoint& p : c.moves) Move(panel, p);
    Release(panel, c.release, button);
    EXPECT_EQ(deletedPages(), c.deleted);
    // Only the snap case meets this. Without the check, a panel that had not snapped could pass
    // with 0 deletions and prove nothing.
    if (!c.moves.empty() && c.movable && c.deleted == 0) {
      EXPECT_EQ(panel->x(), area.Left);  // it did snap
    }
  }
}

}  // namespace
