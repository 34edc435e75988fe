/*
 * Checks how a TFlatImage grows, shrinks and counts clicks, how picture files reach single images
 * and image lists, how list views are cleared, and what the shipped pictures contain. Pointer
 * events are built by hand and sent straight to the widget, so the tests need neither a shown
 * window nor a real mouse. The loader tests share a fixture that writes readable and unreadable
 * files to a temporary directory and fills a list whose survival shows that a failed load changed
 * nothing. The last two tests pass the shipped pictures through the same loaders and compare them
 * with fixed indexes and sizes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/Components.h"
#include "platform/vcl/ImageList.h"
#include "tests/TestSupport.h"
#include "wkUnits/FlatImage.h"
#include "wkUnits/wkEncrypt.h"

namespace {

// sendEvent delivers the event before it returns, so the caller can check handlers and geometry on
// the next line.
void Enter(QWidget* w) {
  QEnterEvent event(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
  QApplication::sendEvent(w, &event);
}

void Leave(QWidget* w) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(w, &event);
}

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  // The last button argument is the state after the event: a press includes its button, a release
  // no longer does.
  QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

QImage Filled(int w, int h, QColor c) {
  QImage image(w, h, QImage::Format_ARGB32);
  // A new QImage has uninitialised pixels, so it must be filled before it is saved or compared.
  image.fill(c);
  return image;
}

TEST(FlatImageTest, StartsAt48By48WithAOnePixelGrowth) {
  TFlatImage image;
  EXPECT_EQ(image.size(), QSize(48, 48));
  EXPECT_EQ(image.ImageMovePixel, 1);
  EXPECT_FALSE(image.Grown());
}

TEST(FlatImageTest, EnteringTwiceGrowsOnceTowardTheUpperLeftAndLeavingRestoresTheBounds) {
  QWidget parent;
  TFlatImage image(&parent);
  image.setGeometry(10, 42, 31, 42);
  image.ImageMovePixel = 2;
  int entered = 0, left = 0;
  image.OnMouseEnter = [&] { ++entered; };
  image.OnMouseLeave = [&] { ++left; };

  Enter(&image);
  // The second entry still calls the handler but must not grow the image again, which would give
  // (6, 38, 35, 46).
  Enter(&image);
  EXPECT_EQ(entered, 2);
  EXPECT_TRUE(image.Grown());
  // Position moves by -2 and size grows by 2, so the right and lower edges stay put: 10 + 31 = 8 +
  // 33 and 42 + 42 = 40 + 44.
  EXPECT_EQ(image.geometry(), QRect(8, 40, 33, 44));

  // The growth taken on entering is undone, whatever the setting is now.
  image.ImageMovePixel = 5;
  // Shrinking by the new setting of 5 would end at (13, 45, 28, 39) instead of the starting
  // bounds.
  Leave(&image);
  EXPECT_EQ(left, 1);
  EXPECT_FALSE(image.Grown());
  EXPECT_EQ(image.geometry(), QRect(10, 42, 31, 42));

  // With no growth left to undo, a further leave calls the handler and moves nothing.
  Leave(&image);
  EXPECT_EQ(left, 2);
  EXPECT_EQ(image.geometry(), QRect(10, 42, 31, 42));
}

TEST(FlatImageTest, AClickIsALeftPressAndReleaseInside) {
  TFlatImage image;
  // At 31 pixels wide, the release at x = 40 lies outside while y = 5 is still within the height.
  image.resize(31, 42);
  int clicks = 0;
  image.OnClick = [&] { ++clicks; };
  const struct {
    Qt::MouseButton button;
    QPoint releaseAt;
    int clicks;
  } cases[] = {
      {Qt::LeftButton, QPoint(5, 5), 1},
      {Qt::LeftButton, QPoint(40, 5), 0},  // released outside
      {Qt::RightButton, QPoint(5, 5), 0},
  };
  for (const auto& c : cases) {
    clicks = 0;
    Mouse(&image, QEvent::MouseButtonPress, QPoint(5, 5), c.button);
    Mouse(&image, QEvent::MouseButtonRelease, c.releaseAt, c.button);
    EXPECT_EQ(clicks, c.clicks) << c.button << " " << c.releaseAt.x();
  }
  // A release without a press is no click.
  Mouse(&image, QEvent::MouseButtonRelease, QPoint(5, 5));
  // The right-button case left the count at 0, so a click from the lone release would show as 1.
  EXPECT_EQ(clicks, 0);
}

TEST(FlatImageTest, LoadingAPictureKeepsTheOldOneWhenTheFileIsMissingOrBroken) {
  TempDir dir;
  ASSERT_TRUE(Filled(31, 42, Qt::red).save(QString::fromStdString(dir / "PF0.png")));
  WriteBytes(dir / "PF1.png", "no picture");
  TFlatImage image;

  LoadFlatImagePicture(dir / "PF0.png", &image);
  ASSERT_FALSE(image.pixmap().isNull());
  EXPECT_EQ(image.pixmap().size(), QSize(31, 42));
  EXPECT_EQ(image.pixmap().toImage().pixelColor(3, 3), QColor(Qt::red));

  // PF2.png was never written and PF1.png holds plain text; the red pixel below shows that neither
  // call cleared the picture.
  LoadFlatImagePicture(dir / "PF2.png", &image);
  LoadFlatImagePicture(dir / "PF1.png", &image);
  EXPECT_EQ(image.pixmap().toImage().pixelColor(3, 3), QColor(Qt::red));
  // With a readable file but no target image, the call only has to return.
  LoadFlatImagePicture(dir / "PF0.png", nullptr);
}

// A strip of two 4 x 4 images, red and blue, each with a transparent
// upper-left pixel, as PNG bytes.
std::string TwoImageStrip() {
  QImage strip(8, 4, QImage::Format_ARGB32);
  strip.fill(Qt::red);
  // The temporary painter ends with this statement, so painting is finished before single pixels
  // are set and the strip is saved.
  QPainter(&strip).fillRect(4, 0, 4, 4, Qt::blue);
  // Setting the pixel replaces its alpha too; painting a transparent colour over it in the default
  // mode would leave it red.
  strip.setPixelColor(0, 0, Qt::transparent);
  strip.setPixelColor(4, 0, Qt::transparent);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  strip.save(&buffer, "PNG");
  // The string is built from the array's length, so zero bytes inside the PNG are kept.
  return bytes.toStdString();
}

// Each test gets a new fixture object, and with it fresh files and a fresh list.
class ImageLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(dir / "plain.png", TwoImageStrip());
    ASSERT_TRUE(EncryptTextToFile(dir / "ciphered.png", TwoImageStrip(), g_DataPassPhrase));
    WriteBytes(dir / "broken.png", "no picture");
    // This file deciphers correctly but yields no picture, so it reaches the failure that comes
    // after deciphering.
    ASSERT_TRUE(EncryptTextToFile(dir / "cipheredBroken.png", "no picture", g_DataPassPhrase));
    // Three old images that a failed load must keep.
    QImage old(12, 4, QImage::Format_RGB32);
    old.fill(Qt::green);
    // The 12-pixel strip is cut into three 4-pixel images; green occurs in none of the test files,
    // so it identifies the old contents.
    list.AddMasked(old, Qt::white);
  }
  TempDir dir;
  vcl::TImageList list{4, 4};
};

using Loader = bool (*)(const std::string&, vcl::TImageList*, TColor);

TEST_F(ImageLoaderTest, AStripReplacesTheImagesWithItsTransparentPartsInTheMaskColour) {
  const struct {
    Loader load;
    const char* file;
  } cases[] = {{LoadPngToImageList, "plain.png"}, {LoadCipheredPngToImageList, "ciphered.png"}};
  const TColor mask = 0x563412;  // $00BBGGRR
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Each case starts from a copy with three images, so a count of 2 proves replacement;
    // appending would give 5.
    vcl::TImageList loaded = list;
    ASSERT_TRUE(c.load(dir / c.file, &loaded, mask));
    ASSERT_EQ(loaded.Count(), 2);
    // Bitmap shows the mask colour where the strip was transparent, while Image shows the same
    // pixel with alpha 0.
    EXPECT_EQ(loaded.Bitmap(0).pixelColor(0, 0), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(loaded.Bitmap(1).pixelColor(0, 0), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(loaded.Image(0).pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(loaded.Image(0).pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(loaded.Image(1).pixelColor(1, 1), QColor(Qt::blue));
  }
}

TEST_F(ImageLoaderTest, AMissingBrokenOrMisreadFileLeavesTheListAsItWas) {
  const struct {
    Loader load;
    const char* file;
  } cases[] = {
      {LoadPngToImageList, "missing.png"},         {LoadPngToImageList, "broken.png"},
      {LoadPngToImageList, "ciphered.png"},  // enciphered bytes are no PNG
      {LoadCipheredPngToImageList, "missing.png"}, {LoadCipheredPngToImageList, "cipheredBroken.png"},
      {LoadCipheredPngToImageList, "plain.png"},  // deciphered, a plain PNG is noise
  };
  // The cases share one list without a reset, so damage done by one of them also shows in those
  // after it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_FALSE(c.load(dir / c.file, &list, clWhite));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Image(2).pixelColor(1, 1), QColor(Qt::green));
  }
  EXPECT_FALSE(LoadPngToImageList(dir / "plain.png", nullptr, clWhite));
}

TEST(ClearListViewDataTest, ClearsEveryRowWhateverItsDataAndAnEmptyListStaysEmpty) {
  vcl::TListView view;
  ClearListViewData(&view, 1);
  EXPECT_EQ(view.topLevelItemCount(), 0);

  // Text, no data and a number stand for the different contents a row's data may have.
  for (const QVariant& data : {QVariant(QStringLiteral("12")), QVariant(), QVariant(7)}) {
    // The constructor adds the row to the view, which then owns it.
    auto* row = new QTreeWidgetItem(&view, QStringList{QStringLiteral("Caption")});
    row->setData(0, vcl::TListView::DataRole, data);
  }
  ASSERT_EQ(view.topLevelItemCount(), 3);
  ClearListViewData(&view, 1);
  EXPECT_EQ(view.topLevelItemCount(), 0);
  ClearListViewData(nullptr, 1);
}

// Opaque pixels of an image in its upper and lower half.
std::pair<int, int> OpaqueHalves(const QImage& image) {
  std::pair<int, int> halves;
  // A row is in the upper half while 2 * y < height: of 10 rows, 0 to 4 are upper and 5 to 9
  // lower. With an odd height the middle row counts as upper.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).alpha() > 0) ++(2 * y < image.height() ? halves.first : halves.second);
  return halves;
}

TEST(ShippedPicturesTest, TheStripsHoldPicturesAtTheirIndexesAndNothingElsewhere) {
  const struct {
    const char* file;
    bool ciphered;
    int size;
    TColor mask;
    int count;
    // Indexes that must have at least one opaque pixel; the others below count must be fully
    // transparent.
    std::vector<int> shown;
    // The order differs between strips: ascending is 7 and descending 6 in the first, but 2 and 3
    // in TaskMarks.
    int ascending, descending;  // sort marks; -1 for none
  } cases[] = {
      {"Res/RLStatus.png", true, 16, clSilver, 8, {0, 1, 2, 3, 6, 7}, 7, 6},
      {"Res/TB_Holidays.png", false, 16, clWhite, 30, {0, 1, 2, 3, 4, 5, 6, 7, 8, 28, 29}, -1, -1},
      {"Res/TaskMarks.png", false, 10, clWhite, 4, {0, 2, 3}, 2, 3},
      {"Res/MainGlyphs.png", false, 16, clFuchsia, 28, {3, 4, 5, 6, 7, 14, 15, 16, 17, 20, 21, 22, 26, 27}, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    vcl::TImageList list(c.size, c.size);
    ASSERT_TRUE((c.ciphered ? LoadCipheredPngToImageList : LoadPngToImageList)(ResourceFile(c.file), &list, c.mask));
    ASSERT_EQ(list.Count(), c.count);
    for (int i = 0; i < c.count; ++i) {
      const auto [top, bottom] = OpaqueHalves(list.Image(i));
      const bool shown = std::find(c.shown.begin(), c.shown.end(), i) != c.shown.end();
      EXPECT_EQ(top + bottom > 0, shown) << "image " << i;
      // Every picture leaves its corner to the ground.
      EXPECT_EQ(list.Image(i).pixelColor(0, 0).alpha(), 0) << "image " << i;
    }
    if (c.ascending < 0) continue;
    const auto up = OpaqueHalves(list.Image(c.ascending)), down = OpaqueHalves(list.Image(c.descending));
    EXPECT_LT(up.first, up.second);  // the point up, the base below
    EXPECT_GT(down.first, down.second);
  }
}

TEST(ShippedPicturesTest, EveryNavigationIconHasThreeDistinctLooksOfItsSize) {
  const char* codes[] = {"PF", "TX", "RW", "JR", "TV", "TXL", "HB", "LC", "SMS", "CITY", "CAL", "MODEL", "RATE", "DJ"};
  for (const char* code : codes) {
    SCOPED_TRACE(code);
    QImage looks[3];
    for (int state = 0; state < 3; ++state) {
      // A failed load keeps the old picture, so reusing one icon would let a missing file pass as
      // the previous state.
      TFlatImage icon;
      LoadFlatImagePicture(ResourceFile("Res/manage/" + std::string(code) + std::to_string(state) + ".png"), &icon);
      ASSERT_FALSE(icon.pixmap().isNull()) << state;
      // Image comparison also looks at the pixel format; one common format makes the looks differ
      // by their pixels alone.
      looks[state] = icon.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
      EXPECT_EQ(looks[state].size(), QSize(31, 42));
    }
    EXPECT_NE(looks[0], looks[1]);
    EXPECT_NE(looks[0], looks[2]);
    // The third pair needs its own check, as two looks that both differ from the first may still
    // be equal.
    EXPECT_NE(looks[1], looks[2]);
  }
}

}  // namespace
