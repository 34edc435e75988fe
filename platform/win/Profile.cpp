#include "platform/win/Profile.h"

#include <sys/stat.h>
#include <time.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace win {
namespace {

// One line of the file and what it is.
struct Line {
  enum Kind { Other, Section, Key } kind = Other;
  std::string text;  // as in the file, without its line end
  std::string name;  // section or key name, trimmed
  std::string value;
};

Line ParseLine(const std::string& text) {
  Line line;
  line.text = text;
  std::string t = Trim(text);
  if (t.empty() || t[0] == ';') return line;
  if (t[0] == '[') {
    size_t close = std::string::npos;
    for (size_t i = 1; i < t.size(); ++i) {
      if (IsLeadByte(t[i])) ++i;
      else if (t[i] == ']') {
        close = i;
        break;
      }
    }
    line.kind = Line::Section;
    line.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return line;
  }
  line.kind = Line::Key;
  size_t eq = t.find('=');
  line.name = Trim(t.substr(0, eq));
  if (eq != std::string::npos) line.value = Trim(t.substr(eq + 1));
  return line;
}

// A file's lines with an index of the names that count: the first section
// of each name, and in it the first key of each name, both by their names
// lower-cased as SameText compares them.
struct Body {
  size_t first, last;  // [first, last) line indexes of the section's body
  std::unordered_map<std::string, size_t> keys;
};
struct Profile {
  std::vector<Line> lines;
  std::unordered_map<std::string, Body> sections;
};

Profile Indexed(std::vector<Line> lines) {
  Profile profile{std::move(lines), {}};
  const std::vector<Line>& all = profile.lines;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].kind != Line::Section) continue;
    size_t end = i + 1;
    while (end < all.size() && all[end].kind != Line::Section) ++end;
    auto [at, added] = profile.sections.try_emplace(LowerCase(all[i].name), Body{i + 1, end, {}});
    if (added)
      for (size_t k = i + 1; k < end; ++k)
        if (all[k].kind == Line::Key) at->second.keys.try_emplace(LowerCase(all[k].name), k);
    i = end - 1;
  }
  return profile;
}

// Nothing when the file cannot be read.
std::optional<Profile> Parse(const std::string& fileName) {
  std::vector<Line> lines;
  std::string data;
  try {
    data = ReadFileBytes(fileName);
  } catch (const Exception&) {
    return std::nullopt;
  }
  TStringList text;
  text.SetText(data);
  lines.reserve(static_cast<size_t>(text.Count()));
  for (int i = 0; i < text.Count(); ++i) lines.push_back(ParseLine(text[i]));
  return Indexed(std::move(lines));
}

// Parsed files, kept while the file's identity, size and time stay the
// same, so a read costs one stat. File times are coarse: a file changed
// within their granularity before it was parsed could change again unseen,
// so such a copy is parsed again until the file has rested.
struct CachedFile {
  dev_t device;
  ino_t inode;
  off_t size;
  timespec modified;
  bool settled;  // modified longer than the time granularity before it was parsed
  std::shared_ptr<const Profile> profile;
};
constexpr size_t MaxCachedFiles = 64;
std::mutex cacheMutex;
std::map<std::string, CachedFile> cache;

// Times with a fraction of a second come from a clock of a few milliseconds;
// whole seconds may be as coarse as two.
bool Settled(const timespec& modified) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const int64_t ageMs = (int64_t(now.tv_sec) - modified.tv_sec) * 1000 + (now.tv_nsec - modified.tv_nsec) / 1000000;
  return ageMs > (modified.tv_nsec != 0 ? 100 : 2000);
}

bool SameFile(const CachedFile& c, const struct stat& st) {
  return c.settled && c.device == st.st_dev && c.inode == st.st_ino && c.size == st.st_size &&
         c.modified.tv_sec == st.st_mtim.tv_sec && c.modified.tv_nsec == st.st_mtim.tv_nsec;
}

// The file as it is now; empty for a missing file, and empty with
// Unreadable set for one that exists but cannot be read.
std::shared_ptr<const Profile> LoadCurrent(const std::string& fileName, bool* Unreadable) {
  static const auto empty = std::make_shared<const Profile>();
  std::string native;
  struct stat st{};
  if (!NativePath(fileName, native, st) || !S_ISREG(st.st_mode)) return empty;
  std::lock_guard lock(cacheMutex);
  auto at = cache.find(native);
  if (at != cache.end() && SameFile(at->second, st)) return at->second.profile;
  const bool settled = Settled(st.st_mtim);
  auto parsed = Parse(fileName);
  if (!parsed) {  // not kept: a later read may succeed
    if (Unreadable) *Unreadable = true;
    return empty;
  }
  auto profile = std::make_shared<const Profile>(std::move(*parsed));
  if (cache.size() >= MaxCachedFiles && at == cache.end()) cache.clear();
  cache[native] = CachedFile{st.st_dev, st.st_ino, st.st_size, st.st_mtim, settled, profile};
  return profile;
}

// The files read inside this thread's outermost TProfileSnapshot, by the
// name they were read under.
thread_local std::map<std::string, std::shared_ptr<const Profile>>* snapshot = nullptr;

// A file one of this thread's TProfileWriteBuffers holds, and its copy once
// read.
struct WriteBuffer {
  std::string native;
  std::shared_ptr<const Profile> profile;
  bool dirty = false;
};
thread_local std::vector<std::unique_ptr<WriteBuffer>> writeBuffers;

WriteBuffer* BufferNamed(const std::string& native) {
  for (const auto& buffer : writeBuffers)
    if (buffer->native == native) return buffer.get();
  return nullptr;
}

WriteBuffer* BufferOf(const std::string& fileName) {
  return writeBuffers.empty() ? nullptr : BufferNamed(NativePath(fileName));
}

// The buffer's copy, read from the file at its first use; nothing when the
// file cannot be read.
std::shared_ptr<const Profile> Buffered(WriteBuffer& buffer, const std::string& fileName) {
  if (!buffer.profile) {
    bool unreadable = false;
    auto profile = LoadCurrent(fileName, &unreadable);
    if (unreadable) return nullptr;
    buffer.profile = std::move(profile);
  }
  return buffer.profile;
}

// The file to read from: the write buffer's or the snapshot's copy inside one.
std::shared_ptr<const Profile> LoadShared(const std::string& fileName) {
  static const auto empty = std::make_shared<const Profile>();
  if (WriteBuffer* buffer = BufferOf(fileName)) {
    auto profile = Buffered(*buffer, fileName);
    return profile ? profile : empty;
  }
  if (!snapshot) return LoadCurrent(fileName, nullptr);
  auto at = snapshot->find(fileName);
  if (at != snapshot->end()) return at->second;
  bool unreadable = false;
  auto profile = LoadCurrent(fileName, &unreadable);
  if (!unreadable) snapshot->emplace(fileName, profile);
  return profile;
}

// The file as it is now, to look up what a write changes in a copy of its
// lines; nothing when the file exists but cannot be read, so that a write
// never replaces what it could not see.
std::shared_ptr<const Profile> Load(const std::string& fileName) {
  if (WriteBuffer* buffer = BufferOf(fileName)) return Buffered(*buffer, fileName);
  bool unreadable = false;
  auto profile = LoadCurrent(fileName, &unreadable);
  return unreadable ? nullptr : profile;
}

bool WriteLines(const std::string& fileName, const std::vector<Line>& lines) {
  std::string data;
  for (const Line& line : lines) {
    data += line.text;
    data += "\r\n";
  }
  try {
    WriteFileAtomic(fileName, data);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool Save(const std::string& fileName, const std::vector<Line>& lines) {
  if (WriteBuffer* buffer = BufferOf(fileName)) {
    buffer->profile = std::make_shared<const Profile>(Indexed(lines));
    buffer->dirty = true;
    return true;
  }
  {
    std::lock_guard lock(cacheMutex);
    cache.erase(NativePath(fileName));
  }
  if (snapshot) snapshot->clear();  // any spelling of the name may be this file
  return WriteLines(fileName, lines);
}

// The first section so named.
const Body* FindSection(const Profile& profile, const std::string& section) {
  const auto at = profile.sections.find(LowerCase(Trim(section)));
  return at == profile.sections.end() ? nullptr : &at->second;
}

// The line index of the section's first key so named.
std::optional<size_t> FindKey(const Body& body, const std::string& key) {
  const auto at = body.keys.find(LowerCase(Trim(key)));
  if (at == body.keys.end()) return std::nullopt;
  return at->second;
}

std::string Unquote(const std::string& value) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

// At most MaxProfileValue bytes, never ending inside a double-byte character.
std::string CapValue(const std::string& value) {
  if (value.size() <= MaxProfileValue) return value;
  size_t cut = 0;
  while (cut < value.size()) {
    size_t width = IsLeadByte(value[cut]) ? 2 : 1;
    if (cut + width > MaxProfileValue) break;
    cut += width;
  }
  return value.substr(0, cut);
}

// A line break in a value would start new lines of its own: it is written
// as a blank.
Line KeyLine(const std::string& key, const std::string& value) {
  std::string flat = value;
  for (char& c : flat)
    if (c == '\r' || c == '\n') c = ' ';
  return ParseLine(Trim(key) + "=" + flat);
}

// Names that the file could not hold as one line of their kind.
bool WritableSection(const std::string& section) {
  for (size_t i = 0; i < section.size(); ++i) {
    if (IsLeadByte(section[i])) ++i;  // a trail byte may be ']'
    else if (section[i] == ']' || section[i] == '\r' || section[i] == '\n') return false;
  }
  return true;
}
bool WritableKey(const std::string& key) {
  const std::string k = Trim(key);
  return k.find_first_of("\r\n=") == std::string::npos && (k.empty() || (k[0] != '[' && k[0] != ';'));
}

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key, const std::string& def,
                                    const std::string& fileName) {
  const auto profile = LoadShared(fileName);
  const Body* body = FindSection(*profile, section);
  const auto at = body ? FindKey(*body, key) : std::nullopt;
  return CapValue(at ? Unquote(profile->lines[*at].value) : def);
}

std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(const std::string& section,
                                                                          const std::string& fileName) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const auto profile = LoadShared(fileName);
  const Body* body = FindSection(*profile, section);
  if (!body) return pairs;
  const std::vector<Line>& lines = profile->lines;
  for (size_t i = body->first; i < body->last; ++i) {
    if (lines[i].kind != Line::Key) continue;
    // Of keys with equal names the first gives the value, as a single read does.
    const auto at = FindKey(*body, lines[i].name);
    pairs.emplace_back(lines[i].name, CapValue(Unquote(lines[*at].value)));
  }
  return pairs;
}

std::vector<std::string> GetPrivateProfileKeys(const std::string& section, const std::string& fileName) {
  std::vector<std::string> keys;
  const auto profile = LoadShared(fileName);
  if (const Body* body = FindSection(*profile, section))
    for (size_t i = body->first; i < body->last; ++i)
      if (profile->lines[i].kind == Line::Key) keys.push_back(profile->lines[i].name);
  return keys;
}

std::vector<std::string> GetPrivateProfileSectionNames(const std::string& fileName) {
  std::vector<std::string> names;
  const auto profile = LoadShared(fileName);
  for (const Line& line : profile->lines)
    if (line.kind == Line::Section) names.push_back(line.name);
  return names;
}

bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& fileName) {
  if (!WritableSection(section) || !WritableKey(key)) return false;
  const auto profile = Load(fileName);
  if (!profile) return false;
  const Body* body = FindSection(*profile, section);
  const auto at = body ? FindKey(*body, key) : std::nullopt;
  Line line = KeyLine(key, value);
  // A write that changes no line leaves the file as it is.
  if (at && profile->lines[*at].text == line.text) return true;
  std::vector<Line> lines = profile->lines;
  if (!body) {
    if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back(ParseLine(""));
    lines.push_back(ParseLine("[" + Trim(section) + "]"));
    lines.push_back(std::move(line));
  } else if (at) {
    lines[*at] = std::move(line);
  } else {
    // After the section's last non-blank line, so blank separators stay put.
    size_t insertAt = body->last;
    while (insertAt > body->first && Trim(lines[insertAt - 1].text).empty()) --insertAt;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
  }
  return Save(fileName, lines);
}

bool DeletePrivateProfileKey(const std::string& section, const std::string& key, const std::string& fileName) {
  const auto profile = Load(fileName);
  if (!profile) return false;
  const Body* body = FindSection(*profile, section);
  const auto at = body ? FindKey(*body, key) : std::nullopt;
  if (!at) return true;
  std::vector<Line> lines = profile->lines;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at));
  return Save(fileName, lines);
}

bool DeletePrivateProfileSection(const std::string& section, const std::string& fileName) {
  const auto profile = Load(fileName);
  if (!profile) return false;
  const Body* body = FindSection(*profile, section);
  if (!body) return true;
  std::vector<Line> lines = profile->lines;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(body->first - 1),
              lines.begin() + static_cast<std::ptrdiff_t>(body->last));
  return Save(fileName, lines);
}

bool EnsurePrivateProfileSection(const std::string& section, const std::string& fileName) {
  if (!WritableSection(section)) return false;
  const auto profile = Load(fileName);
  if (!profile) return false;
  if (FindSection(*profile, section)) return true;
  std::vector<Line> lines = profile->lines;
  if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back(ParseLine(""));
  lines.push_back(ParseLine("[" + Trim(section) + "]"));
  return Save(fileName, lines);
}

TProfileSnapshot::TProfileSnapshot() : outermost_(!snapshot) {
  if (outermost_) snapshot = new std::map<std::string, std::shared_ptr<const Profile>>;
}

TProfileSnapshot::~TProfileSnapshot() {
  if (!outermost_) return;
  delete snapshot;
  snapshot = nullptr;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  return GetPrivateProfileString(section, key, def, FileName);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  return StrToIntDef(ReadString(section, key, ""), def);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const std::string& section, const std::string& key, double def) const {
  return StrToFloatDef(ReadString(section, key, ""), def);
}

bool TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) const {
  return WritePrivateProfileString(section, key, value, FileName);
}

bool TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) const {
  return WriteString(section, key, IntToStr(value));
}

bool TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) const {
  return WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::WriteFloat(const std::string& section, const std::string& key, double value) const {
  return WriteString(section, key, FloatToStr(value));
}

void TIniFile::ReadSection(const std::string& section, TStringList& keys) const {
  keys.BeginUpdate();
  keys.Clear();
  for (const std::string& k : GetPrivateProfileKeys(section, FileName)) keys.Add(k);
  keys.EndUpdate();
}

void TIniFile::ReadSections(TStringList& sections) const {
  sections.BeginUpdate();
  sections.Clear();
  for (const std::string& s : GetPrivateProfileSectionNames(FileName)) sections.Add(s);
  sections.EndUpdate();
}

void TIniFile::ReadSectionValues(const std::string& section, TStringList& lines) const {
  lines.BeginUpdate();
  lines.Clear();
  for (const auto& [key, value] : GetPrivateProfileSection(section, FileName)) lines.Add(key + "=" + value);
  lines.EndUpdate();
}

bool TIniFile::SectionExists(const std::string& section) const {
  return FindSection(*LoadShared(FileName), section) != nullptr;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  const auto profile = LoadShared(FileName);
  const Body* body = FindSection(*profile, section);
  return body && FindKey(*body, key).has_value();
}

bool TIniFile::EraseSection(const std::string& section) const { return DeletePrivateProfileSection(section, FileName); }

bool TIniFile::DeleteKey(const std::string& section, const std::string& key) const {
  return DeletePrivateProfileKey(section, key, FileName);
}

TProfileWriteBuffer::TProfileWriteBuffer(std::string fileName)
    : fileName_(std::move(fileName)), native_(NativePath(fileName_)) {
  if (BufferNamed(native_)) throw Exception("A profile write buffer is already open on this file in this thread");
  writeBuffers.push_back(std::make_unique<WriteBuffer>(WriteBuffer{native_, nullptr, false}));
}

TProfileWriteBuffer::~TProfileWriteBuffer() {
  std::erase_if(writeBuffers, [this](const auto& buffer) { return buffer->native == native_; });
}

bool TProfileWriteBuffer::Flush() {
  WriteBuffer& buffer = *BufferNamed(native_);
  if (!buffer.dirty) return true;
  {
    std::lock_guard lock(cacheMutex);
    cache.erase(native_);
  }
  if (snapshot) snapshot->clear();
  if (!WriteLines(fileName_, buffer.profile->lines)) return false;
  buffer.dirty = false;
  return true;
}

TProfileWriteBatch::TProfileWriteBatch(const std::string& fileName) {
  if (!BufferOf(fileName)) buffer_.emplace(fileName);
}

TProfileWriteBatch::~TProfileWriteBatch() { Flush(); }

bool TProfileWriteBatch::Flush() { return !buffer_ || buffer_->Flush(); }

}  // namespace win
