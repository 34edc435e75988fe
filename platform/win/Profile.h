#pragma once
// Private-profile (INI) files with the Windows semantics the system relies on:
// sections and keys compared without case (the first of equal names counts),
// names and values trimmed, a value in matching quotes read without them, a
// value read back at most 2,047 bytes, ';' lines are comments. A missing file
// reads as empty and the first write creates it (its folder must exist).
// Writing keeps every other line and comment; lines end in CR LF; bytes are
// kept as they are (GBK). Each call sees the file as it is now (a parsed
// copy is reused while the file is unchanged), or as it was when first read
// inside a TProfileSnapshot; writes replace it atomically. A value's line breaks are written as blanks; a section name
// with a line break or ']', or a key with a line break or '=' (or one that
// would read as a section or comment), is refused.
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"

namespace win {

constexpr size_t MaxProfileValue = 2047;

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& def, const std::string& fileName);
// Key=value pairs of a section in file order, read as single values are.
std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(const std::string& section,
                                                                          const std::string& fileName);
// Key names of a section in file order; empty when the section is missing.
std::vector<std::string> GetPrivateProfileKeys(const std::string& section, const std::string& fileName);
std::vector<std::string> GetPrivateProfileSectionNames(const std::string& fileName);
bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& fileName);
bool DeletePrivateProfileKey(const std::string& section, const std::string& key, const std::string& fileName);
bool DeletePrivateProfileSection(const std::string& section, const std::string& fileName);
// Adds an empty section when the file has none of that name.
bool EnsurePrivateProfileSection(const std::string& section, const std::string& fileName);

// While one lives, reads on this thread see each file as it was at its first
// read, without looking at the file again; a write through these functions
// on this thread ends that for every file. Nested snapshots are the outermost one. For work
// that reads the same files many times within moments, like a paint.
class TProfileSnapshot {
 public:
  TProfileSnapshot();
  ~TProfileSnapshot();
  TProfileSnapshot(const TProfileSnapshot&) = delete;
  TProfileSnapshot& operator=(const TProfileSnapshot&) = delete;

 private:
  bool outermost_;
};

// While one lives, this thread's writes to its file change a copy in memory
// that this thread's reads through these functions see; Flush writes the
// copy at once, and what is not flushed when it ends is dropped. Other
// threads see the file as last written. For a run of many writes to a
// private file. One per file in a thread at a time.
class TProfileWriteBuffer {
 public:
  explicit TProfileWriteBuffer(std::string fileName);
  ~TProfileWriteBuffer();
  TProfileWriteBuffer(const TProfileWriteBuffer&) = delete;
  TProfileWriteBuffer& operator=(const TProfileWriteBuffer&) = delete;

  // False when the file could not be written; the copy stays to try again.
  bool Flush();

 private:
  std::string fileName_;
  std::string native_;
};

// Writes to its file within its scope reach the file together when it ends,
// also by an exception: for a run of writes that would each rewrite the
// file. Inside a write buffer of the same file already open on this thread
// they go as that one lets them.
class TProfileWriteBatch {
 public:
  explicit TProfileWriteBatch(const std::string& fileName);
  ~TProfileWriteBatch();
  // The writes so far, now; false when the file could not take them.
  bool Flush();
  TProfileWriteBatch(const TProfileWriteBatch&) = delete;
  TProfileWriteBatch& operator=(const TProfileWriteBatch&) = delete;

 private:
  std::optional<TProfileWriteBuffer> buffer_;
};

// The runtime's INI file object over the profile functions (no cache).
class TIniFile {
 public:
  explicit TIniFile(std::string fileName) : FileName(std::move(fileName)) {}

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  // Decimal, or hexadecimal after "$" or "0x"; def when missing or unreadable.
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  double ReadFloat(const std::string& section, const std::string& key, double def) const;
  // The writers return false when the file could not be written.
  bool WriteString(const std::string& section, const std::string& key, const std::string& value) const;
  bool WriteInteger(const std::string& section, const std::string& key, int value) const;
  bool WriteBool(const std::string& section, const std::string& key, bool value) const;
  bool WriteFloat(const std::string& section, const std::string& key, double value) const;

  void ReadSection(const std::string& section, TStringList& keys) const;
  void ReadSections(TStringList& sections) const;
  // One Key=Value line per key of the section, in file order.
  void ReadSectionValues(const std::string& section, TStringList& lines) const;
  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  bool EraseSection(const std::string& section) const;
  bool DeleteKey(const std::string& section, const std::string& key) const;

  std::string FileName;
};

}  // namespace win
