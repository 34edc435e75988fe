/*
 * Reads, unpacks and writes zip archives through libzip, turning library errors into EZipError.
 * TZipArchive vets the whole directory when it opens: names are decoded and cleaned, kinds and
 * sizes judged, and one refused entry rejects the archive, so ReadEntry and ExtractTo work only on
 * the entries kept then. Both get their bytes from Inflate, which holds the data to the declared
 * size. ExtractTo fills a staging folder first and moves files into place only after everything
 * has inflated. TZipWriter collects additions against a map of folded names; nothing reaches the
 * disk until Save, which also appends the raw comment. Names are UTF-8 inside and GBK in entries
 * and messages.
 */
#include "platform/zip/Zip.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QString>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace archive {

namespace {

namespace fs = std::filesystem;

zip_t* Archive(void* archive) { return static_cast<zip_t*>(archive); }

// Builds the one message form used both for a single throw and for the collected lists, so name is
// expected in GBK like the rest of the message.
std::string Refusal(const std::string& name, const std::string& cause) {
  return "zip entry \"" + name + "\": " + cause;
}

[[noreturn]] void Refuse(const std::string& name, const std::string& cause) { throw EZipError(Refusal(name, cause)); }

// The bytes are read as unsigned char because a signed char would never compare as 0x80 or above.
bool IsAscii(const std::string& s) {
  for (const unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// The entry's name in UTF-8: libzip hands a name flagged UTF-8 over as it is
// in strict mode, and converts any other from CP437, which no non-ASCII name
// survives unchanged; those are GBK.
std::string DecodedName(zip_t* archive, zip_uint64_t index) {
  const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
  if (!raw) return "";
  const std::string bytes = raw;
  // ASCII bytes mean the same in UTF-8 and GBK, so the encoding question does not arise.
  if (IsAscii(bytes)) return bytes;
  const char* strict = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
  if (strict && bytes == strict) return bytes;
  return GbkToUtf8(bytes);
}

// The UTF-8 name with '/' between its parts, "." and empty parts dropped;
// '' with Cause set when the name is refused. Folder tells a trailing '/'.
std::string CleanName(std::string name, bool& Folder, std::string& Cause) {
  // Backslashes turn into slashes before any check, so "\x" counts as absolute and "a\..\b" is
  // seen to hold "..". This needs UTF-8 input: in GBK the byte of a backslash can be the second
  // half of a character.
  for (char& c : name)
    if (c == '\\') c = '/';
  Folder = !name.empty() && name.back() == '/';
  for (const unsigned char c : name)
    if (c < 0x20 || c == 0x7F) {
      Cause = "control character in the name";
      return "";
    }
  if (name.empty())
    Cause = "empty name";
  else if (name[0] == '/')
    Cause = "absolute name";
  else if (name.size() >= 2 && name[1] == ':')
    Cause = "drive name";
  // Cause must come in empty; a cause left from an earlier name would refuse this one too.
  if (!Cause.empty()) return "";
  std::string clean;
  size_t start = 0;
  // The bound is inclusive so that a trailing '/' yields one last empty part, which is dropped,
  // and the loop then ends. "a//./b/" gives the parts "a", "", ".", "b", "" and comes out as
  // "a/b", with Folder true.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    // Only a part that is exactly ".." is refused; "a..b" is an ordinary name.
    if (part == "..") {
      Cause = "\"..\" in the name";
      return "";
    }
    if (!part.empty() && part != ".") clean += (clean.empty() ? "" : "/") + part;
    start = end + 1;
  }
  // Names such as "." or "./" pass the earlier tests but leave no part to write to.
  if (clean.empty()) Cause = "empty name";
  return clean;
}

// Takes the kind from the Unix mode when the entry carries one, and otherwise from the trailing
// '/' that CleanName reported. A Unix entry whose mode names none of the tested kinds also falls
// back to the slash.
TEntryKind KindOf(zip_t* archive, zip_uint64_t index, bool folder) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
    // The mode sits in the upper 16 bits: attributes 0xA1FF0000 give 0xA1FF, octal 0120777, which
    // is a symbolic link.
    const mode_t mode = attributes >> 16;
    if (S_ISLNK(mode)) return TEntryKind::Link;
    if (S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode)) return TEntryKind::Special;
    if (S_ISDIR(mode)) return TEntryKind::Folder;
  }
  return folder ? TEntryKind::Folder : TEntryKind::File;
}

// The key two names share when they name one target on a case-blind disk.
std::string Folded(const std::string& utf8) {
  // Case folding makes "A.TXT" and "a.txt" one key, and form C joins a letter and its separate
  // accent into the single character, so both spellings collide. The key serves comparison only;
  // files are written under the unfolded name.
  return QString::fromUtf8(utf8).toCaseFolded().normalized(QString::NormalizationForm_C).toStdString();
}

// Makes one level only, so callers go from the outermost folder inwards. A folder already there is
// accepted, but lstat does not follow links, so a link to a folder raises EZipError.
void MakeFolder(const std::string& native) {
  if (::mkdir(native.c_str(), 0755) == 0) return;
  struct stat st;
  if (errno == EEXIST && ::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  throw EZipError("cannot make the folder " + Utf8ToGbk(native) + ": " + std::strerror(errno));
}

// Removes the staging folder on every way out.
struct TStaging {
  // Stays empty until the folder really exists, so the destructor has nothing to remove when
  // mkdtemp fails. The error_code form of remove_all keeps the destructor from throwing while
  // another exception is under way.
  std::string Path;
  ~TStaging() {
    std::error_code ignored;
    if (!Path.empty()) fs::remove_all(Path, ignored);
  }
};

zip_t* OpenArchive(const std::string& FileName, int Flags) {
  int error = 0;
  zip_t* archive = zip_open(NativePath(FileName).c_str(), Flags, &error);
  if (archive) return archive;
  zip_error_t ze;
  zip_error_init_with_code(&ze, error);
  // Copied before zip_error_fini, which releases the text the library returned.
  const std::string message = zip_error_strerror(&ze);
  zip_error_fini(&ze);
  throw EZipError("cannot open the archive " + FileName + ": " + message);
}

// Puts Comment into the end record of the archive File, which has none: the
// library takes only a UTF-8 comment. The bytes go first and their length
// last, so a failure leaves the archive as it was.
void WriteRawComment(const std::string& File, const std::string& Comment) {
  // Size of an end record without a comment; its last two bytes, 20 and 21, hold the comment's
  // length.
  constexpr off_t kEndRecord = 22;
  const int fd = ::open(NativePath(File).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw EZipError("cannot write the archive comment: " + std::string(std::strerror(errno)));
  struct stat st;
  unsigned char record[kEndRecord];
  // The record is looked for only at the very end of the file, with its signature and a zero
  // length. With a comment already there the test would fail and nothing would be written.
  const bool found = ::fstat(fd, &st) == 0 && st.st_size >= kEndRecord &&
                     ::pread(fd, record, kEndRecord, st.st_size - kEndRecord) == kEndRecord &&
                     std::memcmp(record, "PK\x05\x06", 4) == 0 && record[20] == 0 && record[21] == 0;
  // Low byte first, as the zip format has it: a comment of 300 bytes (0x012C) is stored as 2C 01.
  // Two bytes hold at most 65535, the limit SetComment enforces.
  const unsigned char length[2] = {static_cast<unsigned char>(Comment.size() & 0xFF),
                                   static_cast<unsigned char>(Comment.size() >> 8)};
  bool written = found &&
                 ::pwrite(fd, Comment.data(), Comment.size(), st.st_size) == static_cast<ssize_t>(Comment.size()) &&
                 ::pwrite(fd, length, 2, st.st_size - 2) == 2;
  if (found && !written) {
    const int truncated = ::ftruncate(fd, st.st_size);  // back to the archive as the library wrote it
    static_cast<void>(truncated);
  }
  if (::close(fd) != 0) written = false;
  if (!written) throw EZipError("cannot write the archive comment of " + File);
}

}  // namespace

TZipArchive::TZipArchive(const std::string& FileName, const TZipLimits& Limits)
    : archive_(OpenArchive(FileName, ZIP_RDONLY)), limits_(Limits) {
  // The destructor does not run for an object whose constructor throws, so the handler has to
  // discard the archive itself.
  try {
    zip_t* archive = Archive(archive_);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // Checked before the loop, so an oversized directory costs no work per entry.
    if (count > limits_.Entries) throw EZipError("the archive " + FileName + " holds too many entries");
    std::map<std::string, TEntryKind> targets;
    // Refusals are gathered rather than thrown one at a time, so the caller learns of them
    // together.
    std::vector<std::string> refused;
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
      const zip_uint64_t index = static_cast<zip_uint64_t>(i);
      const std::string raw = DecodedName(archive, index);
      bool folder = false;
      std::string cause;
      const std::string name = CleanName(raw, folder, cause);
      if (!cause.empty()) {
        refused.push_back(Refusal(Utf8ToGbk(raw), cause));
        continue;
      }
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(archive, index, 0, &st) != 0) {
        refused.push_back(Refusal(Utf8ToGbk(name), zip_strerror(archive)));
        continue;
      }
      // The entry takes the cleaned name, while Index stays the position in the archive; refused
      // entries leave gaps, so a place in items_ is not an archive index.
      TItem item{{Utf8ToGbk(name), KindOf(archive, index, folder), st.size, st.comp_size}, index};
      const TZipEntry& entry = item.Entry;
      // The first matching cause wins. An entry of compressed size 0 is measured as if it had 1
      // byte, so it may claim at most Ratio bytes once it is above RatioAbove; smaller entries are
      // spared the density test.
      if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        cause = "encrypted";
      else if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
        cause = "unknown compression method";
      else if (entry.Size > limits_.EntrySize)
        cause = "too large";
      else if (entry.Size > limits_.RatioAbove &&
               entry.Size > limits_.Ratio * std::max<uint64_t>(entry.CompressedSize, 1))
        cause = "compressed too densely";
      // The total counts declared sizes, including those of entries refused for another cause.
      total += entry.Size;
      if (cause.empty() && total > limits_.TotalSize) cause = "the archive inflates too large";
      if (cause.empty()) {
        // emplace leaves the earlier entry in place when the key is taken. Two folder entries may
        // share a name, but a file and a folder, or two files, may not.
        const auto [place, added] = targets.emplace(Folded(name), entry.Kind);
        if (!added && !(place->second == TEntryKind::Folder && entry.Kind == TEntryKind::Folder))
          cause = "another entry names the same file";
      }
      if (!cause.empty()) {
        refused.push_back(Refusal(entry.Name, cause));
        continue;
      }
      // Must come before the move below, because entry refers into item. Both lists grow together
      // and keep the same order.
      entries_.push_back(entry);
      items_.push_back(std::move(item));
    }
    if (!refused.empty()) throw EZipError(RefusalList(refused));
  } catch (...) {
    zip_discard(Archive(archive_));
    throw;
  }
}

TZipArchive::~TZipArchive() { zip_discard(Archive(archive_)); }

// Hands the bytes over as stored, without conversion, since a comment may be in an encoding other
// than UTF-8.
std::string TZipArchive::Comment() const {
  int length = 0;
  const char* comment = zip_get_archive_comment(Archive(archive_), &length, ZIP_FL_ENC_RAW);
  return comment && length > 0 ? std::string(comment, static_cast<size_t>(length)) : std::string();
}

// Passes the entry to Sink in pieces of up to 64 KB. Sink may already have received data when this
// throws, so callers must drop what they gathered.
void TZipArchive::Inflate(const TItem& Item, const std::function<void(const char*, size_t)>& Sink) const {
  zip_file_t* file = zip_fopen_index(Archive(archive_), Item.Index, 0);
  if (!file) Refuse(Item.Entry.Name, zip_strerror(Archive(archive_)));
  char buffer[65536];
  uint64_t read = 0;
  zip_int64_t n;
  while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) {
    // The check precedes Sink, so the piece that crosses the limit is not handed on. With a
    // declared size of 100, a first piece of 150 bytes is refused whole.
    read += static_cast<uint64_t>(n);
    // A size that lies is caught here, however the header was made.
    if (read > Item.Entry.Size || read > limits_.EntrySize) {
      zip_fclose(file);
      Refuse(Item.Entry.Name, "inflates beyond its size");
    }
    Sink(buffer, static_cast<size_t>(n));
  }
  const bool failed = n < 0 || read != Item.Entry.Size;
  // Fetched before zip_fclose, because the text belongs to the open file.
  const std::string message = n < 0 ? zip_file_strerror(file) : "shorter than its size";
  zip_fclose(file);
  if (failed) Refuse(Item.Entry.Name, message);
}

// The name must match the cleaned GBK name byte for byte, case included: an entry stored as
// "dir\a.txt" is found as "dir/a.txt". Folders, links and special entries are passed over.
std::string TZipArchive::ReadEntry(const std::string& Name) const {
  for (const TItem& item : items_) {
    if (item.Entry.Name != Name || item.Entry.Kind != TEntryKind::File) continue;
    std::string bytes;
    Inflate(item, [&bytes](const char* data, size_t size) { bytes.append(data, size); });
    return bytes;
  }
  throw EZipError("the archive has no file " + Name);
}

// Settles every refusal by Filter or Target before touching the disk. Links and special entries
// are shown to Filter but never written; Filter has to refuse them if their presence should fail
// the extraction.
void TZipArchive::ExtractTo(const std::string& Folder, const TEntryFilter& Filter, const TEntryTarget& Target) const {
  std::vector<std::string> refused;
  for (const TZipEntry& entry : entries_)
    if (Filter && !Filter(entry)) refused.push_back(Refusal(entry.Name, "not allowed in this archive"));
  if (!refused.empty()) throw EZipError(RefusalList(refused));
  // Each entry's name in the target (UTF-8), one per folded name.
  std::vector<std::string> names(items_.size());
  // Used only with a Target, which can map different entries to one name. Without it the names are
  // those the constructor already found distinct.
  std::map<std::string, TEntryKind> targets;
  for (size_t i = 0; i < items_.size(); ++i) {
    const TZipEntry& entry = items_[i].Entry;
    if (entry.Kind == TEntryKind::Link || entry.Kind == TEntryKind::Special) continue;
    if (!Target) {
      names[i] = GbkToUtf8(entry.Name);
      continue;
    }
    bool folder = false;
    std::string cause;
    const std::string mapped = GbkToUtf8(Target(entry));
    // A mapped name passes the same cleaning as a stored one, so Target cannot lead outside the
    // folder with ".." or an absolute path.
    names[i] = CleanName(mapped, folder, cause);
    if (cause.empty()) {
      const auto [place, added] = targets.emplace(Folded(names[i]), entry.Kind);
      if (!added && !(place->second == TEntryKind::Folder && entry.Kind == TEntryKind::Folder))
        cause = "another entry names the same file";
    }
    if (!cause.empty()) refused.push_back(Refusal(Utf8ToGbk(mapped), cause));
  }
  if (!refused.empty()) throw EZipError(RefusalList(refused));
  if (!ForceDirectories(Folder)) throw EZipError("cannot make the folder " + Folder);
  std::error_code error;
  // Resolves links in the path to the target itself, once; the lstat checks further down then
  // concern only what lies below it.
  const std::string target = fs::canonical(NativePath(Folder), error).string();
  if (error) throw EZipError("cannot find the folder " + Folder);

  // Everything goes into a fresh folder inside the target first: on the same
  // file system, so each file moves in whole, and only the target itself
  // needs to be writable (a program folder whose parent is not).
  TStaging staging;
  // The root is special-cased to avoid a double slash. mkdtemp replaces the X's in pattern itself,
  // which is why the path is taken from it afterwards.
  std::string pattern = (target == "/" ? std::string() : target) + "/.unzip-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw EZipError(std::string("cannot make a staging folder: ") + std::strerror(errno));
  staging.Path = pattern;
  // Files and folders are kept apart because they are checked and placed differently; the sets
  // also merge parents shared by several entries.
  std::set<std::string> files, folders;
  for (size_t i = 0; i < items_.size(); ++i) {
    const TItem& item = items_[i];
    const TZipEntry& entry = item.Entry;
    if (entry.Kind == TEntryKind::Link || entry.Kind == TEntryKind::Special) continue;
    const std::string& name = names[i];
    // Archives need not list their folders: for "a/b/c.txt" this makes "a", then "a/b". If "a" was
    // already unpacked as a file, MakeFolder fails here, before the target's own files are
    // touched.
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
      folders.insert(name.substr(0, slash));
      MakeFolder(staging.Path + "/" + name.substr(0, slash));
    }
    if (entry.Kind == TEntryKind::Folder) {
      folders.insert(name);
      MakeFolder(staging.Path + "/" + name);
      continue;
    }
    const std::string path = staging.Path + "/" + name;
    // O_EXCL makes an existing name an error, so a file entry cannot take the place of a folder
    // made for an earlier one. The fchmod after it gives 0644 whatever the umask removed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) Refuse(entry.Name, std::strerror(errno));
    ::fchmod(fd, 0644);
    std::string failure;
    try {
      Inflate(item, [fd, &failure](const char* data, size_t size) {
        // write may take only part of the data, so the rest is offered again. After a failure the
        // remaining pieces are ignored, and the error is raised once the descriptor is closed.
        while (size > 0 && failure.empty()) {
          const ssize_t n = ::write(fd, data, size);
          if (n < 0)
            failure = std::strerror(errno);
          else
            data += n, size -= static_cast<size_t>(n);
        }
      });
    } catch (...) {
      ::close(fd);
      throw;
    }
    // Some file systems report a failed write only on close; an earlier failure keeps its own
    // message.
    if (::close(fd) != 0 && failure.empty()) failure = std::strerror(errno);
    if (!failure.empty()) Refuse(entry.Name, failure);
    files.insert(name);
  }

  // Every target must be free or of the same kind before anything moves; each
  // folder on the way is a real folder (no link), so all stays inside.
  for (const std::string& name : folders) {
    struct stat st;
    const std::string path = target + "/" + name;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) Refuse(Utf8ToGbk(name), "its folder is taken");
  }
  for (const std::string& name : files) {
    struct stat st;
    const std::string path = target + "/" + name;
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Refuse(Utf8ToGbk(name), "a folder is in its place");
  }
  // The set's order puts "a" before "a/b", so each parent exists before its child.
  for (const std::string& name : folders) MakeFolder(target + "/" + name);
  // rename replaces an existing file, or a link of that name rather than what it points to. The
  // emptied staging folders go when staging is destroyed.
  for (const std::string& name : files)
    if (::rename((staging.Path + "/" + name).c_str(), (target + "/" + name).c_str()) != 0)
      Refuse(Utf8ToGbk(name), std::strerror(errno));
}

// Joins the refusals one per line: five of them with MaxListed 2 give two lines and then "3 more
// refused".
std::string RefusalList(const std::vector<std::string>& Refusals, size_t MaxListed) {
  std::string list;
  for (size_t i = 0; i < Refusals.size() && i < MaxListed; ++i) list += (i ? "\n" : "") + Refusals[i];
  if (Refusals.size() > MaxListed) list += "\n" + std::to_string(Refusals.size() - MaxListed) + " more refused";
  return list;
}

// Opens an existing archive or starts a new one, and maps the names present so that AddFile can
// replace them. Entries whose names CleanName refuses stay in the archive but cannot be replaced;
// of two with the same key, the first is the one found.
TZipWriter::TZipWriter(const std::string& FileName)
    : archive_(OpenArchive(FileName, ZIP_CREATE)), file_(FileName) {
  zip_t* archive = Archive(archive_);
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    bool folder = false;
    std::string cause;
    const std::string name = CleanName(DecodedName(archive, static_cast<zip_uint64_t>(i)), folder, cause);
    if (cause.empty()) names_.emplace(Folded(name), static_cast<uint64_t>(i));
  }
}

// Without a successful Save, the pending changes are dropped and the file on disk stays as it was.
TZipWriter::~TZipWriter() {
  if (archive_) zip_discard(Archive(archive_));
}

void TZipWriter::SetComment(const std::string& Comment) {
  if (Comment.size() > 0xFFFF) throw EZipError("the archive comment is longer than 65535 bytes");
  // The library writes the archive without one; Save puts the bytes in.
  if (zip_set_archive_comment(Archive(archive_), nullptr, 0) != 0)
    throw EZipError(std::string("cannot set the archive comment: ") + zip_strerror(Archive(archive_)));
  // Tells a comment set here from none set: without a call the library keeps the archive's old
  // comment, while an empty one removes it.
  commentSet_ = true;
  comment_ = Comment;
}

// Adds Source under Name, or replaces the entry with the same folded name. The file's contents are
// read when Save closes the archive, so Source has to stay in place until then.
void TZipWriter::AddFile(const std::string& Name, const std::string& Source) {
  zip_t* archive = Archive(archive_);
  bool folder = false;
  std::string cause;
  const std::string name = CleanName(GbkToUtf8(Name), folder, cause);
  if (!cause.empty() || folder) Refuse(Name, cause.empty() ? "a folder name" : cause);
  // Offset 0 and length -1 take the whole file. The archive owns the source once an add or replace
  // succeeds.
  zip_source_t* source = zip_source_file(archive, NativePath(Source).c_str(), 0, -1);
  if (!source) Refuse(Name, zip_strerror(archive));
  const std::string key = Folded(name);
  const auto found = names_.find(key);
  // Replacing keeps the entry's index, so the map stays valid; the rename takes over the new
  // spelling, as when "readme.txt" replaces "README.TXT".
  if (found != names_.end()) {
    if (zip_file_replace(archive, found->second, source, 0) != 0 ||
        zip_file_rename(archive, found->second, name.c_str(), ZIP_FL_ENC_UTF_8) != 0) {
      zip_source_free(source);
      Refuse(Name, zip_strerror(archive));
    }
    return;
  }
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    Refuse(Name, zip_strerror(archive));
  }
  // Marks the entry as a regular file with mode 0644, stored in the upper half as 0x81A40000,
  // which KindOf reads back.
  zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                   (S_IFREG | 0644u) << 16);
  names_.emplace(key, static_cast<uint64_t>(index));
}

// Includes additions not yet saved and entries whose names were refused. It needs the open
// archive, so it cannot be called after a successful Save.
int64_t TZipWriter::Count() const { return zip_get_num_entries(Archive(archive_), 0); }

void TZipWriter::Save() {
  zip_t* archive = Archive(archive_);
  // Taken before closing, because the handle is gone afterwards. libzip removes the file of an
  // archive without entries, which leaves no end record to put a comment into.
  const bool kept = Count() > 0;
  if (zip_close(archive) != 0) throw EZipError(std::string("cannot write the archive: ") + zip_strerror(archive));
  // A successful zip_close has freed the handle; null keeps the destructor from discarding it
  // again. After a failed close the handle is still held, and the destructor releases it.
  archive_ = nullptr;
  if (kept && commentSet_ && !comment_.empty()) WriteRawComment(file_, comment_);
}

}  // namespace archive
