// Path resolution and file operations on GBK paths.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A plain literal here holds GBK bytes and a u8 literal holds UTF-8, so expected on-disk names go
// through this. char8_t is a type of its own in C++20, hence the cast; the bytes are copied
// unchanged.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The mask keeps the permission bits with setuid, setgid and sticky. When stat fails the result is
// 0xFFFFFFFF, which no masked mode can equal, so a missing file fails the comparison instead of
// passing as mode 0.
unsigned ModeOf(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFFFFFu;
}

// Every entry name in a folder (UTF-8, as the file system has it).
std::set<std::string> Entries(const std::string& native) {
  // A set makes the comparison independent of the order in which the directory is read. The
  // iterator leaves out "." and ".." and does not go into subfolders, so a stray temporary shows
  // up only in the folder asked about.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(native)) names.insert(e.path().filename().string());
  return names;
}

// Sets the process umask for one scope.
class Umask {
 public:
  // umask() sets the new mask and returns the one before it in a single call. The mask belongs to
  // the whole process, so the destructor has to put it back before other tests create files.
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

// A folder holding Skins/Default/Default.INI.
class FilesTest : public testing::Test {
 protected:
  // Runs after the members are built, so root is ready. The file's content is 8 bytes long, which
  // a size check and the failed-write test rely on.
  void SetUp() override {
    fs::create_directories(root + "Skins/Default");
    WriteBytes(root + "Skins/Default/Default.INI", "[Skin]\r\n");
  }
  // Must stay declared before root: members are initialised in this order, and root is read from
  // it. Names are appended to root with no separator, so Path() has to end in a slash.
  TempDir dir;
  const std::string root = dir.Path();  // ASCII, so GBK and UTF-8 alike
};

// The new/folder path does not exist, which shows that delimiters are turned whether or not
// anything is found on the disk.
TEST_F(FilesTest, NativePathTurnsBackslashesIntoSlashes) {
  EXPECT_EQ(NativePath(root + "Skins\\Default\\Default.INI"), root + "Skins/Default/Default.INI");
  EXPECT_EQ(NativePath(root + "new\\folder\\file.txt"), root + "new/folder/file.txt");
  EXPECT_EQ(NativePath(""), "");
}

// A path that exists as given is not normalised: the trailing slash and the "." and ".." parts
// come back untouched.
TEST_F(FilesTest, NativePathKeepsAnExistingPathExactly) {
  EXPECT_EQ(NativePath(root + "Skins/Default/Default.INI"), root + "Skins/Default/Default.INI");
  EXPECT_EQ(NativePath(root + "Skins/Default/"), root + "Skins/Default/");
  EXPECT_EQ(NativePath(root + "Skins/./Default/../Default"), root + "Skins/./Default/../Default");
}

TEST_F(FilesTest, NativePathMatchesComponentsWithoutRegardToCase) {
  struct Case {
    std::string given, native;
  };
  // All names are relative to root, which is put in front of both columns. "skins//default" loses
  // its empty component because it has to be matched piece by piece, while a path that exists as
  // spelled is returned as it is.
  const std::vector<Case> cases = {
      {"skins\\default\\default.ini", "Skins/Default/Default.INI"},
      {"SKINS/DEFAULT/DEFAULT.INI", "Skins/Default/Default.INI"},
      {"Skins/default/Default.ini", "Skins/Default/Default.INI"},
      {"skins/default/", "Skins/Default/"},
      {"skins//default", "Skins/Default"},
      // Unmatched components stay as given; so does everything after them.
      {"skins/default/new.ini", "Skins/Default/new.ini"},
      {"skins/Missing/default/x", "Skins/Missing/default/x"},
      {"other/skins", "other/skins"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(NativePath(root + c.given), root + c.native);
  }
  // The same matching has to work inside the functions that take a file name, not just in
  // NativePath itself.
  EXPECT_TRUE(FileExists(root + "skins\\default\\default.ini"));
  EXPECT_EQ(ReadFileBytes(root + "skins\\default\\default.ini"), "[Skin]\r\n");
}

TEST_F(FilesTest, NativePathWithStatusSaysWhatThePathNames) {
  std::string native;
  struct stat st{};
  ASSERT_TRUE(NativePath(root + "skins\\default\\default.ini", native, st));
  EXPECT_EQ(native, root + "Skins/Default/Default.INI");
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // "[Skin]" is 6 bytes and the CR LF after it 2 more, so the status belongs to the file and not
  // to its folder.
  EXPECT_EQ(st.st_size, 8);
  ASSERT_TRUE(NativePath(root + "SKINS/default", native, st));
  EXPECT_EQ(native, root + "Skins/Default");
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // False means that nothing is there, yet the output still holds the matched part plus the new
  // name. A caller can therefore create the file in the existing folder instead of beside it.
  EXPECT_FALSE(NativePath(root + "skins/default/new.ini", native, st));
  EXPECT_EQ(native, root + "Skins/Default/new.ini");
  EXPECT_FALSE(NativePath("", native, st));
}

TEST_F(FilesTest, NativePathTakesTheFirstMatchInNameOrder) {
  fs::create_directories(root + "Data");
  fs::create_directories(root + "DATA");
  fs::create_directories(root + "data2");
  // Both Data and DATA match dAtA when case is ignored. In byte order 'A' (0x41) comes before 'a'
  // (0x61), so DATA wins whatever order the directory lists them in; data2 is longer and is no
  // match.
  EXPECT_EQ(NativePath(root + "dAtA/x"), root + "DATA/x");
}

TEST_F(FilesTest, RelativePathsResolveInTheCurrentFolder) {
  // The current folder is process-wide. Both results are taken first, then the old folder is
  // restored, and only then are they compared. The resolved name stays relative; the folder is not
  // put in front of it.
  const fs::path old = fs::current_path();
  fs::current_path(root);
  const std::string resolved = NativePath("skins\\DEFAULT\\default.ini");
  const bool exists = FileExists("SKINS/default/DEFAULT.ini");
  fs::current_path(old);
  EXPECT_EQ(resolved, "Skins/Default/Default.INI");
  EXPECT_TRUE(exists);
}

TEST_F(FilesTest, GbkComponentsReachTheFileSystemAsUtf8) {
  // The path mixes both delimiters and is created through the GBK interface, then looked up with
  // std::filesystem under its UTF-8 name, so a missing conversion cannot cancel itself out.
  ASSERT_TRUE(ForceDirectories(root + "中文目录\\子目录"));
  EXPECT_TRUE(fs::is_directory(root + U8(u8"中文目录/子目录")));
  EXPECT_TRUE(DirectoryExists(root + "中文目录/子目录"));

  WriteFileAtomic(root + "中文目录\\皮肤.INI", "内容");
  EXPECT_TRUE(fs::is_regular_file(root + U8(u8"中文目录/皮肤.INI")));
  // Only the extension differs in case here. The result is the on-disk spelling in UTF-8, although
  // the argument was GBK.
  EXPECT_EQ(NativePath(root + "中文目录/皮肤.ini"), root + U8(u8"中文目录/皮肤.INI"));
  EXPECT_EQ(ReadFileBytes(root + "中文目录/皮肤.ini"), "内容");  // contents stay bytes
  // In UTF-8 皮 takes three bytes, so the letter after it starts on an odd byte.
  WriteBytes(root + "中文目录/皮X.ini", "2");
  EXPECT_EQ(NativePath(root + "中文目录/皮x.INI"), root + U8(u8"中文目录/皮X.ini"));

  // 誠 ends in 0x5C: that byte is part of the name, not a delimiter.
  ASSERT_TRUE(ForceDirectories(root + "誠"));
  EXPECT_TRUE(fs::is_directory(root + U8(u8"誠")));
  // In GBK this name has two 0x5C bytes in a row: the first is the second half of 誠, the second is
  // the real delimiter. A bytewise search for backslashes would split the character.
  WriteBytes(root + "誠\\x.txt", "1");
  EXPECT_EQ(NativePath(root + "誠\\X.TXT"), root + U8(u8"誠/x.txt"));
  EXPECT_TRUE(FileExists(root + "誠/x.txt"));
  EXPECT_TRUE(fs::is_regular_file(root + U8(u8"誠/x.txt")));
}

TEST_F(FilesTest, ExistsTellsFilesFromFolders) {
  struct Case {
    std::string path;
    bool file, folder;
  };
  // At most one of the two flags is true for a path. The last entry goes through a regular file as
  // if it were a folder, which has to give a plain false for both and no exception.
  const std::vector<Case> cases = {
      {root + "Skins/Default/Default.INI", true, false},
      {root + "skins\\default\\DEFAULT.ini", true, false},
      {root + "Skins/Default", false, true},
      {root + "skins\\DEFAULT\\", false, true},
      {root + "Skins/Missing", false, false},
      {root + "Skins/Default/Default.INI/x", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileExists(c.path), c.file);
    EXPECT_EQ(DirectoryExists(c.path), c.folder);
  }
}

TEST_F(FilesTest, ForceDirectoriesCreatesEveryMissingParent) {
  // The trailing slash must not count as one more, empty folder to create.
  EXPECT_TRUE(ForceDirectories(root + "a/b/c/"));
  EXPECT_TRUE(fs::is_directory(root + "a/b/c"));
  EXPECT_TRUE(ForceDirectories(root + "a/b/c"));  // already there
  EXPECT_TRUE(ForceDirectories(root + "x\\y\\z"));
  EXPECT_TRUE(fs::is_directory(root + "x/y/z"));
  // An existing folder in another case is reused, not duplicated.
  EXPECT_TRUE(ForceDirectories(root + "skins/default/sub"));
  EXPECT_TRUE(fs::is_directory(root + "Skins/Default/sub"));
  // Together with the check above, this proves that the new folder went into Skins and that no
  // second tree in lower case was started.
  EXPECT_FALSE(fs::exists(root + "skins"));

  // A regular file blocks the way, first as a parent and then as the target itself. Neither it nor
  // an empty name counts as an existing folder.
  EXPECT_FALSE(ForceDirectories(root + "Skins/Default/Default.INI/sub"));
  EXPECT_FALSE(ForceDirectories(root + "Skins/Default/Default.INI"));
  EXPECT_FALSE(ForceDirectories(""));
}

TEST_F(FilesTest, DeleteAndRenameFiles) {
  EXPECT_TRUE(DeleteFile(root + "skins/default/default.ini"));
  EXPECT_FALSE(fs::exists(root + "Skins/Default/Default.INI"));
  // The file is gone by now, so deleting it again reports false.
  EXPECT_FALSE(DeleteFile(root + "skins/default/default.ini"));

  WriteBytes(root + "old.txt", "data");
  // The source is found in spite of its case, and the target combines an existing folder, a
  // backslash and a GBK name that is new.
  EXPECT_TRUE(RenameFile(root + "OLD.TXT", root + "Skins\\新.txt"));
  EXPECT_FALSE(fs::exists(root + "old.txt"));
  EXPECT_EQ(ReadBytes(root + "skins/新.txt"), "data");
  EXPECT_TRUE(fs::exists(root + U8(u8"Skins/新.txt")));
  // The source was moved away above, so the rename fails and must not leave an empty target
  // behind.
  EXPECT_FALSE(RenameFile(root + "old.txt", root + "again.txt"));
  EXPECT_FALSE(fs::exists(root + "again.txt"));
}

TEST_F(FilesTest, ReadFileBytesReturnsEveryByte) {
  std::string bytes;
  // 7 and 256 have no common factor, so every 256 steps go through all byte values once: 0, 7, 14
  // and so on, with i = 37 giving 259, which is stored as 3.
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7);  // NULs included, past one read
  WriteBytes(root + "big.bin", bytes);
  EXPECT_EQ(ReadFileBytes(root + "BIG.bin"), bytes);
  WriteBytes(root + "empty", "");
  EXPECT_EQ(ReadFileBytes(root + "empty"), "");
}

TEST_F(FilesTest, ReadFileBytesRaisesEOSError) {
  struct Case {
    std::string path;
    int code;
  };
  const std::vector<Case> cases = {
      {root + "missing.txt", ENOENT},
      {root + "Missing/x.txt", ENOENT},
      {root + "Skins", EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Written out instead of EXPECT_THROW because the code and the text of the exception are
    // checked too. ADD_FAILURE does not end the test, so the other cases still run.
    try {
      ReadFileBytes(c.path);
      ADD_FAILURE() << "no exception";
    } catch (const EOSError& e) {
      EXPECT_EQ(e.ErrorCode, c.code);
      // The full stop is part of the search text: on Linux ENOENT is 2 and EISDIR 21, and without
      // it "Code: 2" would also be found in "Code: 21".
      EXPECT_NE(e.Message.find("Code: " + std::to_string(c.code) + "."), std::string::npos) << e.Message;
    }
  }
}

TEST_F(FilesTest, WriteFileAtomicReplacesTheContent) {
  const std::string target = root + "Skins/Default/Default.INI";
  // The name is in lower case on purpose. The folder listing at the end shows that Default.INI
  // itself was replaced, with no second file and no temporary beside it.
  WriteFileAtomic(root + "skins/default/default.ini", "new content");
  EXPECT_EQ(ReadBytes(target), "new content");
  WriteFileAtomic(target, "");
  EXPECT_EQ(ReadBytes(target), "");
  const std::string big(300000, 'x');
  WriteFileAtomic(target, big);
  EXPECT_EQ(ReadBytes(target), big);
  EXPECT_EQ(Entries(root + "Skins/Default"), std::set<std::string>{"Default.INI"});
}

TEST_F(FilesTest, WriteFileAtomicKeepsAnExistingFilesMode) {
  const std::string target = root + "Skins/Default/Default.INI";
  // 0600 is requested each time and has to be ignored, because the file exists. With 0444 an
  // ordinary user cannot open the file for writing, so the save must not depend on writing into
  // the old file.
  for (unsigned mode : {0640u, 0600u, 0755u, 0444u}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    WriteFileAtomic(target, "x", 0600);
    EXPECT_EQ(ModeOf(target), mode);
  }
}

TEST_F(FilesTest, WriteFileAtomicGivesANewFileTheModeLessTheUmask) {
  struct Case {
    mode_t umask;
    unsigned requested, expected;
  };
  // Expected is the requested mode without the bits of the mask: 0666 less 027 leaves 0640, and
  // 0644 less 077 leaves 0600.
  const std::vector<Case> cases = {
      {022, 0600, 0600}, {022, 0666, 0644}, {027, 0666, 0640}, {077, 0644, 0600}, {0, 0666, 0666},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.umask) + " " + std::to_string(c.requested));
    // Each case needs a name of its own, since an existing file would keep the mode from the case
    // before.
    const std::string target = root + "new" + std::to_string(n++) + ".txt";
    {
      Umask mask(c.umask);
      WriteFileAtomic(target, "x", c.requested);
    }
    EXPECT_EQ(ModeOf(target), c.expected);
  }
  {
    Umask mask(022);
    // Called without a mode, to pin down what the default argument gives under a common mask.
    WriteFileAtomic(root + "default.txt", "x");
  }
  EXPECT_EQ(ModeOf(root + "default.txt"), 0644u);
}

TEST_F(FilesTest, WriteFileAtomicIntoAMissingFolderRaisesEOSError) {
  try {
    WriteFileAtomic(root + "Missing/file.txt", "x");
    FAIL() << "no exception";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode, ENOENT);
  }
  // A save does not create missing folders, and the listing shows that no temporary was dropped
  // into the parent either.
  EXPECT_FALSE(fs::exists(root + "Missing"));
  EXPECT_EQ(Entries(root), std::set<std::string>{"Skins"});
}

TEST_F(FilesTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
  const std::string target = root + "Skins/Default/Default.INI";
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  // Empty until an exception arrives, so that a write that wrongly succeeds is told apart from one
  // that fails with another code.
  std::optional<int> code;
  {
    // The old content of 8 bytes fits under 16, the new 4096 do not. The block ends the limit
    // before the files are read back and checked.
    FileSizeLimit limit(16);  // the new content cannot be written in full
    try {
      WriteFileAtomic(target, std::string(4096, 'n'));
    } catch (const EOSError& e) {
      code = e.ErrorCode;
    }
  }
  ASSERT_TRUE(code.has_value()) << "no exception";
  EXPECT_EQ(*code, EFBIG);
  EXPECT_EQ(ReadBytes(target), "[Skin]\r\n");
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(Entries(root + "Skins/Default"), std::set<std::string>{"Default.INI"});
}

// Writing through a symbolic link replaces the file it points at; the link
// stays a link.
TEST_F(FilesTest, WriteFileAtomicThroughALinkKeepsTheLink) {
  const std::string real = dir / "real.ini", link = dir / "link.ini";
  WriteBytes(real, "old");
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  WriteFileAtomic(link, "new");
  struct stat st;
  // lstat looks at the link itself; stat would follow it and report a regular file even if the
  // link were intact.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadBytes(real), "new");
}

TEST_F(FilesTest, ConfinedFileNameStaysInTheFolder) {
  const std::string app = root + "app/";
  fs::create_directories(app + "Data");
  WriteBytes(app + "Data/real.ini", "x");
  // Three links for the cases below: alias.ini leads to a file inside the folder, out leads to a
  // folder outside, and dangling.ini names a file outside that does not exist.
  fs::create_symlink("Data/real.ini", app + "alias.ini");
  fs::create_symlink(root + "Skins", app + "out");
  fs::create_symlink(root + "gone.ini", app + "dangling.ini");
  // Results are expected with links resolved, and the temporary folder may itself be reached
  // through one, so the prefix is the canonical path and not app. canonical() drops the trailing
  // slash, which is added again.
  const std::string real = fs::canonical(app).string() + "/";
  struct Case {
    std::string name, expected;
  };
  // An empty expected name means refused. The file may be new but its folder must exist, and dots
  // are folded before the decision: Data/../top.ini stays inside, Data/../../x.ini leaves.
  // Absolute names pass only when they lie inside.
  const std::vector<Case> cases = {
      {"Data/new.ini", real + "Data/new.ini"},
      {"data\\REAL.ini", real + "Data/real.ini"},
      {app + "Data/../top.ini", real + "top.ini"},
      {"./Data/./new.ini", real + "Data/new.ini"},
      {"alias.ini", real + "Data/real.ini"},  // a link inside leads to its file
      {"", ""},
      {"Data", ""},
      {"Data/", ""},
      {"..", ""},
      {"../x.ini", ""},
      {"Data/../../x.ini", ""},
      {"out/Default/Default.INI", ""},
      {"out/new.ini", ""},
      {"dangling.ini", ""},
      {"missing/x.ini", ""},
      {root + "Skins/x.ini", ""},
      {"/etc/passwd", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConfinedFileName(app, c.name), c.expected);
  }
  EXPECT_EQ(ConfinedFileName(root + "nowhere/", "x.ini"), "");
}

TEST_F(FilesTest, CreateTemporaryFileBesideTheName) {
  const std::string target = root + "Skins/x.ini";
  const std::string a = CreateTemporaryFile(target), b = CreateTemporaryFile(target);
  EXPECT_NE(a, b);
  for (const std::string& name : {a, b}) {
    SCOPED_TRACE(name);
    // The name is the target, a dot and six more characters, 7 in all. The file exists and is
    // empty, so the name is already taken when the second call looks for one.
    EXPECT_EQ(name.substr(0, target.size() + 1), target + ".");
    EXPECT_EQ(name.size(), target.size() + 7);
    EXPECT_TRUE(FileExists(name));
    EXPECT_EQ(ReadBytes(name), "");
  }
  EXPECT_FALSE(FileExists(target));
  EXPECT_THROW(CreateTemporaryFile(root + "missing/x.ini"), EOSError);
}

TEST_F(FilesTest, AtomicWriteLeftoversAreRemovedAndNothingElse) {
  const std::string data = root + "Data/data.dat";
  fs::create_directories(root + "Data");
  WriteBytes(data, "store");
  const std::string made = CreateTemporaryFile(data);  // what a cut-off save leaves
  // Near misses that must survive: five or seven characters after the dot, a character that is
  // neither letter nor digit, no dot, another stem or case, and a folder and a link whose names
  // would fit.
  const std::set<std::string> kept = {"data.dat",        "data.dat.abc12",  "data.dat.abc1234", "data.dat.ab-123",
                                      "data.dat.ab.123", "data.datXabc123", "Data.dat.abc123",  "other.dat.abc123",
                                      "data.dat.dir123", "data.dat.lnk123"};
  for (const std::string& name : kept) {
    if (name == "data.dat") continue;
    if (name == "data.dat.dir123")
      fs::create_directory(root + "Data/" + name);
    else if (name == "data.dat.lnk123")
      fs::create_symlink(root + "Skins/Default/Default.INI", root + "Data/" + name);
    else
      WriteBytes(root + "Data/" + name, "x");
  }
  // Each of the two characters takes three bytes in UTF-8, so a check of the length alone would
  // take this for a leftover.
  WriteBytes(data + ".中文", "six bytes on the disk, no letters");
  WriteBytes(data + ".Zz09Aa", "left over");
  // Exactly two go: the file from CreateTemporaryFile and .Zz09Aa.
  EXPECT_EQ(RemoveAtomicWriteLeftovers(data), 2);
  std::set<std::string> expected = kept;
  expected.insert(U8(u8"data.dat.中文"));
  EXPECT_EQ(Entries(root + "Data"), expected);
  EXPECT_FALSE(FileExists(made));
  EXPECT_EQ(ReadBytes(root + "Skins/Default/Default.INI"), "[Skin]\r\n") << "a link's target stays";
  EXPECT_EQ(RemoveAtomicWriteLeftovers(root + "missing/data.dat"), 0);
}

TEST_F(FilesTest, AtomicWriteLeftoversBesideALinksTargetAreRemovedToo) {
  const std::string real = root + "Skins/Default/Default.INI";
  fs::create_symlink(real, root + "link.ini");
  // One leftover lies beside the file the link points at and one beside the link, and a call with
  // the link's name has to clear both folders.
  WriteBytes(real + ".q1w2e3", "left over");
  WriteBytes(root + "link.ini.r4t5y6", "left over");
  EXPECT_EQ(RemoveAtomicWriteLeftovers(root + "link.ini"), 2);
  EXPECT_EQ(Entries(root + "Skins/Default"), std::set<std::string>{"Default.INI"});
  // The extra parentheses are for the preprocessor, which would otherwise split the braced list at
  // its comma.
  EXPECT_EQ(Entries(root), (std::set<std::string>{"Skins", "link.ini"}));
}

TEST_F(FilesTest, ExpandFileNameTakesRelativeNamesFromTheCurrentFolder) {
  const fs::path saved = fs::current_path();
  fs::current_path(dir.Path());
  // Read back instead of using dir.Path(), since the system may report the folder with links
  // resolved. The expected "skins" stays in lower case: expanding a name does not match it against
  // the disk.
  const std::string cwd = Utf8ToGbk(fs::current_path().string());
  EXPECT_EQ(ExpandFileName("skins/a.tnk"), cwd + "/skins/a.tnk");
  EXPECT_EQ(ExpandFileName("/abs/a.tnk"), "/abs/a.tnk");
  fs::current_path(saved);
}

}  // namespace
