#pragma once
// Zip archives made in a test with libzip, entry by entry, and what lies
// in a folder afterwards.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

struct TZipSpec {
  std::string Name;  // raw bytes as stored
  std::string Data;
  bool Utf8 = false;  // the name carries the UTF-8 flag
  unsigned Mode = 0;  // Unix mode in the external attributes (0: none)
  bool Encrypted = false;
};

// Writes an archive of Entries (native path).
inline void MakeArchive(const std::string& FileName, const std::vector<TZipSpec>& Entries) {
  int error = 0;
  zip_t* archive = zip_open(FileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (const TZipSpec& e : Entries) {
    zip_source_t* source = zip_source_buffer(archive, e.Data.data(), e.Data.size(), 0);
    ASSERT_NE(source, nullptr);
    const zip_int64_t index = zip_file_add(archive, e.Name.c_str(), source,
                                           ZIP_FL_OVERWRITE | (e.Utf8 ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437));
    ASSERT_GE(index, 0) << zip_strerror(archive);
    if (e.Mode) zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, e.Mode << 16);
    if (e.Encrypted) {
      ASSERT_EQ(zip_file_set_encryption(archive, index, ZIP_EM_AES_256, "secret"), 0);
    }
  }
  ASSERT_EQ(zip_close(archive), 0);
}

// Every path below Folder (native), relative, folders with a trailing '/'.
inline std::set<std::string> Tree(const std::string& Folder) {
  namespace fs = std::filesystem;
  std::set<std::string> names;
  if (!fs::exists(Folder)) return names;
  for (const auto& e : fs::recursive_directory_iterator(Folder))
    names.insert(fs::relative(e.path(), Folder).string() + (e.is_directory() && !e.is_symlink() ? "/" : ""));
  return names;
}
