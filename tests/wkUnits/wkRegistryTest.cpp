/*
 * Checks the registry-style helpers against the files and environment variables that stand behind
 * them: string values, autostart entries, file type associations and the session proxy. Tests that
 * write files run with XDG_CONFIG_HOME and XDG_DATA_HOME pointing into a temporary folder, then
 * read back the exact bytes. Associating a file type writes its files first and then starts two
 * cache tools through a command runner. That runner is replaced by a recorder, left to start the
 * installed tools, or met with slow scripts placed first on PATH.
 */
#include "wkUnits/wkRegistry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"
#include "platform/win/Registry.h"
#include "platform/win/SystemRoots.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"

namespace {

using Commands = std::vector<std::vector<std::string>>;

// Config and data folders of the test's own, so no test sees another's files.
class PrivateXdgTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ForceDirectories(xdg / "config") && ForceDirectories(xdg / "data")); }

  // Must stay above the two environment members: members are initialised in order of declaration,
  // and both take their paths from this folder. They are also destroyed before it.
  TempDir xdg;

 private:
  ScopedEnv config_{"XDG_CONFIG_HOME", (xdg / "config").c_str()};
  ScopedEnv data_{"XDG_DATA_HOME", (xdg / "data").c_str()};
};

// ---- registry strings

using RegReadStringTest = PrivateXdgTest;

TEST_F(RegReadStringTest, MissingKeyIsCreatedAndGivesEmpty) {
  win::TRegistry reg;
  // The key has to be absent at the start, or its presence at the end would not prove that reading
  // created it.
  ASSERT_FALSE(reg.KeyExists("\\Software\\Vellora\\Missing"));
  std::string value = "old";
  RegReadString(win::HKEY_CURRENT_USER, "\\Software\\Vellora\\Missing", "Name", value);
  EXPECT_EQ(value, "");
  EXPECT_TRUE(reg.KeyExists("\\Software\\Vellora\\Missing"));
}

TEST_F(RegReadStringTest, ReadsTheValueOfTheGivenRoot) {
  win::TRegistry reg;
  reg.RootKey = win::HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Vellora", true));
  ASSERT_TRUE(reg.WriteString("Path", "机器"));
  std::string value;
  RegReadString(win::HKEY_LOCAL_MACHINE, "\\Software\\Vellora", "Path", value);
  EXPECT_EQ(value, "机器");
  // The same path under the other root is a different key. The variable still holds the machine's
  // value here, and the empty result must replace it.
  RegReadString(win::HKEY_CURRENT_USER, "\\Software\\Vellora", "Path", value);
  EXPECT_EQ(value, "");
}

// ---- autostart

std::string AutostartFile(const std::string& name) { return win::ConfigHome() + "/autostart/" + name + ".desktop"; }

using AutoRunTest = PrivateXdgTest;

TEST_F(AutoRunTest, EnableWritesAnEntryStartingTheProgramAndDisableRemovesIt) {
  EXPECT_FALSE(IsAutoRun("Tandrel", true));
  SetAutoRun("Tandrel", true, true);
  // Desktop files are UTF-8 while the program's strings are GBK, so the path is converted before
  // it is compared.
  EXPECT_EQ(ReadBytes(AutostartFile("Tandrel")), "[Desktop Entry]\nType=Application\nName=Tandrel\nExec=" +
                                                     GbkToUtf8(ExecutableFileName()) + "\n");
  EXPECT_TRUE(IsAutoRun("Tandrel", true));
  EXPECT_TRUE(IsAutoRun("TANDREL", true));  // value names compare without case, as file names found here do

  SetAutoRun("Tandrel", false, true);
  EXPECT_FALSE(FileExists(AutostartFile("Tandrel")));
  EXPECT_FALSE(IsAutoRun("Tandrel", true));
}

TEST_F(AutoRunTest, EntryMustStartThisProgramAlone) {
  const std::string exe = GbkToUtf8(ExecutableFileName());
  struct Case {
    std::string name, entry;
    bool autoRun;
  };
  // An entry counts only if Exec in the [Desktop Entry] group names this program and nothing more.
  // Quotes, letter case, blanks around "=" and CRLF line ends make no difference. The "-old" case
  // begins with the full path of this program, so comparing only a prefix would accept it wrongly.
  // Hidden=true switches an otherwise matching entry off.
  const std::vector<Case> cases = {
      {"quoted path", "[Desktop Entry]\nExec=\"" + exe + "\"\n", true},
      {"path differing in case", "[Desktop Entry]\nExec = \"" + UpperCase(exe) + "\"\n", true},
      {"unquoted path", "[Desktop Entry]\r\nType=Application\r\nExec=" + exe + "\r\n", true},
      {"another program", "[Desktop Entry]\nExec=\"" + exe + "-old\"\n", false},
      {"with an argument", "[Desktop Entry]\nExec=\"" + exe + "\" --hidden\n", false},
      {"hidden entry", "[Desktop Entry]\nExec=\"" + exe + "\"\nHidden=true\n", false},
      {"no Exec", "[Desktop Entry]\nType=Application\n", false},
      {"Exec of another group", "[Desktop Entry]\nType=Application\n[Desktop Action New]\nExec=" + exe + "\n", false},
  };
  // The entries are written directly here, not through SetAutoRun, so the folder has to be made
  // first.
  ASSERT_TRUE(ForceDirectories(win::ConfigHome() + "/autostart"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(AutostartFile("Tandrel"), c.entry);
    EXPECT_EQ(IsAutoRun("Tandrel", true), c.autoRun);
  }
}

TEST_F(AutoRunTest, MachineWideEntryIsNeverTouched) {
  SetAutoRun("Tandrel", true, false);
  EXPECT_FALSE(FileExists(AutostartFile("Tandrel")));
  SetAutoRun("Tandrel", true, true);
  // The last argument chooses between the user's entry (true) and the machine's (false). With
  // false, enabling writes no file, the query does not report the user's entry that exists by now,
  // and disabling does not remove it.
  EXPECT_FALSE(IsAutoRun("Tandrel", false));
  SetAutoRun("Tandrel", false, false);
  EXPECT_TRUE(FileExists(AutostartFile("Tandrel")));
}

TEST_F(AutoRunTest, NamesThatLeaveTheFolderAreRefused) {
  // An entry beside the autostart folder that "../x" would reach.
  WriteBytes(win::ConfigHome() + "/x.desktop", "[Desktop Entry]\nExec=\"" + GbkToUtf8(ExecutableFileName()) + "\"\n");
  // The name becomes part of a file name and a line of the entry. Separators and dots could lead
  // to another folder, and a line break would add a line of its own.
  for (const std::string name : {"../x", "a/b", "a\\b", "..", ".", "", "a\nb"}) {
    SCOPED_TRACE(name);
    SetAutoRun(name, true, true);
    // For "../x" a matching entry does exist outside the folder, so a false result shows that the
    // name was refused and not merely that no file was found.
    EXPECT_FALSE(IsAutoRun(name, true));
  }
  // Refusal comes before any writing: not even the autostart folder has been made.
  EXPECT_FALSE(DirectoryExists(win::ConfigHome() + "/autostart"));
  EXPECT_FALSE(FileExists(win::ConfigHome() + "/autostart.desktop"));
  SetAutoRun("../x", false, true);
  // Disabling applies the same check to the name; without it, the entry outside the folder would
  // be deleted.
  EXPECT_TRUE(FileExists(win::ConfigHome() + "/x.desktop"));
}

// ---- file types

class FileTypeTest : public PrivateXdgTest {
 protected:
  void SetUp() override {
    PrivateXdgTest::SetUp();
    // Commands are recorded and not run, so these tests need no tools installed and can compare
    // the exact arguments and their order.
    SetCommandRunner([this](const std::vector<std::string>& argv) { commands.push_back(argv); });
  }
  void TearDown() override {
    // The recorder holds a pointer to this fixture and must be taken out before the fixture is
    // gone.
    SetCommandRunner(nullptr);
    PrivateXdgTest::TearDown();
  }

  std::string Data(const std::string& name) const { return win::DataHome() + "/" + name; }

  TempDir dir;
  Commands commands;
};

TEST_F(FileTypeTest, AssociationIsWrittenAndRecognised) {
  // Neither file is created: the association is made from the paths alone, and the program need
  // not exist.
  const std::string exe = dir / "tandrel", icon = dir / "res/skin_pkg.ico";
  EXPECT_FALSE(IsFileAssociated(".tnk", "wkSkinPackageFile", "", exe, icon));
  // The description holds characters with a meaning in XML. They must be escaped in the MIME
  // package and stand unchanged in the desktop file.
  ASSERT_TRUE(AssociateFile(".tnk", "wkSkinPackageFile", "皮肤包 <Skin> & \"Co\"", exe, icon));

  // The type name is "application/x-" and the program id in lower case, while the file names keep
  // the id's case. The same type name must appear in all three files, since it is what links them.
  EXPECT_EQ(ReadBytes(Data("mime/packages/wkSkinPackageFile.xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"application/x-wkskinpackagefile\">\n"
            "    <comment>" + GbkToUtf8("皮肤包") + " &lt;Skin&gt; &amp; &quot;Co&quot;</comment>\n"
            "    <glob pattern=\"*.tnk\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n");
  EXPECT_EQ(ReadBytes(Data("applications/wkSkinPackageFile.desktop")),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=" + GbkToUtf8("皮肤包") + " <Skin> & \"Co\"\n"
            "Exec=" + dir.Path() + "tandrel %f\n"
            "Icon=" + dir.Path() + "res/skin_pkg.ico\n"
            "MimeType=application/x-wkskinpackagefile;\n"
            "NoDisplay=true\n");
  EXPECT_EQ(ReadBytes(win::ConfigHome() + "/mimeapps.list"),
            "[Default Applications]\napplication/x-wkskinpackagefile=wkSkinPackageFile.desktop;\n");
  // The MIME database comes first, then the desktop database, each given the folder it has to
  // rebuild.
  EXPECT_EQ(commands, (Commands{{"update-mime-database", Data("mime")},
                                {"update-desktop-database", Data("applications")}}));

  // The icon is not compared: an empty one matches although a real one was written.
  EXPECT_TRUE(IsFileAssociated(".tnk", "wkSkinPackageFile", "", exe, ""));
  EXPECT_TRUE(IsFileAssociated(".other", "WKSKINPACKAGEFILE", "", exe, ""));  // found as the file name is
  EXPECT_FALSE(IsFileAssociated(".tnk", "wkSkinPackageFile", "", dir / "other", icon));
  // The program's path is compared with its case, unlike the path in an autostart entry, while the
  // program id is matched without case.
  EXPECT_FALSE(IsFileAssociated(".tnk", "wkSkinPackageFile", "", dir / "Tandrel", icon));  // case counts
  EXPECT_FALSE(IsFileAssociated(".tnr", "wkResourcePackageFile", "", exe, icon));
}

TEST_F(FileTypeTest, ExecQuotesThePathAndTheIconFallsBackToTheProgram) {
  const std::string exe = "/opt/my apps/100%/t$x\"q`.bin";
  ASSERT_TRUE(AssociateFile(".tnr", "wkResourcePackageFile", "Res", exe, ""));
  const std::string handler = ReadBytes(Data("applications/wkResourcePackageFile.desktop"));
  // The space calls for quotes. Inside them $, " and ` each need a backslash, and the desktop
  // file's own escaping doubles that backslash, so "$" is stored as two backslashes and "$". A
  // percent sign is doubled because a single one starts a field code such as %f.
  EXPECT_NE(handler.find("\nExec=\"/opt/my apps/100%%/t\\\\$x\\\\\"q\\\\`.bin\" %f\n"), std::string::npos) << handler;
  // Icon is not a command line, so the same path stands there without quotes or doubled percent
  // signs.
  EXPECT_NE(handler.find("\nIcon=" + exe + "\n"), std::string::npos) << handler;
  // Reading has to undo every layer of escaping to arrive at the same path again.
  EXPECT_TRUE(IsFileAssociated(".tnr", "wkResourcePackageFile", "", exe, ""));
}

TEST_F(FileTypeTest, DefaultsFileKeepsItsOtherEntries) {
  // The same type also stands under [Added Associations], and a comment and a blank line close the
  // defaults group, so a plain search for the key or for the end of the group would go wrong.
  WriteBytes(win::ConfigHome() + "/mimeapps.list",
             "[Added Associations]\n"
             "application/x-wkskinpackagefile=archiver.desktop;\n"
             "\n"
             "[Default Applications]\n"
             "text/plain=editor.desktop;\n"
             "application/x-wkskinpackagefile=archiver.desktop;\n"
             "# mine\n"
             "\n"
             "[Removed Associations]\n"
             "image/png=viewer.desktop;\n");
  ASSERT_TRUE(AssociateFile(".tnk", "wkSkinPackageFile", "Skin", dir / "tandrel", ""));
  ASSERT_TRUE(AssociateFile(".tnr", "wkResourcePackageFile", "Res", dir / "tandrel", ""));
  // The existing default is replaced where it stands. The new type goes to the end of its group,
  // after the comment but before the blank line, and the other groups keep their bytes.
  EXPECT_EQ(ReadBytes(win::ConfigHome() + "/mimeapps.list"),
            "[Added Associations]\n"
            "application/x-wkskinpackagefile=archiver.desktop;\n"
            "\n"
            "[Default Applications]\n"
            "text/plain=editor.desktop;\n"
            "application/x-wkskinpackagefile=wkSkinPackageFile.desktop;\n"
            "# mine\n"
            "application/x-wkresourcepackagefile=wkResourcePackageFile.desktop;\n"
            "\n"
            "[Removed Associations]\n"
            "image/png=viewer.desktop;\n");
}

TEST_F(FileTypeTest, NamesOutsideTheAllowedSetAreRefused) {
  struct Case {
    std::string ext, progId;
  };
  // The program id becomes a file name, so separators, dots alone, blanks and an empty id are
  // refused. The extension goes into a glob pattern inside an XML attribute: it needs a leading
  // dot and something after it, a quote would end the attribute, and an asterisk would match more
  // files than meant.
  for (const Case& c : std::vector<Case>{{".tnk", "../evil"},
                                         {".tnk", "a/b"},
                                         {".tnk", ""},
                                         {".tnk", ".."},
                                         {".tnk", "Skin File"},
                                         {"tnk", "wkSkinPackageFile"},
                                         {".", "wkSkinPackageFile"},
                                         {".t\"/>k", "wkSkinPackageFile"},
                                         {".t*", "wkSkinPackageFile"}}) {
    SCOPED_TRACE(c.ext + " " + c.progId);
    EXPECT_FALSE(AssociateFile(c.ext, c.progId, "Skin", dir / "tandrel", ""));
    EXPECT_FALSE(IsFileAssociated(c.ext, c.progId, "Skin", dir / "tandrel", ""));
  }
  // These folders are absent because both parts are checked before anything is created.
  EXPECT_FALSE(DirectoryExists(win::DataHome() + "/mime"));
  EXPECT_FALSE(DirectoryExists(win::DataHome() + "/applications"));
  EXPECT_TRUE(commands.empty());
}

TEST_F(FileTypeTest, FailedWriteIsReportedAndNothingIsRun) {
  WriteBytes(dir / "file", "");
  ::setenv("XDG_DATA_HOME", (dir / "file").c_str(), 1);  // no folder can be made below a file
  EXPECT_FALSE(AssociateFile(".tnk", "wkSkinPackageFile", "Skin", dir / "tandrel", ""));
  // The tools would rebuild their caches from incomplete files, so a failed write has to return
  // before either is started.
  EXPECT_TRUE(commands.empty());
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  TStringList dirs;
  dirs.Delimiter = ':';
  // Without this the list would also split at blanks, and a folder with a space in its name would
  // be broken in two.
  dirs.StrictDelimiter = true;
  dirs.SetDelimitedText(path ? path : "");
  for (int i = 0; i < dirs.Count(); ++i)
    if (::access((dirs[i] + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// The real tools, where installed, build the caches in the private data folder.
using FileTypeToolsTest = PrivateXdgTest;

TEST_F(FileTypeToolsTest, CachesLearnTheTypeAndItsHandler) {
  if (!OnPath("update-mime-database") || !OnPath("update-desktop-database"))
    GTEST_SKIP() << "the MIME and desktop database tools are not installed";
  // With no runner installed, the commands are really started.
  SetCommandRunner(nullptr);
  ASSERT_TRUE(AssociateFile(".tnk", "wkSkinPackageFile", "Skin", "/opt/tandrel/tandrel", ""));
  const auto holds = [](const std::string& file, const std::string& line) {
    // The cache file may not exist yet while the tool is running, so its presence is tested before
    // it is read.
    return FileExists(file) && ReadBytes(file).find(line) != std::string::npos;
  };
  // AssociateFile returns before the tools are done, so the test keeps the event loop running
  // until the line appears, for at most 20 s. Lines in globs2 begin with a weight, which is why
  // only the part after it is searched for.
  EXPECT_TRUE(ProcessEventsUntil(
      [&] { return holds(win::DataHome() + "/mime/globs2", "application/x-wkskinpackagefile:*.tnk"); }, 20000));
  EXPECT_TRUE(ProcessEventsUntil(
      [&] {
        return holds(win::DataHome() + "/applications/mimeinfo.cache",
                     "application/x-wkskinpackagefile=wkSkinPackageFile.desktop;");
      },
      20000));
}

// Tools that take their time: each marks its start, waits for the test's
// word (at most 10 s) and marks its end.
class SlowFileTypeToolsTest : public PrivateXdgTest {
 protected:
  void SetUp() override {
    PrivateXdgTest::SetUp();
    ASSERT_TRUE(ForceDirectories(tools.Path()));
    for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
      const std::string file = tools / tool;
      WriteBytes(file, "#!/bin/sh\n"
                       "touch '" + file + ".started'\n"
                       "i=0\n"
                       "while [ ! -e '" + (tools / "go") + "' ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n"
                       "touch '" + file + ".ended'\n");
      // Without execute permission the scripts could not be started in place of the installed
      // tools.
      ASSERT_EQ(::chmod(file.c_str(), 0755), 0);
    }
    SetCommandRunner(nullptr);
  }
  // The division binds first, so the mark is added to the finished path, as in
  // "update-mime-database.started".
  bool Marked(const char* tool, const char* mark) const { return FileExists(tools / tool + mark); }

  // Has to be declared before the PATH override, whose initialiser uses this folder's path.
  TempDir tools;

 private:
  // The slow tools come first, the shell's own after them.
  ScopedEnv path_{"PATH", (tools.Path() + ":" + std::getenv("PATH")).c_str()};
};

TEST_F(SlowFileTypeToolsTest, TheCachesAreRebuiltWhileTheCallerGoesOn) {
  ASSERT_TRUE(AssociateFile(".tnk", "wkSkinPackageFile", "Skin", "/opt/tandrel/tandrel", ""));
  // Back before the first tool has ended, and the second waits its turn.
  EXPECT_TRUE(ProcessEventsUntil([&] { return Marked("update-mime-database", ".started"); }));
  // The file "go" does not exist yet, so the first tool cannot have ended by itself within its
  // waiting time. The second has not started, which shows that the two run one after the other.
  EXPECT_FALSE(Marked("update-mime-database", ".ended"));
  EXPECT_FALSE(Marked("update-desktop-database", ".started"));
  // Creating this file releases the first tool, and the second finds it there at once.
  WriteBytes(tools / "go", "");
  EXPECT_TRUE(ProcessEventsUntil([&] { return Marked("update-desktop-database", ".ended"); }));
  EXPECT_TRUE(Marked("update-mime-database", ".ended"));
}

// ---- proxy

class ProxyTest : public testing::Test {
 protected:
  static void Set(const std::optional<std::string>& lower, const std::optional<std::string>& upper) {
    // An unset variable and an empty one are different states of the environment, and the cases
    // need both; hence the optional.
    lower ? ::setenv("http_proxy", lower->c_str(), 1) : ::unsetenv("http_proxy");
    upper ? ::setenv("HTTP_PROXY", upper->c_str(), 1) : ::unsetenv("HTTP_PROXY");
  }

 private:
  ScopedEnv lower_{"http_proxy", nullptr}, upper_{"HTTP_PROXY", nullptr};
};

TEST_F(ProxyTest, HostAndPortFromTheSessionProxy) {
  struct Case {
    std::optional<std::string> lower, upper;
    bool enabled, result;
    std::string host;
    int port;
  };
  // A proxy counts as enabled once either variable has text, but a result also needs a colon for
  // the port. "proxy.lan" is thus enabled without giving a host, while "proxy.lan:" and
  // "proxy.lan:abc" fall back to 8080. The colons of the scheme and of "user:pa:ss@" must not be
  // taken for the port's. An empty lower-case variable gives way to the upper-case one; otherwise
  // the lower-case one wins.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, false, false, "untouched", -1},
      {"", std::nullopt, false, false, "untouched", -1},
      {"proxy.lan:3128", std::nullopt, true, true, "proxy.lan", 3128},
      {"proxy.lan", std::nullopt, true, false, "untouched", -1},
      {"proxy.lan:abc", std::nullopt, true, true, "proxy.lan", 8080},
      {"proxy.lan:", std::nullopt, true, true, "proxy.lan", 8080},
      {"http://user:pa:ss@proxy.lan:3128/", std::nullopt, true, true, "proxy.lan", 3128},
      {"http://proxy.lan/", std::nullopt, true, false, "untouched", -1},
      {std::nullopt, "upper.lan:81", true, true, "upper.lan", 81},
      {"", "upper.lan:81", true, true, "upper.lan", 81},
      {"lower.lan:80", "upper.lan:81", true, true, "lower.lan", 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lower.value_or("(unset)") + " / " + c.upper.value_or("(unset)"));
    Set(c.lower, c.upper);
    // These values show that host and port are written only on success: every case with a false
    // result must leave both alone.
    std::string host = "untouched";
    int port = -1;
    EXPECT_EQ(IsProxyEnabled(), c.enabled);
    EXPECT_EQ(GetProxy(host, port), c.result);
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
  }
}

}  // namespace
