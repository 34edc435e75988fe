/*
 * Builds small folder trees in a temporary directory and checks how files are listed and copied by
 * mask, and how paths are completed. Put lays out the tree, a test calls a helper on it, and the
 * answer is compared with an exact string, a flag or the bytes found on disk. Lists are strings in
 * which each name ends in CR LF. Backslashes and other letter case in paths have to work on a file
 * system that knows neither.
 */
#include "wkUnits/wkFileUtils.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "platform/rtl/Files.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkError.h"

namespace {

class wkFileUtilsTest : public ::testing::Test {
 protected:
  void Put(const std::string& rel, const std::string& bytes = "x") {
    std::string full = dir_ / rel;
    ForceDirectories(full.substr(0, full.find_last_of('/') + 1));
    WriteBytes(full, bytes);
  }
  TempDir dir_;
};

}  // namespace

TEST(wkFileUtilsPathTest, WithTrailingBackslash) {
  struct Case {
    std::string in, want;
  };
  // A path that begins with a slash gets a slash, the other ones a backslash; an ending delimiter
  // is not doubled and an empty path stays empty.
  const Case cases[] = {
      {"C:\\x", "C:\\x\\"},   {"C:\\x\\", "C:\\x\\"}, {"", ""},         {"a", "a\\"},
      {"/tmp/x", "/tmp/x/"},  {"/tmp/x/", "/tmp/x/"}, {"/a\\b", "/a\\b/"},
      {"d\x81\x5C", "d\x81\x5C\\"},  // a trail byte 0x5C is no delimiter
  };
  for (const Case& c : cases) EXPECT_EQ(WithTrailingBackslash(c.in), c.want) << c.in;
}

TEST_F(wkFileUtilsTest, GetFileListMasksWithoutCaseInNameOrder) {
  Put("b.txt");
  Put("c.INI");
  Put("a.ini");
  Put("中文.ini");
  Put("README");
  EXPECT_EQ(GetFileList(dir_.Path(), "*.ini", false, false), "a\r\nc\r\n中文\r\n");
  EXPECT_EQ(GetFileList(dir_.Path(), "?.ini", false, false), "a\r\nc\r\n");
  // As on Windows, *.* also takes a name without a dot. The order goes by byte value: capitals
  // before small letters, GBK lead bytes last.
  EXPECT_EQ(GetFileList(dir_.Path(), "*.*", false, false), "README\r\na\r\nb\r\nc\r\n中文\r\n");
  EXPECT_EQ(GetFileList(dir_.Path(), "*.ini", false, true), dir_ / "a.ini\r\n" + dir_ / "c.INI\r\n" + dir_ / "中文.ini\r\n");
  EXPECT_EQ(GetFileList(dir_.Path(), "*.bmp", false, false), "");
  EXPECT_EQ(GetFileList(dir_.Path(), "", false, false), "");
  EXPECT_EQ(GetFileList(dir_ / "missing", "*.*", false, false), "");
}

TEST_F(wkFileUtilsTest, RecursiveListsSubFoldersDepthFirstAfterTheirParent) {
  Put("z.ini");
  Put("sub/b.ini");
  Put("sub/deep/c.ini");
  Put("sub2/d.ini");
  // A folder with a leading dot is not entered, while a file with one is listed.
  Put(".hidden/e.ini");
  Put(".top.ini");
  // The link leads back to the top; a walk that followed it would list the same files again and
  // again.
  ASSERT_EQ(::symlink(dir_.Path().c_str(), (dir_ / "sub/loop").c_str()), 0);
  EXPECT_EQ(GetFileList(dir_.Path(), "*.ini", true, false), ".top\r\nz\r\nb\r\nc\r\nd\r\n");
  const std::string base = dir_ / "";
  EXPECT_EQ(GetFileList(dir_.Path(), "*.ini", true, true),
            base + ".top.ini\r\n" + base + "z.ini\r\n" + base + "sub/b.ini\r\n" + base + "sub/deep/c.ini\r\n" +
                base + "sub2/d.ini\r\n");
}

TEST_F(wkFileUtilsTest, ListFilesIntoResultAndListHandling) {
  Put("sub/a.ini");
  Put("b.txt");
  TStringList list;
  list.Add("kept");
  int changes = 0;
  list.OnChange = [&](TStringList&) { ++changes; };
  EXPECT_FALSE(ListFilesInto(dir_.Path(), "*.ini", &list, false, false));
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(ListFilesInto(dir_.Path(), "*.ini", &list, true, false));
  EXPECT_TRUE(ListFilesInto(dir_.Path(), "*.*", &list, false, false));
  EXPECT_EQ(changes, 2);  // one notice per folder bracket
  // The earlier line stays, as results are appended. With *.* the folder sub is an entry too, and
  // b.txt loses its extension.
  EXPECT_EQ(list.Text(), "kept\r\na\r\nb\r\nsub\r\n");
  EXPECT_FALSE(ListFilesInto(dir_.Path(), "*.ini", nullptr, true, true));
  EXPECT_FALSE(ListFilesInto(dir_ / "missing", "*.*", &list, true, true));
  EXPECT_FALSE(ListFilesInto(dir_ / "sub", "..\\*.*", &list, false, false));  // no escape by the mask
}

TEST_F(wkFileUtilsTest, PathsWithBackslashesAndOtherCaseResolve) {
  Put("Skins/Blue/Skin.ini");
  EXPECT_EQ(GetFileList(dir_ / "SKINS\\blue", "*.ini", false, false), "Skin\r\n");
  // The result keeps the folder as the caller spelled it and adds the file name as it is on disk.
  EXPECT_EQ(GetFileList(dir_ / "SKINS\\blue", "*.ini", false, true), dir_ / "SKINS\\blue/Skin.ini\r\n");
  EXPECT_EQ(GetPathList(dir_ / "skins"), "Blue\r\n");
}

TEST_F(wkFileUtilsTest, GetPathList) {
  EXPECT_EQ(GetPathList(dir_.Path()), "");
  EXPECT_EQ(GetPathList(dir_ / "missing"), "");
  EXPECT_EQ(GetPathList(""), "");
  Put("file.txt");
  Put("folder/inner.txt");
  Put(".hidden");
  EXPECT_EQ(GetPathList(dir_.Path()), "file.txt\r\nfolder\r\n");
}

TEST_F(wkFileUtilsTest, CopyFilesByMaskCopiesOneLevelIntoANewFolder) {
  Put("src/a.ini", "A");
  Put("src/b.INI", "B");
  Put("src/c.txt", "C");
  Put("out/deep/a.ini", "old");
  EXPECT_TRUE(CopyFilesByMask(dir_ / "src\\*.ini", dir_ / "out\\deep\\"));
  EXPECT_EQ(ReadBytes(dir_ / "out/deep/a.ini"), "A");
  EXPECT_EQ(ReadBytes(dir_ / "out/deep/b.INI"), "B");
  EXPECT_FALSE(FileExists(dir_ / "out/deep/c.txt"));
  // Dest may name a file: its folder part is the target, made with its parents.
  EXPECT_TRUE(CopyFilesByMask(dir_ / "src/c.*", dir_ / "new/x/ignored.name"));
  EXPECT_EQ(ReadBytes(dir_ / "new/x/c.txt"), "C");
  // Finding nothing to copy counts as success, even when the source folder is missing.
  EXPECT_TRUE(CopyFilesByMask(dir_ / "src/*.bmp", dir_ / "out/"));
  EXPECT_TRUE(CopyFilesByMask(dir_ / "missing/*.*", dir_ / "out/"));
}

TEST_F(wkFileUtilsTest, CopyFilesByMaskStopsAtTheFirstFailure) {
  Put("src/a.ini");
  Put("src/b/inner.ini");
  Put("src/c.ini");
  // The entries come in name order: a.ini is copied, the folder b cannot be copied as a file and
  // ends the run, and c.ini is not reached. The copy already made stays.
  EXPECT_FALSE(CopyFilesByMask(dir_ / "src/*.*", dir_ / "out/"));
  EXPECT_TRUE(FileExists(dir_ / "out/a.ini"));
  EXPECT_FALSE(FileExists(dir_ / "out/c.ini"));
  EXPECT_FALSE(DirectoryExists(dir_ / "out/b"));

  Put("blocker", "file");
  EXPECT_FALSE(CopyFilesByMask(dir_ / "src/*.ini", dir_ / "blocker/t/"));
  EXPECT_EQ(ReadBytes(dir_ / "blocker"), "file");
}

TEST_F(wkFileUtilsTest, CopyFilesByMaskStaysInsideItsFolders) {
  Put("src/ok.ini", "ok");
  std::ofstream(dir_ / "src/..\\..\\evil.ini") << "bad";  // a Linux name holding backslashes
  ASSERT_EQ(::access((dir_ / "src/..\\..\\evil.ini").c_str(), F_OK), 0);
  EXPECT_TRUE(CopyFilesByMask(dir_ / "src/*.ini", dir_ / "a/b/"));
  EXPECT_EQ(ReadBytes(dir_ / "a/b/ok.ini"), "ok");
  // Were the backslashes of the name read as separators in the target, a/b/..\..\evil.ini would
  // end up here; one step up from b would be a/evil.ini.
  EXPECT_FALSE(FileExists(dir_ / "evil.ini"));
  EXPECT_FALSE(FileExists(dir_ / "a/evil.ini"));

  // A link at the target is not written through.
  Put("outside.ini", "outside");
  Put("t/keep");
  ASSERT_EQ(::symlink((dir_ / "outside.ini").c_str(), (dir_ / "t/ok.ini").c_str()), 0);
  EXPECT_FALSE(CopyFilesByMask(dir_ / "src/ok.ini", dir_ / "t/"));
  EXPECT_EQ(ReadBytes(dir_ / "outside.ini"), "outside");

  // A link in the source is not read.
  Put("s2/keep.txt");
  ASSERT_EQ(::symlink((dir_ / "outside.ini").c_str(), (dir_ / "s2/link.ini").c_str()), 0);
  EXPECT_FALSE(CopyFilesByMask(dir_ / "s2/*.ini", dir_ / "t2/"));
  EXPECT_FALSE(FileExists(dir_ / "t2/link.ini"));
}

TEST_F(wkFileUtilsTest, ForceCopyFile) {
  Put("src.dat", "data");
  Put("dest/old.dat", "old");
  ForceCopyFile(dir_ / "src.dat", dir_ / "dest\\old.dat");
  EXPECT_EQ(ReadBytes(dir_ / "dest/old.dat"), "data");
  ForceCopyFile(dir_ / "src.dat", dir_ / "x/y/z.dat");
  EXPECT_EQ(ReadBytes(dir_ / "x/y/z.dat"), "data");

  Put("blocker");
  // The message is checked too, which EXPECT_THROW cannot do. FAIL is needed because without an
  // exception the catch block is skipped and the test would pass.
  try {
    ForceCopyFile(dir_ / "src.dat", dir_ / "blocker/sub/z.dat");
    FAIL() << "no exception";
  } catch (const EwkError& e) {
    EXPECT_EQ(e.Message, "Create diretory failed!");
  }
  try {
    ForceCopyFile(dir_ / "missing.dat", dir_ / "x/m.dat");
    FAIL() << "no exception";
  } catch (const EwkError& e) {
    EXPECT_EQ(e.Message, "Copy file failed!");
  }
  // A failed copy must not leave an empty target behind.
  EXPECT_FALSE(FileExists(dir_ / "x/m.dat"));
}
