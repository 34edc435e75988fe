/*
 * Protects texts under a key file kept beside the registry store and checks that they come back
 * whole, while altered texts and other keys are refused. The tests share that one file on disk and
 * change or delete it, so each makes its stored text or key anew before relying on it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/DataProtection.h"
#include "platform/win/Registry.h"
#include "tests/TestSupport.h"

namespace {

const std::string KeyFile() { return ExtractFilePath(win::RegistryStoreFile()) + "userkey"; }

// Keeps only the permission bits. A file that cannot be examined gives 0, which fails the
// comparisons below instead of passing for a mode.
unsigned ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(NativePath(path).c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(DataProtectionTest, RoundTripsUnderAKeyOnlyTheUserCanRead) {
  for (const std::string& plain : std::vector<std::string>{"secret", "", "密码 with blanks  ", std::string("\0\xFF\x01", 3)}) {
    SCOPED_TRACE(plain);
    const std::string stored = win::ProtectData(plain);
    ASSERT_EQ(stored.rfind("DP1:", 0), 0u);
    EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF", 4), std::string::npos);
    // An empty text is found at the start of any string, so the search would fail for it without
    // meaning anything.
    if (!plain.empty()) {
      EXPECT_EQ(stored.find(plain), std::string::npos);
    }
    std::string back = "unchanged";
    ASSERT_TRUE(win::UnprotectData(stored, back));
    EXPECT_EQ(back, plain);
  }
  EXPECT_EQ(ModeOf(KeyFile()), 0600u);
  EXPECT_EQ(ModeOf(ExtractFileDir(KeyFile())), 0700u);
  EXPECT_NE(win::ProtectData("same"), win::ProtectData("same")) << "each text has its own nonce";
}

TEST(DataProtectionTest, RefusesWhatItDidNotProtect) {
  const std::string stored = win::ProtectData("secret");
  std::string tampered = stored;
  // Position 10 lies past the 4-character prefix, and one hex digit replaces another, so the text
  // stays well formed and only its content is wrong.
  tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
  // Two digits are one whole byte, so the rest still reads as hex.
  std::string truncated = stored.substr(0, stored.size() - 2);
  for (const std::string& other : {std::string("secret"), std::string("DP1:"), std::string("DP1:XYZ"), tampered,
                                   truncated, std::string("dp1:") + stored.substr(4)}) {
    SCOPED_TRACE(other);
    std::string plain = "unchanged";
    EXPECT_FALSE(win::UnprotectData(other, plain));
    EXPECT_EQ(plain, "unchanged");
  }
}

TEST(DataProtectionTest, AnotherKeyOpensNothing) {
  const std::string stored = win::ProtectData("secret");
  WriteFileAtomic(KeyFile(), std::string(32, 'k'));
  std::string plain;
  EXPECT_FALSE(win::UnprotectData(stored, plain));
  DeleteFile(KeyFile());
  EXPECT_FALSE(win::UnprotectData(stored, plain));
  EXPECT_FALSE(FileExists(KeyFile())) << "reading never makes a key";
}

// A key file that is not the user's own and owner-only, or not a key, is
// neither used nor replaced: the texts it protected may still be needed.
TEST(DataProtectionTest, AKeyFileItCannotTrustIsNeverReplaced) {
  // The test before may have deleted the key file; a successful call leaves one whose bytes can be
  // read.
  ASSERT_FALSE(win::ProtectData("first").empty());
  const std::string good = ReadBytes(KeyFile());
  struct Case {
    std::string name, content;
    unsigned mode;
  };
  // Each case breaks one rule only: the real key with mode 0644, then three bytes with the proper
  // mode 0600.
  for (const Case& c : std::vector<Case>{{"readable by others", good, 0644}, {"short", "abc", 0600}}) {
    SCOPED_TRACE(c.name);
    WriteBytes(KeyFile(), c.content);
    // Set after writing, so the mode does not depend on how the file was created.
    ASSERT_EQ(::chmod(NativePath(KeyFile()).c_str(), c.mode), 0);
    EXPECT_EQ(win::ProtectData("second"), "");
    EXPECT_EQ(ReadBytes(KeyFile()), c.content);
  }
}

}  // namespace
