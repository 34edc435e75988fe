#pragma once
// Skin and resource packages: zip archives whose entries are stored under
// their paths relative to the program folder, installed by extracting them
// there. A skin package holds files under "skins/" only and its comment
// names its skin INI file; a resource package holds files under "Res/",
// "skins/" and "Lang/" only. A package with any entry it may not hold
// installs nothing. Archive errors (archive::EZipError, listing every entry
// refused) reach the caller. A package file name that is not absolute is
// taken from the program folder.
#include <string>

// Packs the skin SkinFile (absolute, or relative to the skins folder; it must
// lie inside the skins folder) into PackageFile, added to the archive there
// when there is one: the files of the skin folder and its subfolders with
// [system] AllFilesInPath, else the skin file, its scripts and the files its
// picture and page keys name inside its folder. Only regular files inside
// the skin folder are packed, never the package itself. True when the
// archive holds an entry then; false, writing nothing, when the skin cannot
// be found or lies outside the skins folder.
bool BuildSkinPackage(const std::string& SkinFile, const std::string& PackageFile);

// Installs a skin package into the program folder. SkinFile: the installed
// skin's path relative to the program folder ("skins/..."), '' when the
// package file does not exist, "cancel" when the user declined to overwrite
// the skin that is there already.
void UnzipSkinPackage(const std::string& PackageFile, std::string& SkinFile);

// Installs a resource package into the program folder, overwriting files of
// the same names; false when the package file does not exist.
bool UnzipResourcePackage(const std::string& PackageFile);
