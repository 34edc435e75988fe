/*
 * Exercises TRegistry against a real store on disk, a registry.reg file in the Vellora folder
 * under XDG_CONFIG_HOME. The fixture deletes that folder before and after each test, so state
 * passes between objects, threads and a forked child through the file alone. Tests typically write
 * through one object and check through another, often one from Open, to show that the data reached
 * the store. They share the one folder, so two running at once with the same XDG_CONFIG_HOME would
 * delete each other's store.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/win/Registry.h"
#include "tests/ScopedProcessState.h"

namespace {

using win::HKEY_CURRENT_USER;
using win::HKEY_LOCAL_MACHINE;
using win::TRegistry;

// XDG_CONFIG_HOME must be set when this runs, because a std::string cannot be built from the null
// that getenv gives for an unset variable.
std::string ConfigHome() { return std::getenv("XDG_CONFIG_HOME"); }
std::string StoreFolder() { return ConfigHome() + "/Vellora"; }

// Takes the path in the file system's own bytes. The mask drops the file type bits and keeps the
// permission, setuid, setgid and sticky bits. A path that cannot be read gives 0, which matches
// neither 0700 nor 0600, so a missing store fails the checks too.
mode_t ModeOf(const std::string& nativePath) {
  struct stat st {};
  if (::stat(nativePath.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Every test starts without a store.
class RegistryTest : public testing::Test {
 protected:
  // Clearing first as well covers a store left behind by a run that died before its TearDown.
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, so cleanup cannot end a test with
    // an exception.
    std::filesystem::remove_all(StoreFolder(), ignored);
  }
  // A fresh object on the key, as other code of the program would open it.
  static std::optional<TRegistry> Open(const std::string& key, win::HKEY root = HKEY_CURRENT_USER) {
    TRegistry reg;
    // The root has to be chosen before OpenKey, which looks the key up under it. The false below
    // means a missing key gives nullopt and is not created by the check itself.
    reg.RootKey = root;
    if (!reg.OpenKey(key, false)) return std::nullopt;
    return reg;
  }
};

TEST_F(RegistryTest, StoreIsOwnerOnlyUnderConfigHome) {
  const std::string store = StoreFolder() + "/registry.reg";
  // RegistryStoreFile gives its path in GBK, so the native path is converted for the comparison,
  // while ModeOf below gets it unconverted.
  EXPECT_EQ(win::RegistryStoreFile(), Utf8ToGbk(store));
  // With umask 0 nothing is stripped, so the owner-only modes must come from the store code. With
  // 022 a plain 0777 folder would end up as 0755 and a 0666 file as 0644. The trace prints the
  // mask in decimal, so 022 shows as 18.
  for (mode_t mask : {mode_t{022}, mode_t{0}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    // The store must be created anew under each mask, or the second pass would only see the modes
    // of the first.
    Clear();
    const mode_t old = ::umask(mask);
    TRegistry reg;
    // The result is kept and asserted later because a failed ASSERT returns at once, which would
    // leave the changed umask in force for the whole process.
    const bool opened = reg.OpenKey("Software\\Vellora\\Tandrel", true);
    ::umask(old);
    ASSERT_TRUE(opened);
    EXPECT_EQ(ModeOf(StoreFolder()), 0700u);
    EXPECT_EQ(ModeOf(store), 0600u);
  }
  // A folder made too open by hand is tightened on the next write.
  ASSERT_EQ(::chmod(StoreFolder().c_str(), 0755), 0);
  TRegistry reg;
  // Opens without creating, since the last pass of the loop left the key in place.
  ASSERT_TRUE(reg.OpenKey("Software\\Vellora\\Tandrel", false));
  ASSERT_TRUE(reg.WriteString("Version", "4.1"));
  EXPECT_EQ(ModeOf(StoreFolder()), 0700u);
  EXPECT_EQ(ModeOf(store), 0600u);
}

TEST_F(RegistryTest, StoreFallsBackToHomeConfig) {
  struct Case {
    const char* configHome;
  };
  // Unset, empty and relative values all count as no usable setting, so each must lead to .config
  // under HOME.
  const std::vector<Case> cases = {{nullptr}, {""}, {"relative/config"}};
  ScopedEnv home("HOME", "/home/somebody");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configHome ? std::string("'") + c.configHome + "'" : "unset");
    ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
    EXPECT_EQ(win::RegistryStoreFile(), "/home/somebody/.config/Vellora/registry.reg");
  }
}

TEST_F(RegistryTest, OpenKeyCreatesOnlyWhenAsked) {
  TRegistry reg;
  EXPECT_FALSE(reg.KeyExists("\\Software\\Vellora\\Tandrel"));
  EXPECT_FALSE(reg.OpenKey("Software\\Vellora\\Tandrel", false));
  EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\Vellora\\Tandrel"));
  EXPECT_FALSE(reg.WriteString("Version", "4.1")) << "no key is open";
  // Has to come before the creating OpenKey below, after which the file exists.
  EXPECT_FALSE(FileExists(win::RegistryStoreFile())) << "a failed open must not create the store";

  ASSERT_TRUE(reg.OpenKey("Software\\Vellora\\Tandrel", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Vellora\\Tandrel");
  EXPECT_TRUE(reg.KeyExists("\\Software\\Vellora\\Tandrel"));
  EXPECT_TRUE(reg.GetValueNames().empty());

  TRegistry other;
  // A second object finds the key in other letter case, so the match ignores ASCII case and does
  // not depend on the object that created it.
  EXPECT_TRUE(other.OpenKey("software\\VELLORA\\tandrel", false));
  // Creating a key creates its parents.
  EXPECT_TRUE(other.KeyExists("\\Software"));
  EXPECT_TRUE(other.OpenKey("\\Software\\Vellora", false));
  EXPECT_TRUE(other.GetValueNames().empty());
  // "Vell" is only the start of "Vellora"; a key must match by whole path parts.
  EXPECT_FALSE(other.KeyExists("\\Software\\Vell"));
}

TEST_F(RegistryTest, ReadOnlyKeyRefusesWrites) {
  {
    TRegistry writer;
    ASSERT_TRUE(writer.OpenKey("Software\\Vellora", true));
    ASSERT_TRUE(writer.WriteString("Name", "kept"));
    ASSERT_TRUE(writer.WriteInteger("Count", 3));
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Vellora"));
  EXPECT_EQ(reg.ReadString("Name"), "kept");
  EXPECT_FALSE(reg.WriteString("Name", "changed"));
  EXPECT_FALSE(reg.WriteString("New", "x"));
  EXPECT_FALSE(reg.WriteInteger("Count", 4));
  EXPECT_FALSE(reg.DeleteValue("Name"));
  EXPECT_EQ(reg.ReadString("Name"), "kept");
  EXPECT_EQ(reg.ReadInteger("Count"), 3u);
  // A refused write must not leave an empty value behind either.
  EXPECT_FALSE(reg.ValueExists("New"));

  // Opening for writing again lifts it.
  ASSERT_TRUE(reg.OpenKey("\\Software\\Vellora", false));
  EXPECT_TRUE(reg.WriteString("Name", "changed"));
  EXPECT_EQ(reg.ReadString("Name"), "changed");
}

TEST_F(RegistryTest, StringsRoundTripByteForByte) {
  struct Case {
    std::string name, value;
  };
  // The cases hold text that could be mistaken for the store's own syntax: quotes, backslashes,
  // line ends, brackets and whole lines that look like keys or values. In the GBK cases the second
  // byte equals a backslash or bracket, so code that escapes byte by byte without tracking lead
  // bytes would split the character. Names get the same treatment as values.
  const std::vector<Case> cases = {
      {"Plain", "4.1"},
      {"Empty", ""},
      {"CR", "a\rb"},
      {"LF", "a\nb"},
      {"Lines", "first\r\nsecond\r\n"},
      {"Quote", "say \"hi\""},
      {"Backslash", "C:\\Program Files\\Tandrel\\"},
      {"Escapes", "\\\"\\r\\n\\\\"},
      {"GBK", "中文设置"},
      {"GBK trail backslash", "乗"},  // 0x81 0x5C
      {"GBK trail bracket", "乚]"},   // 0x81 0x5D
      {"Looks like a key", "[HKEY_CURRENT_USER\\Software]"},
      {"Looks like a value", "\"x\"=dword:00000001"},
      {"name with \"quotes\" and \\ = [x]", "odd name"},
      {"名字乗", "GBK name"},
      // Cut text: a lead byte without its trail byte.
      {"Cut at the end", "abc\x81"},
      {"Cut before a line end", "\x81\r\nx"},
      {"cut name \x81", "v"},
  };
  {
    TRegistry writer;
    ASSERT_TRUE(writer.OpenKey("Software\\Vellora\\Tandrel", true));
    for (const Case& c : cases) ASSERT_TRUE(writer.WriteString(c.name, c.value)) << c.name;
  }
  auto reg = Open("Software\\Vellora\\Tandrel");
  ASSERT_TRUE(reg);
  std::vector<std::string> names;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(reg->ValueExists(c.name));
    EXPECT_EQ(reg->ReadString(c.name), c.value);
    names.push_back(c.name);
  }
  // The names must come back in the order they were written, not sorted.
  EXPECT_EQ(reg->GetValueNames(), names);
  // A missing string reads as "", the same as the stored "Empty" case, so only ValueExists tells
  // them apart.
  EXPECT_EQ(reg->ReadString("Missing"), "");
  EXPECT_FALSE(reg->ValueExists("Missing"));
}

TEST_F(RegistryTest, NamesCompareWithoutAsciiCaseOnly) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Vellora", true));
  ASSERT_TRUE(reg.WriteString("Version", "1"));
  EXPECT_EQ(reg.ReadString("VERSION"), "1");
  ASSERT_TRUE(reg.WriteString("version", "2"));
  EXPECT_EQ(reg.GetValueNames().size(), 1u) << "the existing value is replaced";
  EXPECT_EQ(reg.ReadString("Version"), "2");

  // 丄 (0x81 0x41) and 乤 (0x81 0x61) differ only in a trail byte that
  // looks like 'A' and 'a'.
  const std::string upper = "丄", lower = "乤";
  // Pins the bytes of the literals, so the test fails here if the source is compiled with another
  // execution character set. The two differ only by 0x20, which is just what lowering 'A' to 'a'
  // adds, so folding single bytes would merge them.
  ASSERT_EQ(upper, "\x81\x41");
  ASSERT_EQ(lower, "\x81\x61");
  ASSERT_TRUE(reg.WriteString(upper, "upper"));
  ASSERT_TRUE(reg.WriteString(lower, "lower"));
  EXPECT_EQ(reg.ReadString(upper), "upper");
  EXPECT_EQ(reg.ReadString(lower), "lower");
  // The same rule for key names: only the upper key is created, and the lower one must stay
  // unknown.
  ASSERT_TRUE(reg.OpenKey("\\Software\\" + upper, true));
  ASSERT_TRUE(reg.WriteString("k", "under upper"));
  EXPECT_FALSE(reg.KeyExists("\\Software\\" + lower));
  EXPECT_FALSE(reg.OpenKey("\\Software\\" + lower, false));
}

TEST_F(RegistryTest, RootsAreSeparate) {
  TRegistry user, machine;
  // Set before any key is opened; the other object keeps its default root.
  machine.RootKey = HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(user.OpenKey("Software\\Vellora", true));
  ASSERT_TRUE(user.WriteString("Where", "user"));
  EXPECT_FALSE(machine.KeyExists("\\Software\\Vellora"));
  EXPECT_FALSE(machine.OpenKey("Software\\Vellora", false));
  ASSERT_TRUE(machine.OpenKey("Software\\Vellora", true));
  // The new key starts empty, so the value written under the other root does not show through.
  EXPECT_EQ(machine.ReadString("Where"), "");
  ASSERT_TRUE(machine.WriteString("Where", "machine"));
  EXPECT_EQ(user.ReadString("Where"), "user");
  EXPECT_EQ(machine.ReadString("Where"), "machine");

  // Removes the whole Software tree under one root and must leave the same path under the other.
  ASSERT_TRUE(machine.DeleteKey("\\Software"));
  EXPECT_EQ(user.ReadString("Where"), "user");
}

TEST_F(RegistryTest, RelativeAndAbsolutePaths) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Vellora", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Vellora");
  // Without a leading backslash the path continues from the open key, giving
  // Software\Vellora\Tandrel.
  ASSERT_TRUE(reg.OpenKey("Tandrel", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Vellora\\Tandrel");
  ASSERT_TRUE(reg.WriteString("At", "nested"));

  ASSERT_TRUE(reg.OpenKey("\\Software\\Vellora", false));
  EXPECT_TRUE(reg.KeyExists("Tandrel"));
  EXPECT_TRUE(reg.KeyExists("\\Software\\Vellora\\Tandrel"));
  // The leading backslash ignores the open key, so this looks directly under the root, where no
  // Tandrel exists.
  EXPECT_FALSE(reg.KeyExists("\\Tandrel"));
  ASSERT_TRUE(reg.OpenKey("\\Other", true));
  EXPECT_EQ(reg.CurrentPath(), "Other");

  // Doubled and trailing separators name the same key.
  ASSERT_TRUE(reg.OpenKey("\\Software\\\\Vellora\\Tandrel\\", false));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Vellora\\Tandrel");
  EXPECT_EQ(reg.ReadString("At"), "nested");

  // With no key open a relative path starts at the root.
  reg.CloseKey();
  // Reading with no open key gives "" just as a missing value does.
  EXPECT_EQ(reg.ReadString("At"), "");
  EXPECT_TRUE(reg.KeyExists("Software\\Vellora\\Tandrel"));
  ASSERT_TRUE(reg.OpenKey("Software\\Vellora\\Tandrel", false));
  EXPECT_EQ(reg.ReadString("At"), "nested");
}

TEST_F(RegistryTest, DeleteValueAndDeleteKey) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\A\\B\\C", true));
  ASSERT_TRUE(reg.WriteString("deep", "1"));
  ASSERT_TRUE(reg.OpenKey("\\A\\B", true));
  ASSERT_TRUE(reg.WriteString("mid", "2"));
  ASSERT_TRUE(reg.WriteString("other", "3"));
  ASSERT_TRUE(reg.OpenKey("\\A\\BC", true));  // shares the prefix, no child of A\B
  ASSERT_TRUE(reg.WriteString("sibling", "4"));

  ASSERT_TRUE(reg.OpenKey("\\A\\B", false));
  EXPECT_TRUE(reg.DeleteValue("MID"));
  EXPECT_FALSE(reg.DeleteValue("mid")) << "already gone";
  EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"other"});

  // Deletes in other letter case and takes the subkey C along, although this object still has A\B
  // open.
  EXPECT_TRUE(reg.DeleteKey("\\a\\b"));
  EXPECT_FALSE(reg.KeyExists("\\A\\B"));
  EXPECT_FALSE(reg.KeyExists("\\A\\B\\C"));
  EXPECT_FALSE(reg.DeleteKey("\\A\\B")) << "nothing left to delete";
  EXPECT_TRUE(reg.KeyExists("\\A"));
  auto sibling = Open("\\A\\BC");
  ASSERT_TRUE(sibling);
  EXPECT_EQ(sibling->ReadString("sibling"), "4");
}

TEST_F(RegistryTest, Integers) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Vellora", true));
  struct Case {
    std::string name;
    uint32_t value;
  };
  // Max and High do not fit a signed 32-bit integer, so they show that the full unsigned range
  // survives.
  const std::vector<Case> cases = {
      {"Zero", 0}, {"One", 1}, {"Flags", 0x1F}, {"Max", 0xFFFFFFFFu}, {"High", 0x80000000u}};
  for (const Case& c : cases) ASSERT_TRUE(reg.WriteInteger(c.name, c.value));
  auto fresh = Open("Software\\Vellora");
  ASSERT_TRUE(fresh);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fresh->ReadInteger(c.name), c.value);
    EXPECT_EQ(fresh->ReadString(c.name), "") << "a DWORD is no string";
  }
  ASSERT_TRUE(reg.WriteString("Text", "12"));
  // The text "12" is not parsed into 12; a type mismatch reads as 0, like a missing value.
  EXPECT_EQ(fresh->ReadInteger("Text"), 0u) << "a string is no DWORD";
  EXPECT_EQ(fresh->ReadInteger("Missing"), 0u);
  // A value changes its type when written as the other type.
  ASSERT_TRUE(reg.WriteString("Flags", "now text"));
  EXPECT_EQ(fresh->ReadString("Flags"), "now text");
  // Reading 31 (0x1F) here would mean the old DWORD had survived beside the new string.
  EXPECT_EQ(fresh->ReadInteger("Flags"), 0u);
}

TEST_F(RegistryTest, EveryObjectSeesTheStoreAsItIsNow) {
  TRegistry first, second;
  ASSERT_TRUE(first.OpenKey("Software\\Vellora", true));
  ASSERT_TRUE(second.OpenKey("Software\\Vellora", false));
  ASSERT_TRUE(first.WriteString("Shared", "one"));
  EXPECT_EQ(second.ReadString("Shared"), "one");
  ASSERT_TRUE(second.WriteString("Shared", "two"));
  EXPECT_EQ(first.ReadString("Shared"), "two");
  ASSERT_TRUE(second.DeleteValue("Shared"));
  EXPECT_FALSE(first.ValueExists("Shared"));

  // Another process writes the store.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it never returns into the test runner or reaches TearDown,
  // which would delete the store the parent is about to read. Its exit code is 0 only if both the
  // open and the write succeeded.
  if (child == 0) {
    TRegistry reg;
    ::_exit(reg.OpenKey("Software\\Vellora", false) && reg.WriteString("FromChild", "hello") ? 0 : 1);
  }
  int status = 0;
  // Waiting puts the child's write before the parent's read. The exit code below has meaning only
  // once WIFEXITED holds.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(first.ReadString("FromChild"), "hello");
}

TEST_F(RegistryTest, WritesFromSeveralThreadsAreAllKept) {
  constexpr int kThreads = 4, kValues = 8;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      // Each thread has its own object, so they meet only in the store. Names and values encode
      // thread and index: thread 2 at index 5 writes 205 as "v2_5", so no write replaces another.
      TRegistry reg;
      // A failed open or write is not reported here; it shows up below as a missing value.
      if (!reg.OpenKey("Software\\Vellora", true)) return;
      for (int i = 0; i < kValues; ++i)
        reg.WriteInteger("v" + std::to_string(t) + "_" + std::to_string(i), static_cast<uint32_t>(t * 100 + i));
    });
  for (std::thread& t : threads) t.join();
  auto reg = Open("Software\\Vellora");
  ASSERT_TRUE(reg);
  // 4 threads with 8 values each must leave 32 names. A thread that saved an outdated copy of the
  // store over another's write would lower the count.
  EXPECT_EQ(reg->GetValueNames().size(), static_cast<size_t>(kThreads * kValues));
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kValues; ++i)
      EXPECT_EQ(reg->ReadInteger("v" + std::to_string(t) + "_" + std::to_string(i)),
                static_cast<uint32_t>(t * 100 + i));
}

}  // namespace
