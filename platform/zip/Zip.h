#pragma once
// Zip archives read under one set of rules wherever they come from: names
// decoded (UTF-8 when the entry says so, else GBK) with '\' as '/'; absolute,
// drive, "..", empty and control-character names refused; links, devices and
// FIFOs skipped; sizes capped; two entries naming one target after case
// folding refused; encrypted entries and unknown methods an error. Extracting
// writes into a staging folder inside the target, moved into place (files
// already there replaced one by one, each whole) only when the whole archive
// was good, so a refused archive writes nothing.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace archive {

// A refused or unreadable archive; the message names the entry and the cause,
// one line per refused entry when several are.
class EZipError : public Exception {
 public:
  using Exception::Exception;
};

// Refusals (one line each) as one error message: the first MaxListed lines
// and how many more there are.
std::string RefusalList(const std::vector<std::string>& Refusals, size_t MaxListed = 20);

enum class TEntryKind { File, Folder, Link, Special };

struct TZipEntry {
  std::string Name;  // GBK, '/' between folders, no trailing '/'
  TEntryKind Kind = TEntryKind::File;
  uint64_t Size = 0;            // declared, inflated
  uint64_t CompressedSize = 0;  // declared
};

struct TZipLimits {
  uint64_t EntrySize = 64ull << 20;
  uint64_t TotalSize = 256ull << 20;
  int64_t Entries = 10000;
  uint64_t RatioAbove = 1ull << 20;  // the ratio counts for entries larger than this
  uint64_t Ratio = 100;
};

// Decides for every entry, links and folders included, whether the archive
// may hold it; one refusal refuses the archive.
using TEntryFilter = std::function<bool(const TZipEntry&)>;
// Where a file or folder entry goes, relative to the target folder (GBK,
// '/'); the name is checked again as an entry's name is.
using TEntryTarget = std::function<std::string(const TZipEntry&)>;

class TZipArchive {
 public:
  // Opens the archive and checks every entry's name, kind, sizes and
  // method; raises EZipError when it is unreadable or any of them is refused.
  explicit TZipArchive(const std::string& FileName, const TZipLimits& Limits = {});
  ~TZipArchive();
  TZipArchive(const TZipArchive&) = delete;
  TZipArchive& operator=(const TZipArchive&) = delete;

  const std::vector<TZipEntry>& Entries() const { return entries_; }
  // The archive comment's bytes as stored.
  std::string Comment() const;
  // The inflated bytes of the file entry Name; raises EZipError when there is
  // none or it is larger than its limit.
  std::string ReadEntry(const std::string& Name) const;
  // Writes every file and folder entry under Folder (created when missing),
  // at its own name or where Target puts it, files 0644, never through a
  // link; links and special entries are skipped unless Filter refuses them.
  // Raises EZipError, having written nothing, when an entry is refused (all
  // refused ones listed), a target is taken by something of another kind,
  // or the archive cannot be read.
  void ExtractTo(const std::string& Folder, const TEntryFilter& Filter = {}, const TEntryTarget& Target = {}) const;

 private:
  struct TItem {
    TZipEntry Entry;
    uint64_t Index;
  };
  // Reads entry Item whole, within the limits, to Sink (chunks).
  void Inflate(const TItem& Item, const std::function<void(const char*, size_t)>& Sink) const;

  void* archive_;  // zip_t
  TZipLimits limits_;
  std::vector<TItem> items_;
  std::vector<TZipEntry> entries_;
};

// Writes an archive: an existing one is added to, a missing one created.
// Names are stored in UTF-8 with '/' between folders; an entry added under
// a name the archive holds already (after case folding, either separator)
// replaces it. Nothing is written before Save.
class TZipWriter {
 public:
  // Raises EZipError when FileName exists and is no readable archive.
  explicit TZipWriter(const std::string& FileName);
  ~TZipWriter();
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  // The archive comment, stored as the bytes given (GBK, UTF-8 or any other)
  // and read back so by any reader; raises EZipError above 65,535 bytes.
  void SetComment(const std::string& Comment);
  // The file Source (read at Save) as entry Name (GBK); raises EZipError
  // for a name an archive may not hold.
  void AddFile(const std::string& Name, const std::string& Source);
  int64_t Count() const;
  // Writes the archive whole (a new file renamed over the old); an archive
  // left without entries is removed. Raises EZipError.
  void Save();

 private:
  void* archive_;  // zip_t
  std::string file_;
  std::map<std::string, uint64_t> names_;  // folded name -> index
  bool commentSet_ = false;
  std::string comment_;
};

}  // namespace archive
