#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/rtl/Text.h"
#include "platform/win/SystemRoots.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkSystem.h"

namespace {

// Each test has its own config folder (TestMain); the file is removed after.
class SpecialFolderTest : public testing::Test {
 protected:
  void TearDown() override { std::remove(userDirs.c_str()); }
  const std::string home = win::HomeFolder();
  const std::string userDirs = win::ConfigHome() + "/user-dirs.dirs";
};

TEST_F(SpecialFolderTest, UserFoldersComeFromUserDirsElseTheirUsualNames) {
  WriteBytes(userDirs,
             "# This file is written by xdg-user-dirs-update\n"
             "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
             "XDG_DOCUMENTS_DIR=\"/data/docs/\"\n"
             "XDG_PICTURES_DIR=\"$HOME/\xE5\x9B\xBE\xE7\x89\x87\"\n"  // UTF-8 in the file
             "  XDG_MUSIC_DIR=\"$HOME/My \\\"Music\\\"\"\n"
             "XDG_VIDEOS_DIR=\"videos\"\n"          // neither $HOME/ nor absolute: not used
             "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\n"  // no closing quote: not used
             "XDG_PICTURES_DIR_X=\"/elsewhere\"\n");
  struct Case {
    int csidl;
    std::string path;
  };
  const std::vector<Case> cases = {
      {CSIDL_DESKTOP, home + "/Schreibtisch"},
      {CSIDL_DESKTOPDIRECTORY, home + "/Schreibtisch"},
      {CSIDL_PERSONAL, "/data/docs"},
      {CSIDL_MYPICTURES, home + "/图片"},
      {CSIDL_MYMUSIC, home + "/My \"Music\""},
      {CSIDL_MYVIDEO, home + "/Videos"},
      {CSIDL_TEMPLATES, home + "/Templates"},
      {CSIDL_PROGRAM_FILES, "/opt"},
      {0x001A, ""},  // application data: no counterpart here
      {-1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csidl);
    EXPECT_EQ(GetSpecialFolderPath(c.csidl), c.path);
  }
}

TEST_F(SpecialFolderTest, WithoutUserDirsTheUsualNamesAreUsed) {
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_MYPICTURES), home + "/Pictures");
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_PERSONAL), home + "/Documents");
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOP), home + "/Desktop");
}

TEST(DiskSpaceTest, TheRootHasSpaceAndAMissingFolderNone) {
  double total = -1, free = -1;
  GetDiskSpace("/", total, free);
  EXPECT_GT(total, 0);
  EXPECT_GE(free, 0);
  EXPECT_LE(free, total);

  TempDir dir;
  GetDiskSpace(dir / "missing/folder", total, free);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(free, 0);
}

// Trims in ten calls, the span in which it looks once.
int TrimsInTenCalls() {
  int trims = 0;
  for (int call = 0; call < 10; ++call) trims += TrimWorkingSet();
  return trims;
}

TEST(TrimWorkingSetTest, AnIdleProcessIsNotTrimmedAndOneThatGrewIs) {
  TrimsInTenCalls();  // from here on, growth counts
  for (int look = 0; look < 3; ++look) EXPECT_EQ(TrimsInTenCalls(), 0) << "idle, look " << look;
  {
    // Work that brings 8 MiB of heap in and lets it go.
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 2048; ++i) {
      blocks.emplace_back(new char[4096]);
      std::memset(blocks.back().get(), i, 4096);
    }
  }
  EXPECT_EQ(TrimsInTenCalls(), 1);
  EXPECT_EQ(TrimsInTenCalls(), 0) << "nothing grew since";
}

}  // namespace
