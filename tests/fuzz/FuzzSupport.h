#pragma once
// What the fuzz targets share: a private scratch folder for the files a
// parser reads, and the input as text.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

void SetScratchFolder(std::string folder);
// The private folder, ending in '/'; removed when the target ends.
const std::string& ScratchFolder();

// Writes the bytes to the scratch folder under this name and returns the path.
std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);

inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace fuzz
