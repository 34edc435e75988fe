#pragma once
// Copying files and listing folders. Paths are system paths (GBK, '\' or '/');
// names read from a folder never reach outside it.
#include <string>

#include "platform/rtl/Classes.h"

// Copies Source over Dest, creating Dest's folder first; raises EwkError
// "Create diretory failed!" or "Copy file failed!".
void ForceCopyFile(const std::string& Source, const std::string& Dest);
// Copies the files of SourceMask's folder that match its mask into Dest's
// folder part; false after the first entry that cannot be copied (a
// sub-folder, a link, a read or write error), or when the target folder
// cannot be made.
bool CopyFilesByMask(const std::string& SourceMask, const std::string& Dest);
// Path with a trailing delimiter: '\' unless the path already uses '/'.
// A path ending in either delimiter, or empty, is returned unchanged.
std::string WithTrailingBackslash(const std::string& Path);
// Appends the names in Path that match Mask (wildcards '*' and '?', any case)
// to List in name order: Folder + name with WithPath, else the name without
// its extension. Recursive descends into the non-hidden sub-folders (not into
// links). True when anything matched; false for a null List.
bool ListFilesInto(const std::string& Path, const std::string& Mask, TStringList* List, bool Recursive,
                   bool WithPath);
// ListFilesInto's names as text, each line ended by CR LF.
std::string GetFileList(const std::string& aPath, const std::string& aFileExt, bool Recursive, bool WithPath);
// The non-hidden files and sub-folders of aPath in name order, each line ended
// by CR LF; empty for an empty or missing folder.
std::string GetPathList(const std::string& aPath);
