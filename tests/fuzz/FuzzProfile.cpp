// The INI reader and writer over a damaged or hostile file: every section
// and value reads, numbers parse, and a write keeps the other values.
#include <cstdlib>
#include <strings.h>

#include "platform/win/Profile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;  // far beyond any settings or skin file
  const std::string file = fuzz::WriteScratchFile("profile.ini", data, size);
  const win::TIniFile ini(file);
  std::vector<std::string> sections;
  {
    // One parse for all the reads, as a paint reads a skin.
    const win::TProfileSnapshot snapshot;
    sections = win::GetPrivateProfileSectionNames(file);
    for (size_t s = 0; s < sections.size() && s < 64; ++s) {
      for (const auto& [key, value] : win::GetPrivateProfileSection(sections[s], file)) {
        if (value.size() > win::MaxProfileValue) std::abort();
        ini.ReadInteger(sections[s], key, 0);
        ini.ReadFloat(sections[s], key, 0);
        ini.ReadBool(sections[s], key, false);
      }
    }
  }
  if (sections.empty()) return 0;
  // A write changes its own value and no other.
  const std::string& section = sections.front();
  const auto before = win::GetPrivateProfileSection(section, file);
  if (!win::WritePrivateProfileString(section, "FuzzWritten", "value", file)) return 0;
  if (ini.ReadString(section, "FuzzWritten", "") != "value") std::abort();
  const auto written = [](const auto& pair) { return strcasecmp(pair.first.c_str(), "FuzzWritten") == 0; };
  auto after = win::GetPrivateProfileSection(section, file);
  auto expected = before;
  std::erase_if(after, written);
  std::erase_if(expected, written);
  if (after != expected) std::abort();
  return 0;
}
