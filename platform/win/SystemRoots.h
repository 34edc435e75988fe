#pragma once
// The folders that the system readers start from: the kernel's /proc and /sys
// and the user's XDG folders. Tests point them at fixture trees.
#include <string>

namespace win {

std::string ProcRoot();   // "/proc"
std::string SysRoot();    // "/sys"
std::string HomeFolder(); // $HOME, else the account's home (GBK, no trailing '/')
std::string ConfigHome(); // $XDG_CONFIG_HOME, else ~/.config
std::string DataHome();   // $XDG_DATA_HOME, else ~/.local/share

// '' restores the real folder.
void SetProcRoot(const std::string& root);
void SetSysRoot(const std::string& root);

}  // namespace win
