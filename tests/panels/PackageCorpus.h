#pragma once
// Zip archives written byte by byte from the format (local headers, central
// directory, end record), with zlib only for the CRC and raw deflate: made
// apart from any zip library the program reads them with, so that they can
// carry what a library would not write (names that climb, drive names,
// sizes that lie, a link, names GBK without the UTF-8 flag). And the whole
// of a folder tree as a map, to compare before and after.
#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

struct TRawEntry {
  std::string Name;  // bytes as stored
  std::string Data;
  bool Utf8 = false;       // the name carries the UTF-8 flag
  uint32_t UnixMode = 0;   // the Unix mode in the external attributes (0: none)
  bool Deflate = false;    // raw deflate, else stored
  int64_t DeclaredSize = -1;  // the inflated size the headers give, -1: the true one
};

namespace corpus {

inline void Put16(std::string& Out, uint32_t V) {
  Out += char(V & 0xFF);
  Out += char((V >> 8) & 0xFF);
}
inline void Put32(std::string& Out, uint32_t V) {
  Put16(Out, V & 0xFFFF);
  Put16(Out, V >> 16);
}

inline std::string RawDeflate(const std::string& Data) {
  z_stream s{};
  deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&s, Data.size()), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  s.avail_in = static_cast<uInt>(Data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

}  // namespace corpus

// The archive's bytes.
inline std::string ZipBytes(const std::vector<TRawEntry>& Entries, const std::string& Comment = "") {
  using corpus::Put16;
  using corpus::Put32;
  std::string out, central;
  for (const TRawEntry& e : Entries) {
    const std::string data = e.Deflate ? corpus::RawDeflate(e.Data) : e.Data;
    const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(e.Data.data()), static_cast<uInt>(e.Data.size()));
    const uint32_t size = e.DeclaredSize >= 0 ? uint32_t(e.DeclaredSize) : uint32_t(e.Data.size());
    const uint32_t flags = e.Utf8 ? 0x800 : 0, method = e.Deflate ? 8 : 0;
    const uint32_t offset = uint32_t(out.size());
    auto common = [&](std::string& to) {
      Put16(to, 20);  // version needed
      Put16(to, flags);
      Put16(to, method);
      Put16(to, 0x6000);  // 12:00
      Put16(to, 0x5A91);  // 2025-04-17
      Put32(to, crc);
      Put32(to, uint32_t(data.size()));
      Put32(to, size);
      Put16(to, uint32_t(e.Name.size()));
      Put16(to, 0);  // extra field
    };
    Put32(out, 0x04034B50);
    common(out);
    out += e.Name + data;
    Put32(central, 0x02014B50);
    Put16(central, e.UnixMode ? (3u << 8) | 20 : 20);  // made by: Unix or MS-DOS
    common(central);
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    Put32(central, e.UnixMode << 16);
    Put32(central, offset);
    central += e.Name;
  }
  const uint32_t start = uint32_t(out.size());
  out += central;
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, uint32_t(Entries.size()));
  Put16(out, uint32_t(Entries.size()));
  Put32(out, uint32_t(central.size()));
  Put32(out, start);
  Put16(out, uint32_t(Comment.size()));
  out += Comment;
  return out;
}

inline void WriteZip(const std::string& NativeFile, const std::vector<TRawEntry>& Entries,
                     const std::string& Comment = "") {
  std::ofstream(NativeFile, std::ios::binary) << ZipBytes(Entries, Comment);
}

// Every path below Folder (native, relative, '/'): a file's bytes, "<dir>"
// for a folder, "<link>" and its target for a link.
inline std::map<std::string, std::string> TreeContents(const std::string& Folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> tree;
  std::error_code error;
  for (fs::recursive_directory_iterator it(Folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().lexically_relative(Folder).generic_string();
    if (it->is_symlink()) {
      tree[name] = "<link>" + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      tree[name] = "<dir>";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      tree[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return tree;
}
