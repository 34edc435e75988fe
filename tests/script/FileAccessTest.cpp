// The engine's file policy: every library routine that touches a file asks
// it, with the path resolved first.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/rtl/Files.h"
#include "platform/script/Script.h"
#include "platform/script/StdLib.h"
#include "tests/TestSupport.h"

namespace {

// Writes are allowed in dir/w/, reads in all of dir/.
class FileAccessTest : public testing::Test {
 protected:
  void SetUp() override {
    script::RegisterStandardLibrary();
    ForceDirectories(dir / "w/sub");
    WriteBytes(dir / "r.txt", "read me\n");
    WriteBytes(dir / "r.ini", "[a]\nb=c\n");
    // The links sit in the writable folder but lead out of it: link.txt and link.txt.ini reach the
    // two read-only files, and up points back at dir itself, so w/up/z.txt really means dir/z.txt.
    ASSERT_EQ(::symlink((dir / "r.txt").c_str(), (dir / "w/link.txt").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "r.ini").c_str(), (dir / "w/link.txt.ini").c_str()), 0);
    ASSERT_EQ(::symlink(dir.Path().c_str(), (dir / "w/up").c_str()), 0);
    // The check is a plain prefix comparison, so it depends on the engine passing a resolved path.
    // With dir at /t, an unresolved /t/w/../y.txt would start with /t/w/ and be allowed.
    engine.SetFileAccess([this](const std::string& Path, bool Write) {
      asked.push_back((Write ? "write " : "read ") + Path);
      const std::string root = Write ? dir / "w/" : dir.Path();
      return Path.compare(0, root.size(), root) == 0;
    });
  }
  // '' when the script ran; else the class and message of its error.
  std::string Run(const std::string& body) {
    // The prefix "compile: " keeps a script that does not compile from passing for a refusal,
    // whose text starts with an exception class.
    if (!engine.Compile("var L: TStringList; I: TIniFile; b: Boolean; s: string;\nbegin\n" + body + "\nend."))
      return "compile: " + engine.LastError().Message;
    if (engine.Execute()) return "";
    return engine.LastError().ClassName + ": " + engine.LastError().Message;
  }
  std::string Q(const std::string& name) const { return "'" + dir / name + "'"; }

  TempDir dir;
  script::Engine engine;
  std::vector<std::string> asked;
};

TEST_F(FileAccessTest, WritesOutsideTheirFoldersAreRefusedAndWriteNothing) {
  struct Case {
    std::string name;
    bool allowed;
  } cases[] = {{"w/a.txt", true},     {"w/sub/../b.txt", true}, {"x.txt", false},
               {"w/../y.txt", false}, {"w/up/z.txt", false},    {"w/link.txt", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string list = Run("L := TStringList.Create; L.Text := 'new'; L.SaveToFile(" + Q(c.name) + ");");
    // The INI case appends .ini to the same name, so w/link.txt becomes w/link.txt.ini, the second
    // link made in SetUp.
    const std::string ini = Run("I := TIniFile.Create(" + Q(c.name + ".ini") + "); I.WriteString('a', 'b', 'c');");
    if (c.allowed) {
      EXPECT_EQ(list, "");
      EXPECT_EQ(ini, "");
      // The list stores lines, not raw text, so 'new' is written with a CRLF line end that the
      // script did not supply.
      EXPECT_EQ(ReadBytes(dir / c.name), "new\r\n");
    } else {
      // The message quotes the name as the script passed it, while the decision was made on the
      // resolved path.
      EXPECT_EQ(list, "EFCreateError: Cannot create file \"" + dir / c.name + "\". Access denied");
      EXPECT_TRUE(ini.starts_with("EFCreateError: ")) << ini;
    }
  }
  EXPECT_FALSE(FileExists(dir / "x.txt"));
  // y.txt is where w/../y.txt resolves to, and z.txt below is where w/up/z.txt does.
  EXPECT_FALSE(FileExists(dir / "y.txt"));
  EXPECT_FALSE(FileExists(dir / "z.txt"));
  EXPECT_FALSE(FileExists(dir / "x.txt.ini"));
  // The links' targets.
  EXPECT_EQ(ReadBytes(dir / "r.txt"), "read me\n");
  EXPECT_EQ(ReadBytes(dir / "r.ini"), "[a]\nb=c\n");
}

TEST_F(FileAccessTest, ReadsOutsideTheirFolderAreRefusedAndThePolicySeesResolvedPaths) {
  EXPECT_EQ(Run("L := TStringList.Create; L.LoadFromFile(" + Q("w/sub/../../r.txt") + "); s := L.Text;"), "");
  EXPECT_EQ(engine.GetVariable("s").AsString(), "read me\r\n");
  // The exact match holds because this is the test's first Run and loading asks once; asked keeps
  // growing over later runs.
  EXPECT_EQ(asked, std::vector<std::string>{"read " + dir / "r.txt"});
  EXPECT_EQ(Run("I := TIniFile.Create(" + Q("r.ini") + "); s := I.ReadString('a', 'b', '');"), "");
  EXPECT_EQ(engine.GetVariable("s").AsString(), "c");
  // Readable but not writable: the INI file refuses writes.
  EXPECT_TRUE(
      Run("I := TIniFile.Create(" + Q("r.ini") + "); I.WriteString('a', 'b', 'x');").starts_with("EFCreateError"));
  EXPECT_EQ(ReadBytes(dir / "r.ini"), "[a]\nb=c\n");

  EXPECT_EQ(Run("L := TStringList.Create; L.LoadFromFile('/etc/passwd');"),
            "EFOpenError: Cannot open file \"/etc/passwd\". Access denied");
  // Without read access the constructor itself fails, whereas r.ini above opens and fails at its
  // first write.
  EXPECT_TRUE(Run("I := TIniFile.Create('/etc/x.ini');").starts_with("EFOpenError"));
  EXPECT_EQ(Run("b := FileExists('/etc/passwd');"), "");
  // FileExists answers False for a refused path instead of raising, so a script cannot tell it
  // from a missing file.
  EXPECT_FALSE(engine.GetVariable("b").AsBoolean());
  EXPECT_EQ(Run("b := FileExists(" + Q("r.txt") + ");"), "");
  EXPECT_TRUE(engine.GetVariable("b").AsBoolean());
  // A refusal is an error the script can handle.
  EXPECT_EQ(
      Run("try L := TStringList.Create; L.LoadFromFile('/etc/passwd'); except on E: EFOpenError do s := 'no'; end;"),
      "");
  EXPECT_EQ(engine.GetVariable("s").AsString(), "no");
}

}  // namespace
