#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "panels/uPanelGlobals.h"
#include "panels/uShortNote.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "tests/TestSupport.h"

namespace {

using TPages = std::vector<std::pair<std::string, std::string>>;

class ShortNoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_SkinsPath = dir / "skins/";
    g_ShortNoteFile = dir / "ShortNote.ini";
    g_NoteCount = g_NoteIndex = 1;
  }
  void TearDown() override {
    g_ShortNoteFile.clear();
    g_NoteCount = g_NoteIndex = 1;
  }
  void WritePages(const std::vector<std::string>& Texts) const {
    for (size_t i = 0; i < Texts.size(); ++i)
      win::WritePrivateProfileString(kSection, "NoteText" + std::to_string(i + 1), Texts[i], g_ShortNoteFile);
  }
  TPages Pages() const { return win::GetPrivateProfileSection(kSection, g_ShortNoteFile); }

  const std::string kSection = "便签/我的便签.ini";
  TempDir dir;
};

TEST_F(ShortNoteTest, DeletingAPageMovesTheLaterPagesDownAndNeverTouchesAPageItDoesNotHave) {
  struct Case {
    std::vector<std::string> pages;
    int index;  // the current page before
    const char* deleted;
    TPages after;
    int count, current;
  } cases[] = {
      // The first, a middle and the last page of three.
      {{"a", "b", "c"}, 1, "1", {{"NoteText1", "b"}, {"NoteText2", "c"}}, 2, 1},
      {{"a", "b", "c"}, 3, "2", {{"NoteText1", "a"}, {"NoteText2", "c"}}, 2, 2},
      {{"a", "b", "c"}, 2, "2", {{"NoteText1", "a"}, {"NoteText2", "c"}}, 2, 2},
      {{"a", "b", "c"}, 3, "3", {{"NoteText1", "a"}, {"NoteText2", "b"}}, 2, 2},
      {{"a", "b"}, 1, "2", {{"NoteText1", "a"}}, 1, 1},
      // The only page stays with its text.
      {{"a"}, 1, "1", {{"NoteText1", "a"}}, 1, 1},
      // Numbers the panel has no page of change nothing.
      {{"a", "b", "c"}, 2, "0", {{"NoteText1", "a"}, {"NoteText2", "b"}, {"NoteText3", "c"}}, 3, 2},
      {{"a", "b", "c"}, 2, "4", {{"NoteText1", "a"}, {"NoteText2", "b"}, {"NoteText3", "c"}}, 3, 2},
      {{"a", "b", "c"}, 2, "-1", {{"NoteText1", "a"}, {"NoteText2", "b"}, {"NoteText3", "c"}}, 3, 2},
      {{"a"}, 1, "2", {{"NoteText1", "a"}}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.deleted) + " of " + std::to_string(c.pages.size()));
    win::DeletePrivateProfileSection(kSection, g_ShortNoteFile);
    WritePages(c.pages);
    LoadNoteCount(g_SkinsPath + kSection);
    g_NoteIndex = c.index;
    DeleteNote(kSection, c.deleted);
    EXPECT_EQ(Pages(), c.after);
    EXPECT_EQ(g_NoteCount, c.count);
    EXPECT_EQ(g_NoteIndex, c.current);
  }
}

TEST_F(ShortNoteTest, AnIndexThatIsNoNumberFailsBeforeAnythingChanges) {
  WritePages({"a", "b"});
  LoadNoteCount(kSection);
  EXPECT_THROW(DeleteNote(kSection, "two"), EConvertError);
  EXPECT_EQ(g_NoteCount, 2);
  EXPECT_EQ(Pages(), (TPages{{"NoteText1", "a"}, {"NoteText2", "b"}}));
}

TEST_F(ShortNoteTest, CountingGivesAtLeastOnePageAndLowersTheCurrentPage) {
  EXPECT_EQ(NoteSection(g_SkinsPath + kSection), kSection);
  EXPECT_EQ(NoteSection("/elsewhere/n.ini"), "/elsewhere/n.ini");
  g_NoteIndex = 4;
  LoadNoteCount(g_SkinsPath + kSection);  // no section at all
  EXPECT_EQ(g_NoteCount, 1);
  EXPECT_EQ(g_NoteIndex, 1);
  ASSERT_TRUE(win::EnsurePrivateProfileSection(kSection, g_ShortNoteFile));
  EXPECT_EQ(CountNotes(kSection), 1);  // a section without keys
  WritePages({"a", "b", "c"});
  g_NoteIndex = 2;
  LoadNoteCount(kSection);
  EXPECT_EQ(g_NoteCount, 3);
  EXPECT_EQ(g_NoteIndex, 2);
}

TEST_F(ShortNoteTest, AddedPagesBecomeCurrentAndPagesAreReadAndWrittenByTheCurrentIndex) {
  WritePages({"a"});
  LoadNoteCount(kSection);
  AddNote(kSection, "");
  EXPECT_EQ(g_NoteCount, 2);
  EXPECT_EQ(g_NoteIndex, 2);
  SetNoteText(kSection, NoteTextFromLines("one\ntwo\r\nthree"));
  std::string text;
  GetNoteText(kSection, text);
  EXPECT_EQ(text, "one#$D#$Atwo#$D#$Athree");
  EXPECT_EQ(NoteTextToLines(text), "one\r\ntwo\r\nthree");
  g_NoteIndex = 1;
  GetNoteText(kSection, text);
  EXPECT_EQ(text, "a");
  g_NoteIndex = 7;
  GetNoteText(kSection, text);
  EXPECT_EQ(text, "");
}

}  // namespace
