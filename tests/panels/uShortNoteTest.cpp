/*
 * Exercises the paged notes of the short-note panel against an INI file in a temporary folder. A
 * note is one section whose keys NoteText1, NoteText2 and so on hold its pages, while the globals
 * g_NoteCount and g_NoteIndex hold the page count and the current page, counted from 1. The tests
 * fill a section directly, call LoadNoteCount so that the globals match it, then run a note
 * function and compare the section and the globals. One test kills a child process during a delete
 * to show that the file changes as a whole.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "panels/uPanelGlobals.h"
#include "panels/uShortNote.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Files.h"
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
  // Texts[0] becomes NoteText1. Keys beyond the given texts are left alone, so a caller that needs
  // a shorter note has to delete the section first.
  void WritePages(const std::vector<std::string>& Texts) const {
    for (size_t i = 0; i < Texts.size(); ++i)
      win::WritePrivateProfileString(kSection, "NoteText" + std::to_string(i + 1), Texts[i], g_ShortNoteFile);
  }
  // Vectors compare in order, so a check on this result also catches a leftover key or pages in
  // the wrong order.
  TPages Pages() const { return win::GetPrivateProfileSection(kSection, g_ShortNoteFile); }

  const std::string kSection = "便签/我的便签.ini";
  TempDir dir;
};

// The current page follows its text: with page 3 of a, b, c current, deleting page 2 moves c to
// NoteText2 and the index to 2. Deleting the current page keeps its number, or lowers it when it
// was the last.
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
    // Without this, NoteText3 of a three-page case would survive into the two-page one.
    win::DeletePrivateProfileSection(kSection, g_ShortNoteFile);
    WritePages(c.pages);
    LoadNoteCount(g_SkinsPath + kSection);
    // Set after loading, because LoadNoteCount may itself lower the index.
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

// Deleting the first of 300 pages renumbers 299, so a delete that saved key by key would offer
// many half-done states for the kill to hit.
TEST_F(ShortNoteTest, ADeleteKilledHalfwayLeavesTheOldPagesOrTheNewOnes) {
  std::vector<std::string> texts;
  for (int i = 1; i <= 300; ++i) texts.push_back("page " + std::to_string(i));
  WritePages(texts);
  const std::string before = ReadBytes(g_ShortNoteFile);
  LoadNoteCount(g_SkinsPath + kSection);
  DeleteNote(kSection, "1");
  const std::string after = ReadBytes(g_ShortNoteFile);
  // Were both versions equal, the either-or check in each round would prove nothing.
  ASSERT_NE(after, before);

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 20000);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    WriteBytes(g_ShortNoteFile, before);
    // The child sends one byte just before it deletes, so the random delay counts from there and
    // not from the fork.
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(started[0]);
      // The child inherits the count of 299 left by the parent's own delete, while the file has
      // 300 pages again.
      LoadNoteCount(g_SkinsPath + kSection);
      char c = 1;
      // _exit keeps the child from running the parent's test reporting and destructors.
      if (::write(started[1], &c, 1) != 1) ::_exit(4);
      DeleteNote(kSection, "1");
      ::pause();  // until killed
      ::_exit(0);
    }
    ::close(started[1]);
    // If the child dies early, the closed pipe also wakes poll, and the wait status tells the two
    // apart. The result is checked only after the child is reaped, so a failure leaves no process
    // behind.
    pollfd pfd{started[0], POLLIN, 0};
    const int ready = ::poll(&pfd, 1, 5000);
    ::usleep(static_cast<useconds_t>(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(started[0]);
    ASSERT_EQ(ready, 1) << "the deleting child did not start";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the deleting child failed with " << WEXITSTATUS(status);

    const std::string text = ReadBytes(g_ShortNoteFile);
    EXPECT_TRUE(text == before || text == after) << "a file of " << text.size() << " bytes is neither version";
    // At most the one temporary file the child had open is left beside it.
    int strays = 0;
    for (const auto& entry : std::filesystem::directory_iterator(NativePath(dir.Path()))) {
      if (entry.path().filename() == "ShortNote.ini" || entry.is_directory()) continue;
      ++strays;
      // Removed so that the next round counts only its own leftovers.
      std::filesystem::remove(entry.path());
    }
    EXPECT_LE(strays, 1);
  }
}

TEST_F(ShortNoteTest, NotesStoredWithBackslashesBetweenFoldersAreShownAndKeptInThatForm) {
  const std::string stored = "便签\\我的便签.ini";
  win::WritePrivateProfileString(stored, "NoteText1", "a", g_ShortNoteFile);
  win::WritePrivateProfileString(stored, "NoteText2", "b", g_ShortNoteFile);
  EXPECT_EQ(NoteSection(g_SkinsPath + kSection), stored);
  LoadNoteCount(g_SkinsPath + kSection);
  EXPECT_EQ(g_NoteCount, 2);
  g_NoteIndex = 2;
  std::string text;
  GetNoteText(NoteSection(g_SkinsPath + kSection), text);
  EXPECT_EQ(text, "b");
  SetNoteText(NoteSection(g_SkinsPath + kSection), "c");
  EXPECT_EQ(win::GetPrivateProfileString(stored, "NoteText2", "", g_ShortNoteFile), "c");
  EXPECT_TRUE(Pages().empty()) << "no second section in the other form";
  // Where both forms are there, the form the program writes wins.
  WritePages({"x"});
  EXPECT_EQ(NoteSection(g_SkinsPath + kSection), kSection);
}

TEST_F(ShortNoteTest, CountingGivesAtLeastOnePageAndLowersTheCurrentPage) {
  EXPECT_EQ(NoteSection(g_SkinsPath + kSection), kSection);
  // A path outside the skins folder is its own section name.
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
  // An INI value is a single line, so each break is stored as the text #$D#$A. A lone \n comes
  // back as \r\n.
  SetNoteText(kSection, NoteTextFromLines("one\ntwo\r\nthree"));
  std::string text;
  GetNoteText(kSection, text);
  EXPECT_EQ(text, "one#$D#$Atwo#$D#$Athree");
  EXPECT_EQ(NoteTextToLines(text), "one\r\ntwo\r\nthree");
  g_NoteIndex = 1;
  GetNoteText(kSection, text);
  EXPECT_EQ(text, "a");
  // Beyond the two pages the text is emptied, not left at the "a" read before.
  g_NoteIndex = 7;
  GetNoteText(kSection, text);
  EXPECT_EQ(text, "");
}

}  // namespace
