#pragma once
// Files that a skin names: an existing file by its full path, anything else
// inside the skin's folder only.
#include <string>

// Name when it is an existing file given by its full path; otherwise Name
// taken in SkinFolder, '' when that leads outside the folder.
std::string ResolveSkinFile(const std::string& SkinFolder, const std::string& Name);

// Opens the skin's file Name (resolved as above) with the desktop's opener;
// false when there is none or it could not be opened.
bool OpenSkinFile(const std::string& SkinFolder, const std::string& Name);
