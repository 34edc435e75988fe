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
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace archive {

// A refused or unreadable archive; the message names the entry and the cause.
class EZipError : public Exception {
 public:
  using Exception::Exception;
};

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

class TZipArchive {
 public:
  // Opens the archive and checks every entry's name, kind, sizes and
  // method; raises EZipError when it is unreadable or any of them is refused.
  explicit TZipArchive(const std::string& FileName, const TZipLimits& Limits = {});
  ~TZipArchive();
  TZipArchive(const TZipArchive&) = delete;
  TZipArchive& operator=(const TZipArchive&) = delete;

  const std::vector<TZipEntry>& Entries() const { return entries_; }
  // The inflated bytes of the file entry Name; raises EZipError when there is
  // none or it is larger than its limit.
  std::string ReadEntry(const std::string& Name) const;
  // Writes every file and folder entry under Folder (created when missing),
  // files 0644, never through a link; links and special entries are skipped
  // unless Filter refuses them. Raises EZipError, having written nothing,
  // when an entry is refused, a target is taken by something of another
  // kind, or the archive cannot be read.
  void ExtractTo(const std::string& Folder, const TEntryFilter& Filter = {}) const;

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

}  // namespace archive
