#pragma once
// The folders that the system readers start from: the kernel's /proc and /sys
// and the user's XDG folders. Tests point them at fixture trees.
#include <cstddef>
#include <string>

namespace win {

std::string ProcRoot();   // "/proc"
std::string SysRoot();    // "/sys"
std::string HomeFolder(); // $HOME, else the account's home (GBK, no trailing '/')
std::string ConfigHome(); // $XDG_CONFIG_HOME, else ~/.config
std::string DataHome();   // $XDG_DATA_HOME, else ~/.local/share

// The start of a kernel file under those folders (a native path), at most
// Limit bytes; '' when it cannot be read. Cheaper than a stream for a file
// read every second.
std::string ReadKernelFile(const std::string& Path, size_t Limit = 16384);

// '' restores the real folder.
void SetProcRoot(const std::string& root);
void SetSysRoot(const std::string& root);

}  // namespace win
