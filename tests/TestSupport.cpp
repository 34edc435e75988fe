#include "tests/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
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
