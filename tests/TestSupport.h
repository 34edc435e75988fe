#pragma once
// Small helpers shared by the tests.
#include <functional>
#include <optional>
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

// Sets an environment variable (nullptr removes it) and puts it back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};
