#pragma once
// Small helpers shared by the tests: folders and files, fixtures, the event loop.
#include <functional>
#include <string>

// A fresh folder for one test, removed with everything in it afterwards.
// Paths are GBK like every path of the system (the folder itself is ASCII).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }  // ends in '/'
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// Writes or reads a file's raw bytes (GBK path).
void WriteBytes(const std::string& fileName, const std::string& bytes);
std::string ReadBytes(const std::string& fileName);

// A mono 16 kHz 16-bit PCM WAVE file of a 440 Hz square tone.
std::string WaveFile(int Milliseconds);

// A fixture file of tests/data (GBK path).
std::string TestDataFile(const std::string& name);
// A file of the program's resources in res/ (GBK path).
std::string ResourceFile(const std::string& name);

// Runs the GUI thread's event loop until done() or the time is up.
bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000);
