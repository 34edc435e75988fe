// Runs a fuzz target. With files or folders on the command line it feeds
// each input once (a folder's files in name order) and says how many it
// fed: the tests replay the saved corpora so. Built by afl-g++-fast and
// started without arguments, it takes afl-fuzz's inputs in persistent mode.
// Every target runs with the Qt application object on the offscreen
// platform, in private runtime, config and data folders.
#include <QApplication>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#ifdef __AFL_FUZZ_TESTCASE_LEN
__AFL_FUZZ_INIT();
#endif

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(const fs::path& path) {
  std::vector<fs::path> inputs;
  if (fs::is_directory(path)) {
    for (const auto& entry : fs::directory_iterator(path))
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
  } else if (fs::exists(path)) {
    inputs.push_back(path);
  }
  return inputs;
}

int Replay(int argc, char** argv) {
  size_t fed = 0;
  for (int i = 1; i < argc; ++i) {
    for (const fs::path& input : InputsOf(argv[i])) {
      std::ifstream in(input, std::ios::binary);
      const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "cannot read %s\n", input.c_str());
        return 1;
      }
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++fed;
    }
  }
  std::printf("fed %zu inputs\n", fed);
  return 0;
}

// The private folders under base (made again when they are gone).
void MakeFolders(const std::string& base) {
  mkdir(base.c_str(), 0700);
  for (const char* name : {"run", "config", "data", "scratch"}) mkdir((base + "/" + name).c_str(), 0700);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char tmpl[] = "/tmp/tandrel-fuzz-XXXXXX";
  const char* root = mkdtemp(tmpl);
  if (!root) return 2;
  const std::string base = root;
  MakeFolders(base);
  setenv("XDG_RUNTIME_DIR", (base + "/run").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
  fuzz::SetScratchFolder(base + "/scratch/");

  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  int result = 0;
  if (argc > 1) {
    result = Replay(argc, argv);
  } else {
#ifdef __AFL_FUZZ_TESTCASE_LEN
    __AFL_INIT();
    // Each process afl-fuzz forks from here removes the folders at its end.
    MakeFolders(base);
    const unsigned char* buffer = __AFL_FUZZ_TESTCASE_BUF;
    while (__AFL_LOOP(10000)) LLVMFuzzerTestOneInput(buffer, __AFL_FUZZ_TESTCASE_LEN);
#else
    std::fprintf(stderr, "usage: %s INPUT-FILE-OR-FOLDER...\n", argv[0]);
    result = 2;
#endif
  }
  std::error_code ignored;
  fs::remove_all(base, ignored);
  return result;
}
