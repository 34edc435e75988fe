/*
 * Checks a list widget that shows rows it gets from an owner object through an interface. The
 * fixture gives the list two columns, an image list and the owner's rows; a test then changes the
 * rows and calls RowsChanged, after which it reads cells, icons, colours and the selection back
 * from the list. The list works with pointers to the images and rows, so both have to outlive it.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "platform/rtl/Text.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/RowListView.h"

namespace {

// A row may have fewer texts than the list has columns. An image of -1 means no picture, and an
// empty colour means that the row has none of its own.
struct TRow {
  std::vector<std::string> texts;
  int image = -1;
  std::optional<QColor> colour;
};

// The owner's rows.
struct TRows : vcl::TListRows {
  // Tests write to this directly; the list is told by RowsChanged afterwards.
  std::vector<TRow> rows;
  int RowCount() const override { return static_cast<int>(rows.size()); }
  std::string CellText(int Row, int Column) const override {
    const std::vector<std::string>& texts = rows[size_t(Row)].texts;
    // A column past the row's texts reads as empty. The row itself is not checked, so it must be
    // below RowCount.
    return size_t(Column) < texts.size() ? texts[size_t(Column)] : "";
  }
  int RowImage(int Row) const override { return rows[size_t(Row)].image; }
  std::optional<QColor> RowColour(int Row) const override { return rows[size_t(Row)].colour; }
};

// Draws the icon at 8 by 8 and takes a pixel from the middle, which is enough to tell the
// one-coloured test pictures apart.
QColor Centre(const QIcon& icon) { return icon.pixmap(8, 8).toImage().pixelColor(4, 4); }

// Sets up the image list from a strip of 16 by 8 pixels, which holds two pictures of 8 by 8:
// number 0 is red and number 1 is blue.
class RowListViewTest : public ::testing::Test {
 protected:
  RowListViewTest() {
    QImage strip(16, 8, QImage::Format_ARGB32);
    {
      // The painter lives in a block of its own so that it has finished with the strip before the
      // strip is handed on.
      QPainter p(&strip);
      p.fillRect(0, 0, 8, 8, Qt::red);
      p.fillRect(8, 0, 8, 8, Qt::blue);
    }
    // White is the mask colour and occurs nowhere in the strip, so both pictures stay fully
    // opaque.
    images.AddMasked(strip, Qt::white);
    list.SetColumns({QStringLiteral("Caption"), QStringLiteral("Time")});
    list.SetImages(&images);
    list.SetRows(&rows);
  }
  // Members are destroyed in reverse order: the list, declared last, goes before the images and
  // rows it points to.
  vcl::TImageList images{8, 8};
  TRows rows;
  vcl::TRowListView list;
};

// Covers a full row and a short one, then the removal of the first row.
TEST_F(RowListViewTest, CellsAreTheOwnersRowsAsTheyAreAfterEachChange) {
  EXPECT_EQ(list.RowCount(), 0);
  rows.rows = {{{"提醒", "2024-05-20"}, 1, QColor(Qt::green)}, {{"only a caption"}, -1, std::nullopt}};
  list.RowsChanged();
  ASSERT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.CellText(0, 0), ToQ("提醒"));
  EXPECT_EQ(list.CellText(0, 1), QStringLiteral("2024-05-20"));
  EXPECT_EQ(list.CellText(1, 1), QString()) << "a missing text reads empty";
  // The row asks for picture 1, the blue right half of the strip.
  EXPECT_EQ(Centre(list.CellIcon(0, 0)), QColor(Qt::blue));
  EXPECT_TRUE(list.CellIcon(0, 1).isNull()) << "pictures in the first column only";
  // A row without a picture is indented as if it had one.
  const QIcon blank = list.CellIcon(1, 0);
  ASSERT_FALSE(blank.isNull());
  // The icon is there but fully transparent, which keeps the captions aligned.
  EXPECT_EQ(blank.pixmap(8, 8).toImage().pixelColor(4, 4).alpha(), 0);
  EXPECT_EQ(list.CellColour(0), QColor(Qt::green));
  EXPECT_EQ(list.CellColour(1), std::nullopt);

  // The second row moves up to index 0, and the list must show it there.
  rows.rows.erase(rows.rows.begin());
  list.RowsChanged();
  ASSERT_EQ(list.RowCount(), 1);
  EXPECT_EQ(list.CellText(0, 0), QStringLiteral("only a caption"));
}

// SelectRows replaces what was selected, and rows that do not exist are passed over without an
// error.
TEST_F(RowListViewTest, TheSelectionIsReplacedSkipsUnknownRowsAndIsClearedByAChange) {
  rows.rows = {{{"a"}}, {{"b"}}, {{"c"}}};
  list.RowsChanged();
  // This mode lets more than one row be selected at once.
  list.setSelectionMode(QAbstractItemView::ExtendedSelection);
  int changed = 0;
  QObject::connect(&list, &vcl::TRowListView::SelectionChanged, [&changed] { ++changed; });
  // There are rows 0 to 2, so 7 and -1 are skipped. The result comes in ascending order, {0, 2},
  // and the whole call gives one signal, not one for each row.
  list.SelectRows({2, 0, 7, -1});
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{0, 2}));
  EXPECT_EQ(changed, 1);
  list.SelectRows({1});
  EXPECT_EQ(list.SelectedRows(), std::vector<int>{1});
  // The rows are the same as before, yet the selection goes: the numbers might mean other rows
  // after a change.
  list.RowsChanged();
  EXPECT_TRUE(list.SelectedRows().empty());
}

// Caption and icon are set for one column at a time and leave the other column alone.
TEST_F(RowListViewTest, ColumnCaptionsAndMarksChangeInPlace) {
  list.SetColumnCaption(1, ToQ("时间"));
  list.SetColumnIcon(0, images.Icon(0));
  list.SetColumnCaption(5, QStringLiteral("none"));  // no such column: nothing happens
  EXPECT_EQ(list.ColumnCount(), 2);
  EXPECT_EQ(list.ColumnCaption(1), ToQ("时间"));
  EXPECT_EQ(Centre(list.ColumnIcon(0)), QColor(Qt::red));
  EXPECT_TRUE(list.ColumnIcon(1).isNull());
  // A null icon takes the mark away again.
  list.SetColumnIcon(0, QIcon());
  EXPECT_TRUE(list.ColumnIcon(0).isNull());
}

}  // namespace
