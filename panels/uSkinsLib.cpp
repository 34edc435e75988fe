#include "panels/uSkinsLib.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "panels/uPanelGlobals.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Profile.h"
#include "platform/zip/Zip.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

namespace fs = std::filesystem;

// The hourglass while a package is built or installed.
struct TBusyCursor {
  TBusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// A package name that is not absolute is the program folder's.
std::string PackagePath(const std::string& PackageFile) {
  return !PackageFile.empty() && PackageFile[0] == '/' ? PackageFile : g_AppPath + PackageFile;
}

// Whether Path lies inside Folder (both canonical), not being Folder.
bool Inside(const fs::path& Folder, const fs::path& Path) {
  const auto [f, p] = std::mismatch(Folder.begin(), Folder.end(), Path.begin(), Path.end());
  return f == Folder.end() && p != Path.end();
}

fs::path Canonical(const std::string& Path) {
  std::error_code error;
  fs::path path = fs::canonical(NativePath(Path), error);
  return error ? fs::path() : path;
}

// The first folder of an entry's name and the rest ('' when none).
std::string FirstFolder(const std::string& Name, std::string& Rest) {
  const size_t slash = Name.find('/');
  Rest = slash == std::string::npos ? "" : Name.substr(slash + 1);
  return Name.substr(0, slash);
}

// The area of the program folder (as Areas spells it) that holds the entry,
// '' when none does: a file must lie inside the area's folder.
std::string AreaOf(const archive::TZipEntry& Entry, const std::vector<std::string>& Areas) {
  std::string rest;
  const std::string first = FirstFolder(Entry.Name, rest);
  for (const std::string& area : Areas)
    if (SameText(first, area) && (!rest.empty() || Entry.Kind == archive::TEntryKind::Folder)) return area;
  return "";
}

// Refuses, listing them, the file and folder entries no area holds.
void CheckAreas(const archive::TZipArchive& Archive, const std::vector<std::string>& Areas) {
  std::vector<std::string> refused;
  for (const archive::TZipEntry& entry : Archive.Entries()) {
    if (entry.Kind == archive::TEntryKind::Link || entry.Kind == archive::TEntryKind::Special) continue;
    if (AreaOf(entry, Areas).empty())
      refused.push_back("zip entry \"" + entry.Name + "\": not allowed in this package");
  }
  if (!refused.empty()) throw archive::EZipError(archive::RefusalList(refused));
}

// Refuses a package of more folders, or folders nested deeper, than a skin
// needs; the folders count as the entries' names imply them.
void CheckFolders(const archive::TZipArchive& Archive) {
  constexpr size_t kMaxFolders = 256;
  constexpr size_t kMaxDepth = 8;  // below the area's folder
  std::set<std::string> folders;
  std::vector<std::string> refused;
  for (const archive::TZipEntry& entry : Archive.Entries()) {
    const std::string name = entry.Kind == archive::TEntryKind::Folder ? entry.Name + "/" : entry.Name;
    size_t depth = 0;
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
      if (depth++ > 0) folders.insert(LowerCase(name.substr(0, slash)));
    }
    if (depth > kMaxDepth + 1)
      refused.push_back("zip entry \"" + entry.Name + "\": folders nested deeper than " + std::to_string(kMaxDepth));
  }
  if (folders.size() > kMaxFolders)
    refused.insert(refused.begin(), "the package holds " + std::to_string(folders.size()) + " folders, more than " +
                                        std::to_string(kMaxFolders));
  if (!refused.empty()) throw archive::EZipError(archive::RefusalList(refused));
}

// Where an entry goes in the program folder: its area as spelled there, the
// rest of its path in the letter case of the folders and files already
// there, so that a package never doubles a folder by its case.
std::string TargetName(const archive::TZipEntry& Entry, const std::vector<std::string>& Areas) {
  std::string rest;
  FirstFolder(Entry.Name, rest);
  const std::string area = AreaOf(Entry, Areas);
  if (rest.empty()) return area;
  std::string root = NativePath(g_AppPath + area);
  if (root.empty() || root.back() != '/') root += '/';
  const std::string native = NativePath(g_AppPath + area + "/" + rest);
  if (native.compare(0, root.size(), root) != 0) return area + "/" + rest;
  return area + "/" + Utf8ToGbk(native.substr(root.size()));
}

void Extract(const archive::TZipArchive& Archive, const std::vector<std::string>& Areas) {
  Archive.ExtractTo(g_AppPath, {}, [&Areas](const archive::TZipEntry& e) { return TargetName(e, Areas); });
}

std::string Slashed(std::string Name) {
  std::replace(Name.begin(), Name.end(), '\\', '/');
  return Name;
}

// The INI file entry the comment names (either separator, any case), '' for
// none. The comment is read as GBK, or as UTF-8 when it is that.
std::string CommentedSkin(const archive::TZipArchive& Archive, const std::string& Comment) {
  std::vector<std::string> readings{Slashed(Comment)};
  const std::string gbk = Utf8ToGbk(Comment);
  if (IsUtf8(Comment) && gbk != Comment) readings.push_back(Slashed(gbk));
  for (const archive::TZipEntry& entry : Archive.Entries()) {
    if (entry.Kind != archive::TEntryKind::File || LowerCase(ExtractFileExt(entry.Name)) != ".ini") continue;
    for (const std::string& reading : readings)
      if (ToQ(reading).compare(ToQ(entry.Name), Qt::CaseInsensitive) == 0) return entry.Name;
  }
  return "";
}

const std::vector<std::string> kSkinAreas{"skins"};
const std::vector<std::string> kResourceAreas{"Res", "skins", "Lang"};

// The files already there that the package would change besides those of
// the skin Skin (its folder, or only its file in the skins folder itself),
// which count as its own only when the skin is already installed. A file
// the package holds byte for byte, as skins sharing a folder do, stays.
std::vector<std::string> OthersOverwritten(const archive::TZipArchive& Archive, const std::string& Skin,
                                           bool SkinInstalled) {
  const std::string folder = ExtractFilePath(Skin);
  const bool sharedFolder = SameText(folder, "skins/");
  std::vector<std::string> names;
  for (const archive::TZipEntry& entry : Archive.Entries()) {
    if (entry.Kind != archive::TEntryKind::File) continue;
    const std::string target = TargetName(entry, kSkinAreas);
    const bool own = target == Skin || (!sharedFolder && target.compare(0, folder.size(), folder) == 0);
    if (SkinInstalled && own) continue;
    const std::string file = g_AppPath + target;
    if (FileExists(file) && ReadFileBytes(file) != Archive.ReadEntry(entry.Name)) names.push_back(target);
  }
  return names;
}

// Whether the user agrees to overwrite Names, some of which the question lists.
bool OverwriteAgreed(const std::vector<std::string>& Names) {
  constexpr size_t kListed = 10;
  std::string text = GetLangString("rsSkinOverwritesOthers");
  for (size_t i = 0; i < Names.size() && i < kListed; ++i) text += "\n" + Names[i];
  if (Names.size() > kListed) text += "\n...";
  return AppServices().MessageBox(text, GetLangString("rsWarning"), true) == 1;
}

// --- Building ---

struct TPackList {
  fs::path App, Folder, Package;  // canonical; Package may not exist yet
  std::string GbkFolder;           // the skin folder, system path ending in '/'
  std::vector<std::string> Names;  // relative to the program folder, GBK
  std::set<std::string> Seen;

  // Lists the regular file Native (a link is not followed) when it lies
  // inside the skin folder and is not the package.
  void Add(const fs::path& Native) {
    struct stat st;
    if (::lstat(Native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    std::error_code error;
    const fs::path path = fs::canonical(Native, error);
    if (error || !Inside(Folder, path) || path == Package) return;
    const std::string name = Utf8ToGbk(path.lexically_relative(App).generic_string());
    if (Seen.insert(name).second) Names.push_back(name);
  }
  // A name the skin gives, relative to its folder.
  void AddNamed(const std::string& Name) {
    if (!Name.empty()) Add(NativePath(GbkFolder + Name));
  }
  // Every file below Native, name by name, a folder entered where it is met.
  void AddTree(const fs::path& Native) {
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(Native, error), end; !error && it != end; it.increment(error))
      entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const fs::directory_entry& e : entries) {
      if (e.is_symlink(error)) continue;
      if (e.is_directory(error)) AddTree(e.path());
      else Add(e.path());
    }
  }
};

}  // namespace

bool BuildSkinPackage(const std::string& SkinFile, const std::string& PackageFile) {
  const TBusyCursor busy;
  const std::string skin = !SkinFile.empty() && SkinFile[0] == '/' ? SkinFile : g_SkinsPath + SkinFile;
  if (!FileExists(skin)) return false;
  TPackList list;
  list.App = Canonical(g_AppPath);
  const fs::path skins = Canonical(g_SkinsPath);
  const fs::path file = Canonical(skin);
  if (list.App.empty() || skins.empty() || file.empty() || !Inside(skins, file)) return false;
  list.Folder = file.parent_path();
  list.GbkFolder = Utf8ToGbk(list.Folder.string()) + "/";
  const std::string package = PackagePath(PackageFile);
  std::error_code error;
  list.Package = fs::weakly_canonical(NativePath(package), error);

  const win::TIniFile ini(skin);
  const bool allFiles = ini.ReadBool("system", "AllFilesInPath", false);
  archive::TZipWriter writer(package);
  const std::string folder = Utf8ToGbk(list.Folder.lexically_relative(list.App).generic_string());
  std::string comment = folder + "/" + Utf8ToGbk(file.filename().string());
  std::replace(comment.begin(), comment.end(), '/', '\\');
  writer.SetComment(comment);

  if (allFiles) {
    list.AddTree(list.Folder);
  } else {
    for (const char* key : {"OnSetting", "OnLoad"}) list.AddNamed(ini.ReadString("system", key, ""));
    list.Add(file);
    TStringList lines;
    lines.SetText(ReadFileBytes(skin));
    for (int i = 0; i < lines.Count(); ++i) {
      const std::string& line = lines[i];
      const size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string lower = LowerCase(line);
      const std::string value = Trim(line.substr(equals + 1));
      // A web address names no file there, so it lists nothing.
      if (lower.find("bitmapname") != std::string::npos || lower.find("url") != std::string::npos)
        list.AddNamed(value);
    }
  }
  for (const std::string& name : list.Names) writer.AddFile(name, g_AppPath + name);
  const bool stored = writer.Count() > 0;
  writer.Save();
  return stored;
}

void UnzipSkinPackage(const std::string& PackageFile, std::string& SkinFile) {
  const TBusyCursor busy;
  SkinFile.clear();
  const std::string package = PackagePath(PackageFile);
  if (!FileExists(package)) return;
  const archive::TZipArchive archive(package);
  CheckAreas(archive, kSkinAreas);
  CheckFolders(archive);
  std::string skin;
  const std::string comment = archive.Comment();
  if (!Trim(comment).empty()) {
    skin = CommentedSkin(archive, comment);
    if (skin.empty()) throw archive::EZipError("the package comment names none of its INI files: " + comment);
  } else {
    for (const archive::TZipEntry& entry : archive.Entries())
      if (entry.Kind == archive::TEntryKind::File && LowerCase(ExtractFileExt(entry.Name)) == ".ini") {
        skin = entry.Name;
        break;
      }
    if (skin.empty()) throw archive::EZipError("the package holds no skin INI file");
  }
  for (const archive::TZipEntry& entry : archive.Entries())
    if (entry.Name == skin) skin = TargetName(entry, kSkinAreas);
  const bool installed = FileExists(g_AppPath + skin);
  const std::vector<std::string> others = OthersOverwritten(archive, skin, installed);
  if ((installed &&
       AppServices().MessageBox(GetLangString("rsSkinAlreadyExists"), GetLangString("rsWarning"), true) != 1) ||
      (!others.empty() && !OverwriteAgreed(others))) {
    SkinFile = "cancel";
    return;
  }
  Extract(archive, kSkinAreas);
  SkinFile = skin;
}

bool UnzipResourcePackage(const std::string& PackageFile) {
  const TBusyCursor busy;
  const std::string package = PackagePath(PackageFile);
  if (!FileExists(package)) return false;
  const archive::TZipArchive archive(package);
  CheckAreas(archive, kResourceAreas);
  CheckFolders(archive);
  Extract(archive, kResourceAreas);
  return true;
}
