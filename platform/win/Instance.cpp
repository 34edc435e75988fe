#include "platform/win/Instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QVariant>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>
#include <mutex>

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

int ConnectTo(const std::string& className) {
  std::string path = SocketPath(className);
  sockaddr_un addr{};
  if (path.empty() || path.size() >= sizeof addr.sun_path) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Connecting and sending give up on a window that does not take messages;
  // the wait for the reply has no limit (the handler may show dialogs).
  const timeval sendLimit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || !PeerIsSameUser(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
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
    : QObject(parent), windowTitle_(std::move(windowTitle)), handler_(std::move(handler)) {
  std::string path = SocketPath(className);
  if (path.empty()) return;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket that nobody answers was left by an instance that ended; one
  // that answers belongs to a live window and stays.
  if (FindWindow(className)) return;
  QLocalServer::removeServer(QString::fromUtf8(path));
  if (!server_->listen(QString::fromUtf8(path))) return;
  connect(server_, &QLocalServer::newConnection, this, &TCopyDataReceiver::Accept);
}

TCopyDataReceiver::~TCopyDataReceiver() = default;

bool TCopyDataReceiver::IsListening() const { return server_ && server_->isListening(); }

void TCopyDataReceiver::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!PeerIsSameUser(static_cast<int>(socket->socketDescriptor()))) {
      socket->abort();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Serve(socket); });
    if (socket->bytesAvailable() > 0) Serve(socket);
  }
}

void TCopyDataReceiver::Serve(QLocalSocket* socket) {
  if (socket->property("served").toBool()) return;
  // Waits for the whole request, looking only at its small header until then;
  // a broken or oversized one ends the connection.
  const qint64 available = socket->bytesAvailable();
  QByteArray head = socket->peek(std::min<qint64>(available, 12));
  auto u32At = [](const QByteArray& bytes, qsizetype at, uint32_t& v) {
    if (bytes.size() < at + 4) return false;
    std::memcpy(&v, bytes.constData() + at, 4);
    return true;
  };
  if (head.size() >= 4 && std::memcmp(head.constData(), kMagic, 4) != 0) {
    socket->abort();
    return;
  }
  uint32_t dw = 0, nameLen = 0, cb = 0;
  if (!u32At(head, 4, dw) || !u32At(head, 8, nameLen)) return;
  if (nameLen > kMaxWindowName) {
    socket->abort();
    return;
  }
  const qsizetype cbAt = 12 + static_cast<qsizetype>(nameLen);
  if (available < cbAt + 4) return;
  if (!u32At(socket->peek(cbAt + 4), cbAt, cb)) return;
  if (cb > kMaxPayload) {
    socket->abort();
    return;
  }
  const qsizetype total = cbAt + 4 + static_cast<qsizetype>(cb);
  if (available < total) return;
  socket->setProperty("served", true);
  const QByteArray buf = socket->read(total);

  std::string windowName(buf.constData() + 12, nameLen);
  QByteArray payload = buf.mid(cbAt + 4, cb);
  const bool reached = windowName.empty() || (windowTitle_ && windowTitle_() == windowName);
  // The handler's own event loop may delete a socket whose sender hung up.
  QPointer<QLocalSocket> alive(socket);
  if (reached) {
    TCopyDataStruct data;
    data.dwData = static_cast<int32_t>(dw);
    data.cbData = cb;
    data.lpData = cb ? payload.constData() : nullptr;
    handler_(data);
  }
  if (alive && alive->state() == QLocalSocket::ConnectedState) {
    // No reply when no window of that name was reached: the sender fails.
    if (reached) {
      alive->write("\1", 1);
      alive->flush();
    }
    alive->disconnectFromServer();
  }
}

}  // namespace win
