/*
 * Keeps the scratch folder name for the whole process and joins it to a file name by plain
 * concatenation, so the folder must already end in a slash.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <fstream>

namespace fuzz {

namespace {
std::string g_scratch = "/tmp/";
}

void SetScratchFolder(std::string folder) { g_scratch = std::move(folder); }

const std::string& ScratchFolder() { return g_scratch; }

std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = g_scratch + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

}  // namespace fuzz
