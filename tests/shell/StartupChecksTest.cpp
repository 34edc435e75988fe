// The start-up housekeeping of the program folder: leftovers of cut-off
// saves go, and a folder the program cannot write to is named once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QWidget>
#include <filesystem>
#include <string>
#include <tuple>

#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/win/Registry.h"
#include "shell/FormMainMessages.h"
#include "shell/StartupChecks.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// Points the four path globals at a fresh temporary folder and installs a message table for
// GetLangString, so each test checks its own program folder. Only the data folder is created here;
// the settings file is named but not written.
class StartupChecksTest : public testing::Test {
 protected:
  StartupChecksTest() {
    g_AppPath = dir.Path();
    g_IniFile = dir / "Tandrel.ini";
    g_DataPath = dir / "Data/";
    g_SkinIniFile = g_DataPath + "SkinList.ini";
    std::filesystem::create_directories(g_DataPath);
    InstallMessageTable(&table_);
  }
  ~StartupChecksTest() override {
    // The mode is set back while g_DataPath still names the test's folder, because entries of a
    // folder left at 0555 can't be removed and dir goes after this body.
    InstallMessageTable(nullptr);
    ::chmod(g_DataPath.c_str(), 0755);
    std::tie(g_AppPath, g_IniFile, g_DataPath, g_SkinIniFile) = saved_;
  }
  TempDir dir;

 private:
  // Filled by its initializer before the constructor body overwrites the globals, so it holds the
  // values to put back.
  std::tuple<std::string, std::string, std::string, std::string> saved_{g_AppPath, g_IniFile, g_DataPath,
                                                                        g_SkinIniFile};
  // Declared before table_, which takes its address.
  QWidget owner_;
  TwkMsgLangRes table_{&owner_, false, BuiltInMessages()};
};

TEST_F(StartupChecksTest, TheStartRemovesLeftoversOfCutOffSavesOfTheProgramsFiles) {
  for (const std::string& file : ProgramDataFiles()) {
    WriteBytes(file, "kept");
    // A leftover is the full file name plus a dot and six letters or digits.
    WriteBytes(file + ".a1B2c3", "left over");
  }
  // This suffix has the right form, but notes.txt is not among ProgramDataFiles.
  WriteBytes(g_DataPath + "notes.txt.a1B2c3", "not ours");
  WriteBytes(g_DataPath + "data.dat.bak", "not a leftover");
  EXPECT_EQ(CheckProgramFolder(), "");
  for (const std::string& file : ProgramDataFiles()) {
    EXPECT_EQ(ReadBytes(file), "kept");
    EXPECT_FALSE(FileExists(file + ".a1B2c3")) << file;
  }
  EXPECT_TRUE(FileExists(g_DataPath + "notes.txt.a1B2c3"));
  EXPECT_TRUE(FileExists(g_DataPath + "data.dat.bak"));
}

TEST_F(StartupChecksTest, TheStartRemovesLeftoversOfEveryFileSavedInTheDataFolderAndTheRegistry) {
  const std::string registry = dir / "config/Vellora/registry.reg";
  // Set before the registry path is asked for; the assertion below stops the test if the store
  // would lie outside the temporary folder.
  ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").c_str());
  ASSERT_EQ(win::RegistryStoreFile(), registry);
  std::filesystem::create_directories(dir / "config/Vellora");
  std::filesystem::create_directories(g_DataPath + "ManyWeather");
  const std::string saved[] = {g_DataPath + "ShortNote.ini", g_DataPath + "ItemMgr.ini",
                               g_DataPath + "ManyWeather/city1.ini", registry};
  for (const std::string& file : saved) {
    WriteBytes(file, "kept");
    WriteBytes(file + ".Zz09aQ", "left over");
  }
  // One suffix has eight characters, the other has six with a hyphen among them, so neither counts
  // as a leftover.
  WriteBytes(g_DataPath + "ShortNote.ini.toolong1", "not a leftover");
  WriteBytes(g_DataPath + "ShortNote.ini.ab-def", "not a leftover");
  EXPECT_EQ(CheckProgramFolder(), "");
  for (const std::string& file : saved) {
    EXPECT_EQ(ReadBytes(file), "kept");
    EXPECT_FALSE(FileExists(file + ".Zz09aQ")) << file;
  }
  EXPECT_TRUE(FileExists(g_DataPath + "ShortNote.ini.toolong1"));
  EXPECT_TRUE(FileExists(g_DataPath + "ShortNote.ini.ab-def"));
}

TEST_F(StartupChecksTest, AFolderThatCannotBeWrittenIsNamedWithItsFiles) {
  ASSERT_EQ(::chmod(g_DataPath.c_str(), 0555), 0);
  // Root passes the access check whatever the mode bits say, so there would be nothing to report.
  if (::access(g_DataPath.c_str(), W_OK) == 0) GTEST_SKIP() << "the folder stays writable for this user (root)";
  const std::string message = CheckProgramFolder();
  EXPECT_EQ(message, GetLangString("rsDataFilesNotWritable") + "\r\n" + g_DataPath + "data.dat\r\n" + g_SkinIniFile +
                         "\r\n" + g_DataPath + "Holidays.dat");
  EXPECT_EQ(message.find(g_IniFile), std::string::npos) << "the settings' folder can be written";
  // Keeps the comparison above from passing with an empty heading on both sides.
  EXPECT_NE(GetLangString("rsDataFilesNotWritable"), "");
}

TEST_F(StartupChecksTest, AMissingFolderCannotBeWrittenEither) {
  // Neither file exists here. Tandrel.ini is still left out of the message because its folder can
  // be written, while data.dat is named because "gone" is missing.
  EXPECT_EQ(UnwritableFilesMessage({dir / "Tandrel.ini", dir / "gone/data.dat"}),
            GetLangString("rsDataFilesNotWritable") + "\r\n" + dir / "gone/data.dat");
  EXPECT_EQ(UnwritableFilesMessage({dir / "Tandrel.ini"}), "");
}

}  // namespace
