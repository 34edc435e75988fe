#include "platform/win/Instance.h"

#include <QSocketNotifier>
#include <QTimer>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/rtl/Text.h"

namespace win {
namespace {

// Request: magic, dwData, window-name length and bytes, cbData and bytes.
// Reply: one byte once the handler has returned.
constexpr char kMagic[4] = {'T', 'N', 'C', 'D'};
constexpr uint32_t kMaxPayload = 16u << 20;
constexpr uint32_t kMaxWindowName = 4096;

bool MakePrivateFolder(const std::string& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  return (st.st_mode & 077) == 0 || ::chmod(dir.c_str(), 0700) == 0;
}

bool PeerIsSameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

std::string SocketPath(const std::string& className) {
  std::string dir = InstanceFolder();
  return dir.empty() ? "" : dir + "/" + GbkToUtf8(className);
}

// Lock files held by this process: name -> descriptor and handle count.
struct HeldLock {
  int fd = -1;
  int handles = 0;
};
std::mutex g_locksGuard;
std::map<std::string, HeldLock> g_locks;

class NamedMutex : public TMutexHandle {
 public:
  explicit NamedMutex(std::string lockPath) : lockPath_(std::move(lockPath)) {}
  ~NamedMutex() override {
    if (lockPath_.empty()) return;
    std::lock_guard<std::mutex> guard(g_locksGuard);
    auto it = g_locks.find(lockPath_);
    if (it != g_locks.end() && --it->second.handles == 0) {
      ::close(it->second.fd);
      g_locks.erase(it);
    }
  }

 private:
  std::string lockPath_;  // '' for a handle that holds nothing
};

std::string LockPath(const std::string& name) {
  std::string dir = InstanceFolder();
  return dir.empty() ? "" : dir + "/" + GbkToUtf8(name) + ".lock";
}

// An open-file-description lock on the whole file: held by the descriptor,
// released when it is closed (or the process ends).
flock WholeFile(short type) {
  flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// False when there is no path or it does not fit a socket address.
bool SocketAddress(const std::string& path, sockaddr_un& addr) {
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int ConnectTo(const std::string& className) {
  sockaddr_un addr{};
  if (!SocketAddress(SocketPath(className), addr)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Connecting and sending give up on a window that does not take messages;
  // the wait for the reply has no limit (the handler may show dialogs).
  const timeval sendLimit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || !PeerIsSameUser(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

struct RequestHead {
  int32_t dwData = 0;
  uint32_t nameLen = 0, cbData = 0;
  size_t total = 0;  // bytes of the whole request
};
enum class RequestState { Incomplete, Broken, Whole };

// Looks only at the small header until the request is whole; a broken or
// oversized one is known as soon as its header shows it.
RequestState Inspect(const std::string& request, RequestHead& head) {
  if (request.size() >= sizeof kMagic && std::memcmp(request.data(), kMagic, sizeof kMagic) != 0)
    return RequestState::Broken;
  if (request.size() < 12) return RequestState::Incomplete;
  std::memcpy(&head.dwData, request.data() + 4, 4);
  std::memcpy(&head.nameLen, request.data() + 8, 4);
  if (head.nameLen > kMaxWindowName) return RequestState::Broken;
  const size_t cbAt = 12 + head.nameLen;
  if (request.size() < cbAt + 4) return RequestState::Incomplete;
  std::memcpy(&head.cbData, request.data() + cbAt, 4);
  if (head.cbData > kMaxPayload) return RequestState::Broken;
  head.total = cbAt + 4 + head.cbData;
  return request.size() >= head.total ? RequestState::Whole : RequestState::Incomplete;
}

}  // namespace

std::string InstanceFolder() {
  // Every instance of the user takes the first usable folder of the same list.
  std::vector<std::string> candidates;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
    candidates.push_back(std::string(runtime) + "/tandrel");
  candidates.push_back("/tmp/tandrel-" + std::to_string(::getuid()));
  if (const char* home = std::getenv("HOME"); home && *home == '/') {
    const std::string cache = std::string(home) + "/.cache";
    ::mkdir(cache.c_str(), 0700);
    candidates.push_back(cache + "/tandrel-run");
  }
  for (const std::string& dir : candidates)
    if (MakePrivateFolder(dir)) return dir;
  return "";
}

MutexHandle CreateMutex(const std::string& name, bool& alreadyExists) {
  alreadyExists = false;
  std::string path = LockPath(name);
  if (path.empty()) return nullptr;
  std::lock_guard<std::mutex> guard(g_locksGuard);
  if (auto it = g_locks.find(path); it != g_locks.end()) {
    alreadyExists = true;
    ++it->second.handles;
    return std::make_unique<NamedMutex>(path);
  }
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  flock lock = WholeFile(F_WRLCK);
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    ::close(fd);
    alreadyExists = true;
    return std::make_unique<NamedMutex>("");
  }
  g_locks[path] = HeldLock{fd, 1};
  return std::make_unique<NamedMutex>(path);
}

MutexHandle OpenMutex(const std::string& name) {
  std::string path = LockPath(name);
  if (path.empty()) return nullptr;
  std::lock_guard<std::mutex> guard(g_locksGuard);
  if (auto it = g_locks.find(path); it != g_locks.end()) {
    ++it->second.handles;
    return std::make_unique<NamedMutex>(path);
  }
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // Only asks who holds the lock: nothing is taken, so a start at the same
  // moment is never turned away.
  flock lock = WholeFile(F_WRLCK);
  const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held ? std::make_unique<NamedMutex>("") : nullptr;
}

bool FindWindow(const std::string& className) {
  int fd = ConnectTo(className);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool SendCopyDataMessage(const std::string& className, const std::string& windowName, const TCopyDataStruct& data) {
  int fd = ConnectTo(className);
  if (fd < 0) return false;
  const uint32_t nameLen = static_cast<uint32_t>(windowName.size());
  const uint32_t cb = data.lpData ? data.cbData : 0;
  bool sent = WriteAll(fd, kMagic, sizeof kMagic) && WriteAll(fd, &data.dwData, sizeof data.dwData) &&
              WriteAll(fd, &nameLen, sizeof nameLen) && WriteAll(fd, windowName.data(), nameLen) &&
              WriteAll(fd, &cb, sizeof cb) && WriteAll(fd, data.lpData, cb);
  char reply = 0;
  ssize_t n = -1;
  if (sent) {
    do n = ::recv(fd, &reply, 1, 0);
    while (n < 0 && errno == EINTR);
  }
  ::close(fd);
  return n == 1;
}

TCopyDataReceiver::TCopyDataReceiver(const std::string& className, std::function<std::string()> windowTitle,
                                     Handler handler, QObject* parent)
    : QObject(parent), path_(SocketPath(className)), windowTitle_(std::move(windowTitle)), handler_(std::move(handler)) {
  sockaddr_un addr{};
  // A socket that nobody answers was left by an instance that ended; one
  // that answers belongs to a live window and stays.
  if (!SocketAddress(path_, addr) || FindWindow(className)) return;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  ::unlink(path_.c_str());
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (!bound || ::chmod(path_.c_str(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    if (bound) ::unlink(path_.c_str());
    ::close(fd);
    return;
  }
  listenFd_ = fd;
  listener_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(listener_, &QSocketNotifier::activated, this, &TCopyDataReceiver::Accept);
}

TCopyDataReceiver::~TCopyDataReceiver() {
  for (auto& [id, connection] : connections_) connection.Close();
  if (listenFd_ < 0) return;
  listener_->setEnabled(false);
  ::close(listenFd_);
  ::unlink(path_.c_str());
}

bool TCopyDataReceiver::IsListening() const { return listenFd_ >= 0; }

void TCopyDataReceiver::Connection::Close() {
  // May run inside the watchers' own signals: they go once those return.
  readable->setEnabled(false);
  readable->deleteLater();
  idle->stop();
  idle->deleteLater();
  if (fd >= 0) ::close(fd);
}

void TCopyDataReceiver::Accept() {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0 && (errno == EINTR || errno == ECONNABORTED)) continue;
    if (fd < 0) return;
    if (!PeerIsSameUser(fd)) {
      ::close(fd);
      continue;
    }
    // Ids are never reused, so a watcher that outlives its connection finds nothing.
    const uint64_t id = nextId_++;
    Connection& connection = connections_[id];
    connection.fd = fd;
    connection.readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(connection.readable, &QSocketNotifier::activated, this, [this, id] { Receive(id); });
    connection.idle = new QTimer(this);
    connection.idle->setSingleShot(true);
    connect(connection.idle, &QTimer::timeout, this, [this, id] {
      if (!Receive(id)) Drop(id);
    });
    connection.idle->start(idleLimitMs_);
  }
}

bool TCopyDataReceiver::Receive(uint64_t id) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return true;
  Connection& connection = it->second;
  RequestHead head;
  RequestState state = Inspect(connection.request, head);
  bool arrived = false, hungUp = false;
  char chunk[64 * 1024];
  while (state == RequestState::Incomplete) {
    const ssize_t n = ::recv(connection.fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      hungUp = true;
      break;
    }
    connection.request.append(chunk, static_cast<size_t>(n));
    arrived = true;
    state = Inspect(connection.request, head);
  }
  if (state == RequestState::Whole) {
    const int fd = std::exchange(connection.fd, -1);
    // Anything sent after the request is no part of it; the payload then
    // ends in the string's own zero.
    std::string request = std::move(connection.request);
    request.resize(head.total);
    connection.Close();
    connections_.erase(it);
    Serve(fd, request);
    return true;
  }
  if (state == RequestState::Broken || hungUp) {
    Drop(id);
    return true;
  }
  if (arrived) connection.idle->start();
  return arrived;
}

void TCopyDataReceiver::Drop(uint64_t id) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  it->second.Close();
  connections_.erase(it);
}

void TCopyDataReceiver::Serve(int fd, const std::string& request) {
  RequestHead head;
  Inspect(request, head);
  const std::string windowName(request, 12, head.nameLen);
  const bool reached = windowName.empty() || (windowTitle_ && windowTitle_() == windowName);
  // No reply when no window of that name was reached: the sender fails.
  if (reached) {
    TCopyDataStruct data;
    data.dwData = head.dwData;
    data.cbData = head.cbData;
    data.lpData = head.cbData ? request.data() + 16 + head.nameLen : nullptr;
    // The handler's own event loop may serve other senders meanwhile.
    handler_(data);
    const char handled = 1;
    while (::send(fd, &handled, 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno == EINTR) {
    }
  }
  ::close(fd);
}

}  // namespace win
