#pragma once
// One running instance per user: named mutexes and the copy-data channel to a
// window class. Both live in a private folder of the user's own
// ($XDG_RUNTIME_DIR/tandrel, else /tmp/tandrel-UID), owner-only; the channel
// also checks that its peer is the same user.
#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;
class QTimer;

namespace win {

// The private folder (a native path); '' when it cannot be made safe.
std::string InstanceFolder();

// A handle to a named mutex. The first handle of any process makes it exist;
// it exists while the holding process keeps one handle open.
class TMutexHandle {
 public:
  virtual ~TMutexHandle() = default;
};
using MutexHandle = std::unique_ptr<TMutexHandle>;

// alreadyExists: the mutex existed before (in this process or another).
// nullptr only when the private folder is not usable.
MutexHandle CreateMutex(const std::string& name, bool& alreadyExists);
// nullptr when the mutex does not exist.
MutexHandle OpenMutex(const std::string& name);

// The copy-data record of a WM_COPYDATA message.
struct TCopyDataStruct {
  int32_t dwData = 0;
  uint32_t cbData = 0;  // bytes of lpData, the terminating zero included
  const char* lpData = nullptr;
};

// True when a window of the class is listening.
bool FindWindow(const std::string& className);
// Sends synchronously: returns after the receiver has handled the message.
// windowName '' reaches any window of the class. False when none was reached.
bool SendCopyDataMessage(const std::string& className, const std::string& windowName,
                         const TCopyDataStruct& data);

// The receiving side of a window class's channel, served by the GUI thread's
// event loop; a slow or silent sender holds up nobody. The handler may open
// modal windows; the sender waits meanwhile.
class TCopyDataReceiver : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(const TCopyDataStruct&)>;
  TCopyDataReceiver(const std::string& className, std::function<std::string()> windowTitle, Handler handler,
                    QObject* parent = nullptr);
  ~TCopyDataReceiver() override;
  bool IsListening() const;
  // A sender that sends nothing more for this long before its request is
  // whole is dropped (for connections accepted from now on).
  void SetIdleLimit(int ms) { idleLimitMs_ = ms; }

 private:
  // An accepted sender until its request is whole.
  struct Connection {
    int fd = -1;
    std::string request;
    QSocketNotifier* readable = nullptr;
    QTimer* idle = nullptr;
    void Close();
  };
  void Accept();
  // Reads what has arrived, serves a whole request, drops a broken one.
  // False when nothing arrived and the request is still incomplete.
  bool Receive(uint64_t id);
  void Drop(uint64_t id);
  void Serve(int fd, const std::string& request);

  std::string path_;
  int listenFd_ = -1;
  QSocketNotifier* listener_ = nullptr;
  std::map<uint64_t, Connection> connections_;
  uint64_t nextId_ = 0;
  int idleLimitMs_ = 5000;
  std::function<std::string()> windowTitle_;
  Handler handler_;
};

}  // namespace win
