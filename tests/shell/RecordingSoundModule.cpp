// A sound module for the program run by the end-to-end test, in place of the
// one on Qt Multimedia: it plays nothing and writes each call it gets as a
// line ("open FILE", "play FILE", "stop FILE", "sync FILE") to played.txt
// beside itself, where the test reads it. A file whose name holds "raises"
// makes it raise, as a broken module might.
#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/win/SoundQt.h"

namespace {

std::string RecordFile() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&TandrelSoundDevice), &info) || !info.dli_fname) return "played.txt";
  const std::string module = info.dli_fname;
  return module.substr(0, module.find_last_of('/') + 1) + "played.txt";
}

void Record(const std::string& Line) {
  static std::mutex mutex;
  static const std::string file = RecordFile();
  std::lock_guard lock(mutex);
  if (FILE* f = std::fopen(file.c_str(), "a")) {
    std::fprintf(f, "%s\n", Line.c_str());
    std::fclose(f);
  }
}

class RecordingPlayback : public win::TSoundPlayback {
 public:
  explicit RecordingPlayback(std::string File) : file_(std::move(File)) {}
  void Play() override { Record("play " + file_); }
  void Stop() override { Record("stop " + file_); }
  void Rewind() override {}

 private:
  const std::string file_;
};

class RecordingDevice : public win::TSoundDevice {
 public:
  bool PlaySync(const std::string& NativeFileName) override {
    Record("sync " + NativeFileName);
    return true;
  }
  std::unique_ptr<win::TSoundPlayback> Open(const std::string& NativeFileName) override {
    Record("open " + NativeFileName);
    if (NativeFileName.find("raises") != std::string::npos) throw std::runtime_error("the sound device failed");
    return std::make_unique<RecordingPlayback>(NativeFileName);
  }
};

}  // namespace

extern "C" win::TSoundDevice* TandrelSoundDevice() {
  static RecordingDevice device;
  return &device;
}
