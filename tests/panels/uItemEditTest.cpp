/*
 * Opens small panels holding an edit item and checks how the item and its QLineEdit share the
 * work: the control takes keys, mouse and selection, while the panel paints the typed text into
 * its own back buffer. OpenEditPanel writes the skin files through the fixture and then opens
 * them, so the fixture has to exist first and outlive the panel's use. Events are sent straight to
 * the widgets, and the results are read from the buffers, from the control or from a grabbed
 * image.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include "panels/FormSkin.h"
#include "panels/uItemEdit.h"
#include "platform/vcl/Skin.h"
#include "platform/win/Shell.h"
#include "tests/panels/PanelTestSupport.h"

namespace {

// The text is red so that RedPixels can tell it from the white background. Rect is left, top,
// width and height, and RedPixels has the same box written into its loops, so change both
// together.
constexpr const char* kEdit = "[Item1]\r\nType=edit\r\nRect=10/10/80/20\r\nFont=Arial/14/clRed/0/0/0/0/0/255\r\n";

// A 100 x 40 panel with an edit item; Background a picture of that size or
// none (a transparent panel).
TFrmSkin* OpenEditPanel(TPanelFixture& F, bool Background, const std::string& Extra = "") {
  if (Background) F.WritePicture("e/bg.png", 100, 40, Qt::white);
  // Extra follows kEdit directly: bare lines such as Hint= still belong to [Item1], while an
  // [Item2] header begins a second item.
  F.WriteSkin("e/e.ini", std::string("[system]\r\nWidth=100\r\nHeight=40\r\n") +
                             (Background ? "BackgroundBitmapName=bg.png\r\n" : "") + kEdit + Extra);
  // The skin is opened with a forward slash but looked up with a backslash. A null result means it
  // did not open, and the tests assert on that before using the panel.
  return OpenSkin("e/e.ini", false) ? F.Panel("e\\e.ini") : nullptr;
}

// Gives null when the first item is not an edit, so the edit must stay the first section of the
// skin.
TItemEdit* EditItem(TFrmSkin* Panel) { return dynamic_cast<TItemEdit*>(Panel->Items.at(0).second.get()); }

// Pixels of the item's box in the back buffer that are red enough to be text.
int RedPixels(const TFrmSkin& Panel) {
  int count = 0;
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 90; ++x) {
      // White has a green value of 255 and fails the second condition, so the background adds
      // nothing to the count.
      const QColor c = BufferPixel(Panel, x, y);
      if (c.red() > 150 && c.green() < 120) ++count;
    }
  return count;
}

TEST(ItemEditTest, TheItemDrawsWhatIsTypedIntoItsControl) {
  TPanelFixture f;
  TFrmSkin* panel = OpenEditPanel(f, true);
  ASSERT_NE(panel, nullptr);
  TItemEdit* item = EditItem(panel);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Kind, ikEdit);
  ASSERT_NE(item->Edit, nullptr);
  EXPECT_EQ(item->Edit->parentWidget(), panel);
  EXPECT_EQ(item->Edit->geometry(), QRect(10, 10, 80, 20));
  EXPECT_EQ(RedPixels(*panel), 0);
  EXPECT_EQ(item->EditText(), "");

  for (const QChar ch : QStringLiteral("abc")) {
    // The key code is 0 because QLineEdit inserts the event's text. sendEvent returns after the
    // event is handled, so the checks can follow at once.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(item->Edit, &press);
  }
  EXPECT_EQ(item->EditText(), "abc");
  // Typing repainted the item: the text is on the panel.
  EXPECT_GT(RedPixels(*panel), 10);
  // The repaint has been carried out, not merely requested.
  EXPECT_FALSE(item->Dirty);
  EXPECT_EQ(LayerPixel(*panel, 5, 5), QColor(Qt::white));

  // The text comes back as the system's own bytes.
  item->Edit->setText(QStringLiteral(u"搜索"));
  EXPECT_EQ(item->EditText(), "搜索");
  item->Edit->clear();
  EXPECT_EQ(RedPixels(*panel), 0);
}

TEST(ItemEditTest, TheControlLiesOverTheItemAtThePanelsZoom) {
  // Positions, sizes and the font all scale: at 200, the left edge 10 becomes 20 and font size 14
  // becomes 28. Zoom 0 counts as 100; it comes after 50, so a call that changed nothing would
  // fail.
  struct Case {
    int zoom;
    QRect geometry;
    int fontPixels;
  } cases[] = {
      {100, {10, 10, 80, 20}, 14}, {200, {20, 20, 160, 40}, 28}, {50, {5, 5, 40, 10}, 7}, {0, {10, 10, 80, 20}, 14}};
  TPanelFixture f;
  TFrmSkin* panel = OpenEditPanel(f, true);
  ASSERT_NE(panel, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    panel->SetZoom(c.zoom);
    const QLineEdit* edit = EditItem(panel)->Edit;
    EXPECT_EQ(edit->geometry(), c.geometry);
    EXPECT_EQ(edit->font().pixelSize(), c.fontPixels);
  }
}

TEST(ItemEditTest, TheControlShowsNoTextOfItsOwnOnlyItsSelection) {
  // As in the program, under the window skin's style sheet.
  vcl::Skin();
  TPanelFixture f;
  TFrmSkin* panel = OpenEditPanel(f, true);
  ASSERT_NE(panel, nullptr);
  QLineEdit* edit = EditItem(panel)->Edit;
  edit->setText(QStringLiteral("some text"));
  // Grabs the control without the panel behind it, so a pixel that is not fully transparent was
  // painted by the control itself.
  const auto visiblePixels = [edit] {
    const QImage shown = edit->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) count += qAlpha(shown.pixel(x, y)) > 0;
    return count;
  };
  EXPECT_EQ(visiblePixels(), 0);
  edit->selectAll();
  EXPECT_GT(visiblePixels(), 20);
}

TEST(ItemEditTest, TheHintGoesToTheControlAndThePanelTakesInputOverTheControl) {
  TPanelFixture f;
  TFrmSkin* panel = OpenEditPanel(f, false, "Hint=Search the web\r\n");
  ASSERT_NE(panel, nullptr);
  TItemEdit* item = EditItem(panel);
  std::string key, hint;
  item->GetHint({20, 20}, key, hint);
  EXPECT_EQ(hint, "Search the web");
  EXPECT_EQ(item->Edit->toolTip(), QStringLiteral("Search the web"));
  // The panel itself is transparent: the mouse reaches it only over the
  // control.
  EXPECT_EQ(panel->InputRegion(), QRegion(10, 10, 80, 20));
  // The region has to follow the zoom, or clicks would miss the enlarged control.
  panel->SetZoom(200);
  EXPECT_EQ(panel->InputRegion(), QRegion(20, 20, 160, 40));
}

TEST(ItemEditTest, APressInTheControlActivatesThePanel) {
  TPanelFixture f;
  TFrmSkin* panel = OpenEditPanel(f, true, "[Item2]\r\nType=fill\r\nRect=0/0/5/5\r\nShowMode=active window\r\n");
  ASSERT_NE(panel, nullptr);
  TItem* onlyActive = panel->Items.at(1).second.get();
  // Set by hand, so that only the press can explain the item being shown afterwards.
  onlyActive->Hidden = true;
  QLineEdit* edit = EditItem(panel)->Edit;
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(edit->mapToGlobal(QPoint(5, 5))), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit, &press);
  EXPECT_FALSE(onlyActive->Hidden);
}

TEST(ItemEditTest, ClosingThePanelFreesTheControl) {
  TPanelFixture f;
  TFrmSkin* panel = OpenEditPanel(f, true);
  ASSERT_NE(panel, nullptr);
  // QPointer turns null when the widget is destroyed, which makes the deletion visible without
  // touching freed memory.
  QPointer<QLineEdit> edit = EditItem(panel)->Edit;
  panel->InitSkin();  // the items are made again, each with its own control
  EXPECT_TRUE(edit.isNull());
  ASSERT_NE(EditItem(panel)->Edit, nullptr);
  edit = EditItem(panel)->Edit;
  CloseSkin("e\\e.ini");
  // Here the control may be freed later, from the event loop, so the test processes events until
  // it is gone.
  EXPECT_TRUE(ProcessEventsUntil([&] { return edit.isNull(); }));
}

TEST(ItemEditTest, AButtonRunsAnAddressWithTheTypedTextPercentEncoded) {
  TPanelFixture f;
  f.WritePicture("e/b.png", 30, 10, Qt::blue);
  TFrmSkin* panel = OpenEditPanel(f, true,
                                  "[Item2]\r\nType=button\r\nRect=90/10/10/20\r\nBitmapName=b.png\r\n"
                                  "Command=<!Run=https://find.example/?q=<#Edit_Item1>>\r\n");
  ASSERT_NE(panel, nullptr);
  std::vector<std::string> opened;
  // The opener records the address instead of starting a browser. It holds a reference to the
  // local list, so it must be removed before the test ends.
  win::InstallShellOpener([&](const std::string& Target) {
    opened.push_back(Target);
    return true;
  });
  QLineEdit* edit = EditItem(panel)->Edit;
  for (const QChar ch : QStringLiteral(u"a b&中")) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(edit, &key);
  }
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // (95, 20) lies inside the button's box, x 90 to 99 and y 10 to 29. On release no button is
    // held any more, hence NoButton.
    QMouseEvent click(type, QPointF(95, 20), QPointF(panel->mapToGlobal(QPoint(95, 20))), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &click);
  }
  win::InstallShellOpener(nullptr);
  // Only the typed text is encoded, not the address's own ? and =. The space becomes %20, &
  // becomes %26, and the Chinese character its three UTF-8 bytes.
  EXPECT_EQ(opened, std::vector<std::string>{"https://find.example/?q=a%20b%26%E4%B8%AD"});
}

TEST(ItemEditTest, APanelLooksTheSameUnderEveryWindowSkin) {
  // The edit is the one toolkit control of a panel: the window skin's style
  // sheet, palette and font must not reach it.
  TPanelFixture f;
  TFrmSkin* panel = OpenEditPanel(f, true);
  ASSERT_NE(panel, nullptr);
  TItemEdit* item = EditItem(panel);
  ASSERT_NE(item, nullptr);
  item->Edit->setText(QStringLiteral("skin"));
  // The selection is what the control paints itself, so it is where a foreign palette would show.
  item->Edit->selectAll();
  vcl::TSkinData& skin = vcl::Skin();
  const QImage vista = panel->grab().toImage();
  skin.LoadBuiltIn(vcl::SkinOffice2007);
  EXPECT_EQ(panel->grab().toImage(), vista);
  skin.LoadFromFile(ResourceFile("FormSkins/Sample/Sample.ini"));
  // Proves that the file was loaded; otherwise the comparison below could pass with the previous
  // skin still in place.
  EXPECT_EQ(skin.SkinName(), "Jade");
  EXPECT_EQ(panel->grab().toImage(), vista);
  // The window skin is shared by the whole program, so a built-in one is put back for the tests
  // that follow.
  skin.LoadBuiltIn(vcl::SkinVista2);
}

}  // namespace
