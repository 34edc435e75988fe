/*
 * Checks the note and SMS items of a panel and the editors that open over them. Note pages live in
 * a separate note file under the skin's name, while SMS texts and the status line are kept in the
 * skin file itself. A double-click blocks in the editor's own event loop until the editor closes,
 * so tests queue their actions with TWhileModal before they click. From inside that loop they
 * type, move or press on the panel, and afterwards they read back the stored text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>
#include <string>

#include "panels/FormSkin.h"
#include "panels/uEditMemo.h"
#include "panels/uEditSMS.h"
#include "panels/uItemMemoEdit.h"
#include "panels/uItemSMSEdit.h"
#include "panels/uItemTransMemoEdit.h"
#include "panels/uPanelGlobals.h"
#include "panels/uShortNote.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Profile.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "tests/panels/PanelTestSupport.h"
#include "wkUnits/wkGlobals.h"

namespace {

// Item5's rectangle counts from the memo's corner: 140/-18 from (10, 20) puts the page counter at
// (150, 2), above the memo. The counter's font is written with spaces around it and must still be
// read.
const char* const kNote =
    "[system]\r\nWidth=200\r\nHeight=200\r\nBackgroundBitmapName=bg.png\r\n"
    "[Item0]\r\nType=memoedit\r\nRect=10/20/180/170\r\nFont=Arial/14/clRed/0/0/0/0/0/255\r\n"
    "EditColor=#FFFFCC\r\nBackgroundBitmapName=paper.png\r\n"
    "[Item5]\r\nItem0Rect=140/-18/40/14/2\r\nItem0Font= Arial/11/clBlue/0/0/0/0/0/255 \r\n";

// Line breaks are stored as #$D#$A, so that a text of several lines fits into one profile value.
const char* const kSMS =
    "[system]\r\nWidth=200\r\nHeight=150\r\nBackgroundBitmapName=bg.png\r\n"
    "[Item0]\r\nType=smsedit\r\nRect=0/0/200/150\r\nSMS0Rect=10/10/180/60\r\nSMS1Rect=10/90/180/20\r\n"
    "[Item1]\r\nFont=Arial/11/clBlack/0/0/0/0/0/255\r\n"
    "[Item8]\r\nType=transparentmemoedit\r\nRect=0/120/200/30\r\nTransText=done#$D#$Aall\r\n"
    "TransFont=Arial/12/clBlue/0/0/0/0/0/255\r\n";

// Runs Act while an editor that a double-click opens is open (with a
// deadline that closes the editors), and tells whether it ran.
class TWhileModal {
 public:
  // Make the object right before the double-click: its timers start here, but they fire only once
  // an event loop runs, which is the one of the editor.
  explicit TWhileModal(std::function<void()> Act) : act_(std::move(Act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      ran_ = true;
      act_();
    });
    // An ASSERT that fails inside Act leaves only Act, with the editor still open. Closing the
    // editors after ten seconds lets the blocked click return, and the test then fails instead of
    // hanging.
    QObject::connect(&deadline_, &QTimer::timeout, [this] {
      timedOut_ = true;
      CloseEditMemo(false);
      CloseEditSMS(false);
    });
    timer_.setSingleShot(true);
    deadline_.setSingleShot(true);
    // A zero delay queues Act for the first round of the event loop.
    timer_.start(0);
    deadline_.start(10000);
  }
  // False if the editor never opened, and also if the deadline had to close it.
  bool Ran() const { return ran_ && !timedOut_; }

 private:
  std::function<void()> act_;
  QTimer timer_, deadline_;
  bool ran_ = false, timedOut_ = false;
};

void PressKey(QWidget* Target, int Key) {
  // A real Return key carries the text \r, so the made-up event does too. sendEvent delivers at
  // once and takes no ownership, so the event can live on the stack and the result can be checked
  // right after.
  QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Key == Qt::Key_Return ? QStringLiteral("\r") : QString());
  QApplication::sendEvent(Target, &press);
}

class MemoItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The note file, counters and skin names are process-wide, so each test starts from one page
    // and no find or edit panel, whatever ran before.
    g_ShortNoteFile = dir / "ShortNote.ini";
    g_NoteCount = g_NoteIndex = 1;
    g_LeftCoinCount.clear();
    g_FindSkinFile.clear();
    g_EditPanelSkinFile.clear();
    MoveFormEnable = false;
    f.WritePicture("n/bg.png", 200, 200, Qt::white);
    f.WritePicture("s/bg.png", 200, 150, Qt::white);
  }
  void TearDown() override {
    g_ShortNoteFile.clear();
    g_EditPanelSkinFile.clear();
    g_NoteCount = g_NoteIndex = 1;
    MoveFormEnable = true;
  }
  void WritePages(const std::vector<std::string>& Texts) const {
    // Pages are numbered from 1, so Texts[0] becomes NoteText1.
    for (size_t i = 0; i < Texts.size(); ++i)
      win::WritePrivateProfileString("n/n.ini", "NoteText" + std::to_string(i + 1), Texts[i], g_ShortNoteFile);
  }
  std::string Page(int N) const {
    // The default "?" keeps a page that does not exist apart from one that is empty.
    return win::GetPrivateProfileString("n/n.ini", "NoteText" + std::to_string(N), "?", g_ShortNoteFile);
  }
  TFrmSkin* OpenNote() {
    f.WriteSkin("n/n.ini", kNote);
    return OpenSkin("n/n.ini", false) ? f.Panel("n\\n.ini") : nullptr;
  }
  TFrmSkin* OpenSMS() {
    // Writes the whole skin anew, which also drops any SMS texts and status line saved in it
    // before.
    f.WriteSkin("s/s.ini", kSMS);
    return OpenSkin("s/s.ini", false) ? f.Panel("s\\s.ini") : nullptr;
  }
  std::string SMSFile() const { return f.Skins() + "s/s.ini"; }

  TPanelFixture f;
  TempDir dir;
};

int CountPixels(const TFrmSkin& Panel, const QRect& Area, const std::function<bool(const QColor&)>& Want) {
  int count = 0;
  // QRect's bottom and right are the last pixels inside, hence <=: QRect(150, 2, 40, 14) covers x
  // 150..189 and y 2..15.
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x) count += Want(BufferPixel(Panel, x, y));
  return count;
}
// Wide limits, so that the softened edges of letters count too.
bool Reddish(const QColor& C) { return C.red() > 150 && C.green() < 120 && C.blue() < 120; }
bool Bluish(const QColor& C) { return C.blue() > 150 && C.red() < 120 && C.green() < 120; }

TEST_F(MemoItemsTest, TheNoteShowsItsCurrentPageOnItsPaperWithThePageCounter) {
  WritePages({"first", "second#$D#$Aline", "third"});
  g_NoteIndex = 2;
  // Deliberately too low: creating the item has to count the three stored pages and correct it,
  // without moving the index.
  g_NoteCount = 1;
  f.WritePicture("n/paper.png", 20, 20, Qt::yellow);
  TFrmSkin* panel = OpenNote();
  ASSERT_NE(panel, nullptr);
  auto* item = dynamic_cast<TItemMemoEdit*>(panel->Items.at(0).second.get());
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->Memo, nullptr);
  EXPECT_EQ(item->Memo->parentWidget(), panel);
  EXPECT_EQ(g_NoteCount, 3);  // counted at creation, the index kept
  EXPECT_EQ(g_NoteIndex, 2);
  EXPECT_EQ(g_NoteText, "second#$D#$Aline");
  EXPECT_EQ(g_NoteFont, "Arial/14/clRed/0/0/0/0/0/255");
  EXPECT_EQ(g_NoteEditColor, "#FFFFCC");
  // (2, 2) lies outside the memo, which starts at (10, 20), so yellow there means that the paper
  // covers the whole panel.
  EXPECT_EQ(BufferPixel(*panel, 2, 2).rgb(), QColor(Qt::yellow).rgb());  // stretched over the panel
  // Two lines of text in the item, the counter in its own place.
  EXPECT_GT(CountPixels(*panel, QRect(10, 20, 180, 16), Reddish), 10);
  EXPECT_GT(CountPixels(*panel, QRect(10, 37, 180, 16), Reddish), 10);
  EXPECT_GT(CountPixels(*panel, QRect(150, 2, 40, 14), Bluish), 5);

  // Without the skin's own paper the template's is used.
  DeleteFile(f.Skins() + "n/paper.png");
  ForceDirectories(g_ResPath + "Note/default");
  QImage green(10, 10, QImage::Format_ARGB32);
  green.fill(Qt::green);
  ASSERT_TRUE(green.save(ToQ(NativePath(g_ResPath + "Note/default/paper.png"))));
  // Repaints the panel already open, so the paper has to be looked up again and not kept from the
  // first paint.
  panel->RefreshSkin(true);
  EXPECT_EQ(BufferPixel(*panel, 2, 2).rgb(), QColor(Qt::green).rgb());
}

TEST_F(MemoItemsTest, TheSMSCountIsTheNumberOf64CharacterMessages) {
  TFrmSkin* panel = OpenSMS();
  ASSERT_NE(panel, nullptr);
  const std::string han = "短";  // one character of two bytes
  const auto repeat = [](const std::string& S, int N) {
    std::string r;
    for (int i = 0; i < N; ++i) r += S;
    return r;
  };
  // The count is the number of characters divided by 64 and rounded up: 64 gives 1, 65 and 128
  // give 2, 129 gives 3. A message of blanks only counts as none. With a second line the signature
  // and a blank before it are added, so 60 + 1 + 4 = 65 makes 2.
  struct Case {
    std::string message, second, signature;
    const char* count;
  } cases[] = {
      {"", "", "", "0"},
      {"   ", "", "", "0"},
      {"a", "", "", "1"},
      {repeat("a", 64), "", "", "1"},
      {repeat("a", 65), "", "", "2"},
      {repeat("a", 128), "", "", "2"},
      {repeat("a", 129), "", "", "3"},
      {repeat(han, 64), "", "", "1"},
      {repeat(han, 65), "", "", "2"},
      {"ab#$D#$A" + repeat("c", 62), "", "", "1"},  // the break is no character
      {repeat("a", 60), "13800000000", "sign", "2"},  // 60 + blank + 4
      {repeat("a", 60), "", "sign", "1"},             // the signature only with a second line
      {"", "13800000000", repeat("s", 100), "0"},     // no message, no count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.size());
    win::WritePrivateProfileString("Item0", "SMS0EditText", c.message, SMSFile());
    win::WritePrivateProfileString("Item0", "SMS1EditText", c.second, SMSFile());
    win::WritePrivateProfileString("Item7", "Item0", c.signature, SMSFile());
    // The texts are changed in the skin file behind the open panel, and the refresh has to read
    // them again.
    panel->RefreshSkin(true);
    EXPECT_EQ(g_SMSCountText, c.count);
    EXPECT_EQ(panel->Items.at(0).second->EditText(), c.second);
  }
}

// A profile write replaces the file, and the new file has another inode, so comparing inodes shows
// a write even when the bytes stay the same. Zero means that the file could not be examined.
ino_t InodeOf(const std::string& File) {
  struct stat st {};
  return ::stat(NativePath(File).c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(MemoItemsTest, TheStatusLineIsWrittenOnlyWhenItChanges) {
  g_LeftCoinCount = "12";
  TFrmSkin* panel = OpenSMS();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(win::GetPrivateProfileString("Item1", "Item0", "", SMSFile()), SMSStatusLine("12", "0"));
  // An empty balance is shown as 0.
  EXPECT_EQ(SMSStatusLine("", "3"), "账户余额：0 短信条数3");
  const ino_t written = InodeOf(SMSFile());
  ASSERT_NE(written, 0u);
  panel->RefreshSkin(true);
  panel->RefreshSkin(false);
  EXPECT_EQ(InodeOf(SMSFile()), written);  // the file was not replaced
  g_LeftCoinCount = "11";
  panel->RefreshSkin(true);
  EXPECT_NE(InodeOf(SMSFile()), written);
  EXPECT_EQ(win::GetPrivateProfileString("Item1", "Item0", "", SMSFile()), SMSStatusLine("11", "0"));
}

TEST_F(MemoItemsTest, ASkinFileThatCannotBeWrittenStillPaints) {
  TFrmSkin* panel = OpenSMS();
  ASSERT_NE(panel, nullptr);
  const std::string before = ReadBytes(SMSFile());
  win::WritePrivateProfileString("Item0", "SMS0EditText", "hello", SMSFile());
  const std::string skin = ReadBytes(SMSFile());
  // The new balance and the new count both change the status line, so the refresh does try to
  // write it.
  g_LeftCoinCount = "5";
  {
    // The limit ends with the block. Inside it the write fails, yet the count is still worked out
    // and the skin file keeps its old bytes.
    FileSizeLimit limit(16);  // the skin file cannot be written now
    EXPECT_NO_THROW(panel->RefreshSkin(true));
  }
  EXPECT_EQ(g_SMSCountText, "1");
  EXPECT_EQ(ReadBytes(SMSFile()), skin);
  // The transparent memo's text shows too.
  EXPECT_GT(CountPixels(*panel, QRect(0, 120, 200, 30), Bluish), 5);
}

TEST_F(MemoItemsTest, ADoubleClickEditsTheNoteInPlaceAndAPressOnThePanelSavesIt) {
  WritePages({"a#$D#$Ab"});
  TFrmSkin* panel = OpenNote();
  ASSERT_NE(panel, nullptr);
  panel->move(300, 200);
  TWhileModal act([&] {
    ASSERT_NE(FormEditMemo, nullptr);
    // The editor is a window of its own in screen coordinates: the panel's place plus the memo's
    // corner, shifted by 1 and 3, in the memo's size.
    EXPECT_EQ(FormEditMemo->geometry(), QRect(300 + 10 - 1, 200 + 20 - 3, 180, 170));
    EXPECT_EQ(FromQ(FormEditMemo->mmo1->toPlainText()), "a\nb");
    TFormEditMemo* open = FormEditMemo;
    // While an editor is open a second request returns false, and the open editor keeps its text.
    EXPECT_FALSE(EditMemoInPlace(0, 0, 10, 10, "other", false));  // only raised
    EXPECT_EQ(FormEditMemo, open);
    FormEditMemo->mmo1->setPlainText(QStringLiteral("new\ntext"));
    panel->FormMouseMove(Qt::NoModifier, 100, 100);  // a move saves, the editor stays
    EXPECT_EQ(Page(1), "new#$D#$Atext");
    EXPECT_EQ(FormEditMemo, open);
    FormEditMemo->mmo1->setPlainText(QStringLiteral("one\ntwo\nthree"));
    // The memo covers y 20..189, so 195 is on the panel below it. The press saves the latest text
    // and closes the editor, which lets the double-click return.
    panel->FormMouseDown(Qt::LeftButton, Qt::NoModifier, 100, 195);
  });
  panel->FormDblClick(100, 100);
  EXPECT_TRUE(act.Ran());
  EXPECT_EQ(FormEditMemo, nullptr);
  EXPECT_EQ(Page(1), "one#$D#$Atwo#$D#$Athree");
  EXPECT_EQ(g_NoteText, "one#$D#$Atwo#$D#$Athree");
}

TEST_F(MemoItemsTest, EscClosesTheNoteEditorWithoutSaving) {
  WritePages({"kept"});
  TFrmSkin* panel = OpenNote();
  ASSERT_NE(panel, nullptr);
  TWhileModal act([&] {
    ASSERT_NE(FormEditMemo, nullptr);
    FormEditMemo->mmo1->setPlainText(QStringLiteral("dropped"));
    // Closing with Esc skips the save that a move or a press on the panel makes, so the stored
    // page stays.
    PressKey(FormEditMemo->mmo1, Qt::Key_Escape);
  });
  panel->FormDblClick(100, 100);
  EXPECT_TRUE(act.Ran());
  EXPECT_EQ(FormEditMemo, nullptr);
  EXPECT_EQ(Page(1), "kept");
}

// The open editor stays on top with its panel, shown all the while; back to
// normal the panel leaves it there.
TEST_F(MemoItemsTest, TheNoteEditorStaysOnTopWithItsPanel) {
  WritePages({"kept"});
  TFrmSkin* panel = OpenNote();
  ASSERT_NE(panel, nullptr);
  // Reads FormEditMemo directly, so it may be called only while the editor is open.
  const auto onTop = [] { return bool(FormEditMemo->windowFlags() & Qt::WindowStaysOnTopHint); };
  TWhileModal act([&] {
    ASSERT_NE(FormEditMemo, nullptr);
    EXPECT_FALSE(onTop());
    panel->actStayOnTop->trigger();
    EXPECT_EQ(panel->FormShowStyle, 2);
    EXPECT_TRUE(onTop());
    // Qt hides a window when its flags change, so the editor has to be shown again after it is put
    // on top.
    EXPECT_TRUE(FormEditMemo->isVisible());
    panel->actNormal->trigger();
    EXPECT_TRUE(onTop());
    PressKey(FormEditMemo->mmo1, Qt::Key_Escape);
  });
  panel->FormDblClick(100, 100);
  EXPECT_TRUE(act.Ran());
  EXPECT_EQ(FormEditMemo, nullptr);
}

TEST_F(MemoItemsTest, APanelClosedWhileItsEditorIsOpenTakesTheEditorWithIt) {
  WritePages({"kept"});
  TFrmSkin* panel = OpenNote();
  ASSERT_NE(panel, nullptr);
  TWhileModal act([&] {
    ASSERT_NE(FormEditMemo, nullptr);
    FormEditMemo->mmo1->setPlainText(QStringLiteral("dropped"));
    // Destroys the panel while its FormDblClick is still on the stack. After the click the panel
    // pointer must not be used, so the test asks for the panel by name.
    CloseSkin("n\\n.ini");
  });
  panel->FormDblClick(100, 100);  // returns into a panel that is gone
  EXPECT_TRUE(act.Ran());
  EXPECT_EQ(f.Panel("n\\n.ini"), nullptr);
  EXPECT_EQ(FormEditMemo, nullptr);
  EXPECT_EQ(Page(1), "kept");
}

TEST_F(MemoItemsTest, TheSMSEditorEditsTheBoxUnderThePressAndRefusesBreaksInTheSecond) {
  TFrmSkin* panel = OpenSMS();
  ASSERT_NE(panel, nullptr);
  struct Case {
    QPoint at;
    const char* key;
    const char* saved;
  } cases[] = {{{50, 40}, "SMS0EditText", "hi#$D#$Ayou"}, {{50, 100}, "SMS1EditText", "hiyou"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The press selects the box that the double-click will edit: y 40 lies in the first, which
    // covers 10..69, and y 100 in the second, which covers 90..109.
    panel->FormMouseDown(Qt::LeftButton, Qt::NoModifier, c.at.x(), c.at.y());
    TWhileModal act([&] {
      ASSERT_NE(FormEditSMS, nullptr);
      FormEditSMS->mmo1->setPlainText(QStringLiteral("hi"));
      FormEditSMS->mmo1->moveCursor(QTextCursor::End);
      // In the first box this becomes a stored break; in the second it is refused, so "hi" and
      // "you" join.
      PressKey(FormEditSMS->mmo1, Qt::Key_Return);
      FormEditSMS->mmo1->insertPlainText(QStringLiteral("you"));
      panel->FormMouseMove(Qt::NoModifier, 5, 140);  // saved, still open
      EXPECT_EQ(win::GetPrivateProfileString("Item0", c.key, "", SMSFile()), c.saved);
      EXPECT_NE(FormEditSMS, nullptr);
      // Typed after the save by the move, so the "!" can reach the file only through the save on
      // closing.
      FormEditSMS->mmo1->insertPlainText(QStringLiteral("!"));
      panel->FormMouseDown(Qt::LeftButton, Qt::NoModifier, 5, 140);  // outside both boxes
    });
    panel->FormDblClick(c.at.x(), c.at.y());
    EXPECT_TRUE(act.Ran());
    EXPECT_EQ(FormEditSMS, nullptr);
    EXPECT_EQ(win::GetPrivateProfileString("Item0", c.key, "", SMSFile()), std::string(c.saved) + "!");
  }
}

}  // namespace

namespace {

// The note template as the first start installs it.
class ShippedNoteTest : public MemoItemsTest {
 protected:
  TFrmSkin* OpenShipped() {
    const std::string from = ResourceFile("Res/Note/default/");
    ForceDirectories(f.Skins() + "n");
    // The template's own copy list says which files belong to it. note.ini becomes n.ini because
    // the pages are stored under the name n/n.ini.
    for (const std::string& key : win::GetPrivateProfileKeys("copy", from + "default.ini")) {
      const std::string name = win::GetPrivateProfileString("copy", key, "", from + "default.ini");
      EXPECT_TRUE(CopyFile(from + name, f.Skins() + "n/" + (name == "note.ini" ? "n.ini" : name), false)) << name;
    }
    // Set before the skin opens, so that it loads with the shipped resources and not those of an
    // earlier test.
    g_ResPath = ResourceFile("Res/");
    return OpenSkin("n/n.ini", false) ? f.Panel("n\\n.ini") : nullptr;
  }
};

TEST_F(ShippedNoteTest, ItsButtonsAddDeleteAndTurnPages) {
  WritePages({"one", "two"});
  TFrmSkin* panel = OpenShipped();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(g_NoteCount, 2);
  const auto click = [&](const char* Section) {
    for (const auto& [section, button] : panel->Buttons)
      if (section == Section) {
        // The middle of the button's bounds, so the test does not depend on where the template
        // places it. Press and release at the same point make the click.
        const QPoint at((button->Bounds.Left + button->Bounds.Right) / 2, (button->Bounds.Top + button->Bounds.Bottom) / 2);
        panel->FormMouseDown(Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
        panel->FormMouseUp(Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
        return;
      }
    ADD_FAILURE() << "no button " << Section;
  };
  click("Item4");  // next
  EXPECT_EQ(g_NoteIndex, 2);
  EXPECT_EQ(g_NoteText, "two");
  click("Item3");  // previous
  EXPECT_EQ(g_NoteIndex, 1);
  // Deletes the current page, which is why the test turns back first. The second page then moves
  // up into NoteText1.
  click("Item2");  // delete the first
  EXPECT_EQ(g_NoteCount, 1);
  EXPECT_EQ(Page(1), "two");
}

}  // namespace

namespace {

TEST(EditSMSTest, EnterBreaksTheLineOnlyInTheMessageBoxWhileNoFindBoxIsOpen) {
  // Of the four combinations only the message box without a find skin accepts the break; either
  // condition alone is enough to refuse it.
  struct Case {
    bool secondBox;
    const char* findSkinFile;
    bool breaks;
  } cases[] = {{false, "", true}, {false, "f/f.ini", false}, {true, "", false}, {true, "f/f.ini", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.secondBox ? "second box" : "message box") + " find " + c.findSkinFile);
    g_FindSkinFile = c.findSkinFile;
    TFormEditSMS form(c.secondBox);
    form.SetStoredText("ab");
    // A break goes in at the cursor, so the cursor must stand behind "ab" for the expected text.
    form.mmo1->moveCursor(QTextCursor::End);
    PressKey(form.mmo1, Qt::Key_Return);
    EXPECT_EQ(form.StoredText(), c.breaks ? "ab#$D#$A" : "ab");
  }
  // The name is process-wide and would keep Return from working in later editor tests.
  g_FindSkinFile.clear();
}

}  // namespace
