/*
 * Exercises the global paths, the two log writers, exclusive file creation, registry text lookup,
 * the connection check and the update check, using temporary folders, the registry and a local
 * HTTP peer. The fixtures save the globals they change in SetUp and restore them in TearDown, so a
 * test may overwrite paths, the log switch or the clock. WriteLog's output is read straight after
 * the call, while a LogMessage line appears only once events have been processed, so those tests
 * poll the file. The network tests point the /proc root at a temporary folder holding a route
 * table.
 */
#include "wkUnits/wkGlobals.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/win/NetState.h"
#include "platform/win/SystemRoots.h"
#include "platform/win/Registry.h"
#include "tests/HttpPeer.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkError.h"

namespace {

// The kernel's thread id is used rather than std::thread::id because it is the number the log
// lines carry between < and >.
int ThreadId() { return static_cast<int>(::syscall(SYS_gettid)); }

// Matches do not overlap, because the search resumes after the whole match: "aaaa" holds "aa"
// twice, not three times. The part must not be empty, since an empty match would advance by zero
// and the loop would not end.
size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + part.size())) ++n;
  return n;
}

// Saves the globals the tests change and puts them back, with the clock.
class GlobalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown restores these by index, so the order here is a contract: a global added to this
    // list needs the same position there.
    saved_ = {g_AppPath, g_IniFile, g_LogFile, g_CheckUpdateExe, g_WeatherZipFile};
    savedAutoLog_ = g_AutoLog;
    // A call to WriteLog or LogMessage without a file name now lands in the temporary folder.
    g_LogFile = dir_ / "app.log";
  }
  void TearDown() override {
    // The installed clock is a pointer to a member of this fixture, so it is withdrawn before the
    // fixture is destroyed.
    InstallClock(nullptr);
    g_AppPath = saved_[0];
    g_IniFile = saved_[1];
    g_LogFile = saved_[2];
    g_CheckUpdateExe = saved_[3];
    g_WeatherZipFile = saved_[4];
    g_AutoLog = savedAutoLog_;
  }

  // Stops the clock at the given moment.
  void StopClockAt(int y, int m, int d, int h, int n, int s, int ms) {
    // A TDateTime counts days with the time of day as its fraction, so the two encodings simply
    // add up: noon contributes 0.5.
    clock_.Set(EncodeDate(y, m, d) + EncodeTime(h, n, s, ms));
    // Installed by address, so a later clock_.StepSeconds also moves the time that the program
    // reads.
    InstallClock(&clock_);
  }

  TempDir dir_;
  TFakeClock clock_;

 private:
  std::vector<std::string> saved_;
  bool savedAutoLog_ = false;
};

// The test executable's own .ini, put back as it was afterwards.
class OwnIniFile {
 public:
  // The members are initialised in declaration order, so path_ must stay declared before existed_,
  // whose initialiser already uses it.
  OwnIniFile() : path_(ChangeFileExt(ExecutableFileName(), ".ini")), existed_(FileExists(path_)) {
    if (existed_) saved_ = ReadBytes(path_);
  }
  // Runs also when an ASSERT leaves the test early. A file that did not exist before is removed,
  // so later calls of InitAppGlobals again find none.
  ~OwnIniFile() {
    if (existed_) {
      WriteBytes(path_, saved_);
    } else {
      DeleteFile(path_);
    }
  }
  void Write(const std::string& bytes) const { WriteBytes(path_, bytes); }
  void Remove() const { DeleteFile(path_); }

 private:
  std::string path_;
  bool existed_;
  std::string saved_;
};

TEST_F(GlobalsTest, InitAppGlobalsFillsPathsFromExecutable) {
  // Worked out here from the kernel's link; the build folder is ASCII.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  // parent_path() carries no trailing slash but g_AppPath must, since file names are appended to
  // it directly.
  const std::string folder = exe.parent_path().string() + "/";
  const std::string stem = exe.stem().string();
  ASSERT_EQ(exe.extension().string(), "") << "the test executable is expected to have no extension";

  InitAppGlobals();

  EXPECT_EQ(g_AppPath, folder);
  EXPECT_EQ(g_IniFile, folder + stem + ".ini");
  EXPECT_EQ(g_LogFile, folder + stem + ".log");
  EXPECT_EQ(g_CheckUpdateExe, folder + "CheckUpdate.exe");
  EXPECT_EQ(g_WeatherZipFile, folder + "weather.zip");
}

TEST_F(GlobalsTest, InitAppGlobalsReadsAutoLog) {
  struct Case {
    const char* name;
    const char* ini;  // nullptr: no file
    bool expected;
  };
  const std::vector<Case> cases = {
      {"no file", nullptr, false},
      {"on", "[System]\r\nAutoLog=1\r\n", true},
      {"off", "[System]\r\nAutoLog=0\r\n", false},
      {"any non-zero, names without case", "[system]\r\nautolog=2\r\n", true},
      {"other section", "[Other]\r\nAutoLog=1\r\n", false},
      {"missing key", "[System]\r\nOther=1\r\n", false},
      {"unreadable", "[System]\r\nAutoLog=yes\r\n", false},
      {"comments around", "; log switch\r\n[System]\r\n; on\r\nAutoLog = 1 \r\n", true},
  };
  // Declared outside the loop, so the original bytes are read before the first case and put back
  // after the last one.
  OwnIniFile ini;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.ini) {
      ini.Write(c.ini);
    } else {
      ini.Remove();
    }
    // Starting from the opposite value makes a call that leaves the flag alone fail: for "no file"
    // the flag starts true and has to be reset to false.
    g_AutoLog = !c.expected;
    InitAppGlobals();
    EXPECT_EQ(g_AutoLog, c.expected);
  }
}

TEST_F(GlobalsTest, WriteLogDoesNothingWhileOff) {
  g_AutoLog = false;
  WriteLog("hello");
  // The folder "sub" does not exist either, so this also shows that the switch is tested before
  // any folder is created.
  WriteLog("hello", dir_ / "sub/named.log");
  EXPECT_FALSE(FileExists(g_LogFile));
  EXPECT_FALSE(FileExists(dir_ / "sub/named.log"));
  EXPECT_FALSE(DirectoryExists(dir_ / "sub"));
}

TEST_F(GlobalsTest, WriteLogStampsLinesFromClock) {
  struct Case {
    int y, m, d, h, n, s, ms;
    std::string stamp;
  };
  const std::vector<Case> cases = {
      {2024, 3, 5, 7, 8, 9, 45, "2024-03-05 07:08:09.045"},
      {2023, 12, 31, 23, 59, 59, 999, "2023-12-31 23:59:59.999"},
      {2000, 1, 1, 0, 0, 0, 0, "2000-01-01 00:00:00.000"},
      {2019, 10, 20, 12, 30, 45, 5, "2019-10-20 12:30:45.005"},
  };
  g_AutoLog = true;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.stamp);
    StopClockAt(c.y, c.m, c.d, c.h, c.n, c.s, c.ms);
    // WriteLog appends, so a file of its own for each case lets the whole content be compared with
    // one line. The milliseconds are padded to three digits: 45 becomes ".045".
    const std::string file = dir_ / ("stamp" + std::to_string(i) + ".log");
    WriteLog("message", file);
    EXPECT_EQ(ReadBytes(file), c.stamp + " : message\r\n");
  }
}

TEST_F(GlobalsTest, WriteLogAppendsToDefaultLogFile) {
  g_AutoLog = true;
  StopClockAt(2024, 6, 1, 10, 0, 0, 0);
  WriteLog("first");
  // Moves the clock already installed, from 10:00:00.000 to 10:00:01.500, which the next two lines
  // must show.
  clock_.StepSeconds(1.5);
  WriteLog("中文消息");
  // An empty message is still logged: the stamp, the separator and the line end are written with
  // nothing between.
  WriteLog("");
  EXPECT_EQ(ReadBytes(g_LogFile),
            "2024-06-01 10:00:00.000 : first\r\n"
            "2024-06-01 10:00:01.500 : 中文消息\r\n"
            "2024-06-01 10:00:01.500 : \r\n");
}

TEST_F(GlobalsTest, WriteLogKeepsExistingContent) {
  g_AutoLog = true;
  StopClockAt(2024, 6, 1, 10, 0, 0, 0);
  // The old line brings its own line end, as WriteLog puts none before its stamp.
  WriteBytes(g_LogFile, "old line\r\n");
  WriteLog("new");
  EXPECT_EQ(ReadBytes(g_LogFile), "old line\r\n2024-06-01 10:00:00.000 : new\r\n");
}

TEST_F(GlobalsTest, WriteLogCreatesMissingFolders) {
  g_AutoLog = true;
  StopClockAt(2024, 6, 1, 10, 0, 0, 0);
  const std::string file = dir_ / "a/b/c/x.log";
  WriteLog("line", file);
  EXPECT_TRUE(DirectoryExists(dir_ / "a/b/c"));
  EXPECT_EQ(ReadBytes(file), "2024-06-01 10:00:00.000 : line\r\n");
}

TEST_F(GlobalsTest, WriteLogRaisesWhenFolderCannotBeMade) {
  g_AutoLog = true;
  // No folder can be made below a regular file, whatever rights the test runs with, so the failure
  // does not depend on permissions.
  WriteBytes(dir_ / "plain", "a regular file");
  const std::string file = dir_ / "plain/sub/x.log";
  // Caught by hand because the message is compared too: it names the folder, with its trailing
  // slash, and not the log file.
  try {
    WriteLog("line", file);
    FAIL() << "no exception";
  } catch (const EwkError& e) {
    EXPECT_EQ(e.Message, "创建目录失败! " + dir_.Path() + "plain/sub/!");
  }
  EXPECT_EQ(ReadBytes(dir_ / "plain"), "a regular file");
}

// Fills the log file with LogMessage's lines one by one, each written by the
// GUI thread once events are processed.
class LogMessageTest : public GlobalsTest {
 protected:
  void SetUp() override {
    // The base class must run first: it saves g_AutoLog, and after the next line it would save the
    // value set here instead of the original.
    GlobalsTest::SetUp();
    g_AutoLog = true;
    StopClockAt(2024, 6, 1, 10, 0, 0, 0);
  }

  // Waits until the file holds `lines` lines.
  ::testing::AssertionResult WaitForLines(const std::string& file, size_t lines) {
    // Counting line ends rather than testing for a non-empty file means that a line without its
    // ending does not count yet. The wait processes events, which is what lets the GUI thread
    // write.
    if (ProcessEventsUntil([&] { return CountOf(ReadBytes(file), "\r\n") >= lines; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "log has \"" << ReadBytes(file) << "\"";
  }

  // Must match the moment set in SetUp, since the expected lines are built from it.
  static constexpr const char* kStamp = "2024-06-01 10:00:00.000 : ";
};

TEST_F(LogMessageTest, NothingWhileOff) {
  g_AutoLog = false;
  LogMessage("quiet", 1);
  LogMessage("quiet", 3, "unit.cpp", 12, dir_ / "named.log");
  // An absence has no condition to wait for, so this one stays false and events run until the
  // limit is used up, giving a line queued by mistake the time to appear.
  ProcessEventsUntil([] { return false; }, 200);
  EXPECT_FALSE(FileExists(g_LogFile));
  EXPECT_FALSE(FileExists(dir_ / "named.log"));
}

TEST_F(LogMessageTest, LevelsAndSourceForms) {
  struct Case {
    uint8_t level;
    std::string src;
    int line;
    std::string expected;  // %d stands for the thread
  };
  // Levels 0 to 4 have words of their own, and the higher ones tried, up to the uint8_t maximum of
  // 255, fall back to INFO. The source is printed only with both a name and a non-zero line, so -1
  // still counts as a line.
  const std::vector<Case> cases = {
      {0, "", 0, "Debug <%d> msg"},
      {1, "", 0, "INFO <%d> msg"},
      {2, "", 0, "WARNING <%d> msg"},
      {3, "", 0, "ERROR <%d> msg"},
      {4, "", 0, "FATAL <%d> msg"},
      {5, "", 0, "INFO <%d> msg"},
      {7, "", 0, "INFO <%d> msg"},
      {255, "", 0, "INFO <%d> msg"},
      {3, "unit.cpp", 42, "ERROR [unit.cpp:42]<%d> msg"},
      {0, "a.cpp", -1, "Debug [a.cpp:-1]<%d> msg"},
      {2, "unit.cpp", 0, "WARNING <%d> msg"},  // no line: no source
      {2, "", 42, "WARNING <%d> msg"},         // no source: no line
  };
  const std::string tid = std::to_string(ThreadId());
  std::string expectedFile;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.expected);
    LogMessage("msg", c.level, c.src, c.line);
    // The file grows over the cases, so case i waits for i + 1 lines. Going on without the line
    // would put all later comparisons out of step.
    ASSERT_TRUE(WaitForLines(g_LogFile, i + 1));
    std::string text = c.expected;
    // Replaces the two characters of "%d": for thread 1234, "ERROR [unit.cpp:42]<%d> msg" becomes
    // "ERROR [unit.cpp:42]<1234> msg".
    text.replace(text.find("%d"), 2, tid);
    expectedFile += kStamp + text + "\r\n";
    EXPECT_EQ(ReadBytes(g_LogFile), expectedFile);
  }
}

TEST_F(LogMessageTest, WritesToNamedFile) {
  const std::string file = dir_ / "logs/named.log";
  LogMessage("中文", 1, "", 0, file);
  ASSERT_TRUE(WaitForLines(file, 1));
  EXPECT_EQ(ReadBytes(file), kStamp + std::string("INFO <") + std::to_string(ThreadId()) + "> 中文\r\n");
  // A named file is used instead of the default log, not in addition to it.
  EXPECT_FALSE(FileExists(g_LogFile));
}

// Records which thread asks for the time, i.e. which thread writes the line.
class RecordingClock : public TClock {
 public:
  explicit RecordingClock(TDateTime now) : now_(now) {}
  TDateTime Now() const override {
    // Now() is const in the interface, hence the mutable member. It is atomic because the asking
    // thread may differ from the one that calls Caller().
    caller_ = ThreadId();
    return now_;
  }
  int Caller() const { return caller_; }

 private:
  TDateTime now_;
  mutable std::atomic<int> caller_{0};
};

TEST_F(LogMessageTest, NamesCallingThreadAndWritesOnGuiThread) {
  const RecordingClock clock(EncodeDate(2024, 6, 1) + EncodeTime(10, 0, 0, 0));
  // Takes the place of the fixture's clock but shows the same moment, so kStamp stays valid.
  InstallClock(&clock);
  const int guiThread = ThreadId();
  int worker = 0;
  std::thread caller([&] {
    worker = ThreadId();
    LogMessage("from worker", 2, "w.cpp", 7);
  });
  // No events are processed during the join, so it returns only because LogMessage does not wait
  // for the GUI thread. It also orders the write to worker before the reads below, which is why a
  // plain int is enough.
  caller.join();
  ASSERT_NE(worker, 0);
  ASSERT_NE(worker, guiThread);
  ASSERT_TRUE(WaitForLines(g_LogFile, 1));
  EXPECT_EQ(ReadBytes(g_LogFile), kStamp + std::string("WARNING [w.cpp:7]<") + std::to_string(worker) +
                                      "> from worker\r\n");
  EXPECT_EQ(clock.Caller(), guiThread);
  // The clock is a local object and is gone before TearDown runs, so it is withdrawn here.
  InstallClock(nullptr);
}

TEST(CreateEmptyFileTest, CreatesNewFile) {
  TempDir dir;
  const std::string file = dir / "new.dat";
  CreateEmptyFile(file);
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(ReadBytes(file), "");
}

TEST(CreateEmptyFileTest, RaisesForExistingFileOrMissingFolder) {
  TempDir dir;
  WriteBytes(dir / "old.dat", "content");
  struct Case {
    std::string file;
    int error;
  };
  // EEXIST shows that an existing file is refused rather than truncated, and ENOENT that a missing
  // folder is not created, unlike with WriteLog.
  const std::vector<Case> cases = {
      {dir / "old.dat", EEXIST},
      {dir / "missing/new.dat", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    try {
      CreateEmptyFile(c.file);
      // ADD_FAILURE rather than FAIL, so the remaining cases still run.
      ADD_FAILURE() << "no exception";
    } catch (const EOSError& e) {
      EXPECT_EQ(e.ErrorCode, c.error);
    }
  }
  EXPECT_EQ(ReadBytes(dir / "old.dat"), "content");
  EXPECT_FALSE(DirectoryExists(dir / "missing"));
}

void WriteRegValue(win::HKEY root, const std::string& key, const std::string& name, const std::string& value) {
  win::TRegistry reg;
  // Set before OpenKey, which looks the key up below this root. The true passed there creates the
  // key if it is missing.
  reg.RootKey = root;
  ASSERT_TRUE(reg.OpenKey(key, true));
  ASSERT_TRUE(reg.WriteString(name, value));
}

TEST(ReadRegStringTest, EmptyKeyAndNameGiveEmpty) {
  // A value really exists under the empty key and name, so the empty result shows that this pair
  // is turned away and not looked up.
  WriteRegValue(win::HKEY_CURRENT_USER, "", "", "root default");
  EXPECT_EQ(ReadRegString("", "", 1), "");
}

TEST(ReadRegStringTest, RootSelectsHive) {
  const std::string key = "Software\\Vellora\\RootTest";
  WriteRegValue(win::HKEY_CURRENT_USER, key, "Where", "user");
  WriteRegValue(win::HKEY_LOCAL_MACHINE, key, "Where", "machine");
  // The same key and name hold different texts in the two hives, so the result tells which was
  // read: 2 selects the machine, and the other numbers tried, even 0 and -1, the user.
  for (const auto& [root, expected] : std::vector<std::pair<int, std::string>>{
           {1, "user"}, {2, "machine"}, {0, "user"}, {3, "user"}, {7, "user"}, {-1, "user"}}) {
    SCOPED_TRACE("Root " + std::to_string(root));
    EXPECT_EQ(ReadRegString(key, "Where", root), expected);
  }
}

TEST(ReadRegStringTest, ReadsBackWrittenValue) {
  const std::string key = "Software\\Vellora\\ValueTest";
  WriteRegValue(win::HKEY_CURRENT_USER, key, "Name", "中文值");
  EXPECT_EQ(ReadRegString(key, "Name", 1), "中文值");
  // Value names match without regard to case.
  EXPECT_EQ(ReadRegString(key, "NAME", 1), "中文值");
  EXPECT_EQ(ReadRegString(key, "Other", 1), "");
}

TEST(ReadRegStringTest, MissingUserKeyIsCreated) {
  const std::string key = "Software\\Vellora\\Created\\Deep";
  win::TRegistry reg;
  // The lookup itself creates the key, together with the folder above it, so the test means
  // something only if the key is absent at the start.
  ASSERT_FALSE(reg.KeyExists(key));
  EXPECT_EQ(ReadRegString(key, "Name", 1), "");
  EXPECT_TRUE(reg.KeyExists(key));
}

TEST(ReadRegStringTest, MissingKeyUnderOtherRootIsCreatedForUser) {
  const std::string key = "Software\\Vellora\\CreatedAny";
  win::TRegistry reg;
  ASSERT_FALSE(reg.KeyExists(key));
  // Root 5 falls back to the user hive, so the key appears there and the machine hive stays
  // untouched.
  EXPECT_EQ(ReadRegString(key, "Name", 5), "");
  EXPECT_TRUE(reg.KeyExists(key));
  win::TRegistry machine;
  machine.RootKey = win::HKEY_LOCAL_MACHINE;
  EXPECT_FALSE(machine.KeyExists(key));
}

// A /proc stand-in with the given IPv4 route table.
class InternetTest : public ::testing::Test {
 protected:
  // The override names a folder inside dir_, so it is withdrawn before dir_ is destroyed.
  void TearDown() override { win::SetProcRoot(""); }

  void UseRoutes(const std::string& routes) {
    // Mirrors /proc/net/route below the substitute root. The table is in place before SetProcRoot
    // makes it visible.
    ASSERT_TRUE(ForceDirectories(dir_ / "net"));
    WriteBytes(dir_ / "net/route", routes);
    win::SetProcRoot(dir_.Path());
  }

  TempDir dir_;
};

const char* const kRouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST_F(InternetTest, ConnectedWithDefaultRoute) {
  // The first row is the default route, with destination and mask both zero. Addresses are
  // hexadecimal with their bytes reversed, so mask 00FFFFFF in the second row means a 24-bit
  // network.
  UseRoutes(std::string(kRouteHeader) +
            "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
            "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n");
  EXPECT_TRUE(IsInternetConnected());
}

TEST_F(InternetTest, NotConnectedWithoutDefaultRoute) {
  // A local route through an interface that is up does not count as a connection.
  UseRoutes(std::string(kRouteHeader) + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n");
  EXPECT_FALSE(IsInternetConnected());
}

TEST_F(InternetTest, NotConnectedWithEmptyTable) {
  // With the heading alone, this also shows that the heading row is not taken for a route.
  UseRoutes(kRouteHeader);
  EXPECT_FALSE(IsInternetConnected());
}

// The update check against a local site, with its own program folder and
// registry key.
class CheckNewVersionTest : public InternetTest {
 protected:
  void SetUp() override {
    // g_MakerSiteURL is saved here but set for each case, because its value comes from the peer
    // started there.
    saved_ = {g_AppPath, g_CheckUpdateExe, g_MakerSiteURL};
    g_AppPath = app_.Path();
    g_CheckUpdateExe = app_ / "CheckUpdate.exe";
  }
  void TearDown() override {
    g_AppPath = saved_[0];
    g_CheckUpdateExe = saved_[1];
    g_MakerSiteURL = saved_[2];
    InternetTest::TearDown();
  }

  void Connect(bool connected) {
    UseRoutes(std::string(kRouteHeader) + (connected ? "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                                     : ""));
  }
  void SetInstalledVersion(const std::optional<std::string>& version) {
    win::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    if (version) {
      ASSERT_TRUE(reg.WriteString("Version", *version));
    } else {
      // The registry keeps its values between cases, so "nothing installed" has to remove the
      // version written by the case before it.
      reg.DeleteValue("Version");
    }
  }

  static constexpr const char* kKey = "\\Software\\Vellora\\UpdateTest";
  TempDir app_;

 private:
  std::vector<std::string> saved_;
};

TEST_F(CheckNewVersionTest, Codes) {
  struct Case {
    const char* name;
    bool connected, updater;
    std::optional<std::string> installed;
    std::optional<std::string> updateInfo;  // nullopt: the site has none (404)
    std::string expected;
  };
  // The checks are made in the order of the codes: the first case has an updater and a newer
  // version on the site, yet gives "1". Versions compare as text: "2.10" and "2.9" first differ at
  // the third character, where '1' is below '9'.
  const std::vector<Case> cases = {
      {"not connected", false, true, "1.0", "[Software]\r\nVer=2.0\r\n", "1"},
      {"no updater", true, false, "1.0", "[Software]\r\nVer=2.0\r\n", "2"},
      {"same version", true, true, "2.0", "[Software]\r\nVer=2.0\r\n", "3"},
      {"character order: 2.10 is not above 2.9", true, true, "2.9", "[Software]\r\nVer=2.10\r\n", "3"},
      {"character order: 2.9 is above 2.10", true, true, "2.10", "[Software]\r\nVer=2.9\r\n", "4"},
      {"newer", true, true, "4.0", "[software]\r\nver=4.1\r\n", "4"},
      {"nothing installed", true, true, std::nullopt, "[Software]\r\nVer=1.0\r\n", "4"},
      {"no update information", true, true, "1.0", std::nullopt, "3"},
      {"none of either", true, true, std::nullopt, std::nullopt, "3"},
      {"no [Software] section", true, true, "1.0", "[Other]\r\nVer=9.0\r\n", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connect(c.connected);
    if (c.updater) {
      WriteBytes(g_CheckUpdateExe, "updater");
    } else {
      DeleteFile(g_CheckUpdateExe);
    }
    SetInstalledVersion(c.installed);
    // A new peer for each case starts with no requests, so the count below belongs to this case
    // alone.
    THttpPeer site;
    if (c.updateInfo) site.Page("/download/vellora/Tandrel/UpdateInfo.ini", *c.updateInfo);
    site.Start();
    g_MakerSiteURL = site.Url("");

    EXPECT_EQ(CheckNewVersion("Tandrel", kKey), c.expected);
    // Codes 1 and 2 are decided without asking the site; the others take exactly one request.
    EXPECT_EQ(site.Requests().size(), c.expected == "1" || c.expected == "2" ? 0u : 1u);
    // Whatever the outcome, no update information may stay behind in the program folder.
    EXPECT_FALSE(FileExists(app_ / "UpdateInfo.ini"));
  }
}

}  // namespace
