/*
 * Gives the tests folders that vanish afterwards, raw file access through NativePath, fixture
 * paths, a generated sound and an event loop with a time limit.
 */
#include "tests/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/rtl/Files.h"

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tandrel-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so tmpl names the real folder from here on; the
  // slash added below lets operator/ simply append.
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
    // Checked after done(), so a condition that already holds succeeds even with a limit of 0.
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

std::string WaveFile(int Milliseconds) {
  // 1000 ms give 16000 samples and 32000 data bytes; the product is 32-bit and wraps above 268435
  // ms.
  const uint32_t rate = 16000, samples = rate * Milliseconds / 1000, dataSize = samples * 2;
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string wave = "RIFF" + u32(36 + dataSize) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(rate) +
                     u32(rate * 2) + u16(2) + u16(16) + "data" + u32(dataSize);
  // Half a wave is 18 samples, so the tone is 16000 / 36, about 444 Hz, and starts low.
  for (uint32_t i = 0; i < samples; ++i) wave += u16((i / 18) % 2 ? 8000 : uint16_t(-8000));
  return wave;
}
