#pragma once
// A folder of its own for a run of the real executable: the executable
// (linked, or copied across file systems) and settings that keep the run off
// the network and the computer's clock alone.
#include <filesystem>
#include <fstream>

inline void MakeProgramFolder(const std::filesystem::path& Folder, const std::filesystem::path& Executable) {
  std::error_code linked;
  std::filesystem::create_hard_link(Executable, Folder / "Tandrel", linked);
  if (linked) std::filesystem::copy_file(Executable, Folder / "Tandrel");
  std::ofstream(Folder / "Tandrel.ini", std::ios::binary)
      << "[system]\r\nDetectOnlineStatus=0\r\nRefreshAfterStart=0\r\nNetWeatherEnable=0\r\n"
         "AutoRefreshNetWeatherOnStartup=0\r\nAutoCheckNewVer=0\r\nifAdjustDateTime=0\r\n";
}
