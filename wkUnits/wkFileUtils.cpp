/*
 * Copies files and lists folders, keeping names in GBK while the system's own folder names are
 * UTF-8. Mask copying and both kinds of listing first take a sorted snapshot of one folder from
 * ReadFolder, then filter its entries and act on them. The folder handle is therefore closed
 * before any copying or descent begins. ForceCopyFile reports failure by raising EwkError, the
 * others through their result.
 */
#include "wkUnits/wkFileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "wkUnits/wkError.h"

namespace {

struct Entry {
  std::string name;  // GBK
  bool isDir = false;      // following a link
  bool isRegular = false;  // following a link
  bool isLink = false;
};

bool IsHidden(const Entry& e) { return !e.name.empty() && e.name[0] == '.'; }

// The entries of a folder except "." and "..", sorted by name. Names that no
// system path can reach (a '\' inside, bytes that are not GBK) are left out.
bool ReadFolder(const std::string& folder, std::vector<Entry>& entries) {
  std::string native = NativePath(folder);
  // A mask without a folder part, such as "*.txt", means the current directory; opendir fails on
  // an empty name.
  if (native.empty()) native = ".";
  DIR* d = ::opendir(native.c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d)) {
    const std::string raw = e->d_name;
    if (raw == "." || raw == "..") continue;
    Entry entry;
    entry.name = Utf8ToGbk(raw);
    // The name must survive the trip to GBK and back, or a path built from it later would miss
    // this entry.
    if (GbkToUtf8(entry.name) != raw || raw.find('\\') != std::string::npos) continue;
    struct stat st;
    if (::fstatat(::dirfd(d), raw.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
      entry.isLink = true;
    }
    // When this fails, as for a link whose target is gone, both flags stay false: the entry can
    // still be listed by name but is neither copied nor entered.
    if (::fstatat(::dirfd(d), raw.c_str(), &st, 0) == 0) {
      entry.isDir = S_ISDIR(st.st_mode);
      entry.isRegular = S_ISREG(st.st_mode);
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(d);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return true;
}

// A GBK text cut into characters of one or two bytes.
std::vector<std::string> Chars(const std::string& s) {
  std::vector<std::string> r;
  for (size_t i = 0; i < s.size(); ++i) {
    // Whole characters let '?' match one two-byte character and keep a trail byte in the letter
    // range from being case-folded.
    size_t n = IsLeadByte(s[i]) && i + 1 < s.size() ? 2 : 1;
    r.push_back(s.substr(i, n));
    i += n - 1;
  }
  return r;
}

bool SameChar(const std::string& a, const std::string& b) {
  if (a.size() == 1 && b.size() == 1) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return fold(a[0]) == fold(b[0]);
  }
  return a == b;
}

// On a mismatch the latest '*' takes one more character and matching resumes after it. With mask
// "a*b" and name "abcb", the first 'b' matches too early, so the star grows to "bc" and the last
// 'b' ends the match.
bool Wildcard(const std::vector<std::string>& mask, const std::vector<std::string>& name) {
  size_t m = 0, n = 0, starM = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == "*") {
      starM = m++;
      starN = n;
    } else if (m < mask.size() && (mask[m] == "?" || SameChar(mask[m], name[n]))) {
      ++m;
      ++n;
    } else if (starM != std::string::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == "*") ++m;
  return m == mask.size();
}

// '*' and '?' without regard to case; a trailing ".*" also matches a name
// without an extension, so "*.*" matches every name.
bool MatchesMask(const std::string& name, const std::string& mask) {
  if (mask.empty() || mask.find('/') != std::string::npos || mask.find('\\') != std::string::npos) return false;
  const auto nameChars = Chars(name);
  if (Wildcard(Chars(mask), nameChars)) return true;
  // "readme.*" is retried as "readme", which matches the bare name.
  return mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 &&
         Wildcard(Chars(mask.substr(0, mask.size() - 2)), nameChars);
}

// The delimiter that ends a path: '/' when the path uses it, else '\'.
char DelimiterOf(const std::string& path) {
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsLeadByte(path[i])) ++i;
    else if (path[i] == '/') return '/';
  }
  return '\\';
}

// A GBK trail byte can equal '\', so the scan steps by characters; a two-byte character at the end
// leaves last at size - 2 and is no delimiter.
bool EndsWithDelimiter(const std::string& path) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    last = i;
    if (IsLeadByte(path[i]) && i + 1 < path.size()) ++i;
  }
  return last != std::string::npos && last == path.size() - 1 && (path[last] == '\\' || path[last] == '/');
}

// Copies one entry; a folder, a link or a special file cannot be copied, and
// a link standing at the target is not written through.
bool CopyEntry(const Entry& e, const std::string& sourceFolder, const std::string& target) {
  if (!e.isRegular || e.isLink) return false;
  const std::string dest = target + e.name;
  struct stat st;
  // A missing target passes because lstat fails; an existing regular file passes too and is
  // overwritten.
  if (::lstat(NativePath(dest).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
  return CopyFile(sourceFolder + e.name, dest, false);
}

// Ties EndUpdate to the scope, so the list is released even when adding a name throws.
class UpdateBracket {
 public:
  explicit UpdateBracket(TStringList& list) : list_(list) { list_.BeginUpdate(); }
  ~UpdateBracket() { list_.EndUpdate(); }
  UpdateBracket(const UpdateBracket&) = delete;
  UpdateBracket& operator=(const UpdateBracket&) = delete;

 private:
  TStringList& list_;
};

}  // namespace

void ForceCopyFile(const std::string& Source, const std::string& Dest) {
  const std::string dir = ExtractFilePath(Dest);
  if (!dir.empty() && !DirectoryExists(dir) && !ForceDirectories(dir)) throw EwkError("Create diretory failed!");
  if (!CopyFile(Source, Dest, false)) throw EwkError("Copy file failed!");
}

bool CopyFilesByMask(const std::string& SourceMask, const std::string& Dest) {
  // Only the folder part counts: "out\x" copies into "out\", each file keeping its own name.
  const std::string target = ExtractFilePath(Dest);
  if (!target.empty() && !DirectoryExists(target) && !ForceDirectories(target)) return false;
  const std::string sourceFolder = ExtractFilePath(SourceMask);
  const std::string mask = ExtractFileName(SourceMask);
  std::vector<Entry> entries;
  // A source folder that cannot be read counts as having nothing to copy.
  if (!ReadFolder(sourceFolder, entries)) return true;
  for (const Entry& e : entries) {
    if (!MatchesMask(e.name, mask)) continue;
    // Files copied before the failure stay in place.
    if (!CopyEntry(e, sourceFolder, target)) return false;
  }
  return true;
}

std::string WithTrailingBackslash(const std::string& Path) {
  if (Path.empty() || EndsWithDelimiter(Path)) return Path;
  return Path + DelimiterOf(Path);
}

bool ListFilesInto(const std::string& Path, const std::string& Mask, TStringList* List, bool Recursive,
                   bool WithPath) {
  if (!List) return false;
  const std::string folder = WithTrailingBackslash(Path);
  std::vector<Entry> entries;
  if (!ReadFolder(folder, entries)) return false;
  bool found = false;
  {
    UpdateBracket bracket(*List);
    for (const Entry& e : entries) {
      // The entry's type is not checked, so matching sub-folders are listed as well.
      if (!MatchesMask(e.name, Mask)) continue;
      found = true;
      List->Add(WithPath ? folder + e.name : ChangeFileExt(e.name, ""));
    }
  }
  if (Recursive) {
    const char delimiter = DelimiterOf(folder);
    for (const Entry& e : entries) {
      // Skipping links keeps the descent from looping through a link to a parent folder.
      if (!e.isDir || e.isLink || IsHidden(e)) continue;
      if (ListFilesInto(folder + e.name + delimiter, Mask, List, true, WithPath)) found = true;
    }
  }
  return found;
}

std::string GetFileList(const std::string& aPath, const std::string& aFileExt, bool Recursive, bool WithPath) {
  TStringList list;
  ListFilesInto(aPath, aFileExt, &list, Recursive, WithPath);
  return list.Text();
}

std::string GetPathList(const std::string& aPath) {
  std::vector<Entry> entries;
  // An empty path is stopped here because ReadFolder would take it as the current directory.
  if (aPath.empty() || !ReadFolder(aPath, entries)) return "";
  std::string text;
  for (const Entry& e : entries) {
    if (IsHidden(e) || !(e.isDir || e.isRegular)) continue;
    text += e.name + "\r\n";
  }
  return text;
}
