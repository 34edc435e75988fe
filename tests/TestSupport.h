#pragma once
// Small helpers shared by the tests.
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

// Runs the GUI thread's event loop until done() or the time is up.
bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Switches LC_NUMERIC to a locale with a decimal comma while it lives, when
// one is installed (active() tells).
class CommaLocale {
 public:
  CommaLocale();
  ~CommaLocale();
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  bool active() const { return active_; }

 private:
  std::string old_;
  bool active_ = false;
};
