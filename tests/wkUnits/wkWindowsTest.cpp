#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/rtl/SysUtils.h"
#include "platform/win/SystemRoots.h"
#include "tests/RecordingLoginManager.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkWindows.h"

namespace {

class ShutdownTest : public testing::Test {
 protected:
  void SetUp() override { win::InstallLoginManager(&manager); }
  void TearDown() override { win::InstallLoginManager(nullptr); }
  TRecordingLoginManager manager;
};

TEST_F(ShutdownTest, ModesAskForLogOffPowerOffRestartOrSuspend) {
  struct Case {
    int mode;
    const char* call;
  };
  const std::vector<Case> cases = {{0, "TerminateSession"}, {1, "PowerOff"}, {2, "Reboot"}, {3, "Suspend"}};
  for (const Case& c : cases) {
    for (bool force : {true, false}) {
      SCOPED_TRACE(std::to_string(c.mode) + (force ? " forced" : ""));
      manager.Calls.clear();
      EXPECT_TRUE(ShutdownWindows(c.mode, force));
      EXPECT_EQ(manager.Calls, std::vector<std::string>{c.call});
    }
  }
  manager.Accept = false;
  EXPECT_FALSE(ShutdownWindows(1, true));
}

TEST_F(ShutdownTest, ForceDecidesWhetherAnApplicationsBlockStopsIt) {
  manager.Blocked = "shutdown:sleep";
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    manager.Calls.clear();
    EXPECT_FALSE(ShutdownWindows(mode, false));
    EXPECT_TRUE(manager.Calls.empty());
    EXPECT_TRUE(ShutdownWindows(mode, true));
    EXPECT_EQ(manager.Calls.size(), 1u);
  }
}

TEST(PrivilegeTest, OnlyTheShutdownPrivilegeHasACounterpart) {
  EXPECT_TRUE(EnablePrivilege("SeShutdownPrivilege", true));
  EXPECT_TRUE(EnablePrivilege("seshutdownprivilege", false));
  EXPECT_FALSE(EnablePrivilege("SeDebugPrivilege", true));
  EXPECT_FALSE(EnablePrivilege("", true));
}

// The test process's number in seven digits: names made with it are all of
// one length, so that no test's name is another's cut short.
std::string OwnNumber() {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%07d", static_cast<int>(::getpid()));
  return digits;
}

// A copy of sleep under a name that no other process has.
class KillTest : public testing::Test {
 protected:
  void SetUp() override {
    name = "TandrelProbe" + OwnNumber();
    program = dir.Path() + name;
    std::filesystem::copy_file("/bin/sleep", program);
  }
  void TearDown() override {
    for (pid_t pid : children) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // posix_spawn returns once the child has left this program, but the kernel
  // gives it the new command name (the first 15 bytes of the file's name, a
  // script's own for a script) a moment later: wait for that name.
  pid_t Start(const std::string& path) {
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("30"), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
    children.push_back(pid);
    const std::string comm = "/proc/" + std::to_string(pid) + "/comm";
    const std::string command = std::filesystem::path(path).filename().string().substr(0, 15) + "\n";
    EXPECT_TRUE(ProcessEventsUntil([&] { return ReadBytes(comm) == command; })) << path << " did not start";
    return pid;
  }

  // True when the child ended by SIGKILL within five seconds.
  bool Killed(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        std::erase(children, pid);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      }
      ::usleep(10000);
    }
    return false;
  }

  TempDir dir;
  std::string name, program;
  std::vector<pid_t> children;
};

TEST_F(KillTest, ProcessesOfTheNameAreEndedWhateverTheCase) {
  const pid_t first = Start(program), second = Start(program);
  EXPECT_TRUE(KillProcessByName(UpperCase(name)));
  EXPECT_TRUE(Killed(first));
  EXPECT_TRUE(Killed(second));
}

TEST_F(KillTest, TheWholePathAlsoNamesIt) {
  const pid_t child = Start(program);
  EXPECT_TRUE(KillProcessByName(LowerCase(program)));
  EXPECT_TRUE(Killed(child));
}

TEST_F(KillTest, AScriptIsFoundByItsOwnName) {
  // The executable is the shell; the command name is the script's own.
  const std::string script = "tp" + OwnNumber(), fifo = dir / "wait";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteBytes(dir / script, "#!/bin/sh\nread line < '" + fifo + "'\n");
  std::filesystem::permissions(dir / script, std::filesystem::perms::owner_all);
  const pid_t child = Start(dir / script);
  EXPECT_TRUE(KillProcessByName(UpperCase(script)));
  EXPECT_TRUE(Killed(child));
}

// The signal goes to the process whose entry was read, never to whatever
// holds its number: here an entry of a fixture table names a live child.
TEST_F(KillTest, AnEntryThatIsNotTheProcessItselfEndsNothing) {
  const pid_t child = Start(program);
  TempDir table;
  const std::string entry = table / std::to_string(child);
  std::filesystem::create_directories(entry);
  WriteBytes(entry + "/comm", "tp" + OwnNumber() + "\n");
  std::filesystem::create_symlink(program, entry + "/exe");
  win::SetProcRoot(table.Path());
  const bool killed = KillProcessByName("tp" + OwnNumber()) || KillProcessByName(name);
  win::SetProcRoot("");
  EXPECT_FALSE(killed);
  EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << "still running";
}

TEST_F(KillTest, ANameNoProcessHasEndsNothing) {
  const pid_t child = Start(program);
  EXPECT_FALSE(KillProcessByName(name + "X"));
  EXPECT_FALSE(KillProcessByName(name.substr(0, name.size() - 1)));
  EXPECT_FALSE(KillProcessByName(""));
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "still running";
}

}  // namespace
