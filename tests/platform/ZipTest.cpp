// Zip archives under the archive rules: names, kinds, sizes, methods, and
// extraction that writes everything or nothing.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/zip/Zip.h"
#include "tests/TestSupport.h"
#include "tests/platform/ZipFixtures.h"

namespace {

namespace fs = std::filesystem;

// The tests write small archives with MakeArchive or TZipWriter and open them with TZipArchive,
// whose constructor already applies the rules on names, sizes and encryption, so most refusals are
// expected from opening alone. Extraction is judged by the tree of files it leaves, often
// including what lies beside the target. The fixture only names the paths of the archive and the
// target folder; each test makes what it needs there. The comment tests read the raw bytes of the
// file as well as the reader's answer, so that writer and reader cannot agree on a shared mistake.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// dir must stay the first member: the two paths are built from it, and members are initialised in
// the order of their declaration.
class ZipTest : public testing::Test {
 protected:
  TempDir dir;
  const std::string zipFile = dir / "a.zip";
  const std::string target = dir / "out";
};

TEST_F(ZipTest, AGoodArchiveIsListedReadAndExtracted) {
  const std::string gbkName = "\xC6\xA4\xB7\xF4.png";  // GBK, no UTF-8 flag
  // Opening tidies the names: backslashes become slashes, and a leading "./" and a folder's
  // trailing slash go. The unflagged name keeps its bytes, while the flagged one is converted from
  // UTF-8.
  MakeArchive(zipFile, {{"Skin/skin.ini", "[Skin]\r\n"},
                        {"Skin\\pics\\button.png", "PNG"},
                        {"./Skin/" + gbkName, "gbk"},
                        {U8(u8"Skin/窗口.png"), "utf8", true},
                        {"Skin/empty/", ""}});
  archive::TZipArchive archive(zipFile);
  std::vector<std::string> names;
  for (const archive::TZipEntry& e : archive.Entries()) names.push_back(e.Name);
  // Names come out in GBK, the program's own code page.
  EXPECT_EQ(names, (std::vector<std::string>{"Skin/skin.ini", "Skin/pics/button.png", "Skin/" + gbkName,
                                             "Skin/\xB4\xB0\xBF\xDA.png", "Skin/empty"}));
  // The listed name has lost its slash, so only Kind still tells this folder from an empty file.
  EXPECT_EQ(archive.Entries()[4].Kind, archive::TEntryKind::Folder);
  EXPECT_EQ(archive.ReadEntry("Skin/pics/button.png"), "PNG");
  EXPECT_THROW(archive.ReadEntry("Skin/missing.png"), archive::EZipError);
}

TEST_F(ZipTest, ExtractionWritesFilesAndFolders0644) {
  // 0100755 is a regular file with its execute bits set; the mode check below shows that
  // extraction does not carry them over.
  MakeArchive(zipFile, {{"Skin/skin.ini", "[Skin]\r\n"},
                        {"Skin\\pics\\button.png", "PNG", false, 0100755},
                        {U8(u8"Skin/皮肤.png"), "utf8", true},
                        {"Skin/empty/", ""}});
  archive::TZipArchive(zipFile).ExtractTo(target);
  // On disk the name is UTF-8, although Entries gives it in GBK.
  EXPECT_EQ(Tree(target), (std::set<std::string>{"Skin/", "Skin/skin.ini", "Skin/pics/", "Skin/pics/button.png",
                                                 U8(u8"Skin/皮肤.png"), "Skin/empty/"}));
  EXPECT_EQ(ReadBytes(target + "/Skin/pics/button.png"), "PNG");
  struct stat st;
  ASSERT_EQ(::stat((target + "/Skin/pics/button.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // Nothing is left beside the target.
  EXPECT_EQ(Tree(dir.Path()),
            (std::set<std::string>{"a.zip", "out/", "out/Skin/", "out/Skin/skin.ini", "out/Skin/pics/",
                                   "out/Skin/pics/button.png", U8(u8"out/Skin/皮肤.png"), "out/Skin/empty/"}));
}

TEST_F(ZipTest, NamesThatLeaveTheFolderAreRefused) {
  // The names climb out with either kind of slash, start at a root or a drive, or hold a control
  // character. "./" and "Skin/.." stay inside but name the target folder itself, which is refused
  // as well.
  const std::vector<std::string> bad{"../x.png", "Skin/../../x.png", "a\\..\\..\\x.png", "/etc/x.png", "\\x.png",
                                     "C:/x.png", "c:x.png",          "Skin/a\x01.png",   "Skin/a\x7F", "./",
                                     "Skin/.."};
  for (const std::string& name : bad) {
    SCOPED_TRACE(name);
    // A good entry stands before each bad one, so the test shows that one bad name refuses the
    // whole archive.
    MakeArchive(zipFile, {{"Skin/skin.ini", "[Skin]"}, {name, "x"}});
    EXPECT_THROW(archive::TZipArchive archive(zipFile), archive::EZipError);
  }
}

TEST_F(ZipTest, LinksAreSkippedAndAFilterCanRefuseThem) {
  // 0120777 marks a symbolic link, and the entry's data is the path it points to.
  MakeArchive(zipFile, {{"Skin/skin.ini", "[Skin]"}, {"Skin/x.png", "/etc/passwd", false, 0120777}});
  archive::TZipArchive archive(zipFile);
  EXPECT_EQ(archive.Entries()[1].Kind, archive::TEntryKind::Link);
  archive.ExtractTo(target);
  EXPECT_EQ(Tree(target), (std::set<std::string>{"Skin/", "Skin/skin.ini"}));

  const std::string other = dir / "other";
  // Without a filter the link is passed over silently; here the filter returns false for it, which
  // is an error. Skin/skin.ini passed the filter and still must not be written.
  EXPECT_THROW(
      archive.ExtractTo(other, [](const archive::TZipEntry& e) { return e.Kind == archive::TEntryKind::File; }),
      archive::EZipError);
  EXPECT_FALSE(fs::exists(other + "/Skin"));
}

TEST_F(ZipTest, EntriesThatFoldToOneTargetAreRefused) {
  // The two names differ in case only, so they are one file once case is ignored, with different
  // contents.
  MakeArchive(zipFile, {{"Skin/Skin.ini", "a"}, {"skin/SKIN.INI", "b"}});
  EXPECT_THROW(archive::TZipArchive archive(zipFile), archive::EZipError);
  // A folder named twice is one folder.
  MakeArchive(zipFile, {{"Skin/", ""}, {"skin/", ""}, {"Skin/a.png", "a"}});
  EXPECT_NO_THROW(archive::TZipArchive archive(zipFile));
}

TEST_F(ZipTest, SizeLimitsRefuseTheArchive) {
  struct {
    const char* What;
    archive::TZipLimits Limits;
  } cases[] = {
      {"entries", {.Entries = 2}},
      {"entry size", {.EntrySize = 4}},
      {"total size", {.TotalSize = 8}},
  };
  MakeArchive(zipFile, {{"a", "1234"}, {"b", "12345"}, {"c", "1"}});
  EXPECT_NO_THROW(archive::TZipArchive archive(zipFile));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_THROW(archive::TZipArchive archive(zipFile, c.Limits), archive::EZipError);
  }
}

TEST_F(ZipTest, ABombIsRefusedByItsRatio) {
  // 2 MiB of zeros deflate to a few KiB, a ratio near the highest that deflate can reach.
  MakeArchive(zipFile, {{"zeros.bin", std::string(2 << 20, '\0')}});
  EXPECT_THROW(archive::TZipArchive archive(zipFile), archive::EZipError);
  // Below 1 MiB the ratio does not count.
  MakeArchive(zipFile, {{"zeros.bin", std::string(1 << 19, '\0')}});
  // 512 KiB of zeros shrink about as strongly, so it is the size alone that lets this one through.
  archive::TZipArchive archive(zipFile);
  EXPECT_EQ(archive.ReadEntry("zeros.bin").size(), size_t{1} << 19);
}

TEST_F(ZipTest, AnEncryptedEntryIsAnError) {
  MakeArchive(zipFile, {{"a.png", "plain"}, {"b.png", "hidden", false, 0, true}});
  // One encrypted entry refuses the archive at opening, even though a.png could be read.
  EXPECT_THROW(archive::TZipArchive archive(zipFile), archive::EZipError);
}

TEST_F(ZipTest, AnArchiveThatIsNoZipIsAnError) {
  WriteBytes(zipFile, "not a zip at all");
  EXPECT_THROW(archive::TZipArchive archive(zipFile), archive::EZipError);
  EXPECT_THROW(archive::TZipArchive archive(dir / "missing.zip"), archive::EZipError);
}

TEST_F(ZipTest, ATakenTargetWritesNothing) {
  // "Skin/b.png" cannot be written (a folder has its name): "Skin/a.png",
  // which could, is not written either.
  fs::create_directories(target + "/Skin/b.png");
  MakeArchive(zipFile, {{"Skin/a.png", "a"}, {"Skin/b.png", "b"}});
  archive::TZipArchive archive(zipFile);
  EXPECT_THROW(archive.ExtractTo(target), archive::EZipError);
  // The tree is taken from the folder above the target, so a temporary file or folder left beside
  // it would show.
  EXPECT_EQ(Tree(dir.Path()), (std::set<std::string>{"a.zip", "out/", "out/Skin/", "out/Skin/b.png/"}));
}

// A program folder whose parent the user may not write to: the files there
// are replaced, the others kept, and nothing is left behind. Run in a child
// that is not root (root writes anywhere), as the folder's owner.
TEST_F(ZipTest, FilesInAFolderWithAReadOnlyParentAreReplaced) {
  const std::string parent = dir / "opt", program = parent + "/Tandrel";
  fs::create_directories(program + "/Plugins");
  WriteBytes(program + "/Plugins/a.tnp", "old a");
  WriteBytes(program + "/Plugins/keep.tnp", "kept");
  MakeArchive(zipFile, {{"Plugins/a.tnp", "new a"}, {"Plugins/b.tnp", "new b"}});
  // Root is not held back by permission bits, so a run as root hands the files to an unprivileged
  // id. Otherwise the chown below names the present owner and changes nothing.
  const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
  for (const std::string& path : {parent, program, program + "/Plugins", program + "/Plugins/a.tnp",
                                  program + "/Plugins/keep.tnp", zipFile})
    ASSERT_EQ(::chown(path.c_str(), user, static_cast<gid_t>(-1)), 0) << path;
  // The temporary folder keeps its owner, so the child may need the execute bit for others to pass
  // through it.
  fs::permissions(dir.Path(), fs::perms::others_exec, fs::perm_options::add);
  // The child owns parent but cannot create, rename or remove anything directly in it, so
  // extraction has to manage inside program.
  fs::permissions(parent, fs::perms::owner_read | fs::perms::owner_exec);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The exit code tells the outcomes apart: 0 extracted, 1 extraction threw, 3 the user could
    // not be changed.
    int code = 3;
    // Groups go first and the user last, since after setuid the process would no longer have the
    // right to change its groups.
    const bool asUser =
        ::geteuid() == user || (::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0);
    if (asUser) {
      // No exception may leave this block, or the child would carry on as a second copy of the
      // test run.
      try {
        archive::TZipArchive(zipFile).ExtractTo(program);
        code = 0;
      } catch (...) {
        code = 1;
      }
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Write permission comes back before the checks on the child's result, so a failed one does not
  // leave the folder locked.
  fs::permissions(parent, fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Tree(parent), (std::set<std::string>{"Tandrel/", "Tandrel/Plugins/", "Tandrel/Plugins/a.tnp",
                                                 "Tandrel/Plugins/b.tnp", "Tandrel/Plugins/keep.tnp"}));
  EXPECT_EQ(ReadBytes(program + "/Plugins/a.tnp"), "new a");
  EXPECT_EQ(ReadBytes(program + "/Plugins/keep.tnp"), "kept");
}

TEST_F(ZipTest, ALinkedFolderInTheTargetIsNotFollowed) {
  const std::string outside = dir / "outside";
  fs::create_directories(outside);
  fs::create_directories(target);
  // The link is in the target beforehand and does not come from the archive. Followed, Skin/x.png
  // would land in outside.
  fs::create_directory_symlink(outside, target + "/Skin");
  MakeArchive(zipFile, {{"Skin/x.png", "x"}});
  archive::TZipArchive archive(zipFile);
  EXPECT_THROW(archive.ExtractTo(target), archive::EZipError);
  EXPECT_TRUE(fs::is_empty(outside));
}

// The comment of the archive's end record as any reader finds it: the bytes
// after the record, as many as its length field gives, ending the file.
std::string StoredComment(const std::string& File) {
  const std::string bytes = ReadBytes(File);
  // The end record has 22 fixed bytes before the comment, the last two of them its length. The
  // search runs from the back because the record closes the file.
  const size_t end = bytes.rfind("PK\x05\x06");
  if (end == std::string::npos || end + 22 > bytes.size()) return "<no end record>";
  // The length is stored low byte first: FF FF gives 255 + 255 * 256 = 65535. The casts keep bytes
  // above 7F from turning negative.
  const size_t length = static_cast<unsigned char>(bytes[end + 20]) | static_cast<unsigned char>(bytes[end + 21]) << 8;
  if (end + 22 + length != bytes.size()) return "<a length that does not match>";
  return bytes.substr(end + 22);
}

const std::string kGbkComment = "skins\\\xD6\xB8\xD5\xEB\xCA\xB1\xD6\xD3\\Clock.ini";  // skins\指针时钟\Clock.ini

TEST_F(ZipTest, TheCommentIsStoredAsTheBytesGivenAndReadBackSo) {
  WriteBytes(dir / "file.txt", "text");
  // 65535 is the most that the two-byte length can hold. Unlike entry names, comments are not
  // converted, so GBK and UTF-8 both come back as given.
  for (const std::string& comment : {std::string("skins\\Default\\default.ini"), kGbkComment,
                                     U8(u8"skins\\时钟\\a.ini"), std::string(65535, 'c'), std::string()}) {
    // A writer adds to an archive that is already there, so the one from the previous round must
    // go first.
    fs::remove(zipFile);
    archive::TZipWriter writer(zipFile);
    writer.AddFile("skins/a.txt", dir / "file.txt");
    writer.SetComment(comment);
    writer.Save();
    EXPECT_EQ(StoredComment(zipFile), comment);
    const archive::TZipArchive archive(zipFile);
    EXPECT_EQ(archive.Comment(), comment);
    EXPECT_EQ(archive.ReadEntry("skins/a.txt"), "text");
  }
}

TEST_F(ZipTest, AnArchiveAddedToTakesANewCommentOrKeepsItsOwn) {
  WriteBytes(dir / "file.txt", "text");
  for (const char* step : {"first", "second", "third"}) {
    archive::TZipWriter writer(zipFile);
    writer.AddFile(std::string("skins/") + step + ".txt", dir / "file.txt");
    // The third round sets no comment, so the one from the second has to survive a save that only
    // adds an entry.
    if (std::string(step) != "third") writer.SetComment(step == std::string("first") ? kGbkComment : "second");
    writer.Save();
  }
  EXPECT_EQ(StoredComment(zipFile), "second");
  EXPECT_EQ(archive::TZipArchive(zipFile).Entries().size(), 3u);

  archive::TZipWriter writer(zipFile);
  // One byte more than the length field can hold is refused when it is set, before anything is
  // saved.
  EXPECT_THROW(writer.SetComment(std::string(65536, 'c')), archive::EZipError);
  // An archive left without entries is no file, comment or not.
  const std::string empty = dir / "empty.zip";
  archive::TZipWriter nothing(empty);
  nothing.SetComment(kGbkComment);
  nothing.Save();
  EXPECT_FALSE(fs::exists(empty));
}

}  // namespace
