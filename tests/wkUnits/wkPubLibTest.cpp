/*
 * Checks character counting in GBK text, average character size, splitting at slashes, and the
 * note dialog. The counts are compared with what a full decode gives, and the sizes with Qt's own
 * font metrics. The dialog runs without a user: an installed answerer receives the open dialog,
 * inspects or fills its controls and closes it, after which the call returns and its results can
 * be checked. The answerer is process-wide and is removed after each dialog test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

#include "platform/gdiplus/GdiPlus.h"
#include "platform/rtl/Text.h"
#include "wkUnits/wkPubLib.h"

namespace {

// Code points of a GBK text, by the system's converter.
int DecodedCharCount(const std::string& gbk) {
  int count = 0;
  // In UTF-8 each code point has exactly one byte that is not of the form 10xxxxxx, so counting
  // those bytes counts characters. "ab中文" decodes to 1 + 1 + 3 + 3 bytes and gives 4.
  for (const char c : GbkToUtf8(gbk)) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

bool HasLowTrailByte(const std::string& gbk) {
  // Writing i + 1 < size, not i < size - 1, keeps an empty text from wrapping round to a huge
  // bound.
  for (size_t i = 0; i + 1 < gbk.size(); ++i) {
    const auto lead = static_cast<unsigned char>(gbk[i]);
    if (lead < 0x81 || lead > 0xFE) continue;
    const auto trail = static_cast<unsigned char>(gbk[i + 1]);
    if (trail >= 0x40 && trail <= 0x7E) return true;
    // The trail byte is stepped over as well; otherwise a high one would be taken for the lead of
    // the next pair.
    ++i;
  }
  return false;
}

TEST(DbcsCharCountTest, CountsTraditionalTextAsTheDecoderDoes) {
  // Traditional characters whose second byte lies in 0x40..0x7E, alone and
  // among letters, digits and Simplified characters.
  const std::string texts[] = {"繁體中文測試", "a體b",    "臺灣@",  "開關門",  "說明書ABC",
                               "選擇,設定",    "x體1測2", "ab中文", "中華民國"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(GbkToUtf8(text));
    EXPECT_EQ(DbcsCharCount(text), DecodedCharCount(text));
  }
  // Guards the test itself: these texts must really contain a low trail byte, or the comparison
  // above would pass without meeting the difficult case.
  for (const std::string& text : {texts[0], texts[1], texts[2], texts[3]}) EXPECT_TRUE(HasLowTrailByte(text));
}

TEST(DbcsCharCountTest, EdgeCases) {
  const struct {
    std::string text;
    int count;
  } cases[] = {
      {"", 0},
      {"ab中文", 4},
      {"\xB0", 0},    // a lead byte alone is no character yet
      {"中\xB0", 1},  // nor at the end of a text
      {"\x7F", 1},    // DEL is one character
      {"a\x80z", 3},  // bytes that lead nothing count one each
      {"\xFF\xFF", 2},
      {"體\x40", 2},        // "@" after a whole character is one of its own
      {"\xB0\x41\x42", 2},  // lead 0xB0 takes "A"; "B" stands alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(GbkToUtf8(c.text));
    EXPECT_EQ(DbcsCharCount(c.text), c.count);
  }
}

TEST(AverageCharSizeTest, MonospacedFontGivesItsCellWidth) {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  for (const int px : {10, 13, 20, 31}) {
    font.setPixelSize(px);
    const QFontMetrics metrics(font);
    // If the system substitutes a proportional font, the test stops here instead of failing on
    // widths that mean nothing.
    ASSERT_TRUE(metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W')))
        << "not monospaced";
    const QSize size = AverageCharSize(font);
    // 52 cells, their width rounded, shared out in whole pixels.
    const double cell = QFontMetricsF(font).horizontalAdvance(QLatin1Char('x'));
    EXPECT_EQ(size.width(), qRound(52 * cell) / 52) << px;
    EXPECT_EQ(size.height(), metrics.height()) << px;
  }
}

TEST(AverageCharSizeTest, ProportionalFontAveragesTheLetters) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(16);
  const QFontMetrics metrics(font);
  const QSize size = AverageCharSize(font);
  // The exact average depends on the font, so only its bounds are checked: wider than the narrow
  // "i" and narrower than the wide "W".
  EXPECT_GT(size.width(), metrics.horizontalAdvance(QLatin1Char('i')));
  EXPECT_LT(size.width(), metrics.horizontalAdvance(QLatin1Char('W')));
}

TEST(SplitSlashFieldsTest, WalksTheFields) {
  const struct {
    std::string text;
    int count;
    std::string f0, f1, f2, f3, head;
  } cases[] = {
      {"a/b/c/d/e", 4, "a", "b", "c", "d", "a/b/c/d"},
      {"a/b/c/d", 4, "a", "b", "c", "d", "a/b/c/d"},
      {"a/b", 4, "a", "-", "-", "-", "a/b"},  // F1 is not followed by "/": left as it was
      {"10/20/30/40/", 4, "10", "20", "30", "40", "10/20/30/40"},
      {"a//c/", 4, "a", "", "c", "", "a//c"},  // field 3 is the (empty) rest
      {"x/y/z", 2, "x", "y", "-", "-", "x/y"},
      {"", 4, "-", "-", "-", "-", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The starting values show which arguments are written. With "a/b" and four fields, "a" ends
    // at a slash and is stored, while "b" has no slash after it and is not the last field wanted,
    // so f1 keeps "-". The last field wanted needs no slash, as "d" in "a/b/c/d" shows. The head
    // is replaced in every case, even by an empty text.
    std::string f0 = "-", f1 = "-", f2 = "-", f3 = "-", head = "old";
    SplitSlashFields(c.text, c.count, f0, f1, f2, f3, head);
    EXPECT_EQ(f0, c.f0);
    EXPECT_EQ(f1, c.f1);
    EXPECT_EQ(f2, c.f2);
    EXPECT_EQ(f3, c.f3);
    EXPECT_EQ(head, c.head);
  }
}

class InputNoteDialogTest : public ::testing::Test {
 protected:
  // The answerers capture locals of the test by reference, so none may stay installed once the
  // test is over.
  void TearDown() override { InstallInputNoteAnswerer(nullptr); }

  static QFont DialogFont() { return gdiplus::TGPFont("Arial", 15, gdiplus::FontStyleRegular).Font(); }

  template <typename T>
  static T* Child(QDialog& dialog, const char* name) {
    T* child = dialog.findChild<T*>(QString::fromLatin1(name));
    // EXPECT is used because a fatal assertion needs a function returning void. The control's name
    // is reported before the caller uses the null pointer.
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
};

TEST_F(InputNoteDialogTest, IsBuiltInDialogUnitsOfTheFont) {
  const QSize units = AverageCharSize(DialogFont());
  // Dialog units are quarters of the average width and eighths of the average height. Adding half
  // the divisor rounds to nearest: at a width of 7, dx(38) is (266 + 2) / 4 = 67, where plain
  // division gives 66.
  const auto dx = [&](int x) { return (x * units.width() + 2) / 4; };
  const auto dy = [&](int y) { return (y * units.height() + 4) / 8; };
  bool asked = false;
  InstallInputNoteAnswerer([&](QDialog& dialog) {
    asked = true;
    EXPECT_EQ(dialog.windowTitle(), ToQ("复制新便签"));
    EXPECT_EQ(dialog.size(), QSize(dx(180), dy(93)));
    EXPECT_EQ(Child<QLabel>(dialog, "lblPrompt")->text(), ToQ("请输入新便签名称"));
    EXPECT_EQ(Child<QLabel>(dialog, "lblPrompt")->pos(), QPoint(dx(8), dy(8)));
    EXPECT_EQ(Child<QLabel>(dialog, "lblColor")->text(), ToQ("选择背景颜色"));
    EXPECT_EQ(Child<QLabel>(dialog, "lblColor")->pos(), QPoint(dx(8), dy(36)));
    auto* edit = Child<QLineEdit>(dialog, "edtText");
    EXPECT_EQ(edit->text(), QStringLiteral("0102030405006"));
    // The whole text starts out selected, so typing replaces it.
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(edit->maxLength(), 255);
    EXPECT_EQ(edit->geometry().topLeft(), QPoint(dx(8), dy(19)));
    EXPECT_EQ(edit->width(), dx(164));
    auto* colors = Child<QComboBox>(dialog, "cbbColor");
    const char* const schemes[] = {"柠黄本色", "黑色经典", "怀旧米黄", "激情大红",
                                   "绿野仙踪", "梦幻柔蓝", "粉色幻想", "清爽透白"};
    ASSERT_EQ(colors->count(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(colors->itemText(i), ToQ(schemes[i])) << i;
    // The call passes 5 as colour index, yet the box opens on its first entry: the argument
    // carries the result out and does not preselect.
    EXPECT_EQ(colors->currentIndex(), 0);
    EXPECT_EQ(colors->geometry().topLeft(), QPoint(dx(8), dy(46)));
    auto* ok = Child<QPushButton>(dialog, "btnOK");
    auto* cancel = Child<QPushButton>(dialog, "btnCancel");
    EXPECT_EQ(ok->text(), ToQ("确定"));
    EXPECT_EQ(cancel->text(), ToQ("取消"));
    EXPECT_EQ(ok->geometry(), QRect(dx(38), dy(71), dx(50), dy(14)));
    EXPECT_EQ(cancel->geometry(), QRect(dx(92), dy(71), dx(50), dy(14)));
    EXPECT_TRUE(ok->isDefault());
    dialog.reject();
  });
  int colorIndex = 5;
  std::string text = "0102030405006";
  InputNoteDialog("复制新便签", "请输入新便签名称", DialogFont(), colorIndex, text);
  // The checks sit inside the answerer, so without this flag the test would pass if the dialog
  // never opened.
  EXPECT_TRUE(asked);
}

TEST_F(InputNoteDialogTest, OkTakesTheChoiceAndCancelLeavesBoth) {
  const auto press = [](QDialog& dialog, int key) {
    // The key goes straight to the dialog, whichever control has the focus. QDialog itself turns
    // Return into a click on the default button and Escape into a rejection.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &event);
  };
  const struct {
    const char* name;
    std::function<void(QDialog&)> end;
    bool accepted;
  } cases[] = {
      {"OK clicked", [](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("btnOK"))->click(); }, true},
      {"Return", [&](QDialog& d) { press(d, Qt::Key_Return); }, true},
      {"Cancel clicked", [](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); }, false},
      {"Escape", [&](QDialog& d) { press(d, Qt::Key_Escape); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallInputNoteAnswerer([&](QDialog& dialog) {
      // Both controls are changed before every ending, so the cancelled cases have something to
      // discard.
      dialog.findChild<QLineEdit*>(QStringLiteral("edtText"))->setText(ToQ("我的便签"));
      dialog.findChild<QComboBox*>(QStringLiteral("cbbColor"))->setCurrentIndex(6);
      c.end(dialog);
    });
    int colorIndex = 2;
    std::string text = "old";
    EXPECT_EQ(InputNoteDialog("复制新便签", "请输入新便签名称", DialogFont(), colorIndex, text), c.accepted);
    // Text and colour go together: accepting stores both, and cancelling leaves "old" and 2 as
    // they were.
    EXPECT_EQ(text, c.accepted ? std::string("我的便签") : std::string("old"));
    EXPECT_EQ(colorIndex, c.accepted ? 6 : 2);
  }
}

}  // namespace
