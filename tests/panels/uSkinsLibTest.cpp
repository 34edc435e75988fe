// Skin and resource packages: installing a corpus of archives written byte by
// byte (climbing names with either separator, drive names, links, twice
// named and case-clashing entries, bombs, lying sizes, 10,000 entries, GBK
// and UTF-8 names) into a program folder inside a sandbox whose whole tree
// is compared before and after; and building packages from skins.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "panels/uPanelGlobals.h"
#include "panels/uSkinsLib.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/zip/Zip.h"
#include "tests/TestSupport.h"
#include "tests/panels/PackageCorpus.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

namespace fs = std::filesystem;

// Since C++20 a u8 literal is made of char8_t and no longer converts to std::string. The bytes
// stay as they are. Plain literals follow the execution character set instead, so names that must
// be UTF-8 are spelled through this.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The user's answer to the overwrite question.
class TAnswer : public TAppServices {
 public:
  // The object is the installed application service for as long as it lives, so a question asked
  // by the code under test arrives at MessageBox here. The tests answer 1 to agree and 2 to
  // cancel.
  explicit TAnswer(int Answer) : answer_(Answer) { InstallAppServices(this); }
  // Clears the service whichever object is installed, so one answer has to be destroyed before the
  // next is created.
  ~TAnswer() override { InstallAppServices(nullptr); }
  void ShowBalloon(const std::string&, const std::string&, int) override {}
  void PlaySoundFile(const std::string&) override {}
  void StopSound() override {}
  int MessageBox(const std::string& Msg, const std::string&, bool) override {
    ++Asked;
    // The texts are kept in the order asked, which lets a test check both the wording and the
    // sequence of questions.
    Questions.push_back(Msg);
    return answer_;
  }
  int Asked = 0;
  std::vector<std::string> Questions;

 private:
  int answer_;
};

// A sandbox: root/app/ is the program folder, with a few files of every
// kind; root/outside.txt and root/other/ lie beside it.
class PackagesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The program paths are process-wide globals, so the values found here are put back in
    // TearDown.
    savedApp_ = g_AppPath;
    savedSkins_ = g_SkinsPath;
    g_AppPath = root / "app/";
    g_SkinsPath = g_AppPath + "skins/";
    for (const auto& [name, bytes] : std::map<std::string, std::string>{
             {"app/Tandrel", "program"},
             {"app/Tandrel.ini", "[system]\r\n"},
             {"app/Data/SkinList.ini", "[old\\old.ini]\r\nEnable=1\r\n"},
             {"app/skins/Old/old.ini", "[system]\r\nWidth=10\r\n"},
             {"app/Res/x.png", "old picture"},
             {"app/Lang/English/language.ini", "[TFrmMain]\r\n"},
             {"app/Plugins/p.js", "plug-in"},
             {"outside.txt", "outside"},
             {"other/secret.txt", "secret"}}) {
      ForceDirectories(ExtractFilePath(root / name));
      WriteBytes(root / name, bytes);
    }
  }
  void TearDown() override {
    g_AppPath = savedApp_;
    g_SkinsPath = savedSkins_;
  }

  // The package lies inside the sandbox that Tree reads, so it has to be written before the
  // "before" tree is taken. A second call writes to the same path.
  std::string Write(const std::vector<TRawEntry>& Entries, const std::string& Comment = "") {
    WriteZip(root / "package.zip", Entries, Comment);
    return root / "package.zip";
  }
  std::map<std::string, std::string> Tree() const { return TreeContents(root.Path()); }

  TempDir root;

 private:
  std::string savedApp_, savedSkins_;
};

// Tree with the files of Added (with their folders) put in.
std::map<std::string, std::string> With(std::map<std::string, std::string> Tree,
                                        const std::map<std::string, std::string>& Added) {
  // Builds the expected tree: for app/skins/L/evil.txt it enters app, app/skins and app/skins/L as
  // "<dir>", then the file. A name already in the tree gets the new bytes, which is how an
  // overwritten file is expected.
  for (const auto& [name, bytes] : Added) {
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
      Tree[name.substr(0, slash)] = "<dir>";
    Tree[name] = bytes;
  }
  return Tree;
}

// One package and its expected outcome. Resource picks the function that installs it, and an empty
// Installed means that the whole package must be refused, even if some of its entries would be
// fine alone.
struct TCase {
  const char* What;
  bool Resource;
  std::vector<TRawEntry> Entries;
  std::string Comment;
  std::map<std::string, std::string> Installed;  // root-relative native names; empty: refused
  std::string SkinFile;                           // for a skin package installed
  std::vector<std::string> Refused;               // names the refusal lists
};

// Two mebibytes of zeros, which deflate shrinks to roughly a thousandth of their size.
const std::string kBomb(2 << 20, '\0');

std::vector<TCase> Corpus() {
  // An acceptable skin that goes into most of the refused packages. The refusal is then due to the
  // entry beside it, and the tree check shows that this good entry was not written either.
  const TRawEntry blue{"skins/Blue/blue.ini", "[system]"};
  // The archive comment names the skin's INI file with backslashes, while the installed name is
  // reported with forward slashes.
  const std::string blueComment = "skins\\Blue\\blue.ini";
  // In an entry the name and bytes may be followed by the UTF-8 flag, a Unix mode (0120777 marks a
  // symbolic link), whether to compress, and a false size. Names already on disk keep their
  // spelling: Skins\OLD\pics\p.png lands in app/skins/Old/pics, and res/X.PNG replaces Res/x.png.
  // A new file keeps the spelling of its entry, so New.ini is reported that way although the
  // comment says new.ini.
  return {
      {"a skin package stored with backslashes",
       false,
       {{"skins\\Blue\\blue.ini", "[system]"}, {"skins\\Blue\\pics\\a.png", "png"}},
       blueComment,
       {{"app/skins/Blue/blue.ini", "[system]"}, {"app/skins/Blue/pics/a.png", "png"}},
       "skins/Blue/blue.ini",
       {}},
      {"a name climbing with /", false, {blue, {"skins/../../outside.txt", "evil"}}, blueComment, {}, "",
       {"skins/../../outside.txt"}},
      {"a name climbing with \\", false, {blue, {"skins\\..\\..\\outside.txt", "evil"}}, blueComment, {}, "",
       {"skins\\..\\..\\outside.txt"}},
      {"absolute names", false, {blue, {"/tmp/evil.txt", "evil"}, {"\\evil.txt", "evil"}}, blueComment, {}, "",
       {"/tmp/evil.txt", "\\evil.txt"}},
      {"drive names", false, {blue, {"C:\\evil.txt", "evil"}, {"c:evil.txt", "evil"}}, blueComment, {}, "",
       {"C:\\evil.txt", "c:evil.txt"}},
      {"links are left out, and a file below a link's name goes into a real folder",
       false,
       {blue,
        {"skins/Blue/up", "../../..", false, 0120777},
        {"skins/Blue/pass", "/etc/passwd", false, 0120777},
        {"skins/L", "../..", false, 0120777},
        {"skins/L/evil.txt", "inside"}},
       blueComment,
       {{"app/skins/Blue/blue.ini", "[system]"}, {"app/skins/L/evil.txt", "inside"}},
       "skins/Blue/blue.ini",
       {}},
      {"one name twice", false, {blue, {"skins/Blue/blue.ini", "again"}}, blueComment, {}, "", {"skins/Blue/blue.ini"}},
      {"names that differ only in case", false, {blue, {"skins/BLUE/Blue.INI", "again"}}, blueComment, {}, "",
       {"skins/BLUE/Blue.INI"}},
      {"a bomb", false, {blue, {"skins/Blue/zeros.bin", kBomb, false, 0, true}}, blueComment, {}, "",
       {"skins/Blue/zeros.bin"}},
      {"an entry inflating beyond the size it declares",
       false,
       {blue, {"skins/Blue/big.bin", std::string(200000, 'a'), false, 0, true, 10}},
       blueComment,
       {},
       "",
       {"skins/Blue/big.bin"}},
      {"GBK names without the UTF-8 flag",
       false,
       {{"skins/皮肤/天气.ini", "[system]"}, {"skins/皮肤/图.png", "png"}},
       "skins\\皮肤\\天气.ini",
       {{U8(u8"app/skins/皮肤/天气.ini"), "[system]"}, {U8(u8"app/skins/皮肤/图.png"), "png"}},
       "skins/皮肤/天气.ini",
       {}},
      {"UTF-8 names with the flag and a UTF-8 comment",
       false,
       {{U8(u8"skins/皮肤/天气.ini"), "[system]", true}, {U8(u8"skins/皮肤/图.png"), "png", true}},
       U8(u8"skins\\皮肤\\天气.ini"),
       {{U8(u8"app/skins/皮肤/天气.ini"), "[system]"}, {U8(u8"app/skins/皮肤/图.png"), "png"}},
       "skins/皮肤/天气.ini",
       {}},
      {"a skin package with files outside the skins folder",
       false,
       {blue, {"Res/x.png", "new"}, {"Tandrel", "evil program"}, {"skins", "a file in the folder's place"}},
       blueComment,
       {},
       "",
       {"Res/x.png", "Tandrel", "skins"}},
      {"a comment naming no INI file of the package", false, {blue, {"skins/Blue/a.png", "png"}},
       "skins\\Blue\\a.png", {}, "", {}},
      {"a comment naming a file the package lacks", false, {blue}, "skins\\Other\\o.ini", {}, "", {}},
      {"no comment: the first INI file",
       false,
       {{"skins/A/readme.txt", "r"}, {"skins/A/a.ini", "a"}, {"skins/A/b.ini", "b"}},
       "",
       {{"app/skins/A/readme.txt", "r"}, {"app/skins/A/a.ini", "a"}, {"app/skins/A/b.ini", "b"}},
       "skins/A/a.ini",
       {}},
      {"no comment and no INI file", false, {{"skins/A/readme.txt", "r"}}, "", {}, "", {}},
      {"names in another letter case go into the folders there",
       false,
       {{"Skins\\OLD\\pics\\p.png", "p"}, {"SKINS/old/New.ini", "n"}},
       "skins\\old\\new.ini",
       {{"app/skins/Old/pics/p.png", "p"}, {"app/skins/Old/New.ini", "n"}},
       "skins/Old/New.ini",
       {}},
      {"a resource package",
       true,
       {{"Res/ClockHand/h.ini", "h"}, {"skins/S/s.ini", "s"}, {"Lang/English/extra.ini", "e"}, {"res/X.PNG", "new"}},
       "",
       {{"app/Res/ClockHand/h.ini", "h"},
        {"app/skins/S/s.ini", "s"},
        {"app/Lang/English/extra.ini", "e"},
        {"app/Res/x.png", "new"}},
       "",
       {}},
      {"a resource package with the program, libraries, plug-ins, data and settings",
       true,
       {{"Res/ok.png", "ok"},
        {"Tandrel", "evil"},
        {"libfoo.so", "evil"},
        {"Plugins/p.js", "evil"},
        {"Data/SkinList.ini", "evil"},
        {"Tandrel.ini", "evil"}},
       "",
       {},
       "",
       {"Tandrel", "libfoo.so", "Plugins/p.js", "Data/SkinList.ini", "Tandrel.ini"}},
      {"a resource package climbing out of its folder", true, {{"Res/../Tandrel", "evil"}}, "", {}, "",
       {"Res/../Tandrel"}},
  };
}

TEST_F(PackagesTest, TheCorpusInstallsOnlyWhatItMayAndRefusedPackagesWriteNothing) {
  for (const TCase& c : Corpus()) {
    SCOPED_TRACE(c.What);
    const std::string package = Write(c.Entries, c.Comment);
    const auto before = Tree();
    // A value that no install produces, so it shows whether a refused package really cleared the
    // name.
    std::string skin = "-";
    std::string error;
    bool installed = false;
    try {
      if (c.Resource) {
        installed = UnzipResourcePackage(package);
      } else {
        UnzipSkinPackage(package, skin);
        // Installing a skin returns nothing, so getting past the call without an exception counts
        // as success.
        installed = true;
      }
    } catch (const archive::EZipError& e) {
      // Only archive errors count as a refusal. An exception of another type is not caught here
      // and fails the test.
      error = e.what();
    }
    if (c.Installed.empty()) {
      EXPECT_FALSE(installed);
      EXPECT_FALSE(error.empty());
      if (!c.Resource) {
        EXPECT_EQ(skin, "") << "cleared before the refusal";
      }
      // The message has to quote each offending name exactly as the package stores it, with its
      // own separators and letter case.
      for (const std::string& name : c.Refused) EXPECT_NE(error.find("\"" + name + "\""), std::string::npos) << error;
      EXPECT_EQ(Tree(), before);
    } else {
      EXPECT_TRUE(installed) << error;
      if (!c.Resource) {
        EXPECT_EQ(skin, c.SkinFile);
      }
      // The whole sandbox is compared, so a file written anywhere beyond the expected ones fails
      // the case too.
      EXPECT_EQ(Tree(), With(before, c.Installed));
    }
    // The next case starts from the sandbox as it was.
    for (const auto& [name, bytes] : c.Installed) fs::remove_all(fs::path(root.Path()) / name);
    // Removing the installed files leaves the folders made for them, and a refused package that
    // was written after all may have left some as well.
    for (const char* folder : {"app/skins/Blue", "app/skins/L", "app/skins/A", "app/skins/S", "app/Res/ClockHand"})
      fs::remove_all(fs::path(root.Path()) / folder);
    fs::remove_all(fs::path(root.Path()) / U8(u8"app/skins/皮肤"));
    fs::remove_all(fs::path(root.Path()) / "app/skins/Old/pics");
    // The resource case lists this file as installed, so the cleanup above deleted it. It is
    // written again for the cases after it.
    WriteBytes(root / "app/Res/x.png", "old picture");
  }
}

// The limit counts entries: many.ini and the 9,999 numbered files make exactly 10,000, and
// one-more.txt is entry 10,001.
TEST_F(PackagesTest, TenThousandEntriesInstallAndOneMoreIsRefused) {
  std::vector<TRawEntry> entries{{"skins/Many/many.ini", "[system]"}};
  std::map<std::string, std::string> installed{{"app/skins/Many/many.ini", "[system]"}};
  for (int i = 1; i < 10000; ++i) {
    // Spreads the files over fifty folders, f0 to f49: entry 123 becomes skins/Many/f23/123.txt.
    const std::string name = "skins/Many/f" + std::to_string(i % 50) + "/" + std::to_string(i) + ".txt";
    entries.push_back({name, std::to_string(i)});
    installed["app/" + name] = std::to_string(i);
  }
  // Written without a comment, so the skin reported is the first INI file, many.ini.
  const std::string package = Write(entries);
  const auto before = Tree();
  std::string skin;
  UnzipSkinPackage(package, skin);
  EXPECT_EQ(skin, "skins/Many/many.ini");
  EXPECT_EQ(Tree(), With(before, installed));

  // With the first install gone, the refused package could not hide anything it wrote behind files
  // already there.
  fs::remove_all(fs::path(root.Path()) / "app/skins/Many");
  entries.push_back({"skins/Many/one-more.txt", "x"});
  Write(entries);
  // Taken anew because package.zip itself has changed since the first tree.
  const auto again = Tree();
  EXPECT_THROW(UnzipSkinPackage(package, skin), archive::EZipError);
  EXPECT_EQ(Tree(), again);
}

TEST_F(PackagesTest, AnInstalledSkinIsOverwrittenOnlyWhenTheUserAgrees) {
  const std::string package =
      Write({{"skins/Old/old.ini", "[system]\r\nWidth=20\r\n"}, {"skins/Old/new.png", "png"}}, "skins\\Old\\old.ini");
  const auto before = Tree();
  {
    // Lives in its own block so that its destructor clears the service before the agreeing answer
    // installs itself.
    const TAnswer cancel(2);
    std::string skin;
    UnzipSkinPackage(package, skin);
    EXPECT_EQ(skin, "cancel");
    EXPECT_EQ(cancel.Asked, 1);
    // Cancelling drops the whole package, including new.png, which would have overwritten nothing.
    EXPECT_EQ(Tree(), before);
  }
  const TAnswer ok(1);
  std::string skin;
  UnzipSkinPackage(package, skin);
  EXPECT_EQ(skin, "skins/Old/old.ini");
  EXPECT_EQ(Tree(),
            With(before, {{"app/skins/Old/old.ini", "[system]\r\nWidth=20\r\n"}, {"app/skins/Old/new.png", "png"}}));
}

// Two questions are possible, in this order: whether to replace the skin when its INI file is
// already installed, then whether to overwrite files of other skins. Files with unchanged bytes
// and files new to a folder raise neither.
TEST_F(PackagesTest, AnotherSkinsFilesAreOverwrittenOnlyWhenTheUserAgreesToTheQuestionListingThem) {
  // The listing shows the name in GBK and relative to the program folder, so the same string
  // serves for the file, the package entry and the expected question.
  const std::string clock = Utf8ToGbk(U8(u8"skins/指针时钟/Clock.ini"));
  ForceDirectories(ExtractFilePath(g_AppPath + clock));
  WriteBytes(g_AppPath + clock, "[system]\r\nWidth=200\r\n");
  // The expected text is the translated question followed by each affected file on a line of its
  // own.
  const std::string listing = GetLangString("rsSkinOverwritesOthers") + "\n" + clock;
  const std::string exists = GetLangString("rsSkinAlreadyExists");
  struct Case {
    const char* what;
    std::vector<TRawEntry> entries;
    std::string comment;
    std::vector<std::string> questions;
  } cases[] = {
      {"a new skin carrying another's file",
       {{"skins/evil/evil.ini", "[system]\r\n"}, {clock, "evil"}},
       "skins\\evil\\evil.ini",
       {listing}},
      {"a new skin in another skin's folder",
       {{Utf8ToGbk(U8(u8"skins/指针时钟/evil.ini")), "[system]\r\n"}, {clock, "evil 2"}},
       Utf8ToGbk(U8(u8"skins\\指针时钟\\evil.ini")),
       {listing}},
      {"an installed skin carrying another's file",
       {{"skins/Old/old.ini", "[system]\r\n"}, {clock, "evil 3"}},
       "skins\\Old\\old.ini",
       {exists, listing}},
      {"an installed skin overwriting only its own", {{"skins/Old/old.ini", "[system]\r\n"}}, "", {exists}},
      {"a new skin sharing another's file byte for byte",
       {{Utf8ToGbk(U8(u8"skins/指针时钟/mini.ini")), "[system]\r\n"}, {clock, "[system]\r\nWidth=200\r\n"}},
       "",
       {}},
      {"a new skin adding a file to another's folder",
       {{"skins/fresh/fresh.ini", "[system]\r\n"}, {Utf8ToGbk(U8(u8"skins/指针时钟/new.png")), "png"}},
       "",
       {}},
  };
  // The first pass cancels. Its packages without questions install at once, and they need
  // Clock.ini still unchanged: the byte-for-byte case would raise a question if an agreed
  // overwrite had come first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string package = Write(c.entries, c.comment);
    const auto before = Tree();
    const TAnswer cancel(2);
    std::string skin;
    UnzipSkinPackage(package, skin);
    // A question is asked only once the one before it was agreed to.
    const size_t asked = std::min<size_t>(1, c.questions.size());
    // Even for the case with two questions only the first is expected here, as cancelling it ends
    // the install.
    EXPECT_EQ(cancel.Questions, std::vector<std::string>(c.questions.begin(), c.questions.begin() + asked));
    if (asked) {
      EXPECT_EQ(skin, "cancel");
      EXPECT_EQ(Tree(), before);
    }
  }
  // The second pass agrees to everything. The carried bytes differ from case to case ("evil",
  // "evil 2", "evil 3") because a repeated text would match the file left by the case before and
  // raise no question.
  for (const Case& c : cases) {
    if (c.questions.empty()) continue;  // installed above
    SCOPED_TRACE(c.what);
    // A new object for each case, so its list of questions starts empty.
    const TAnswer ok(1);
    std::string skin;
    UnzipSkinPackage(Write(c.entries, c.comment), skin);
    EXPECT_EQ(ok.Questions, c.questions);
    EXPECT_NE(skin, "cancel");
  }
  // The bytes of the last case that carried the clock's file, so the agreed overwrites did reach
  // the disk.
  EXPECT_EQ(ReadBytes(g_AppPath + clock), "evil 3");
}

// A missing package and a file that is no archive are told apart: the first gives an empty skin
// name or false, the second throws. Neither changes the tree.
TEST_F(PackagesTest, APackageNameIsTakenFromTheProgramFolderUnlessAbsoluteAndAMissingOneInstallsNothing) {
  WriteZip(root / "app/rel.tnk", {{"skins/Rel/rel.ini", "r"}}, "skins\\Rel\\rel.ini");
  std::string skin = "-";
  // A relative name is looked up under g_AppPath, not under the working directory of the test.
  UnzipSkinPackage("rel.tnk", skin);
  EXPECT_EQ(skin, "skins/Rel/rel.ini");
  EXPECT_EQ(ReadBytes(g_AppPath + "skins/Rel/rel.ini"), "r");

  WriteBytes(root / "no-zip.tnk", "not an archive");
  const auto before = Tree();
  UnzipSkinPackage(root / "missing.tnk", skin);
  // The name still held skins/Rel/rel.ini from the install above, so the call must have cleared
  // it.
  EXPECT_EQ(skin, "");
  EXPECT_FALSE(UnzipResourcePackage("missing.tnr"));
  EXPECT_THROW(UnzipSkinPackage(root / "no-zip.tnk", skin), archive::EZipError);
  EXPECT_THROW(UnzipResourcePackage(root / "no-zip.tnk"), archive::EZipError);
  EXPECT_EQ(Tree(), before);
}

// --- Building ---

class BuildTest : public PackagesTest {
 protected:
  // Adds a skin folder Pack to the sandbox. Its sub/deep.png is named by no key of the skin, so it
  // separates packing by keys from packing the whole folder.
  void SetUp() override {
    PackagesTest::SetUp();
    for (const auto& [name, bytes] : std::map<std::string, std::string>{{"bg.png", "bg"},
                                                                         {"btn.png", "btn"},
                                                                         {"page.htm", "page"},
                                                                         {"script.pas", "begin end."},
                                                                         {"set.pas", "begin end."},
                                                                         {"sub/deep.png", "deep"}}) {
      ForceDirectories(ExtractFilePath(g_SkinsPath + "Pack/" + name));
      WriteBytes(g_SkinsPath + "Pack/" + name, bytes);
    }
    WriteBytes(g_SkinsPath + "Old/o.png", "o");
    // From app/skins/Pack the target climbs three levels to root/outside.txt, so following the
    // link would pack a file from outside the program folder.
    fs::create_symlink("../../../outside.txt", g_SkinsPath + "Pack/link.png");
  }
  // System is inserted right below the [system] header, so its keys belong to that section, and
  // each has to end with its own line break. The fixed keys mix files to pack with values that
  // must add nothing: an empty name, a web address, a file of another skin, a link, a climbing
  // path and a missing file.
  void Skin(const std::string& System) {
    WriteBytes(g_SkinsPath + "Pack/pack.ini",
               "[system]\r\n" + System +
                   "OnLoad=script.pas\r\nOnSetting=set.pas\r\nBackgroundBitmapName=bg.png\r\n"
                   "[Item1]\r\nBitmapName=btn.png\r\nHoverBitmapName=\r\nURL=http://example.com/\r\n"
                   "[Item2]\r\nURL=page.htm\r\nBitmapName=btn.png\r\nBitmapName=../Old/o.png\r\n"
                   "BitmapName=link.png\r\nBitmapName=..\\..\\..\\outside.txt\r\nBitmapName=missing.png\r\n");
  }
  // Gives the entries in the order of the archive, so a comparison also checks the packing order
  // and shows a file packed twice.
  static std::vector<std::string> Names(const std::string& Package) {
    std::vector<std::string> names;
    const archive::TZipArchive archive(Package);
    for (const archive::TZipEntry& e : archive.Entries()) names.push_back(e.Name);
    return names;
  }
};

// The scripts come first, then the INI file, then the named files in the order of their keys. Both
// items name btn.png, yet it is packed once, and sub/deep.png is absent because no key names it.
TEST_F(BuildTest, APackageHoldsTheScriptsTheSkinAndTheFilesItsKeysNameInsideItsFolderOnce) {
  Skin("");
  // The skin is given relative to the skins folder, here with a backslash.
  ASSERT_TRUE(BuildSkinPackage("Pack\\pack.ini", root / "out.tnk"));
  EXPECT_EQ(Names(root / "out.tnk"),
            (std::vector<std::string>{"skins/Pack/set.pas", "skins/Pack/script.pas", "skins/Pack/pack.ini",
                                      "skins/Pack/bg.png", "skins/Pack/btn.png", "skins/Pack/page.htm"}));
  const archive::TZipArchive archive(root / "out.tnk");
  // UnzipSkinPackage reads this comment to learn which INI file is the skin, and it is written
  // with backslashes like those in the install tests.
  EXPECT_EQ(archive.Comment(), "skins\\Pack\\pack.ini");
  EXPECT_EQ(archive.ReadEntry("skins/Pack/btn.png"), "btn");
}

// With AllFilesInPath=1 the folder decides what is packed, not the keys, so sub/deep.png now goes
// in and the entries come in name order. The link stays out.
TEST_F(BuildTest, AllFilesInPathPacksTheWholeFolderButNoLinkNothingOutsideAndNeverThePackage) {
  Skin("AllFilesInPath=1\r\n");
  // The package is built inside the folder it packs, so the listing of that folder could pick up
  // the archive itself.
  const std::string package = g_SkinsPath + "Pack/pack.tnk";
  const std::vector<std::string> all{"skins/Pack/bg.png",   "skins/Pack/btn.png",  "skins/Pack/pack.ini",
                                     "skins/Pack/page.htm", "skins/Pack/script.pas", "skins/Pack/set.pas",
                                     "skins/Pack/sub/deep.png"};
  // The skin's path is absolute here and relative to the skins folder in the second build, and
  // both must name the same skin.
  ASSERT_TRUE(BuildSkinPackage(g_SkinsPath + "Pack/pack.ini", package));
  EXPECT_EQ(Names(package), all);
  // Again into the package that now lies in the folder: it is added to,
  // never packed into itself.
  ASSERT_TRUE(BuildSkinPackage("Pack/pack.ini", "skins/Pack/pack.tnk"));
  // Still seven names: adding a file the archive already holds does not give it a second entry.
  EXPECT_EQ(Names(package), all);
}

TEST_F(BuildTest, AnExistingArchiveIsAddedToAndASkinNotFoundOrOutsideTheSkinsFolderWritesNothing) {
  Skin("");
  // Replaces the fixture's INI file with one that names a picture, so this skin contributes
  // exactly two entries.
  WriteBytes(g_SkinsPath + "Old/old.ini", "[system]\r\nBackgroundBitmapName=o.png\r\n");
  ASSERT_TRUE(BuildSkinPackage("Old\\old.ini", root / "both.tnk"));
  ASSERT_TRUE(BuildSkinPackage("Pack\\pack.ini", root / "both.tnk"));
  const std::vector<std::string> names = Names(root / "both.tnk");
  // Two entries of the first skin and six of the second. Those packed first keep their places at
  // the front.
  EXPECT_EQ(names.size(), 8u);
  EXPECT_EQ(names[0], "skins/Old/old.ini");
  EXPECT_EQ(names[1], "skins/Old/o.png");

  // This INI file exists, so the refusal of it below rests on its place outside the skins folder
  // alone.
  WriteBytes(root / "other/elsewhere.ini", "[system]\r\n");
  const auto before = Tree();
  EXPECT_FALSE(BuildSkinPackage("Nothing\\none.ini", root / "none.tnk"));
  EXPECT_FALSE(BuildSkinPackage(root / "other/elsewhere.ini", root / "none.tnk"));
  // A file of the package's name that is no archive is an error and stays.
  WriteBytes(root / "none.tnk", "text");
  // The tree now includes the text file, so the comparison after the exception shows that its
  // bytes were kept.
  const auto withText = Tree();
  EXPECT_THROW(BuildSkinPackage("Pack\\pack.ini", root / "none.tnk"), archive::EZipError);
  EXPECT_EQ(Tree(), withText);
  fs::remove(root / "none.tnk");
  EXPECT_EQ(Tree(), before);
}

// A round trip: what BuildSkinPackage writes, UnzipSkinPackage must restore with the same names
// and bytes, the subfolder included.
TEST_F(BuildTest, ABuiltPackageInstallsTheSameFilesInAnotherProgramFolder) {
  Skin("AllFilesInPath=1\r\n");
  ASSERT_TRUE(BuildSkinPackage("Pack\\pack.ini", root / "pack.tnk"));
  // Read before the globals move to the other folder, since g_SkinsPath names a different place
  // afterwards.
  const auto skin = TreeContents(g_SkinsPath + "Pack");
  const TempDir other;
  // Redirects the install to an empty program folder. No file is there to be overwritten, so no
  // question arises and no answer object is needed. The fixture's TearDown puts the old paths
  // back.
  g_AppPath = other.Path();
  g_SkinsPath = g_AppPath + "skins/";
  std::string installed;
  UnzipSkinPackage(root / "pack.tnk", installed);
  EXPECT_EQ(installed, "skins/Pack/pack.ini");
  auto expected = skin;
  // Links are not packed, so this one is the single difference allowed between the source folder
  // and the installed one.
  expected.erase("link.png");
  EXPECT_EQ(TreeContents(other / "skins/Pack"), expected);
}

}  // namespace
