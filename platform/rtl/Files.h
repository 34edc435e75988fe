#pragma once
// Files by the system's paths (GBK, '/' or '\'). Every file the system opens
// is found through NativePath.
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/rtl/Exceptions.h"

// The path as the file system names it (UTF-8): '\' becomes '/', and when the
// exact path does not exist each component is matched without regard to case
// (the first match in name order). Components with no match stay as given.
std::string NativePath(const std::string& path);
// The same, with the status of what it names; false (and Status untouched)
// when nothing is there.
bool NativePath(const std::string& path, std::string& Native, struct stat& Status);

// The full name of fileName: a relative one is taken from the current folder.
std::string ExpandFileName(const std::string& fileName);

bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& dir);
// Creates the folder with every missing parent; false when that fails.
bool ForceDirectories(const std::string& dir);
bool DeleteFile(const std::string& fileName);
bool RenameFile(const std::string& oldName, const std::string& newName);

// fileName (a relative one taken from folder) with its links, "." and ".."
// resolved, when that names a file inside folder's tree whose own folder
// exists; '' otherwise (outside, a folder, a dangling link).
std::string ConfinedFileName(const std::string& folder, const std::string& fileName);

// A new empty file beside fileName, named fileName + "." and six random
// characters; returns its name. Raises EOSError.
std::string CreateTemporaryFile(const std::string& fileName);

// Copies a file's bytes (atomically, see WriteFileAtomic); with failIfExists
// an existing target is left alone and false returned. False on failure.
bool CopyFile(const std::string& existingName, const std::string& newName, bool failIfExists);

// Moves a file that cannot be read as what it should be out of the way, to
// fileName + ".yyyymmdd-hhnnss.unreadable" (with "-2", "-3", ... before
// ".unreadable" when that is taken); returns the new name, or "" when it
// could not be moved.
std::string KeepFileAside(const std::string& fileName);
// The whole file; raises EOSError when it cannot be read.
std::string ReadFileBytes(const std::string& fileName);
// Writes a temporary file beside the target and renames it over the target,
// so a crash leaves the old file or the new one, never part of one.
// A new file gets newFileMode less the umask, an existing one keeps its mode.
// Raises EOSError on failure (the old file then stays as it was).
void WriteFileAtomic(const std::string& fileName, std::string_view bytes, unsigned newFileMode = 0666);
// Removes the temporary files that interrupted atomic writes of fileName left
// beside it (and beside the file a link of that name leads to): regular files
// named fileName + "." and six letters or digits, nothing else. Returns how
// many were removed.
int RemoveAtomicWriteLeftovers(const std::string& fileName);
// The same for every regular file in folder and the folders below it (links
// not followed); returns how many were removed.
int RemoveAtomicWriteLeftoversIn(const std::string& folder);
