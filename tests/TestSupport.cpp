#include "tests/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/rtl/Files.h"

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tandrel-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl + "/";
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::string& fileName, const std::string& bytes) {
  std::ofstream out(NativePath(fileName), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadBytes(const std::string& fileName) {
  std::ifstream in(NativePath(fileName), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The folder's name is a narrow literal, so GBK already.
std::string TestDataFile(const std::string& name) { return TANDREL_TEST_DATA + name; }

std::string ResourceFile(const std::string& name) { return TANDREL_RESOURCES + name; }

bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

TFakeTimeServer::TFakeTimeServer() {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("no UDP socket on 127.0.0.1");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Run(); });
}

TFakeTimeServer::~TFakeTimeServer() {
  stop_ = true;
  thread_.join();
  ::close(fd_);
}

void TFakeTimeServer::Serve(std::function<std::vector<std::string>(const std::string&)> answer,
                            std::chrono::milliseconds delay) {
  std::lock_guard<std::mutex> lock(guard_);
  answer_ = std::move(answer);
  delay_ = delay;
}

std::vector<std::string> TFakeTimeServer::Requests() const {
  std::lock_guard<std::mutex> lock(guard_);
  return requests_;
}

void TFakeTimeServer::Run() {
  while (!stop_) {
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, 20) <= 0) continue;
    char buffer[512];
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t got = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (got < 0) continue;
    const std::string request(buffer, static_cast<size_t>(got));
    std::function<std::vector<std::string>(const std::string&)> answer;
    std::chrono::milliseconds delay;
    {
      std::lock_guard<std::mutex> lock(guard_);
      requests_.push_back(request);
      answer = answer_;
      delay = delay_;
    }
    std::this_thread::sleep_for(delay);
    if (!answer) continue;
    for (const std::string& reply : answer(request))
      ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
  }
}

std::string SntpReply(const std::string& request, int64_t unixSeconds, uint32_t fraction, unsigned char first,
                      unsigned char stratum) {
  std::string reply(48, '\0');
  reply[0] = static_cast<char>(first);
  reply[1] = static_cast<char>(stratum);
  if (request.size() >= 48) reply.replace(24, 8, request, 40, 8);
  const uint64_t transmit = static_cast<uint64_t>(unixSeconds + 2208988800) << 32 | fraction;
  for (int i = 0; i < 8; ++i) reply[40 + i] = static_cast<char>(transmit >> (56 - 8 * i));
  return reply;
}

TimeZoneOverride::TimeZoneOverride(const char* rule) {
  const char* old = std::getenv("TZ");
  had_ = old != nullptr;
  if (old) saved_ = old;
  setenv("TZ", rule, 1);
  tzset();
}

TimeZoneOverride::~TimeZoneOverride() {
  if (had_) setenv("TZ", saved_.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

CommaLocale::CommaLocale() : old_(std::setlocale(LC_NUMERIC, nullptr)) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8", "nl_NL.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',') {
      active_ = true;
      return;
    }
  }
  std::setlocale(LC_NUMERIC, old_.c_str());
}

CommaLocale::~CommaLocale() { std::setlocale(LC_NUMERIC, old_.c_str()); }

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  ::getrlimit(RLIMIT_FSIZE, &old_);
  oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit capped = old_;
  capped.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &capped);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &old_);
  std::signal(SIGXFSZ, oldHandler_);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    setenv(name_, old_->c_str(), 1);
  } else {
    unsetenv(name_);
  }
}
