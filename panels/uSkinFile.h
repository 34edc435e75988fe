#pragma once
// Files that a skin names: a picture may be an existing file anywhere, given
// by its full path; anything else, and every file that is opened, lies
// inside the skin's folder.
#include <string>

// Name when it is an existing file given by its full path; otherwise Name
// taken in SkinFolder, '' when that leads outside the folder.
std::string ResolveSkinFile(const std::string& SkinFolder, const std::string& Name);

// Name as a folder ending in '/': an existing folder given by its full path
// as it is; otherwise the folder Name inside Root (Root itself for an empty
// Name), '' when there is none or it leads outside Root.
std::string ResolveSkinFolder(const std::string& Root, const std::string& Name);

// Opens the skin's file Name, which must lie inside SkinFolder, with the
// desktop's opener; false when there is none or it could not be opened.
bool OpenSkinFile(const std::string& SkinFolder, const std::string& Name);
