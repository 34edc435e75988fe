// Opening through the desktop: the desktop's own opener is caught by Qt's
// URL handlers, so no application starts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/win/Shell.h"
#include "tests/TestSupport.h"

namespace {

// Stands in for the desktop and records the addresses it is asked to open. Qt calls the handler by
// its slot name, so the class needs Q_OBJECT, and because it is defined in a .cpp file the
// generated moc file is included at the end.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  std::vector<QUrl> urls;
 public slots:
  // The name has to match the "Open" given to setUrlHandler.
  void Open(const QUrl& url) { urls.push_back(url); }
};

// Routes the three schemes used here to the catcher for the length of one test.
class ShellTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* scheme : {"file", "http", "mailto"}) QDesktopServices::setUrlHandler(scheme, &catcher, "Open");
  }
  // Handlers and opener belong to the process and not to the fixture. Left in place, they would
  // refer to a catcher or to a test's local variables that no longer exist.
  void TearDown() override {
    for (const char* scheme : {"file", "http", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
    win::InstallShellOpener(nullptr);
  }
  UrlCatcher catcher;
};

// A file path becomes a file address, while text that already is an address keeps its scheme. The
// file name has Chinese characters and a blank, and the query has a blank, to show that neither is
// cut off or mangled.
TEST_F(ShellTest, PathsAndAddressesReachTheDesktop) {
  TempDir dir;
  const std::string document = dir / "笔记 1.txt";
  WriteBytes(document, "x");
  ASSERT_TRUE(win::ShellOpen(document));
  ASSERT_TRUE(win::ShellOpen("http://example.org/a?b=c d"));
  ASSERT_TRUE(win::ShellOpen("mailto:help@example.org?Subject=Hi"));
  ASSERT_EQ(catcher.urls.size(), 3u);
  EXPECT_EQ(catcher.urls[0].toLocalFile().toStdString(), NativePath(document));
  EXPECT_EQ(catcher.urls[1].host().toStdString(), "example.org");
  EXPECT_EQ(catcher.urls[1].query().toStdString(), "b=c d");
  EXPECT_EQ(catcher.urls[2].scheme().toStdString(), "mailto");
}

// A path is opened only if it exists, and the drive letter of a Windows path is not mistaken for a
// scheme.
TEST_F(ShellTest, MissingPathsAndEmptyTextsOpenNothing) {
  TempDir dir;
  for (const std::string& target : {dir / "missing.txt", std::string("C:\\Windows\\notepad.exe"), std::string()})
    EXPECT_FALSE(win::ShellOpen(target)) << target;
  EXPECT_TRUE(catcher.urls.empty());
}

// With an opener installed the target is neither converted nor looked up: the path keeps its
// backslashes and GBK bytes although there is no such file. The opener's false becomes the result
// of ShellOpen.
TEST_F(ShellTest, AnInstalledOpenerTakesTheTargetAsGiven) {
  std::vector<std::string> asked;
  win::InstallShellOpener([&](const std::string& target) {
    asked.push_back(target);
    return false;
  });
  EXPECT_FALSE(win::ShellOpen("D:\\文档\\a.doc"));
  EXPECT_EQ(asked, std::vector<std::string>{"D:\\文档\\a.doc"});
  EXPECT_TRUE(catcher.urls.empty());
}

// The script leaves a marker file, so the test sees that it really ran and not merely that the
// call returned true.
TEST_F(ShellTest, ProgramsStartByTheirFileOnly) {
  TempDir dir;
  const std::string marker = dir / "started";
  const std::string program = dir / "tool.sh";
  WriteBytes(program, "#!/bin/sh\ntouch '" + NativePath(marker) + "'\n");
  // The script can be started only with the execute permission, which a newly written file lacks.
  ASSERT_EQ(chmod(NativePath(program).c_str(), 0700), 0);
  EXPECT_FALSE(win::StartProgram(dir / "missing"));
  EXPECT_FALSE(win::StartProgram(""));
  ASSERT_TRUE(win::StartProgram(program));
  // The program runs on its own, so the marker may appear some time after StartProgram returns.
  EXPECT_TRUE(ProcessEventsUntil([&] { return FileExists(marker); }));
}

// No shell may stand between the caller and the program: quotes, semicolons, "$(id)" and wildcards
// have to arrive as plain characters, and an empty argument must not vanish.
TEST_F(ShellTest, ArgumentsReachTheProgramAsTheyAre) {
  TempDir dir;
  const std::string output = dir / "args.txt";
  const std::vector<std::string> args = {"two words", "\"quoted\"", "a;b", "$(id) `id` | > *", "中文", "", "-x"};
  // The helper program takes the output file as its first argument and writes those after it
  // there, one to a line.
  std::vector<std::string> all = {output};
  all.insert(all.end(), args.begin(), args.end());
  ASSERT_TRUE(win::StartProgram(ARGUMENTS_ECHO, all));
  ASSERT_TRUE(ProcessEventsUntil([&] { return FileExists(output); }));
  std::string expected;
  // The literals are GBK and the program receives UTF-8. The empty argument shows as an empty
  // line.
  for (const std::string& arg : args) expected += GbkToUtf8(arg) + "\n";
  EXPECT_EQ(ReadBytes(output), expected);
}

// A path counts by its execute permission and must be a file, so a directory is no program. A bare
// name such as "true" is looked up on the PATH.
TEST_F(ShellTest, ProgramsAreExecutableFilesOrNamesOnThePath) {
  TempDir dir;
  const std::string script = dir / "tool", document = dir / "notes.txt";
  WriteBytes(script, "#!/bin/true\n");
  WriteBytes(document, "x");
  ASSERT_EQ(chmod(NativePath(script).c_str(), 0700), 0);
  struct Case {
    std::string target;
    bool program;
  } cases[] = {{script, true},      {document, false},
               {dir.Path(), false}, {dir / "missing", false},
               {"true", true},      {"no-such-tool-here", false},
               {"", false},         {ARGUMENTS_ECHO, true}};
  for (const Case& c : cases) EXPECT_EQ(win::IsProgram(c.target), c.program) << c.target;
}

// The scheme starts with a letter, which rules out "1http", and may contain "+", as in "svn+ssh",
// but no blank. At least two characters are needed because "C:" is a drive.
TEST_F(ShellTest, AddressesHaveASchemeOfTwoOrMoreCharacters) {
  struct Case {
    const char* target;
    bool address;
  } cases[] = {{"https://find.example/?q=a", true},
               {"mailto:me@example.org", true},
               {"svn+ssh://h/r", true},
               {"C:\\tool.exe", false},
               {"/usr/bin/tool", false},
               {"notes.txt", false},
               {"1http://x", false},
               {"a b:c", false},
               {"", false}};
  for (const Case& c : cases) EXPECT_EQ(win::IsAddress(c.target), c.address) << c.target;
}

// The installed starter replaces the real start and its answer is passed on. An empty program name
// is refused before the starter is asked, which is why "a" is not in the record.
TEST_F(ShellTest, AnInstalledStarterTakesTheProgramAndItsArguments) {
  std::vector<std::string> asked;
  win::InstallProgramStarter([&](const std::string& program, const std::vector<std::string>& args) {
    asked.push_back(program);
    asked.insert(asked.end(), args.begin(), args.end());
    return true;
  });
  EXPECT_TRUE(win::StartProgram("/opt/x/tool", {"a b", "c"}));
  EXPECT_FALSE(win::StartProgram("", {"a"}));
  // TearDown resets the opener only, so the starter has to be removed here while the vector it
  // writes to still exists.
  win::InstallProgramStarter(nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{"/opt/x/tool", "a b", "c"}));
}

}  // namespace

#include "ShellTest.moc"
