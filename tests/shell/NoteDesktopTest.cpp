// The note settings opened from the reminder editor as a user opens them: the
// test note lays its text out in the skin's text area, it closes by a double
// click while the editor is still open, and no window on the way bears an
// internal name.
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "tests/shell/ProgramDesktop.h"

namespace {

using namespace program_desktop;

class NoteDesktopTest : public ProgramDesktopTest {
 protected:
  // The titles (_NET_WM_NAME) of the program's shown windows.
  std::vector<QString> Titles() {
    std::string ids;
    RunTool(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             N(int(program_.processId()))},
            &ids);
    std::vector<QString> titles;
    std::istringstream list(ids);
    for (unsigned long id = 0; list >> id;) {
      std::string name;
      RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), N(int(id)), QStringLiteral("_NET_WM_NAME")}, &name);
      const size_t first = name.find('"'), last = name.rfind('"');
      titles.push_back(first < last ? QString::fromUtf8(name.substr(first + 1, last - first - 1)) : QString());
    }
    return titles;
  }

  // Every shown window bears a caption, never a number or a form's name.
  void ExpectCaptions(const char* Step) {
    static const QRegularExpression internal(QStringLiteral("^([0-9]+|T?Fr?m\\w*|Form\\w*)$"));
    for (const QString& title : Titles()) {
      EXPECT_FALSE(title.isEmpty()) << Step;
      EXPECT_FALSE(internal.match(title).hasMatch()) << Step << ": " << title.toStdString();
    }
  }

  // Where Window lies on the screen and how large it is.
  static QRect Geometry(unsigned long Window) {
    std::string shell;
    if (!RunTool(QStringLiteral("xdotool"),
                 {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), N(int(Window))}, &shell))
      return {};
    const auto value = [&shell](const std::string& Key) {
      const size_t at = shell.find(Key + "=");
      return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + Key.size() + 1);
    };
    return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
  }
};

// The horizontal extent of the writing inside Area of a note's picture: the
// pixels far darker than the area's middle brightness (the card's colour,
// whatever alpha the blink gives it).
int WritingWidth(const QImage& Note, const QRect& Area) {
  std::vector<int> levels;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x) levels.push_back(qGray(Note.pixel(x, y)));
  if (levels.empty()) return 0;
  std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
  const int card = levels[levels.size() / 2];
  int left = Area.right() + 1, right = Area.left() - 1;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x)
      if (qGray(Note.pixel(x, y)) * 10 < card * 6) left = std::min(left, x), right = std::max(right, x);
  return std::max(0, right - left + 1);
}

TEST_F(NoteDesktopTest, TheTestNoteFillsItsTextAreaAndClosesWhileTheEditorIsOpen) {
  const unsigned long mainWindow = StartInEnglish();
  ASSERT_NE(mainWindow, 0u) << "the main window did not open";
  ASSERT_TRUE(Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), N(int(mainWindow))}));
  ASSERT_TRUE(Xdo({QStringLiteral("key"), QStringLiteral("F7")}));
  const unsigned long editor = WaitForWindow(QStringLiteral("^Remind$"), 20s);
  ASSERT_NE(editor, 0u) << "F7 opened no editor";

  // A new reminder names no note skin; its note settings select none.
  ASSERT_TRUE(ClickAt(editor, 150, 319));  // "Remind Dialog Config"
  const unsigned long settings = WaitForWindow(QStringLiteral("^Remind Dialog Config$"), 10s);
  ASSERT_NE(settings, 0u) << "no note settings";
  ASSERT_TRUE(ClickAt(settings, 22, 80));   // "Not close dialog"
  ASSERT_TRUE(ClickAt(settings, 49, 267));  // Test
  const unsigned long note = WaitForWindow(QStringLiteral("^Remind Test$"), 10s);
  ASSERT_NE(note, 0u) << "no test note titled with its title";
  EXPECT_EQ(FindWindow(QStringLiteral("FrmActCfg_Win_Note")), 0u);
  ExpectCaptions("editor, note settings and test note");

  // The skin "default": 360 x 160, the title in 26/16/286/22 and the text in
  // 26/53/308/84 ("Remind Test", "This is a Test Remind Dialog!").
  const QRect placed = Geometry(note);
  ASSERT_EQ(placed.size(), QSize(360, 160));
  QImage seen;
  const bool laidOut = vcl::WaitUntil(
      [&] {
        const QRect at = Geometry(note);
        seen = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), at.width(), at.height()).toImage();
        return WritingWidth(seen, QRect(26, 16, 286, 22)) > 60 && WritingWidth(seen, QRect(26, 53, 308, 84)) > 150;
      },
      5s);
  Shot("test-note");
  EXPECT_TRUE(laidOut) << "title " << WritingWidth(seen, QRect(26, 16, 286, 22)) << " px wide, text "
                       << WritingWidth(seen, QRect(26, 53, 308, 84)) << " px wide";

  // Esc returns to the editor (the note may cover OK), which stays open, and
  // modal, while the note is closed by a double click.
  ASSERT_TRUE(Xdo({QStringLiteral("key"), QStringLiteral("Escape")}));
  ASSERT_TRUE(vcl::WaitUntil([&] { return FindWindow(QStringLiteral("^Remind Dialog Config$")) == 0; }, 10s));
  ASSERT_NE(FindWindow(QStringLiteral("^Remind$")), 0u);
  // On the card's right, beside the editor on a small screen.
  const QPoint onCard = Geometry(note).topLeft() + QPoint(330, 80);
  ASSERT_TRUE(Xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), N(onCard.x()), N(onCard.y()),
                   QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                   QStringLiteral("80"), QStringLiteral("1")}));
  EXPECT_TRUE(vcl::WaitUntil([&] { return FindWindow(QStringLiteral("^Remind Test$")) == 0; }, 5s))
      << "the note stayed open under the editor";
  EXPECT_NE(FindWindow(QStringLiteral("^Remind$")), 0u) << "the editor closed";

  Stop();
}

}  // namespace
