/*
 * Offers file operations on GBK names, which may use backslashes and the wrong letter case, over a
 * file system with UTF-8 names. NativePath does the translation and searches directories for a
 * match only when the path as written is missing. WriteFileAtomic fills a temporary file beside
 * its target, flushes it and renames it over the target, so the name leads to the old contents or
 * the complete new ones. An interrupted write can leave the temporary behind, and the two
 * RemoveAtomicWriteLeftovers functions find such files by the shape of their names. Reading,
 * writing and creating temporaries raise EOSError on failure, while tests, deleting and renaming
 * return false.
 */
#include "platform/rtl/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace {

// Follows links, so a link that leads nowhere counts as missing.
bool Exists(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0;
}

// The names are UTF-8 here, so only ASCII letter bytes fold (SameText would
// read the bytes as GBK pairs and miss a letter after an odd byte count).
bool SameNameNoCase(const std::string& a, const std::string& b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  // The sizes are compared first because std::equal reads as many bytes of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

// The entry of `dir` whose name matches `name` without regard to case.
bool FindNoCase(const std::string& dir, const std::string& name, std::string& found) {
  // An empty dir comes from the first component of a relative path and means the current
  // directory.
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  std::vector<std::string> matches;
  while (dirent* e = ::readdir(d)) {
    if (SameNameNoCase(e->d_name, name)) matches.emplace_back(e->d_name);
  }
  ::closedir(d);
  if (matches.empty()) return false;
  // Directory order is arbitrary, so the smallest name is taken to give the same answer each time:
  // of "README" and "Readme" it is "README".
  found = *std::min_element(matches.begin(), matches.end());
  return true;
}

// A new file beside `target` named target + "." and six random characters,
// created with `mode` (less the umask); -1 with errno set on failure.
int CreateTemporary(const std::string& target, mode_t mode, std::string& name) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".";
    for (int k = 0; k < 6; ++k) name += kChars[random() % (sizeof kChars - 1)];
    // O_EXCL makes the call fail when the name is taken, and only that failure leads to another
    // try. After 100 tries errno is still EEXIST for the caller.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

std::string Slashed(const std::string& path) {
  std::string slashed = path;
  for (size_t i = 0; i < slashed.size(); ++i) {
    // The second byte of a GBK character can be 0x5C, the code of the backslash, so it is skipped.
    // For this reason the slashes are turned before the conversion to UTF-8.
    if (IsLeadByte(slashed[i])) ++i;
    else if (slashed[i] == '\\') slashed[i] = '/';
  }
  return slashed;
}

// The native path with each missing component matched without regard to case.
std::string ResolveNoCase(const std::string& native) {
  std::string result = native[0] == '/' ? "/" : "";
  size_t pos = native[0] == '/' ? 1 : 0;
  // Turns false at the first component without a match; the rest is then kept as written, which is
  // how names of new files get through. With only /data/logs present, "/data/Logs/New.txt" becomes
  // "/data/logs/New.txt".
  bool resolving = true;
  while (pos <= native.size()) {
    size_t next = native.find('/', pos);
    if (next == std::string::npos) next = native.size();
    std::string part = native.substr(pos, next - pos);
    if (!part.empty()) {
      std::string candidate = result + part;
      if (resolving && !Exists(candidate) && part != "." && part != "..") {
        std::string found;
        if (FindNoCase(result, part, found)) candidate = result + found;
        else resolving = false;
      }
      result = candidate;
      if (next < native.size()) result += '/';
    } else if (next < native.size() && !result.empty() && result.back() != '/') {
      result += '/';
    }
    pos = next + 1;
  }
  return result;
}

}  // namespace

// Hands back the stat result along with the name, sparing callers a second call. Status is
// meaningful only when the result is true.
bool NativePath(const std::string& path, std::string& Native, struct stat& Status) {
  Native = GbkToUtf8(Slashed(path));
  if (Native.empty()) return false;
  if (::stat(Native.c_str(), &Status) == 0) return true;
  Native = ResolveNoCase(Native);
  return ::stat(Native.c_str(), &Status) == 0;
}

// For a missing file this returns the best name found, so it also serves for files about to be
// created.
std::string NativePath(const std::string& path) {
  std::string native = GbkToUtf8(Slashed(path));
  if (native.empty() || Exists(native)) return native;
  return ResolveNoCase(native);
}

std::string ExpandFileName(const std::string& fileName) {
  // A rooted name is returned unchanged, backslashes included. Relative ones are only joined to
  // the current directory; ".." parts stay.
  if (!fileName.empty() && (fileName[0] == '/' || fileName[0] == '\\')) return fileName;
  char* cwd = ::getcwd(nullptr, 0);
  if (!cwd) return fileName;
  std::string dir = Utf8ToGbk(cwd);
  std::free(cwd);
  return IncludeTrailingPathDelimiter(dir) + fileName;
}

bool FileExists(const std::string& fileName) {
  std::string native;
  struct stat st;
  // Anything but a directory counts as a file here, devices included.
  return NativePath(fileName, native, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& dir) {
  std::string native;
  struct stat st;
  return NativePath(dir, native, st) && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& dir) {
  std::string native = NativePath(ExcludeTrailingPathDelimiter(dir));
  if (native.empty()) return false;
  // Creates each leading part in turn, "/a" and then "/a/b" for "/a/b". Starting at 1 skips the
  // root slash.
  for (size_t pos = 1; pos <= native.size(); ++pos) {
    if (pos != native.size() && native[pos] != '/') continue;
    std::string part = native.substr(0, pos);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  // EEXIST was accepted above even where a plain file has the name, so the end result is checked
  // here.
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Removes a link itself, not the file it leads to.
bool DeleteFile(const std::string& fileName) { return ::unlink(NativePath(fileName).c_str()) == 0; }

bool RenameFile(const std::string& oldName, const std::string& newName) {
  // An existing file under the new name is replaced.
  return ::rename(NativePath(oldName).c_str(), NativePath(newName).c_str()) == 0;
}

namespace {

// The canonical name of an existing path; '' when it cannot be resolved.
std::string RealPath(const std::string& native) {
  char* real = ::realpath(native.c_str(), nullptr);
  if (!real) return "";
  std::string result = real;
  std::free(real);
  return result;
}

// Whether name is one CreateTemporary makes for prefix (the target's name and
// "."): the prefix and six letters or digits.
bool IsTemporaryName(const std::string& name, const std::string& prefix) {
  return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

}  // namespace

int RemoveAtomicWriteLeftovers(const std::string& fileName) {
  const std::string named = NativePath(fileName);
  std::vector<std::string> targets{named};
  // WriteFileAtomic puts its temporary beside the file a link leads to, CreateTemporaryFile beside
  // the name as given, so both places are searched.
  if (const std::string real = RealPath(named); !real.empty() && real != named) targets.push_back(real);
  int removed = 0;
  for (const std::string& target : targets) {
    const size_t slash = target.rfind('/');
    // For a file directly under the root the slash itself has to stay: "/a.txt" gives "/", not an
    // empty name.
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
    const std::string prefix = target.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
    DIR* d = ::opendir(dir.c_str());
    if (!d) continue;
    // Names are gathered first and deleted after the directory is closed, so the listing is not
    // changed while it is being read.
    std::vector<std::string> leftovers;
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (IsTemporaryName(name, prefix)) leftovers.push_back(dir + "/" + name);
    }
    ::closedir(d);
    for (const std::string& path : leftovers) {
      struct stat st;
      // lstat does not follow links, so a link or directory that happens to have a matching name
      // is left alone.
      if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
    }
  }
  return removed;
}

int RemoveAtomicWriteLeftoversIn(const std::string& folder) {
  namespace fs = std::filesystem;
  int removed = 0;
  std::error_code error;
  std::vector<fs::path> folders{fs::path(NativePath(folder))};
  while (!folders.empty()) {
    const fs::path dir = std::move(folders.back());
    folders.pop_back();
    std::set<std::string> files;
    std::vector<std::string> names;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
      // The status of the entry itself, not of a link's target: linked directories are not
      // entered, so the walk cannot run in circles.
      const fs::file_status status = it->symlink_status(error);
      if (error) break;
      const std::string name = it->path().filename().string();
      if (fs::is_directory(status)) folders.push_back(it->path());
      if (fs::is_regular_file(status)) files.insert(name);
      names.push_back(name);
    }
    error.clear();
    for (const std::string& name : names) {
      // The shortest possible leftover has 8 characters: one for the target, the dot and six
      // random ones.
      if (name.size() < 8 || !files.count(name)) continue;
      // Cutting 7 characters turns "a.txt.Ab12Cd" into "a.txt". That file must exist in the same
      // folder, which RemoveAtomicWriteLeftovers does not ask for; here the target is only
      // inferred from the name.
      const std::string target = name.substr(0, name.size() - 7);
      if (files.count(target) && IsTemporaryName(name, target + ".") && fs::remove(dir / name, error)) ++removed;
    }
  }
  return removed;
}

// Returns the canonical name of a file inside folder, or '' when it lies elsewhere, is a directory
// or cannot be resolved.
std::string ConfinedFileName(const std::string& folder, const std::string& fileName) {
  if (folder.empty() || fileName.empty()) return "";
  const bool absolute = fileName[0] == '/' || fileName[0] == '\\';
  const std::string native = NativePath(absolute ? fileName : IncludeTrailingPathDelimiter(folder) + fileName);
  const std::string root = RealPath(NativePath(folder));
  const size_t slash = native.rfind('/');
  if (root.empty() || slash == std::string::npos) return "";
  const std::string name = native.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return "";
  // Only the parent has to exist, so a file still to be created is accepted.
  const std::string parent = RealPath(slash == 0 ? "/" : native.substr(0, slash));
  if (parent.empty()) return "";
  std::string resolved = (parent == "/" ? "" : parent) + "/" + name;
  struct stat st;
  if (::lstat(resolved.c_str(), &st) == 0) {
    // The place a link leads to is what gets compared with the folder; a link leading nowhere
    // resolves to '' and is refused.
    resolved = RealPath(resolved);  // a link: where it leads
    if (resolved.empty() || ::stat(resolved.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return "";
  }
  // The closing slash keeps "/data" from matching "/database/x". The root already ends in one.
  const std::string inside = root == "/" ? root : root + "/";
  if (resolved.compare(0, inside.size(), inside) != 0) return "";
  return Utf8ToGbk(resolved);
}

std::string CreateTemporaryFile(const std::string& fileName) {
  std::string name;
  // The file is created empty and stays on disk to hold the name; deleting it is up to the caller.
  const int fd = CreateTemporary(NativePath(fileName), 0666, name);
  if (fd < 0) RaiseLastOSError(errno);
  ::close(fd);
  return Utf8ToGbk(name);
}

bool CopyFile(const std::string& existingName, const std::string& newName, bool failIfExists) {
  if (failIfExists && FileExists(newName)) return false;
  try {
    // The whole file passes through memory, and an existing destination keeps its own mode.
    WriteFileAtomic(newName, ReadFileBytes(existingName));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

std::string KeepFileAside(const std::string& fileName) {
  const std::string stem = fileName + "." + FormatDateTime("yyyymmdd-hhnnss", Now());
  std::string aside = stem + ".unreadable";
  // Files put aside within the same second get a number from 2 on, as in
  // "a.ini.20240105-093000-2.unreadable".
  for (int n = 2; FileExists(aside); ++n) aside = stem + "-" + IntToStr(n) + ".unreadable";
  return RenameFile(fileName, aside) ? aside : "";
}

std::string ReadFileBytes(const std::string& fileName) {
  int fd = ::open(NativePath(fileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseLastOSError(errno);
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal interrupted the call before any data came, so it is simply repeated.
      if (errno == EINTR) continue;
      // Saved first, because close may change errno.
      int err = errno;
      ::close(fd);
      RaiseLastOSError(err);
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return data;
}

void WriteFileAtomic(const std::string& fileName, std::string_view bytes, unsigned newFileMode) {
  std::string target = NativePath(fileName);
  // A link stays a link: its target file is the one replaced.
  if (char* real = ::realpath(target.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  std::string temp;
  // The temporary lies in the target's directory because rename works only within one file system.
  // newFileMode counts only for a file that does not exist yet.
  int fd = CreateTemporary(target, exists ? (st.st_mode & 07777) : newFileMode, temp);
  if (fd < 0) RaiseLastOSError(errno);
  // Does not return: it drops the temporary and raises, leaving the target as it was. The error
  // code arrives by value, so close and unlink cannot alter it.
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    RaiseLastOSError(err);
  };
  // An existing file keeps its mode exactly, whatever the umask.
  if (exists && ::fchmod(fd, st.st_mode & 07777) != 0) fail(errno);
  size_t done = 0;
  // write may take fewer bytes than offered, so the loop goes on from where it stopped.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<size_t>(n);
  }
  // On the disk before the rename, so the name never points at part of it.
  if (::fsync(fd) != 0) fail(errno);
  // Does not use fail, which would close the descriptor a second time.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    RaiseLastOSError(err);
  }
  // Replaces the target in one step; until this succeeds the old contents remain under the name.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    RaiseLastOSError(err);
  }
}
