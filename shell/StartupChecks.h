#pragma once
// Housekeeping at start: the files a run writes in the program folder, the
// leftovers of saves that were cut off, whether they can be written, and the
// package file types on the desktop.
#include <string>
#include <vector>

// The files of the program folder that a run saves: the settings, the event
// store, the panel state and the holiday file.
std::vector<std::string> ProgramDataFiles();
// Removes what interrupted atomic saves left beside those files, the files
// of the data folder's tree and the registry store.
void RemoveSaveLeftovers();
// '' when every folder holding one of Files can be written to; else the
// warning naming the files whose saves would fail.
std::string UnwritableFilesMessage(const std::vector<std::string>& Files);
// At start: RemoveSaveLeftovers, then UnwritableFilesMessage of the
// program's data files.
std::string CheckProgramFolder();
// Moves the settings, the holiday file and the registry store aside (see
// KeepFileAside) when one holds something yet not one line of its kind, so
// that nothing writes over it; '' when none was, else the warning naming the
// names they were kept as.
std::string KeepJunkFilesAside();
// Registers ".tnk" (skin packages) and ".tnr" (resource packages) with the
// desktop as opened by the running executable, unless they already are.
void RegisterPackageFileTypes();
