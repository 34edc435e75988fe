/*
 * Turns names written in a skin into paths on disk, with an empty string for a refused or
 * unresolved name. Relative file names go through ConfinedFileName, while folders are checked here
 * on canonical paths, after links and ".." are resolved.
 */
#include "panels/uSkinFile.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Shell.h"

std::string ResolveSkinFile(const std::string& SkinFolder, const std::string& Name) {
  if (Name.empty()) return "";
  const bool absolute = Name[0] == '/' || Name[0] == '\\';
  if (absolute && FileExists(Name)) return Name;
  // A missing full path is not retried inside the skin folder.
  if (absolute) return "";
  return ConfinedFileName(SkinFolder, Name);
}

namespace {

// The canonical name of an existing path (UTF-8); '' when it cannot be resolved.
std::string RealPath(const std::string& Path) {
  char* real = ::realpath(NativePath(Path).c_str(), nullptr);
  if (!real) return "";
  std::string result = real;
  std::free(real);
  return result;
}

}  // namespace

std::string ResolveSkinFolder(const std::string& Root, const std::string& Name) {
  const bool absolute = !Name.empty() && (Name[0] == '/' || Name[0] == '\\');
  if (absolute && DirectoryExists(Name)) return IncludeTrailingPathDelimiter(Name);
  if (Root.empty()) return "";
  const std::string root = RealPath(Root);
  const std::string folder = RealPath(IncludeTrailingPathDelimiter(Root) + Name);
  struct stat status;
  if (root.empty() || folder.empty() || ::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return "";
  // The closing slash keeps siblings out: for root "/a/skin", a bare prefix test would also accept
  // "/a/skin2". Root "/" already ends in one.
  const std::string inside = root == "/" ? root : root + "/";
  if (folder != root && folder.compare(0, inside.size(), inside) != 0) return "";
  return IncludeTrailingPathDelimiter(Utf8ToGbk(folder));
}

bool OpenSkinFile(const std::string& SkinFolder, const std::string& Name) {
  const std::string name = Trim(Name);
  // No branch for full paths here, unlike ResolveSkinFile: every name has to pass
  // ConfinedFileName.
  const std::string file = name.empty() ? "" : ConfinedFileName(SkinFolder, name);
  return !file.empty() && win::ShellOpen(file);
}
