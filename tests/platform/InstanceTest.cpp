/*
 * Tests how instances of the program find and talk to each other: a private folder, named mutexes,
 * and a message channel over a Unix socket in that folder. A sender connects to the socket named
 * after the window class, sends one request and blocks until the receiver's handler has run. The
 * receiver works from the event loop of the test's own thread, so tests send from a worker thread,
 * a child process or a raw socket while ProcessEventsUntil keeps that loop turning. Forked
 * children leave through _exit, so they never run the parent's cleanup.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Instance.h"
#include "tests/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// Names of this test and process only, so that no two tests meet.
std::string UniqueName(const std::string& what) {
  // The test's name keeps tests apart and the process id keeps parallel runs apart, which matters
  // because the names become files in a folder that all processes of the user share.
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return std::string("T") + info->name() + "-" + what + "-" + std::to_string(::getpid());
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  // Uses lstat, so a symlink is described itself and not its target. A path that does not exist
  // gives 0, which callers use as the sign of absence.
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Sets XDG_RUNTIME_DIR for one scope.
class ScopedRuntimeDir {
 public:
  // The variable must already be set when this is built, since a std::string cannot be made from a
  // null pointer.
  explicit ScopedRuntimeDir(const std::string& dir) : old_(std::getenv("XDG_RUNTIME_DIR")) {
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
  ~ScopedRuntimeDir() { ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1); }

 private:
  std::string old_;
};

// Waits for one byte on a pipe.
bool WaitByte(int fd, int timeoutMs, char* got = nullptr) {
  pollfd pfd{fd, POLLIN, 0};
  char c = 0;
  // False covers a timeout, an error and a writer that closed without sending: in that last case
  // poll reports the pipe as ready but read returns 0.
  if (::poll(&pfd, 1, timeoutMs) != 1 || ::read(fd, &c, 1) != 1) return false;
  if (got) *got = c;
  return true;
}

// ---------------------------------------------------------------- folder

TEST(InstanceFolderTest, IsOwnerOnlyUnderTheRuntimeFolder) {
  const std::string expected = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/tandrel";
  EXPECT_EQ(win::InstanceFolder(), expected);
  EXPECT_EQ(ModeOf(expected), 0700u);
  // Each mode gives the group or others some right. The folder already exists here, so it is the
  // lookup of an existing folder that must tighten it.
  for (mode_t loose : {0755, 0770, 0777, 0701}) {
    SCOPED_TRACE(loose);
    ASSERT_EQ(::chmod(expected.c_str(), loose), 0);
    EXPECT_EQ(win::InstanceFolder(), expected);
    EXPECT_EQ(ModeOf(expected), 0700u) << "group and other rights are taken away";
  }
}

// An untrusted runtime folder is passed over for the next candidate, which
// every instance of the user then agrees on.
TEST(InstanceFolderTest, PassesOverAFolderItCannotTrust) {
  struct Case {
    std::string name;
    std::function<bool(const std::string& root)> prepare;  // false: cannot be set up here
  };
  const std::vector<Case> cases = {
      {"symlink to a folder of ours",
       [](const std::string& root) {
         // The chmod follows because the umask may have taken bits from mkdir's mode, and the
         // check at the end of the test expects exactly 0755.
         return ::mkdir((root + "elsewhere").c_str(), 0755) == 0 && ::chmod((root + "elsewhere").c_str(), 0755) == 0 &&
                ::symlink((root + "elsewhere").c_str(), (root + "tandrel").c_str()) == 0;
       }},
      {"dangling symlink",
       [](const std::string& root) { return ::symlink((root + "nowhere").c_str(), (root + "tandrel").c_str()) == 0; }},
      {"plain file", [](const std::string& root) {
         WriteBytes(root + "tandrel", "x");
         return true;
       }},
      {"folder of another user",
       [](const std::string& root) {
         // Giving a folder to another user needs root, so for an ordinary user this returns false
         // and the case is reported as skipped.
         return ::getuid() == 0 && ::mkdir((root + "tandrel").c_str(), 0700) == 0 &&
                ::chown((root + "tandrel").c_str(), 65534, 65534) == 0;
       }},
      {"runtime folder missing", [](const std::string& root) { return ::rmdir(root.c_str()) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    // Declared after the folder and so destroyed before it: the variable is restored before the
    // temporary folder goes away.
    ScopedRuntimeDir env(root.Path());
    if (!c.prepare(root.Path())) {
      std::cout << "[ SKIPPED  ] " << c.name << ": cannot be set up by this user\n";
      continue;
    }
    const std::string chosen = win::InstanceFolder();
    ASSERT_FALSE(chosen.empty());
    // rfind with start 0 tests for a prefix; a result of 0 would mean that the chosen folder lies
    // below the rejected root.
    EXPECT_NE(chosen.rfind(root.Path(), 0), 0u) << chosen << " lies in the untrusted folder";
    struct stat st;
    ASSERT_EQ(::lstat(chosen.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Asking twice must give the same folder, because sender and receiver each work it out for
    // themselves and would otherwise miss each other.
    EXPECT_EQ(win::InstanceFolder(), chosen);
    // Nothing is made or tightened through a symlink.
    EXPECT_EQ(ModeOf(root.Path() + "elsewhere"), c.name == "symlink to a folder of ours" ? 0755u : 0u);
    EXPECT_EQ(ModeOf(root.Path() + "nowhere"), 0u);
  }
}

// ---------------------------------------------------------------- mutexes

TEST(InstanceMutexTest, LivesWhileAHandleOfThisProcessIsOpen) {
  const std::string name = UniqueName("app");
  EXPECT_EQ(win::OpenMutex(name), nullptr) << "not created yet";

  // Each flag starts with the opposite of the expected answer, so a call that leaves it untouched
  // fails the check.
  bool alreadyExists = true;
  win::MutexHandle first = win::CreateMutex(name, alreadyExists);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(alreadyExists);

  win::MutexHandle second = win::CreateMutex(name, alreadyExists);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(alreadyExists);
  win::MutexHandle opened = win::OpenMutex(name);
  EXPECT_NE(opened, nullptr);

  bool otherExists = true;
  win::MutexHandle other = win::CreateMutex(UniqueName("other"), otherExists);
  EXPECT_FALSE(otherExists) << "names are independent";

  // The handles are dropped one by one to show that creating and opening count alike: the mutex
  // lasts until the last of the three is gone.
  first.reset();
  EXPECT_NE(win::OpenMutex(name), nullptr) << "the second handle keeps it";
  second.reset();
  EXPECT_NE(win::OpenMutex(name), nullptr) << "the opened handle keeps it";
  opened.reset();
  EXPECT_EQ(win::OpenMutex(name), nullptr) << "all handles are gone";

  win::MutexHandle again = win::CreateMutex(name, alreadyExists);
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(alreadyExists);
}

TEST(InstanceMutexTest, HeldByAnotherProcessUntilItEnds) {
  struct Case {
    std::string name;
    bool killed;  // the holder crashes instead of ending normally
  };
  for (const Case& c : std::vector<Case>{{"holder exits", false}, {"holder is killed", true}}) {
    SCOPED_TRACE(c.name);
    const std::string name = UniqueName(c.killed ? "killed" : "exits");
    // The child reports over "ready" once it has tried to take the mutex. It then stays alive
    // until the parent closes its end of "release", so the parent decides when the holder ends.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      // The child has just closed its own copy of the write end of "release". With that copy open,
      // its read below would never see the end of the pipe.
      bool exists = true;
      win::MutexHandle held = win::CreateMutex(name, exists);
      // 'n' means no handle, 'e' that the mutex already existed, 'h' that the child created it and
      // holds it. The parent goes on only with 'h'.
      const char report = !held ? 'n' : exists ? 'e' : 'h';
      if (::write(ready[1], &report, 1) != 1) ::_exit(2);
      char c = 0;
      // Blocks until the parent closes the pipe or kills the child; a read interrupted by a signal
      // is started again.
      while (::read(release[0], &c, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char report = 0;
    const bool reported = WaitByte(ready[0], 5000, &report);
    ::close(ready[0]);

    bool alreadyExists = false;
    // Taken while the child is still alive, but checked only after it has been waited for, so that
    // a failed assertion cannot leave a blocked child behind.
    win::MutexHandle mine = reported ? win::CreateMutex(name, alreadyExists) : nullptr;
    win::MutexHandle opened = reported ? win::OpenMutex(name) : nullptr;
    // The kill has to come before "release" is closed, or the child might see the closed pipe
    // first and end normally.
    if (c.killed) ::kill(child, SIGKILL);
    ::close(release[1]);
    int status = 0;
    // Once waitpid returns, the child has ended and the system has closed its files, so the
    // lookups below do not race with its exit.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(reported);
    ASSERT_EQ(report, 'h') << "the child must hold the mutex";
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(alreadyExists);
    EXPECT_NE(opened, nullptr);

    // Our handles hold nothing: with the holder gone the mutex is gone.
    EXPECT_EQ(win::OpenMutex(name), nullptr);
    // With the old holder gone, this call makes a new mutex that this process really holds,
    // although "mine" and "opened" are still around.
    win::MutexHandle holder = win::CreateMutex(name, alreadyExists);
    ASSERT_NE(holder, nullptr);
    EXPECT_FALSE(alreadyExists);
    EXPECT_NE(win::OpenMutex(name), nullptr);
  }
}

// ---------------------------------------------------------------- copy data

struct Received {
  // What one handler call was given. The bytes are copied, so the record does not depend on the
  // message's buffer after the handler returns, and hadData tells a null pointer from an empty
  // payload.
  int32_t dwData = 0;
  uint32_t cbData = 0;
  bool hadData = false;
  std::string bytes;
  QThread* thread = nullptr;
};

// A receiver whose handler records every message it is given.
class InstanceCopyDataTest : public testing::Test {
 protected:
  void SetUp() override {
    className = UniqueName("class");
    // The title is read through a function, so a test can rename the window while the receiver is
    // listening.
    receiver = std::make_unique<win::TCopyDataReceiver>(
        className, [this] { return title; },
        [this](const win::TCopyDataStruct& msg) {
          Received r;
          r.dwData = msg.dwData;
          r.cbData = msg.cbData;
          r.hadData = msg.lpData != nullptr;
          if (msg.lpData) r.bytes.assign(msg.lpData, msg.cbData);
          r.thread = QThread::currentThread();
          received.push_back(r);
          // Runs after the message is recorded but before the handler returns, that is, while the
          // sender must still be waiting. Tests use it to look at the sender or to let it vanish
          // at that moment.
          if (duringHandler) duringHandler();
        });
    ASSERT_TRUE(receiver->IsListening());
  }

  // Sends from a worker thread while the GUI thread serves the receiver.
  bool SendFromThread(const std::string& windowName, const win::TCopyDataStruct& data) {
    // The sender blocks until the handler has run on the GUI thread. Sent from that thread itself,
    // it would stop the very event loop that has to answer it.
    auto result = std::async(std::launch::async, [&] { return win::SendCopyDataMessage(className, windowName, data); });
    // A future from std::async waits for its thread when it is destroyed, so even after a failure
    // this function does not return before the sender does, and the references the thread uses
    // stay valid.
    const bool done = ProcessEventsUntil([&] { return result.wait_for(0ms) == std::future_status::ready; });
    EXPECT_TRUE(done) << "the sender did not return";
    return done && result.get();
  }

  std::string SocketPath() const { return win::InstanceFolder() + "/" + className; }

  std::string className;
  std::string title = "Tandrel 4.1";
  std::vector<Received> received;
  std::function<void()> duringHandler;
  // Declared last so that it is destroyed first: its callbacks use title, received and
  // duringHandler, which must still exist until it is gone.
  std::unique_ptr<win::TCopyDataReceiver> receiver;
};

win::TCopyDataStruct TextMessage(int32_t dwData, const std::string& text) {
  win::TCopyDataStruct data;
  data.dwData = dwData;
  // The terminating zero is counted: "hello" is sent as 6 bytes. lpData points into the caller's
  // string, so that string must live until the send returns; a temporary made within the same call
  // expression does.
  data.cbData = static_cast<uint32_t>(text.size() + 1);
  data.lpData = text.c_str();
  return data;
}

TEST_F(InstanceCopyDataTest, ThreadSenderWaitsForTheHandlerOnTheGuiThread) {
  const std::string text = "Active Tandrel 中文";
  std::promise<void> returned;
  std::future<void> senderReturned = returned.get_future();
  // Starts as true so that the check below also fails if the handler never ran.
  bool returnedDuringHandler = true;
  duringHandler = [&] {
    // Gives an early reply the time to reach the sender.
    returnedDuringHandler = senderReturned.wait_for(50ms) == std::future_status::ready;
  };
  std::atomic<bool> result{false};
  std::thread sender([&] {
    result = win::SendCopyDataMessage(className, "", TextMessage(7, text));
    returned.set_value();
  });
  const bool done = ProcessEventsUntil([&] { return senderReturned.wait_for(0ms) == std::future_status::ready; });
  // Joined before any fatal check, because leaving the test with a joinable std::thread would end
  // the whole process.
  sender.join();
  ASSERT_TRUE(done);
  EXPECT_TRUE(result);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_FALSE(returnedDuringHandler) << "the sender returned before the handler had run";
  EXPECT_EQ(received[0].thread, QApplication::instance()->thread());
  EXPECT_EQ(received[0].dwData, 7);
  EXPECT_EQ(received[0].cbData, text.size() + 1);
  EXPECT_EQ(received[0].bytes, text + std::string(1, '\0'));
}

TEST_F(InstanceCopyDataTest, ChildProcessSenderWaitsForTheHandler) {
  const std::string text = "C:\\Notes\\今天.txt";
  int done[2];
  ASSERT_EQ(::pipe(done), 0);
  bool returnedDuringHandler = true;
  duringHandler = [&] {
    pollfd pfd{done[0], POLLIN, 0};
    // The pipe becomes ready when the child writes its result and also when it exits, so any sign
    // of an early return within 50 ms counts.
    returnedDuringHandler = ::poll(&pfd, 1, 50) != 0;
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(done[0]);
    // Sends from the copied process and then leaves by _exit. A normal exit could run the
    // destructor of the copied receiver, and with it the removal of the socket file the parent is
    // listening on.
    const char sent = win::SendCopyDataMessage(className, "", TextMessage(1, text)) ? 'y' : 'n';
    ::_exit(::write(done[1], &sent, 1) == 1 ? 0 : 2);
  }
  ::close(done[1]);
  int status = 0;
  bool exited = false;
  const bool finished = ProcessEventsUntil([&] {
    // Polls without blocking, because the child is waiting for an answer that this thread's event
    // loop must give. Once the child is reaped it is not asked for again; a second waitpid would
    // fail.
    if (!exited && ::waitpid(child, &status, WNOHANG) == child) exited = true;
    return exited;
  });
  if (!finished) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  char sent = 0;
  // No waiting time is needed: the child has ended, so its byte is either in the pipe or will
  // never come.
  const bool reported = WaitByte(done[0], 0, &sent);
  ::close(done[0]);
  ASSERT_TRUE(finished) << "the child did not finish";
  ASSERT_TRUE(reported);
  EXPECT_EQ(sent, 'y');
  ASSERT_EQ(received.size(), 1u);
  EXPECT_FALSE(returnedDuringHandler) << "the sender returned before the handler had run";
  EXPECT_EQ(received[0].thread, QApplication::instance()->thread());
  EXPECT_EQ(received[0].dwData, 1);
  EXPECT_EQ(received[0].bytes, text + std::string(1, '\0'));
}

TEST_F(InstanceCopyDataTest, WindowNameMustMatchTheTitle) {
  struct Case {
    std::string title, windowName;
    bool handled;
  };
  // An empty name reaches the window whatever its title. Any other must equal the whole title as
  // it is at that moment: "Tandrel" does not match "Tandrel 4.1", and after a rename only the new
  // title does.
  const std::vector<Case> cases = {
      {"Tandrel 4.1", "", true},
      {"Tandrel 4.1", "Tandrel 4.1", true},
      {"Tandrel 4.1", "Tandrel", false},
      {"Tandrel 4.1", "Other Program", false},
      {"便签 4.1", "便签 4.1", true},
      {"Renamed", "Tandrel 4.1", false},
      {"Renamed", "Renamed", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("title '" + c.title + "', name '" + c.windowName + "'");
    title = c.title;
    received.clear();
    const bool result = SendFromThread(c.windowName, TextMessage(3, "hello"));
    EXPECT_EQ(received.size(), c.handled ? 1u : 0u);
    EXPECT_EQ(result, c.handled) << "the sender learns whether a window was reached";
  }
}

TEST_F(InstanceCopyDataTest, PayloadsArriveAsSent) {
  // The length is given because the zeros inside would otherwise end the string after its first
  // letter.
  std::string binary("a\0b\0\xFF\x81", 6);
  std::string large(1 << 20, 'x');
  // Writes the block number at the start of each 4096-byte block. One megabyte has 256 blocks, so
  // the marks 0 to 255 occur once each, and a lost, repeated or swapped block changes the payload.
  for (size_t i = 0; i < large.size(); i += 4096) large[i] = static_cast<char>(i / 4096);
  struct Case {
    std::string name;
    int32_t dwData;
    std::optional<std::string> bytes;  // none: no data at all
  };
  const std::vector<Case> cases = {
      {"no data", 0, std::nullopt},
      {"negative dwData", -5, std::string("x", 1)},
      {"embedded zeros", 2, binary},
      {"one megabyte", 9, large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    received.clear();
    win::TCopyDataStruct data;
    data.dwData = c.dwData;
    if (c.bytes) {
      data.cbData = static_cast<uint32_t>(c.bytes->size());
      data.lpData = c.bytes->data();
    }
    ASSERT_TRUE(SendFromThread("", data));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].dwData, c.dwData);
    EXPECT_EQ(received[0].cbData, c.bytes ? c.bytes->size() : 0u);
    EXPECT_EQ(received[0].hadData, c.bytes.has_value());
    // Compared inside EXPECT_TRUE so that a failure prints one short message and not a megabyte of
    // data.
    EXPECT_TRUE(received[0].bytes == c.bytes.value_or("")) << "payload differs";
  }
}

TEST_F(InstanceCopyDataTest, SeveralSendersAreEachHandledOnce) {
  constexpr int kSenders = 4;
  std::vector<std::future<bool>> results;
  std::vector<std::string> texts;
  // All texts exist before the first sender starts. The senders point into these strings, and a
  // later push_back could move them while they are being read.
  for (int i = 0; i < kSenders; ++i) texts.push_back("message " + std::to_string(i));
  for (int i = 0; i < kSenders; ++i)
    results.push_back(std::async(std::launch::async, [&, i] {
      return win::SendCopyDataMessage(className, "", TextMessage(i, texts[static_cast<size_t>(i)]));
    }));
  ASSERT_TRUE(ProcessEventsUntil([&] {
    for (auto& r : results)
      if (r.wait_for(0ms) != std::future_status::ready) return false;
    return true;
  }));
  for (auto& r : results) EXPECT_TRUE(r.get());
  ASSERT_EQ(received.size(), static_cast<size_t>(kSenders));
  std::vector<int> seen(kSenders, 0);
  for (const Received& r : received) {
    // The range is checked first because dwData, which carries the sender's number, is used as an
    // index right below.
    ASSERT_GE(r.dwData, 0);
    ASSERT_LT(r.dwData, kSenders);
    ++seen[static_cast<size_t>(r.dwData)];
    EXPECT_EQ(r.bytes, texts[static_cast<size_t>(r.dwData)] + std::string(1, '\0'));
  }
  // A total of four alone would also fit one sender handled twice and another lost; the count per
  // sender rules that out.
  EXPECT_EQ(seen, std::vector<int>(kSenders, 1));
}

TEST(InstanceChannelTest, FoundOnlyWhileAReceiverListens) {
  const std::string className = UniqueName("class");
  EXPECT_FALSE(win::FindWindow(className));
  EXPECT_FALSE(win::SendCopyDataMessage(className, "", TextMessage(0, "nobody")));
  int handled = 0;
  {
    // The receiver lives only in this block, so the checks after it see the channel once its
    // receiver has been destroyed.
    win::TCopyDataReceiver receiver(className, nullptr, [&](const win::TCopyDataStruct&) { ++handled; });
    ASSERT_TRUE(receiver.IsListening());
    EXPECT_TRUE(win::FindWindow(className));
    EXPECT_FALSE(win::FindWindow(UniqueName("other")));
    // A receiver without a title is reached only without a window name.
    auto named = std::async(std::launch::async,
                            [&] { return win::SendCopyDataMessage(className, "Tandrel", TextMessage(0, "x")); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return named.wait_for(0ms) == std::future_status::ready; }));
    EXPECT_FALSE(named.get());
    EXPECT_EQ(handled, 0);
  }
  EXPECT_FALSE(win::FindWindow(className));
  EXPECT_FALSE(win::SendCopyDataMessage(className, "", TextMessage(0, "gone")));
  EXPECT_EQ(handled, 0);
}

TEST(InstanceChannelTest, ReceiverReplacesALeftOverSocketFile) {
  struct Case {
    std::string name;
    bool asSocket;  // else a plain file
  };
  for (const Case& c : std::vector<Case>{{"socket of a crashed instance", true}, {"plain file", false}}) {
    SCOPED_TRACE(c.name);
    const std::string className = UniqueName(c.asSocket ? "socket" : "file");
    const std::string path = win::InstanceFolder() + "/" + className;
    if (c.asSocket) {
      // Binding creates the socket file and closing the descriptor does not remove it, which is
      // the state a crashed instance leaves behind.
      int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(fd, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      // The structure was zeroed and the copy stops one byte short, so the path always ends with a
      // zero.
      std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
      ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
      ::close(fd);  // the file stays, nobody listens
    } else {
      WriteBytes(path, "left over");
    }
    ASSERT_EQ(::access(path.c_str(), F_OK), 0);
    // A file at the right path is not enough; a window counts as found only when something listens
    // there.
    EXPECT_FALSE(win::FindWindow(className));

    int handled = 0;
    win::TCopyDataReceiver receiver(className, nullptr, [&](const win::TCopyDataStruct&) { ++handled; });
    ASSERT_TRUE(receiver.IsListening());
    EXPECT_TRUE(win::FindWindow(className));
    auto sent = std::async(std::launch::async,
                           [&] { return win::SendCopyDataMessage(className, "", TextMessage(0, "after")); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return sent.wait_for(0ms) == std::future_status::ready; }));
    EXPECT_TRUE(sent.get());
    EXPECT_EQ(handled, 1);
  }
}

// A window of the class that still answers keeps its channel: a second
// receiver does not take it over.
TEST(InstanceChannelTest, ReceiverLeavesALiveChannelAlone) {
  const std::string className = UniqueName("live");
  int first = 0, second = 0;
  // Kept alive for the whole test, so the channel is in use when the second receiver for the same
  // class is built.
  win::TCopyDataReceiver running(className, nullptr, [&](const win::TCopyDataStruct&) { ++first; });
  ASSERT_TRUE(running.IsListening());
  win::TCopyDataReceiver late(className, nullptr, [&](const win::TCopyDataStruct&) { ++second; });
  EXPECT_FALSE(late.IsListening());
  auto sent = std::async(std::launch::async,
                         [&] { return win::SendCopyDataMessage(className, "", TextMessage(0, "hello")); });
  ASSERT_TRUE(ProcessEventsUntil([&] { return sent.wait_for(0ms) == std::future_status::ready; }));
  EXPECT_TRUE(sent.get());
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

// A request as the channel carries it.
std::string Request(const std::string& magic, int32_t dwData, uint32_t nameLen, const std::string& name,
                    uint32_t cb, const std::string& data) {
  // Layout: the magic, dwData, the name's length, the name, the data's length, the data, with each
  // number as 4 bytes in the machine's own byte order. The lengths are given apart from the texts
  // so that a test can announce more than it sends. With no name and 3 bytes of data a request has
  // 4 + 4 + 4 + 4 + 3 = 19 bytes.
  std::string r = magic;
  r.append(reinterpret_cast<const char*>(&dwData), 4);
  r.append(reinterpret_cast<const char*>(&nameLen), 4);
  r += name;
  r.append(reinterpret_cast<const char*>(&cb), 4);
  r += data;
  return r;
}

// A raw client on the receiver's socket.
int ConnectRaw(const std::string& path) {
  // Closed on exec, since the descriptor test demands that flag of everything opened during it,
  // these clients included.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True once the peer has closed the connection (without a reply byte).
bool PeerClosedWithoutReply(int fd, bool& replied) {
  char c;
  // Must not block, because the receiver runs on this same thread and could then never close the
  // connection. A result of 0 is an orderly close, EAGAIN means still open, and other errors such
  // as a reset count as closed.
  ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
  if (n == 1) replied = true;
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

TEST_F(InstanceCopyDataTest, MalformedRequestsAreDroppedUnhandled) {
  // 16777217, one byte more than 16 MiB.
  const uint32_t tooLong = (16u << 20) + 1;
  struct Case {
    std::string name, bytes;
    bool receiverCloses;  // else the client gives up half way
  };
  // The oversized requests carry little or none of the data they announce, so the receiver has to
  // reject them by the length alone, without waiting for the rest or reserving room for it.
  // 0x80000000 and 0xFFFFFFFF would be negative if read as signed numbers.
  const std::vector<Case> cases = {
      {"wrong magic", Request("XNCD", 1, 0, "", 2, std::string("x\0", 2)), true},
      {"oversized window name", Request("TNCD", 1, 0xFFFFFFFFu, "", 0, ""), true},
      {"oversized data", Request("TNCD", 1, 0, "", tooLong, "abc"), true},
      {"oversized data after a name", Request("TNCD", 1, 7, "Tandrel", 0x80000000u, ""), true},
      {"header cut short", std::string("TNCD\1\0", 6), false},
      {"data cut short", Request("TNCD", 1, 0, "", 100, "only some of it"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    received.clear();
    const int fd = ConnectRaw(SocketPath());
    ASSERT_GE(fd, 0);
    // MSG_NOSIGNAL turns writing to a closed connection into an error; the default signal would
    // end the test process.
    ASSERT_EQ(::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
    bool replied = false;
    if (c.receiverCloses) {
      EXPECT_TRUE(ProcessEventsUntil([&] { return PeerClosedWithoutReply(fd, replied); }, 3000));
    } else {
      // Let the receiver see the partial request, then hang up.
      ProcessEventsUntil([] { return false; }, 50);
      EXPECT_FALSE(PeerClosedWithoutReply(fd, replied)) << "a partial request is waited for";
    }
    ::close(fd);
    EXPECT_FALSE(replied);
    // The receiver still serves a proper message, and only that one.
    ASSERT_TRUE(SendFromThread("", TextMessage(5, "proper")));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].dwData, 5);
    EXPECT_EQ(received[0].bytes, std::string("proper", 7));
  }
}

TEST_F(InstanceCopyDataTest, SenderGoneWhileTheHandlerRunsAModalLoop) {
  // The handler runs an event loop of its own (as a modal window does) while
  // the sender hangs up; the receiver must cope once the handler returns.
  const int fd = ConnectRaw(SocketPath());
  ASSERT_GE(fd, 0);
  // The client closes its end here, before the handler returns, so the hang-up can be delivered
  // inside the nested loop while the receiver is still in the middle of this message.
  duringHandler = [&] {
    ::close(fd);
    QEventLoop modal;
    QTimer::singleShot(100, &modal, &QEventLoop::quit);
    modal.exec();
  };
  const std::string request = Request("TNCD", 4, 0, "", 3, std::string("ok\0", 3));
  ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  // The handler runs within this event processing, so when the condition is seen to hold, the
  // nested loop has already ended.
  ASSERT_TRUE(ProcessEventsUntil([&] { return !received.empty(); }));
  // Cleared before the next message, or the handler would close the same descriptor number a
  // second time, by then perhaps in use for something else.
  duringHandler = nullptr;
  ProcessEventsUntil([] { return false; }, 50);
  ASSERT_TRUE(SendFromThread("", TextMessage(6, "next")));
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].dwData, 6);
}

// A sender that stops half way holds up nobody and is dropped, unanswered,
// once it has sent nothing for the receiver's idle limit.
TEST_F(InstanceCopyDataTest, StalledSenderIsDroppedAfterTheIdleLimit) {
  receiver->SetIdleLimit(200);
  struct Case {
    std::string name, bytes;
  };
  const std::vector<Case> cases = {
      {"nothing sent", ""},
      {"header cut short", std::string("TNCD\1\0", 6)},
      {"window name cut short", Request("TNCD", 1, 7, "Tan", 0, "")},
      {"data cut short", Request("TNCD", 1, 0, "", 100, "only some of it")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    received.clear();
    const int fd = ConnectRaw(SocketPath());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
    const auto stalledAt = std::chrono::steady_clock::now();
    // Served while the first client is still connected and silent, so one connection does not wait
    // for another.
    EXPECT_TRUE(SendFromThread("", TextMessage(5, "meanwhile"))) << "the stalled sender holds up the next one";
    bool replied = false;
    EXPECT_TRUE(ProcessEventsUntil([&] { return PeerClosedWithoutReply(fd, replied); }, 3000));
    // Timers of the event loop may fire a little early.
    EXPECT_GE(std::chrono::steady_clock::now() - stalledAt, 150ms) << "dropped well before the limit";
    ::close(fd);
    EXPECT_FALSE(replied);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].dwData, 5);
  }
}

// The limit is on silence, not on the whole request: a sender that keeps
// sending is served however long it takes.
TEST_F(InstanceCopyDataTest, SlowSenderThatKeepsSendingIsServed) {
  receiver->SetIdleLimit(400);
  const std::string request = Request("TNCD", 8, 0, "", 5, std::string("slow\0", 5));
  const int fd = ConnectRaw(SocketPath());
  ASSERT_GE(fd, 0);
  const auto started = std::chrono::steady_clock::now();
  // The request has 4 + 4 + 4 + 4 + 5 = 21 bytes and goes out in four pieces of at most 6, each
  // followed by 150 ms of silence. That is about 600 ms in all, beyond the limit of 400, while no
  // single pause comes near it.
  for (size_t at = 0; at < request.size(); at += 6) {
    const std::string piece = request.substr(at, 6);
    ASSERT_EQ(::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL), static_cast<ssize_t>(piece.size()));
    ProcessEventsUntil([] { return false; }, 150);
  }
  ASSERT_GT(std::chrono::steady_clock::now() - started, 400ms) << "the request must take longer than the limit";
  char reply = 0;
  EXPECT_TRUE(ProcessEventsUntil([&] { return ::recv(fd, &reply, 1, MSG_DONTWAIT) == 1; }, 3000));
  ::close(fd);
  // The answer to a handled request is a single byte with the value 1.
  EXPECT_EQ(reply, 1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].dwData, 8);
  EXPECT_EQ(received[0].bytes, std::string("slow\0", 5));
}

// The channel's socket is the user's own whatever the process's umask.
TEST(InstanceChannelTest, SocketIsOwnerOnly) {
  // With a umask of 0 nothing is masked by chance, so owner-only rights must come from the
  // receiver itself. The old value is put back before a check can leave the test.
  const mode_t old = ::umask(0);
  const std::string className = UniqueName("class");
  win::TCopyDataReceiver receiver(className, nullptr, [](const win::TCopyDataStruct&) {});
  ::umask(old);
  ASSERT_TRUE(receiver.IsListening());
  const mode_t mode = ModeOf(win::InstanceFolder() + "/" + className);
  // ModeOf gives 0 for a missing file, which would pass the next check without proving anything.
  EXPECT_NE(mode, 0u);
  EXPECT_EQ(mode & 077, 0u);
}

// The listing contains the descriptor that the directory iterator itself uses. It takes the lowest
// free number, so two listings agree when the same other descriptors are open.
std::set<std::string> OpenDescriptors() {
  std::set<std::string> fds;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) fds.insert(entry.path().filename());
  return fds;
}

// Every descriptor of the channel is closed on exec while open, and none is
// left once the receiver and its connections have ended.
TEST_F(InstanceCopyDataTest, DescriptorsAreNeitherInheritedNorLeft) {
  // One full exchange before the first listing, so that descriptors opened once on first use are
  // part of the baseline and do not look like leaks.
  ASSERT_TRUE(SendFromThread("", TextMessage(0, "warm up")));
  receiver.reset();
  received.clear();
  ProcessEventsUntil([] { return false; }, 20);
  const std::set<std::string> before = OpenDescriptors();

  receiver = std::make_unique<win::TCopyDataReceiver>(
      className, nullptr, [this](const win::TCopyDataStruct&) { received.emplace_back(); });
  receiver->SetIdleLimit(100);
  ASSERT_TRUE(receiver->IsListening());
  EXPECT_TRUE(win::FindWindow(className));
  ASSERT_TRUE(SendFromThread("", TextMessage(0, "served")));
  EXPECT_FALSE(SendFromThread("Nobody", TextMessage(0, "unreached")));
  std::vector<int> raw;
  // Three clients that never complete a valid request: a wrong magic, the bare magic, and nothing
  // at all. Together with the served and the unreached message they take the receiver through its
  // different ways of ending a connection.
  for (const std::string& bytes : {Request("XNCD", 0, 0, "", 0, ""), std::string("TNCD", 4), std::string()}) {
    raw.push_back(ConnectRaw(SocketPath()));
    ASSERT_GE(raw.back(), 0);
    ASSERT_EQ(::send(raw.back(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  ProcessEventsUntil([] { return false; }, 20);
  ::close(raw.back());  // hangs up
  // From here raw.back() is the client that sent only the magic; it stays silent until the idle
  // limit of 100 ms drops it.
  raw.pop_back();
  ProcessEventsUntil([] { return false; }, 20);
  for (const std::string& fd : OpenDescriptors()) {
    if (before.count(fd)) continue;
    SCOPED_TRACE("descriptor " + fd);
    // The listing's own descriptor is closed by now.
    const int flags = ::fcntl(std::stoi(fd), F_GETFD);
    // A negative result means that the descriptor no longer exists, so it has no flag to check.
    if (flags >= 0) {
      EXPECT_TRUE(flags & FD_CLOEXEC);
    }
  }
  bool replied = false;
  EXPECT_TRUE(ProcessEventsUntil([&] { return PeerClosedWithoutReply(raw.back(), replied); }, 3000))
      << "the stalled one is dropped";
  for (int fd : raw) ::close(fd);
  receiver.reset();
  // Gives cleanup that waits for the event loop the chance to run before the final listing.
  ProcessEventsUntil([] { return false; }, 20);
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_NE(::access(SocketPath().c_str(), F_OK), 0) << "the socket file is removed";
  // Only "served" reached the handler since the list was cleared.
  EXPECT_EQ(received.size(), 1u);
}

}  // namespace
