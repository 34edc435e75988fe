#include "tests/TestDesktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/vcl/Threads.h"

extern char** environ;

namespace {

constexpr int kStartTimeoutMs = 10000;

// Starts program with args, where "{fd}" stands for a pipe on which it
// writes one line when it is ready (Xvfb's display number, the bus
// address); line gets that line. -1 when it did not start or say so.
pid_t StartAndReadLine(std::vector<std::string> args, std::string& line) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  const int childFd = 3;
  for (std::string& arg : args) {
    const size_t at = arg.find("{fd}");
    if (at != std::string::npos) arg.replace(at, 4, std::to_string(childFd));
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], childFd);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);

  line.clear();
  char c;
  pollfd wait{pipeFds[0], POLLIN, 0};
  while (pid > 0 && poll(&wait, 1, kStartTimeoutMs) == 1 && read(pipeFds[0], &c, 1) == 1 && c != '\n') line += c;
  close(pipeFds[0]);
  if (pid > 0 && line.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  return pid;
}

// A bus like the session's, that starts no service on demand: the tests'
// fakes are the only services on it.
std::string WriteBusConfig() {
  const std::string folder = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "/tmp";
  const std::string file = folder + "/test-bus.conf";
  std::ofstream(file) << "<busconfig><type>session</type><listen>unix:dir=" << folder << "</listen>"
                      << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                      << "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
  return file;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace

TTestDesktop::TTestDesktop() {
  std::string display, address;
  xvfb_ = StartAndReadLine({"Xvfb", "-displayfd", "{fd}", "-nolisten", "tcp", "-screen", "0", "640x480x24"}, display);
  bus_ = StartAndReadLine(
      {"dbus-daemon", "--config-file=" + WriteBusConfig(), "--nofork", "--nopidfile", "--print-address={fd}"}, address);
  if (!Started()) {
    std::fprintf(stderr, "TTestDesktop: Xvfb or dbus-daemon did not start\n");
    return;
  }
  setenv("DISPLAY", (":" + display).c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  // No OpenGL, for the test program and every program it starts: the GL
  // driver is unloaded at exit with allocations that the leak checker can
  // neither name nor suppress, and no test draws with GL.
  setenv("QT_XCB_GL_INTEGRATION", "none", 1);
  // One bus stands for both: tests own the system's names on it too.
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
}

TTestDesktop::~TTestDesktop() {
  Stop(bus_);
  Stop(xvfb_);
}

bool RunTool(const QString& Program, const QStringList& Args, std::string* Output) {
  QProcess process;
  process.start(Program, Args);
  if (!vcl::WaitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(10))) {
    process.kill();
    process.waitForFinished();
    return false;
  }
  if (Output) *Output = process.readAllStandardOutput().toStdString();
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool Xdo(const QStringList& Args) { return RunTool(QStringLiteral("xdotool"), Args); }

bool WaitForWindowManager() {
  return vcl::WaitUntil(
      [] {
        std::string out;
        return RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                       &out) &&
               out.find("window id") != std::string::npos;
      },
      std::chrono::seconds(10));
}
