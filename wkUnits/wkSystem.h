#pragma once
// The system facts and calls the rest of the program needs: the window-style
// test for old systems, returning unused heap to the system, the user's
// special folders and the size of a disk.
#include <string>

// False: this system offers the no-activate window style, which only NT 4.0
// and earlier lacked.
bool IsWinNT4OrEarlier();

// Returns the heap's free pages to the system (the process's working set
// shrinks by what is no longer used), once the process has grown by a MiB
// since the last trim (or the first call); looked at every tenth call. True
// when it trimmed.
bool TrimWorkingSet();

// Shell special-folder numbers that have a counterpart here.
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_MYMUSIC = 0x000D;
constexpr int CSIDL_MYVIDEO = 0x000E;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_TEMPLATES = 0x0015;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
constexpr int CSIDL_MYPICTURES = 0x0027;

// The folder of CSIDL, without a trailing '/': the user's folders from
// $XDG_CONFIG_HOME/user-dirs.dirs, else their usual names in the home folder
// (Desktop, Documents, Music, Videos, Templates, Pictures); program files is
// /opt, where applications come in folders of their own. '' for any other
// number.
std::string GetSpecialFolderPath(int CSIDL);

// The size of the file system that holds Dir and the bytes that the user may
// still use there; both 0 when Dir cannot be queried.
void GetDiskSpace(const std::string& Dir, double& Total, double& FreeAvailable);
