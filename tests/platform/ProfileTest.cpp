/*
 * Checks reading and writing of INI files, both through the plain profile functions and through
 * TIniFile, on files in a temporary folder. Tests write exact bytes or make a first call, then
 * compare the returned value or the whole file. Several layers can sit between a call and the
 * disk: a parsed copy that is reused, a snapshot that freezes reads, and a buffer or batch that
 * holds writes back. A snapshot and a buffer act on their own thread, so reads on a second thread
 * show what is on disk. The strings are GBK, in which a second byte can look like ASCII.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/win/Profile.h"
#include "tests/FileWrites.h"
#include "tests/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// Each line gets its line end, the last one too, which is the form the profile functions write.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> ListOf(const TStringList& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
  return items;
}

// The path is made here, the file is not. It does not exist until a test or the call under test
// writes it, which the missing-file tests depend on.
class ProfileTest : public testing::Test {
 protected:
  TempDir dir;
  const std::string file = dir / "test.ini";
};

// Lookups in a file with comments, duplicates, quotes and odd spacing.
TEST_F(ProfileTest, ReadFindsNamesWithoutCaseAndTrimsAndUnquotes) {
  // The traps in this text are a repeated name, a repeated section that differs in case, a line
  // before any section, comments with and without indent, and quotes that do or do not pair.
  WriteBytes(file, CrLf({
                       "top=before any section",
                       "[General]",
                       "  Name  =  Alpha  ",
                       "name=second of the name",
                       "Quoted=\"  spaced  \"",
                       "Single='x'",
                       "Mixed=\"x'",
                       "Lone=\"",
                       "Empty=",
                       ";Hidden=comment",
                       "  ; Indented=comment",
                       "Eq=a=b",
                       "[general]",
                       "Other=from the second General",
                       "Name=from the second General",
                       "[  Spaced Section  ]",
                       "k=v",
                   }));
  struct Case {
    std::string section, key, expected;
  };
  // The default <def> tells a missing key from an empty one: Empty gives an empty string. Quotes
  // go only as a matching pair around the value, so Mixed and Lone keep theirs. Eq splits at its
  // first equals sign. Other gives the default because a lookup stops at the first General.
  const std::vector<Case> cases = {
      {"General", "Name", "Alpha"},
      {"GENERAL", "NAME", "Alpha"},
      {"general", "name", "Alpha"},
      {" General ", " Name ", "Alpha"},
      {"General", "Quoted", "  spaced  "},
      {"General", "Single", "x"},
      {"General", "Mixed", "\"x'"},
      {"General", "Lone", "\""},
      {"General", "Empty", ""},
      {"General", "Eq", "a=b"},
      {"General", ";Hidden", "<def>"},
      {"General", "Hidden", "<def>"},
      {"General", "; Indented", "<def>"},
      {"General", "Other", "<def>"},
      {"General", "top", "<def>"},
      {"Spaced Section", "K", "v"},
      {"spaced section", "k", "v"},
      {"Missing", "Name", "<def>"},
      {"General", "Missing", "<def>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.section + "] " + c.key);
    EXPECT_EQ(win::GetPrivateProfileString(c.section, c.key, "<def>", file), c.expected);
    EXPECT_EQ(win::TIniFile(file).ReadString(c.section, c.key, "<def>"), c.expected);
  }
}

TEST_F(ProfileTest, WriteChangesTheFirstOfEqualNames) {
  const std::vector<std::string> original = {"[Dup]", "k=first", "K=second", "[DUP]", "k=third", "j=only here"};
  struct Case {
    std::string section, key;
    std::vector<std::string> expected;
  };
  // In the second case j already exists under [DUP], yet a new line goes to the end of [Dup] and
  // the old one stays. The read below then finds the new value, as it too looks in the first
  // section.
  const std::vector<Case> cases = {
      {"dup", "k", {"[Dup]", "k=new", "K=second", "[DUP]", "k=third", "j=only here"}},
      // The first section counts even for a key only the second one has.
      {"Dup", "j", {"[Dup]", "k=first", "K=second", "j=new", "[DUP]", "k=third", "j=only here"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section + "/" + c.key);
    WriteBytes(file, CrLf(original));
    ASSERT_TRUE(win::WritePrivateProfileString(c.section, c.key, "new", file));
    EXPECT_EQ(ReadBytes(file), CrLf(c.expected));
    EXPECT_EQ(win::GetPrivateProfileString(c.section, c.key, "", file), "new");
  }
}

TEST_F(ProfileTest, ValueReadBackIsCappedOutsideDoubleByteCharacters) {
  const std::string zhong = "中";
  // Proves that the literals are compiled as GBK, two bytes a character; the lengths below count
  // on it.
  ASSERT_EQ(zhong.size(), 2u);
  auto repeat = [](const std::string& s, size_t n) {
    std::string r;
    for (size_t i = 0; i < n; ++i) r += s;
    return r;
  };
  struct Case {
    std::string name, stored, expected;
  };
  // The cap is 2047 bytes. With 2046 letters before it 中 would be cut in half, so the value ends
  // at 2046. The 1100 characters take 2200 bytes: 1023 of them fit as 2046, and one letter in
  // front fills the odd byte to 2047. The quoted value is 2049 bytes long in the file and loses no
  // letter, because the quotes go first.
  const std::vector<Case> cases = {
      {"short", "abc", "abc"},
      {"exactly the cap", std::string(2047, 'a'), std::string(2047, 'a')},
      {"one over", std::string(2048, 'a'), std::string(2047, 'a')},
      {"long ASCII", std::string(5000, 'b'), std::string(2047, 'b')},
      {"GBK ends at the cap", std::string(2045, 'a') + zhong, std::string(2045, 'a') + zhong},
      {"GBK straddles the cap", std::string(2046, 'a') + zhong + "z", std::string(2046, 'a')},
      {"all GBK, even start", repeat(zhong, 1100), repeat(zhong, 1023)},
      {"all GBK, odd start", "a" + repeat(zhong, 1100), "a" + repeat(zhong, 1023)},
      {"quotes removed before the cap", "\"" + std::string(2047, 'c') + "\"", std::string(2047, 'c')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(win::WritePrivateProfileString("S", "k", c.stored, file));
    EXPECT_EQ(win::GetPrivateProfileString("S", "k", "", file), c.expected);
  }
  // The file itself keeps the whole value.
  ASSERT_TRUE(win::WritePrivateProfileString("S", "k", std::string(5000, 'd'), file));
  // The cut happens on reading: all 5000 bytes are on disk.
  EXPECT_EQ(ReadBytes(file), CrLf({"[S]", "k=" + std::string(5000, 'd')}));
  // A default is capped the same way.
  EXPECT_EQ(win::GetPrivateProfileString("S", "missing", std::string(2046, 'e') + zhong, file),
            std::string(2046, 'e'));
}

// Reads reuse the parsed file only while it is unchanged: rewrites in
// place by another writer, of the same size within the same second, and of
// a long-unchanged file keeping its size, are all seen.
TEST_F(ProfileTest, ReadsSeeEveryChangeOfTheFile) {
  // Writes past the profile functions and into the same file, so they get no notice of the change
  // and have to find it themselves.
  const auto rewriteInPlace = [&](const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  };
  rewriteInPlace(CrLf({"[s]", "k=1"}));
  EXPECT_EQ(win::GetPrivateProfileString("s", "k", "", file), "1");
  rewriteInPlace(CrLf({"[s]", "k=2"}));
  EXPECT_EQ(win::GetPrivateProfileString("s", "k", "", file), "2");

  const auto setAnHourAgo = [&] {
    // An old modification time makes the file look long unchanged, the state in which a parsed
    // copy may be reused.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - 1h);
  };
  setAnHourAgo();
  EXPECT_EQ(win::GetPrivateProfileString("s", "k", "", file), "2");
  // A copy parsed above may now be in use, and the size is no help in noticing this rewrite: one
  // digit changes.
  rewriteInPlace(CrLf({"[s]", "k=3"}));
  EXPECT_EQ(win::GetPrivateProfileString("s", "k", "", file), "3");
  setAnHourAgo();
  EXPECT_EQ(win::GetPrivateProfileString("s", "k", "", file), "3");
  EXPECT_TRUE(win::WritePrivateProfileString("s", "k", "4", file));
  EXPECT_EQ(win::GetPrivateProfileString("s", "k", "", file), "4");
}

// A parsed copy is kept once the file has rested longer than its time's
// granularity: a tenth of a second for times with a fraction, two seconds
// for whole seconds. Until then a change that keeps size and time is seen.
TEST_F(ProfileTest, ParsedCopyIsKeptOnceTheFileHasRested) {
  struct Case {
    const char* name;
    std::chrono::milliseconds age;
    bool wholeSecond;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"a fraction, just now", 0ms, false, false},
      {"a fraction, 300 ms ago", 300ms, false, true},
      {"a whole second, 1 s ago", 1000ms, true, false},
      {"a whole second, 3 s ago", 3000ms, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file per case, named by its age, so no copy kept in one case can answer in another.
    const std::string name = dir / (std::to_string(c.age.count()) + ".ini");
    timespec modified{};
    ::clock_gettime(CLOCK_REALTIME, &modified);
    const int64_t ns = int64_t(modified.tv_sec) * 1000000000 + modified.tv_nsec -
                       std::chrono::duration_cast<std::chrono::nanoseconds>(c.age).count();
    // Nanoseconds of zero mark a whole second, so a fraction is kept at 1 or above. Dropping the
    // fraction adds less than a second of age: the file of 1 s is then between 1 and 2 s old and
    // that of 3 s between 3 and 4.
    modified = {static_cast<time_t>(ns / 1000000000), c.wholeSecond ? 0 : std::max<long>(ns % 1000000000, 1)};
    // Both versions get the same length and the same time, so neither tells them apart. An
    // assertion leaves the function it stands in, and is allowed here because the lambda returns
    // nothing.
    const auto writeKeepingTime = [&](const std::string& value) {
      std::ofstream(name, std::ios::binary | std::ios::trunc) << CrLf({"[s]", "k=" + value});
      const timespec times[2] = {modified, modified};
      ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
    };
    writeKeepingTime("1");
    EXPECT_EQ(win::GetPrivateProfileString("s", "k", "", name), "1");
    writeKeepingTime("2");
    // The stale 1 is the expected answer for a kept copy: it proves that the file was not parsed
    // again.
    EXPECT_EQ(win::GetPrivateProfileString("s", "k", "", name), c.kept ? "1" : "2");
  }
}

// Inside a snapshot a file reads as it was at its first read there, until a
// write through the profile functions; other threads still read the file.
TEST_F(ProfileTest, SnapshotReadsEachFileAsAtItsFirstRead) {
  const auto rewriteInPlace = [&](const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  };
  const auto read = [&] { return win::GetPrivateProfileString("s", "k", "", file); };
  // The async policy forces a second thread; a deferred task would run on this one and see the
  // snapshot.
  const auto readOnAnotherThread = [&] { return std::async(std::launch::async, read).get(); };
  const std::string missing = dir / "missing.ini";
  rewriteInPlace(CrLf({"[s]", "k=1"}));
  {
    const win::TProfileSnapshot snapshot;
    EXPECT_EQ(read(), "1");
    // Absence counts as a first read too: the file made below stays unseen until the write further
    // down.
    EXPECT_EQ(win::GetPrivateProfileString("s", "k", "none", missing), "none");
    rewriteInPlace(CrLf({"[s]", "k=2"}));
    std::ofstream(missing, std::ios::binary) << CrLf({"[s]", "k=new"});
    {
      // The end of an inner snapshot must not end the outer one; the reads after it still give the
      // first state.
      const win::TProfileSnapshot nested;
    }
    EXPECT_EQ(read(), "1");
    EXPECT_EQ(win::GetPrivateProfileString("s", "k", "none", missing), "none");
    EXPECT_EQ(readOnAnotherThread(), "2");

    // A write under another spelling of the name is seen, and the file is
    // looked at again.
    EXPECT_TRUE(win::WritePrivateProfileString("s", "other", "x", dir / "./test.ini"));
    // The write went into the file's present content, k=2, and not into the frozen one.
    EXPECT_EQ(read(), "2");
    EXPECT_EQ(win::GetPrivateProfileString("s", "other", "", file), "x");
    // A write to one file let go of the other file's frozen state as well.
    EXPECT_EQ(win::GetPrivateProfileString("s", "k", "none", missing), "new");
  }
  rewriteInPlace(CrLf({"[s]", "k=3"}));
  EXPECT_EQ(read(), "3");
}

// A write buffer holds this thread's writes to its file until Flush, which
// leaves the file as the same writes made one by one would; what is not
// flushed is dropped.
TEST_F(ProfileTest, WriteBufferWritesItsFileOnceAtFlush) {
  // The same edits go to this file one at a time; it is the model for the buffered one.
  const std::string direct = dir / "direct.ini";
  const std::string start = CrLf({"; kept", "[s]", "k=1", "", "[t]", "x=old"});
  std::ofstream(file, std::ios::binary) << start;
  std::ofstream(direct, std::ios::binary) << start;
  // The edits cover each kind: 50 new keys, a replaced value, a deleted key and a new section.
  // Deleting k must leave k0 to k49, since names match whole.
  const auto writeAll = [](const std::string& name) {
    const win::TIniFile ini(name);
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(ini.WriteInteger("s", "k" + std::to_string(i), i));
    EXPECT_TRUE(ini.WriteString("t", "x", "new"));
    EXPECT_TRUE(ini.DeleteKey("s", "k"));
    EXPECT_TRUE(ini.WriteString("u", "y", "added"));
  };
  const auto readOnAnotherThread = [&] {
    return std::async(std::launch::async, [&] { return win::GetPrivateProfileString("t", "x", "", file); }).get();
  };
  writeAll(direct);
  {
    win::TProfileWriteBuffer buffer(file);
    writeAll(file);
    EXPECT_EQ(win::GetPrivateProfileString("t", "x", "", file), "new") << "this thread reads its writes";
    EXPECT_EQ(win::TIniFile(file).ReadInteger("s", "k49", -1), 49);
    // ReadFileBytes looks at the disk, past the buffer that answers the profile functions.
    EXPECT_EQ(ReadFileBytes(file), start) << "nothing is written before Flush";
    EXPECT_EQ(readOnAnotherThread(), "old");
    EXPECT_TRUE(buffer.Flush());
    EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(direct));
    EXPECT_EQ(readOnAnotherThread(), "new");
    // Flush does not end the buffer: this later write is held as well, and is lost with it at the
    // end of the block.
    EXPECT_TRUE(win::WritePrivateProfileString("t", "x", "dropped", file));
  }
  EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(direct)) << "an unflushed write is dropped";
  EXPECT_EQ(win::GetPrivateProfileString("t", "x", "", file), "new");
  EXPECT_TRUE(win::WritePrivateProfileString("t", "x", "after", file)) << "writes go to the file again";
  EXPECT_EQ(win::GetPrivateProfileString("t", "x", "", file), "after");
}

TEST_F(ProfileTest, WriteBufferOverAFileThatCannotBeWritten) {
  const std::string inMissingFolder = dir / "missing/test.ini";
  win::TProfileWriteBuffer buffer(inMissingFolder);
  // The buffer accepts the write without touching the disk; the missing folder shows at Flush.
  EXPECT_TRUE(win::WritePrivateProfileString("s", "k", "v", inMissingFolder));
  EXPECT_FALSE(buffer.Flush());
  EXPECT_FALSE(FileExists(inMissingFolder));
  EXPECT_THROW(win::TProfileWriteBuffer second(inMissingFolder), Exception) << "one buffer per file";
}

// Buffers of two files live side by side, each holding its own file's
// writes until its Flush.
TEST_F(ProfileTest, WriteBuffersOfTwoFilesKeepTheirOwnWrites) {
  const std::string other = dir / "other.ini";
  win::TProfileWriteBuffer first(file);
  EXPECT_TRUE(win::WritePrivateProfileString("s", "k", "first", file));
  {
    win::TProfileWriteBuffer second(other);
    EXPECT_TRUE(win::WritePrivateProfileString("s", "k", "second", other));
    EXPECT_EQ(win::GetPrivateProfileString("s", "k", "", file), "first");
    EXPECT_EQ(win::GetPrivateProfileString("s", "k", "", other), "second");
    EXPECT_TRUE(second.Flush());
    EXPECT_FALSE(FileExists(file)) << "the first buffer still holds its write";
  }
  EXPECT_EQ(win::GetPrivateProfileString("s", "k", "", other), "second");
  // With no buffer left for this file the write goes to the disk, where the other thread finds it.
  EXPECT_TRUE(win::WritePrivateProfileString("s", "k", "straight", other)) << "the second buffer is gone";
  EXPECT_EQ(std::async(std::launch::async, [&] { return win::GetPrivateProfileString("s", "k", "", other); }).get(),
            "straight");
  EXPECT_TRUE(first.Flush());
  EXPECT_EQ(std::async(std::launch::async, [&] { return win::GetPrivateProfileString("s", "k", "", file); }).get(),
            "first");
}

// A batch writes its file once as it ends, also when an exception ends it;
// inside a buffer of its file its writes wait for that buffer.
TEST_F(ProfileTest, WriteBatchWritesItsFileOnceWhenItEnds) {
  const auto writeThree = [](const std::string& name) {
    for (const char* key : {"a", "b", "c"}) EXPECT_TRUE(win::WritePrivateProfileString("s", key, key, name));
  };
  {
    // The counter starts before the batch and outlives it, so it sees the write made as the batch
    // ends.
    FileWrites writes(file);
    {
      const win::TProfileWriteBatch batch(file);
      writeThree(file);
      EXPECT_EQ(writes.Count(), 0);
    }
    EXPECT_EQ(writes.Count(), 1);
    EXPECT_EQ(win::GetPrivateProfileString("s", "c", "", file), "c");
  }
  {
    FileWrites writes(file);
    // Unwinding destroys the batch before the handler runs, and its destructor writes the file. An
    // unflushed buffer would have dropped the write instead.
    try {
      const win::TProfileWriteBatch batch(file);
      EXPECT_TRUE(win::WritePrivateProfileString("s", "a", "thrown", file));
      throw Exception("ended");
    } catch (const Exception&) {
    }
    EXPECT_EQ(writes.Count(), 1);
    EXPECT_EQ(win::GetPrivateProfileString("s", "a", "", file), "thrown");
  }
  {
    const std::string other = dir / "other.ini";
    win::TProfileWriteBuffer buffer(file);
    {
      // A batch may be opened over a file that has a buffer, where a second buffer throws. It ends
      // without writing, leaving the write to the buffer.
      const win::TProfileWriteBatch sameFile(file);
      const win::TProfileWriteBatch otherFile(other);
      EXPECT_TRUE(win::WritePrivateProfileString("s", "a", "buffered", file));
      writeThree(other);
    }
    EXPECT_EQ(win::GetPrivateProfileString("s", "a", "", file), "buffered");
    EXPECT_EQ(std::async(std::launch::async, [&] { return win::GetPrivateProfileString("s", "a", "", file); }).get(),
              "thrown")
        << "the buffer still holds the write";
    EXPECT_EQ(std::async(std::launch::async, [&] { return win::GetPrivateProfileString("s", "c", "", other); }).get(),
              "c")
        << "another file's batch wrote it as it ended";
  }
}

TEST_F(ProfileTest, MissingFileReadsAsEmptyAndFirstWriteCreatesIt) {
  win::TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
  EXPECT_EQ(ini.ReadInteger("S", "n", 7), 7);
  EXPECT_FALSE(ini.SectionExists("S"));
  EXPECT_FALSE(ini.ValueExists("S", "k"));
  // The stale entry shows that ReadSections empties the list before filling it, even when there is
  // nothing to fill in.
  TStringList sections;
  sections.Add("stale");
  ini.ReadSections(sections);
  EXPECT_EQ(sections.Count(), 0);
  // Deleting what does not exist counts as success.
  EXPECT_TRUE(ini.DeleteKey("S", "k"));
  EXPECT_TRUE(ini.EraseSection("S"));
  EXPECT_FALSE(FileExists(file)) << "deleting from a missing file must not create it";

  ASSERT_TRUE(ini.WriteString("S", "k", "v"));
  EXPECT_EQ(ReadBytes(file), "[S]\r\nk=v\r\n");
  EXPECT_EQ(ini.ReadString("s", "K", "def"), "v");
}

TEST_F(ProfileTest, WriteIntoMissingFolderFails) {
  const std::string inMissing = dir / "no/such/folder/test.ini";
  EXPECT_FALSE(win::WritePrivateProfileString("S", "k", "v", inMissing));
  EXPECT_FALSE(win::TIniFile(inMissing).WriteInteger("S", "n", 1));
  EXPECT_FALSE(win::EnsurePrivateProfileSection("S", inMissing));
  // The failed writes make no folder on the way, and the count of zero below also rules out a
  // leftover temporary file.
  EXPECT_FALSE(DirectoryExists(dir / "no"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(NativePath(dir.Path())),
                          std::filesystem::directory_iterator()),
            0);
}

// Edits of a file that has everything a hand-written file may have: every
// other line must stay byte for byte.
class ProfileEditTest : public ProfileTest {
 protected:
  // The base text for the edits: odd spacing, comments, blank lines, a line without an equals sign
  // and text behind a header. Each of these must be recognised where it matters and otherwise left
  // as it stands.
  const std::vector<std::string> original = {
      "; leading comment",
      "orphan = before the first section",
      "",
      "[First]",
      "  alpha =  1  ",
      "flag without equals",
      "; note inside First",
      "",
      "",
      "[Second]   ; trailing text",
      "beta=2",
      "   ",
      "[Third]",
      "\tgamma\t= 3",
  };
  void SetUp() override { WriteBytes(file, CrLf(original)); }
};

TEST_F(ProfileEditTest, EditsKeepEveryOtherLine) {
  struct Case {
    std::string name;
    std::function<bool(const win::TIniFile&)> edit;
    std::vector<std::string> expected;
  };
  // A replaced line is rewritten from the caller's key and value, so its old spacing goes and
  // alpha=9 remains. A new key goes after the last non-blank line, comments included; delta lands
  // behind the note and the two blank lines stay in front of [Second]. Erasing takes the header
  // and its lines up to the next header, with the blank ones among them. The last two cases change
  // nothing and still report success.
  const std::vector<Case> cases = {
      {"replace a value",
       [](const win::TIniFile& ini) { return ini.WriteString("First", "alpha", "9"); },
       {"; leading comment", "orphan = before the first section", "", "[First]", "alpha=9", "flag without equals",
        "; note inside First", "", "", "[Second]   ; trailing text", "beta=2", "   ", "[Third]", "\tgamma\t= 3"}},
      {"new key after the last non-blank line of the section",
       [](const win::TIniFile& ini) { return ini.WriteString("first", "delta", "4"); },
       {"; leading comment", "orphan = before the first section", "", "[First]", "  alpha =  1  ",
        "flag without equals", "; note inside First", "delta=4", "", "", "[Second]   ; trailing text", "beta=2",
        "   ", "[Third]", "\tgamma\t= 3"}},
      {"new key before a blank-only line",
       [](const win::TIniFile& ini) { return ini.WriteString("SECOND", "epsilon", "5"); },
       {"; leading comment", "orphan = before the first section", "", "[First]", "  alpha =  1  ",
        "flag without equals", "; note inside First", "", "", "[Second]   ; trailing text", "beta=2", "epsilon=5",
        "   ", "[Third]", "\tgamma\t= 3"}},
      {"new key in the last section",
       [](const win::TIniFile& ini) { return ini.WriteString("Third", "zeta", "6"); },
       {"; leading comment", "orphan = before the first section", "", "[First]", "  alpha =  1  ",
        "flag without equals", "; note inside First", "", "", "[Second]   ; trailing text", "beta=2", "   ",
        "[Third]", "\tgamma\t= 3", "zeta=6"}},
      {"replace a tab-spaced value",
       [](const win::TIniFile& ini) { return ini.WriteInteger("Third", "gamma", 33); },
       {"; leading comment", "orphan = before the first section", "", "[First]", "  alpha =  1  ",
        "flag without equals", "; note inside First", "", "", "[Second]   ; trailing text", "beta=2", "   ",
        "[Third]", "gamma=33"}},
      {"delete a key",
       [](const win::TIniFile& ini) { return ini.DeleteKey("First", "ALPHA"); },
       {"; leading comment", "orphan = before the first section", "", "[First]", "flag without equals",
        "; note inside First", "", "", "[Second]   ; trailing text", "beta=2", "   ", "[Third]", "\tgamma\t= 3"}},
      {"erase a section",
       [](const win::TIniFile& ini) { return ini.EraseSection("second"); },
       {"; leading comment", "orphan = before the first section", "", "[First]", "  alpha =  1  ",
        "flag without equals", "; note inside First", "", "", "[Third]", "\tgamma\t= 3"}},
      {"a comment is no key to delete",
       [](const win::TIniFile& ini) { return ini.DeleteKey("First", "; note inside First"); }, original},
      {"ensure an existing section",
       [](const win::TIniFile& ini) { return win::EnsurePrivateProfileSection(" THIRD ", ini.FileName); },
       original},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(file, CrLf(original));
    ASSERT_TRUE(c.edit(win::TIniFile(file)));
    EXPECT_EQ(ReadBytes(file), CrLf(c.expected));
  }
}

TEST_F(ProfileEditTest, NewSectionIsAppendedAfterEverything) {
  struct Case {
    std::string name;
    std::function<bool()> edit;
    std::string tail;
  };
  const std::vector<Case> cases = {
      {"by a write", [&] { return win::WritePrivateProfileString(" Fourth ", "new", "4", file); },
       "[Fourth]\r\nnew=4\r\n"},
      {"by ensuring it", [&] { return win::EnsurePrivateProfileSection("Fourth", file); }, "[Fourth]\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(file, CrLf(original));
    ASSERT_TRUE(c.edit());
    const std::string text = ReadBytes(file), before = CrLf(original);
    ASSERT_EQ(text.substr(0, before.size()), before);
    std::string added = text.substr(before.size());
    while (added.rfind("\r\n", 0) == 0) added.erase(0, 2);  // a separating blank line is allowed
    EXPECT_EQ(added, c.tail);
    EXPECT_TRUE(win::TIniFile(file).SectionExists("fourth"));
    EXPECT_EQ(win::GetPrivateProfileString("Third", "gamma", "", file), "3");
  }
}

TEST_F(ProfileTest, AWriteThatChangesNoLineLeavesTheFileAsItIs) {
  const std::string content = CrLf({"[S]", "k=1", "spaced = 2"});
  // A write is skipped when the finished line equals the old one, not when the values agree. K
  // with 1 would give K=1 in place of k=1, and spaced with 2 would give spaced=2 without the
  // blanks, so both are written. An empty value for a new key still adds the line new=.
  struct Case {
    std::string key, value;
    int writes;
  } cases[] = {{"k", "1", 0}, {"k", "2", 1}, {"K", "1", 1}, {"spaced", "2", 1}, {"new", "", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + "=" + c.value);
    WriteBytes(file, content);
    // Made after the set-up write, which therefore does not count.
    FileWrites writes(file);
    EXPECT_TRUE(win::WritePrivateProfileString("s", c.key, c.value, file));
    EXPECT_EQ(writes.Count(), c.writes);
    // The default none would show if the empty new key had not been stored.
    EXPECT_EQ(win::GetPrivateProfileString("S", c.key, "none", file), c.value);
  }
}

TEST_F(ProfileTest, LfOnlyFileIsReadAndWrittenBackWithCrLf) {
  // Bare line feeds, and a last line without any.
  WriteBytes(file, "; made on Linux\n[S]\nq=\"quoted\"\nplain = text \n\n[T]\nlast=no line end");
  win::TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("S", "q", ""), "quoted");
  EXPECT_EQ(ini.ReadString("S", "plain", ""), "text");
  EXPECT_EQ(ini.ReadString("T", "last", ""), "no line end");

  // One added key turns each line end of the file into CR LF. The last line needs one first, or
  // added=1 would join it. The blank after text stays.
  ASSERT_TRUE(ini.WriteString("T", "added", "1"));
  EXPECT_EQ(ReadBytes(file),
            "; made on Linux\r\n[S]\r\nq=\"quoted\"\r\nplain = text \r\n\r\n[T]\r\nlast=no line end\r\nadded=1\r\n");
}

TEST_F(ProfileTest, GbkBytesInNamesAndValuesStayAsTheyAre) {
  // 乚 is 0x81 0x5D: its trail byte is ']'. 乗 is 0x81 0x5C: its trail byte is '\'.
  const std::string bracketChar = "乚", backslashChar = "乗";
  ASSERT_EQ(bracketChar, "\x81\x5D");
  ASSERT_EQ(backslashChar, "\x81\x5C");
  // The section ends in a character whose second byte is a bracket, and the value ends in that
  // character and a real bracket.
  const std::string section = "设置" + bracketChar, key = backslashChar + "键", value = "值 " + bracketChar + "]";

  ASSERT_TRUE(win::WritePrivateProfileString(section, key, value, file));
  EXPECT_EQ(ReadBytes(file), "[" + section + "]\r\n" + key + "=" + value + "\r\n");
  EXPECT_EQ(win::GetPrivateProfileString(section, key, "", file), value);
  // A header cut at the false bracket would not match the section again, and this write would
  // append a second one.
  ASSERT_TRUE(win::WritePrivateProfileString(section, "other", "2", file));
  EXPECT_EQ(ReadBytes(file), "[" + section + "]\r\n" + key + "=" + value + "\r\nother=2\r\n");

  TStringList sections;
  win::TIniFile(file).ReadSections(sections);
  EXPECT_EQ(ListOf(sections), std::vector<std::string>{section});

  // A hand-written file: a section name that ends in ']' as a trail byte,
  // followed by text after the real closing bracket.
  WriteBytes(file, "[" + bracketChar + "] trailing\r\nk=" + backslashChar + "\r\n");
  EXPECT_EQ(win::GetPrivateProfileString(bracketChar, "k", "", file), backslashChar);
}

TEST_F(ProfileTest, CaseFoldingLeavesTrailBytesAlone) {
  // 丄 is 0x81 0x41 and 乤 is 0x81 0x61: they differ only in a trail byte
  // that looks like 'A' and 'a', and are different names.
  const std::string upper = "丄", lower = "乤";
  ASSERT_EQ(upper, "\x81\x41");
  ASSERT_EQ(lower, "\x81\x61");
  // If folding changed trail bytes, the second write of each pair below would replace the first
  // instead of adding its own entry.
  ASSERT_TRUE(win::WritePrivateProfileString(upper, "k", "upper", file));
  ASSERT_TRUE(win::WritePrivateProfileString(lower, "k", "lower", file));
  ASSERT_TRUE(win::WritePrivateProfileString("S", upper, "1", file));
  ASSERT_TRUE(win::WritePrivateProfileString("S", lower, "2", file));
  // ASCII around the double-byte character still folds.
  ASSERT_TRUE(win::WritePrivateProfileString("x" + upper, "K", "3", file));

  EXPECT_EQ(win::GetPrivateProfileString(upper, "k", "", file), "upper");
  EXPECT_EQ(win::GetPrivateProfileString(lower, "k", "", file), "lower");
  EXPECT_EQ(win::GetPrivateProfileString("S", upper, "", file), "1");
  EXPECT_EQ(win::GetPrivateProfileString("S", lower, "", file), "2");
  EXPECT_EQ(win::GetPrivateProfileString("X" + upper, "k", "", file), "3");
  // Four sections in the order of their making, spelled as first written.
  EXPECT_EQ(win::GetPrivateProfileSectionNames(file), (std::vector<std::string>{upper, lower, "S", "x" + upper}));
}

TEST_F(ProfileTest, ReadIntegerAndReadBool) {
  struct Case {
    std::string raw;
    int expected;
  };
  // Spaces and quotes are removed before the number is read, and both $ and 0x start a hexadecimal
  // one. All 32 bits may be set: $FFFFFFFF is -1. A number with trailing text or out of range
  // gives the default, not the part that could be read.
  const std::vector<Case> integers = {
      {"42", 42},        {"-7", -7},       {"  12  ", 12},   {"$1F", 31},         {"0x1F", 31},
      {"0X1f", 31},      {"$FFFFFFFF", -1}, {"\"5\"", 5},     {"2147483647", 2147483647},
      {"junk", -99},     {"12abc", -99},   {"", -99},        {"99999999999", -99}, {"1.5", -99},
  };
  win::TIniFile ini(file);
  for (const Case& c : integers) {
    SCOPED_TRACE("'" + c.raw + "'");
    ASSERT_TRUE(ini.WriteString("N", "v", c.raw));
    EXPECT_EQ(ini.ReadInteger("N", "v", -99), c.expected);
  }
  EXPECT_EQ(ini.ReadInteger("N", "missing", 5), 5);

  struct BoolCase {
    std::string raw;
    bool def, expected;
  };
  // A bool is read as an integer and is true when it is not zero, so $10 is true. Text such as yes
  // or true is no integer and gives the default, which the two yes cases show by differing.
  const std::vector<BoolCase> bools = {
      {"1", false, true},  {"0", true, false},    {"2", false, true},    {"-1", false, true}, {"$10", false, true},
      {"yes", true, true}, {"yes", false, false}, {"true", false, false}, {"", true, true},
  };
  for (const BoolCase& c : bools) {
    SCOPED_TRACE("'" + c.raw + "' default " + std::to_string(c.def));
    ASSERT_TRUE(ini.WriteString("B", "v", c.raw));
    EXPECT_EQ(ini.ReadBool("B", "v", c.def), c.expected);
  }

  ASSERT_TRUE(ini.WriteBool("B", "on", true));
  ASSERT_TRUE(ini.WriteBool("B", "off", false));
  ASSERT_TRUE(ini.WriteInteger("N", "neg", -5));
  EXPECT_TRUE(ini.ReadBool("B", "on", false));
  EXPECT_FALSE(ini.ReadBool("B", "off", true));
  EXPECT_EQ(ini.ReadString("B", "on", ""), "1");
  EXPECT_EQ(ini.ReadString("N", "neg", ""), "-5");
}

TEST_F(ProfileTest, SectionListsAndExistence) {
  WriteBytes(file, CrLf({"orphan=1", "[A]", "k1=1", " K2 = \"two\" ", ";c=3", "", "[B]", "[C]", "x=y"}));
  win::TIniFile ini(file);

  TStringList list;
  ini.ReadSections(list);
  EXPECT_EQ(ListOf(list), (std::vector<std::string>{"A", "B", "C"}));
  ini.ReadSection("a", list);
  EXPECT_EQ(ListOf(list), (std::vector<std::string>{"k1", "K2"}));
  ini.ReadSectionValues("A", list);
  // Values come trimmed and unquoted, as ReadString would give them.
  EXPECT_EQ(ListOf(list), (std::vector<std::string>{"k1=1", "K2=two"}));
  // Each read has to replace the list's content, also when the section has no keys.
  list.Add("stale");
  ini.ReadSection("B", list);
  EXPECT_EQ(list.Count(), 0);
  ini.ReadSection("Missing", list);
  EXPECT_EQ(list.Count(), 0);

  EXPECT_TRUE(ini.SectionExists("b"));
  EXPECT_FALSE(ini.SectionExists("D"));
  EXPECT_TRUE(ini.ValueExists("A", "k2"));
  EXPECT_FALSE(ini.ValueExists("A", "c"));
  EXPECT_FALSE(ini.ValueExists("A", ";c"));
  EXPECT_FALSE(ini.ValueExists("B", "x"));
  EXPECT_FALSE(ini.ValueExists("A", "orphan"));

  ASSERT_TRUE(ini.EraseSection("b"));
  EXPECT_FALSE(ini.SectionExists("B"));
  ASSERT_TRUE(ini.DeleteKey("A", "K1"));
  EXPECT_FALSE(ini.ValueExists("A", "k1"));
  // The blank line before [B] belongs to A and so survives the erasing of B.
  EXPECT_EQ(ReadBytes(file), CrLf({"orphan=1", "[A]", " K2 = \"two\" ", ";c=3", "", "[C]", "x=y"}));

  // Deleting what is not there changes nothing.
  const std::string before = ReadBytes(file);
  EXPECT_TRUE(ini.DeleteKey("A", "nothing"));
  EXPECT_TRUE(ini.DeleteKey("Nothing", "k"));
  EXPECT_TRUE(ini.EraseSection("Nothing"));
  EXPECT_EQ(ReadBytes(file), before);
}

// Of sections with equal names only the first is seen by every reader and
// writer; once it is erased, the next one of that name counts.
TEST_F(ProfileTest, SectionsOfEqualNamesAreSeenThroughTheFirst) {
  WriteBytes(file, CrLf({"[A]", "k=1", "K=shadowed", "[b]", "x=1", "[a]", "j=2", "k=3"}));
  win::TIniFile ini(file);
  TStringList list;
  ini.ReadSection("a", list);
  EXPECT_EQ(ListOf(list), (std::vector<std::string>{"k", "K"}));
  ini.ReadSectionValues("A", list);
  // The line K=shadowed comes back as K=1: both lines are listed, but the value is looked up by
  // name and the first match wins.
  EXPECT_EQ(ListOf(list), (std::vector<std::string>{"k=1", "K=1"}));
  EXPECT_FALSE(ini.ValueExists("A", "j"));
  EXPECT_EQ(ini.ReadString("a", "J", "<def>"), "<def>");
  ini.ReadSections(list);
  // The list of names still has both A and a, in file order.
  EXPECT_EQ(ListOf(list), (std::vector<std::string>{"A", "b", "a"}));

  EXPECT_TRUE(ini.DeleteKey("a", "j"));  // not in the first: nothing to delete
  EXPECT_EQ(ReadBytes(file), CrLf({"[A]", "k=1", "K=shadowed", "[b]", "x=1", "[a]", "j=2", "k=3"}));
  ASSERT_TRUE(ini.EraseSection("a"));
  EXPECT_EQ(ReadBytes(file), CrLf({"[b]", "x=1", "[a]", "j=2", "k=3"}));
  // These values were hidden until the first section went.
  EXPECT_EQ(ini.ReadString("A", "j", ""), "2");
  EXPECT_EQ(ini.ReadString("A", "k", ""), "3");
  ASSERT_TRUE(ini.WriteString("B", "y", "2"));
  EXPECT_EQ(ReadBytes(file), CrLf({"[b]", "x=1", "y=2", "[a]", "j=2", "k=3"}));
}

TEST_F(ProfileTest, EnsureSectionCreatesTheFileOnce) {
  ASSERT_TRUE(win::EnsurePrivateProfileSection("Main", file));
  EXPECT_EQ(ReadBytes(file), "[Main]\r\n");
  // The name matches without case, so no second header is added and the old spelling stays.
  ASSERT_TRUE(win::EnsurePrivateProfileSection("MAIN", file));
  EXPECT_EQ(ReadBytes(file), "[Main]\r\n");
  EXPECT_TRUE(win::TIniFile(file).SectionExists("main"));
  ASSERT_TRUE(win::WritePrivateProfileString("Main", "k", "v", file));
  EXPECT_EQ(ReadBytes(file), "[Main]\r\nk=v\r\n");
}

// A writer killed at a random moment leaves the old file or the new one.
TEST(ProfileCrashTest, KilledWriterLeavesAWholeFile) {
  TempDir dir;
  const std::string file = dir / "crash.ini";
  // Two contents of different length, 100005 and 120005 bytes, each with its own end mark. A
  // truncated or mixed file equals neither.
  std::string a, b;
  while (a.size() < 100000) a += "0123456789abcdef";
  a += "END-A";
  while (b.size() < 120000) b += "中文";
  b += "END-B";
  const std::string fileA = CrLf({"[Data]", "Blob=" + a}), fileB = CrLf({"[Data]", "Blob=" + b});
  ASSERT_TRUE(win::WritePrivateProfileString("Data", "Blob", a, file));
  ASSERT_EQ(ReadBytes(file), fileA);

  // The seed is random to vary the moments of the kill, and is traced so that a failure names it.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 15000);

  // Eight rounds, or at least three when the machine is slow.
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < 8 && (round < 3 || std::chrono::steady_clock::now() - start < 1s); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The child reports each finished write with one byte, so the parent can wait until it is
    // really writing.
    int progress[2];
    ASSERT_EQ(::pipe(progress), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(progress[0]);
      // Runs until killed or until a step fails. Even rounds begin with b and odd ones with a.
      // _exit ends the child without running the test program's clean-up a second time.
      for (bool useB = round % 2 == 0;; useB = !useB) {
        if (!win::WritePrivateProfileString("Data", "Blob", useB ? b : a, file)) ::_exit(3);
        char c = 1;
        if (::write(progress[1], &c, 1) != 1) ::_exit(4);
      }
    }
    ::close(progress[1]);
    // Kill it some time after its first whole write.
    pollfd pfd{progress[0], POLLIN, 0};
    // The limit of 2 s keeps a writer that hangs from stalling the test; the result is judged
    // after the child has been killed and collected.
    const int ready = ::poll(&pfd, 1, 2000);
    ::usleep(static_cast<useconds_t>(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(progress[0]);
    ASSERT_EQ(ready, 1) << "the writer made no progress";
    // Codes 3 and 4 tell a failed write from a failed report. The pipe's end also wakes poll when
    // the child exits early, so ready alone does not prove progress.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed with " << WEXITSTATUS(status);

    const std::string text = ReadBytes(file);
    EXPECT_TRUE(text == fileA || text == fileB) << "file of " << text.size() << " bytes is neither version";
    const std::string read = win::GetPrivateProfileString("Data", "Blob", "", file);
    // Read back capped: b is all double-byte, so it stops one byte short.
    EXPECT_TRUE(read == a.substr(0, 2047) || read == b.substr(0, 2046));

    // At most the temporary file the writer had open may be left over.
    int strays = 0;
    for (const auto& entry : std::filesystem::directory_iterator(NativePath(dir.Path()))) {
      const std::string name = entry.path().filename().string();
      if (name == "crash.ini") continue;
      ++strays;
      // The leftover has the file's name and six more characters after a dot.
      EXPECT_EQ(name.size(), std::string("crash.ini.XXXXXX").size()) << name;
      EXPECT_EQ(name.rfind("crash.ini.", 0), 0u) << name;
      // Removed so that the next round counts its own.
      std::filesystem::remove(entry.path());
    }
    EXPECT_LE(strays, 1);
  }
}

// Names and values that would break a line of the file are never written
// as they stand: a value's line breaks become blanks, and a name that could
// not stay one section or key line is refused.
TEST_F(ProfileTest, WritesThatWouldAddLinesOfTheirOwnAreDefused) {
  WriteBytes(file, CrLf({"[Main]", "a=1"}));
  // CR and LF each become one blank, hence two blanks around [Evil].
  EXPECT_TRUE(win::WritePrivateProfileString("Main", "note", "first\r\n[Evil]\r\nb=2", file));
  EXPECT_EQ(win::GetPrivateProfileString("Main", "note", "", file), "first  [Evil]  b=2");
  EXPECT_TRUE(win::GetPrivateProfileSectionNames(file) == std::vector<std::string>{"Main"});

  struct Case {
    std::string section, key;
  };
  // Each name would be read back as something else: a bracket closes the header early, an equals
  // sign in a key moves the split, a leading bracket makes the key line a header and a semicolon
  // makes it a comment.
  for (const Case& c : std::vector<Case>{{"Ma]in", "k"},
                                         {"Main\r\n[X", "k"},
                                         {"Main", "k\r\nb"},
                                         {"Main", "k=v"},
                                         {"Main", "[X]"},
                                         {"Main", ";comment"}}) {
    SCOPED_TRACE(c.section + "/" + c.key);
    const std::string before = ReadBytes(file);
    EXPECT_FALSE(win::WritePrivateProfileString(c.section, c.key, "v", file));
    EXPECT_EQ(ReadBytes(file), before);
  }
  EXPECT_FALSE(win::EnsurePrivateProfileSection("A]B", file));
  // A GBK character whose second byte is ']' is no bracket.
  EXPECT_TRUE(win::WritePrivateProfileString("\x81\x5D", "k", "v", file));
  EXPECT_EQ(win::GetPrivateProfileString("\x81\x5D", "k", "", file), "v");
}

TEST_F(ProfileTest, SectionIsReadInOnePassAsSingleReadsWouldReadIt) {
  WriteBytes(file, CrLf({"[S]", "a = \"quoted\" ", "B=2", "a=second", "bare", "; note", "[T]", "c=3"}));
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // The second a repeats the value quoted instead of its own, since single reads give the first
  // match. A line without an equals sign is a key with an empty value, and the comment is left
  // out.
  EXPECT_EQ(win::GetPrivateProfileSection("s", file), (Pairs{{"a", "quoted"}, {"B", "2"}, {"a", "quoted"}, {"bare", ""}}));
  EXPECT_TRUE(win::GetPrivateProfileSection("missing", file).empty());
}

}  // namespace
