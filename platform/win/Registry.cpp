/*
 * Keeps string and DWORD registry values in one text file. A call that touches the store takes the
 * shared lock, parses the whole file into a list of keys, works on that list and, if it changed
 * something, writes the whole file back before it lets go of the lock. Nothing is cached between
 * calls: a TRegistry object holds just its root, the current path and two flags. Resolve and
 * StorePath turn a caller's path into the full path that the list is searched for. The value
 * methods need a successful OpenKey or OpenKeyReadOnly first and otherwise return false, 0 or
 * something empty.
 */
#include "platform/win/Registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/SystemRoots.h"

namespace win {
namespace {

// The store in the layout of an exported registry file:
//   [HKEY_CURRENT_USER\Software\Vellora\Tandrel]
//   "Version"="4.1"
//   "Flags"=dword:0000001f
struct Value {
  std::string name;
  bool isDword = false;
  std::string text;
  uint32_t dword = 0;
};
struct Key {
  std::string path;  // with the root's name in front
  std::vector<Value> values;
};

// Held over load, change and save together, so that one thread cannot overwrite another's change.
// It is not recursive: Load and Save leave locking to their caller, and a method that holds it
// must not call one that locks, such as KeyExists.
std::mutex g_storeLock;

// Makes a text fit between quotes on one line, in the form Unescape reads back: C:\a"b becomes
// C:\\a\"b.
std::string Escape(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // The second byte of a GBK character can have the value of '\', so both bytes are copied as a
    // pair and neither is escaped. CR and LF are not accepted as a second byte, because a raw one
    // would split the line for Load.
    if (IsLeadByte(c) && i + 1 < s.size() && s[i + 1] != '\r' && s[i + 1] != '\n') {
      r += c;
      r += s[++i];
    } else if (c == '\\' || c == '"' || IsLeadByte(c)) {
      // A lead byte with no trail byte is escaped, else the reader would
      // pair it with the closing quote or break the line.
      r += '\\';
      r += c;
    } else if (c == '\r') {
      r += "\\r";
    } else if (c == '\n') {
      r += "\\n";
    } else {
      r += c;
    }
  }
  return r;
}

// Reads a quoted text starting at s[i] == '"'; i ends after the closing quote.
std::optional<std::string> Unescape(const std::string& s, size_t& i) {
  if (i >= s.size() || s[i] != '"') return std::nullopt;
  std::string r;
  for (++i; i < s.size(); ++i) {
    char c = s[i];
    // Pairs go first here too, or a second byte equal to '\' would be read as the start of an
    // escape.
    if (IsLeadByte(c) && i + 1 < s.size()) {
      r += c;
      r += s[++i];
    } else if (c == '"') {
      ++i;
      return r;
    } else if (c == '\\' && i + 1 < s.size()) {
      char e = s[++i];
      // Any character but r and n stands for itself, which undoes \\, \" and an escaped lone lead
      // byte.
      r += e == 'r' ? '\r' : e == 'n' ? '\n' : e;
    } else {
      r += c;
    }
  }
  // The closing quote is missing; Load then drops the line.
  return std::nullopt;
}

// Reads leniently: a file that cannot be read counts as an empty store, and a line that does not
// parse is skipped.
std::vector<Key> Load() {
  std::vector<Key> keys;
  std::string data;
  try {
    data = ReadFileBytes(RegistryStoreFile());
  } catch (const Exception&) {
    return keys;
  }
  TStringList lines;
  lines.SetText(data);
  for (int l = 0; l < lines.Count(); ++l) {
    const std::string& line = lines[l];
    if (line.size() >= 2 && line[0] == '[' && line.back() == ']') {
      keys.push_back(Key{line.substr(1, line.size() - 2), {}});
      continue;
    }
    // A value belongs to the last key line above it, so values before the first key have no owner
    // and are dropped.
    if (keys.empty() || line.empty()) continue;
    size_t i = 0;
    auto name = Unescape(line, i);
    if (!name || i >= line.size() || line[i] != '=') continue;
    ++i;
    Value v;
    v.name = *name;
    // For "Flags"=dword:0000001f, i is 8 here, just after '='; the hex digits start 6 further on
    // and give 31.
    if (line.compare(i, 6, "dword:") == 0) {
      v.isDword = true;
      v.dword = static_cast<uint32_t>(std::strtoul(line.c_str() + i + 6, nullptr, 16));
    } else if (auto text = Unescape(line, i)) {
      v.text = *text;
    } else {
      continue;
    }
    keys.back().values.push_back(v);
  }
  return keys;
}

// Writes the file from keys alone, so lines that Load skipped are gone afterwards. False when the
// directory or the file cannot be written.
bool Save(const std::vector<Key>& keys) {
  std::string data;
  for (const Key& k : keys) {
    data += "[" + k.path + "]\r\n";
    for (const Value& v : k.values) {
      data += "\"" + Escape(v.name) + "\"=";
      // Always eight lower-case hex digits: 31 is written as dword:0000001f.
      data += v.isDword ? "dword:" + LowerCase(IntToHex(v.dword, 8)) : "\"" + Escape(v.text) + "\"";
      data += "\r\n";
    }
    data += "\r\n";
  }
  std::string file = RegistryStoreFile();
  std::string dir = ExtractFileDir(file);
  if (!ForceDirectories(dir)) return false;
  ::chmod(NativePath(dir).c_str(), 0700);
  try {
    WriteFileAtomic(file, data, 0600);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// Finds a key with a line of its own; one that exists just through keys below it gives nullptr.
// The pointer goes stale when keys grows or is destroyed.
Key* FindKey(std::vector<Key>& keys, const std::string& path) {
  for (Key& k : keys)
    if (SameText(k.path, path)) return &k;
  return nullptr;
}

// The result points into keys, so a caller that reads the value must keep the list in a variable,
// as ReadString and ReadInteger do.
const Value* FindValue(const std::vector<Key>& keys, const std::string& path, const std::string& name) {
  for (const Key& k : keys)
    if (SameText(k.path, path)) {
      for (const Value& v : k.values)
        if (SameText(v.name, name)) return &v;
      return nullptr;
    }
  return nullptr;
}

const char* RootName(HKEY root) {
  return root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// "a\\b\" -> "a\b": no empty parts, no leading or trailing '\'.
std::string NormalisePath(const std::string& path) {
  std::string r;
  for (size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    // A second byte equal to '\' is part of a character, not a separator.
    if (IsLeadByte(c) && i + 1 < path.size()) {
      r += c;
      r += path[++i];
    } else if (c == '\\' || c == '/') {
      // '/' separates as well: "Software//Vellora/" becomes "Software\Vellora\" in the loop and
      // loses its last '\' after it.
      if (!r.empty() && r.back() != '\\') r += '\\';
    } else {
      r += c;
    }
  }
  if (!r.empty() && r.back() == '\\') r.pop_back();
  return r;
}

// The '\' right after the ancestor's length keeps similar names apart: "Software\Vell" is no
// ancestor of "Software\Vellora", where an 'o' stands at that place.
bool IsAncestorOrSelf(const std::string& ancestor, const std::string& path) {
  return SameText(ancestor, path) ||
         (path.size() > ancestor.size() && path[ancestor.size()] == '\\' &&
          SameText(path.substr(0, ancestor.size()), ancestor));
}

}  // namespace

std::string RegistryStoreFile() { return ConfigHome() + "/Vellora/registry.reg"; }

// With "Software\Vellora" open, "Tandrel" gives "Software\Vellora\Tandrel" and "\Tandrel" gives
// "Tandrel". An empty key means the open key, or the root when none is open.
std::string TRegistry::Resolve(const std::string& key) const {
  std::string relative = NormalisePath(key);
  if ((!key.empty() && key[0] == '\\') || !open_ || current_.empty()) return relative;
  return relative.empty() ? current_ : current_ + "\\" + relative;
}

// Expects a path from Resolve; an empty one gives the root itself. RootKey is read on each call,
// so changing it while a key is open moves the object to the same path under the other root.
std::string TRegistry::StorePath(const std::string& path) const {
  return std::string(RootName(RootKey)) + (path.empty() ? "" : "\\" + path);
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  std::string path = Resolve(key);
  std::lock_guard<std::mutex> lock(g_storeLock);
  std::vector<Key> keys = Load();
  const std::string full = StorePath(path);
  // A key exists as soon as a key below it does, as KeyExists sees it.
  if (std::none_of(keys.begin(), keys.end(), [&](const Key& k) { return IsAncestorOrSelf(full, k.path); })) {
    // On either failure the method returns before the members change, so a key opened earlier
    // stays open.
    if (!canCreate) return false;
    keys.push_back(Key{StorePath(path), {}});
    if (!Save(keys)) return false;
  }
  current_ = path;
  open_ = true;
  readOnly_ = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  // KeyExists takes the lock itself, so it must not be held here. It resolves key against the same
  // current_ as the next line does.
  if (!KeyExists(key)) return false;
  current_ = Resolve(key);
  open_ = true;
  readOnly_ = true;
  return true;
}

void TRegistry::CloseKey() {
  current_.clear();
  open_ = false;
  readOnly_ = false;
}

bool TRegistry::KeyExists(const std::string& key) const {
  std::string full = StorePath(Resolve(key));
  std::lock_guard<std::mutex> lock(g_storeLock);
  std::vector<Key> keys = Load();
  for (const Key& k : keys)
    if (IsAncestorOrSelf(full, k.path)) return true;
  return false;
}

// Removes the key with everything below it. The open path is left as it is, even if it was
// deleted; a later write through it creates the key again.
bool TRegistry::DeleteKey(const std::string& key) {
  std::string full = StorePath(Resolve(key));
  std::lock_guard<std::mutex> lock(g_storeLock);
  std::vector<Key> keys = Load();
  size_t before = keys.size();
  std::erase_if(keys, [&](const Key& k) { return IsAncestorOrSelf(full, k.path); });
  return keys.size() != before && Save(keys);
}

bool TRegistry::ValueExists(const std::string& name) const {
  if (!open_) return false;
  std::lock_guard<std::mutex> lock(g_storeLock);
  // True for both kinds of value, so ReadString may still return '' for a name that exists.
  return FindValue(Load(), StorePath(current_), name) != nullptr;
}

std::string TRegistry::ReadString(const std::string& name) const {
  if (!open_) return "";
  std::lock_guard<std::mutex> lock(g_storeLock);
  const std::vector<Key> keys = Load();
  const Value* v = FindValue(keys, StorePath(current_), name);
  return v && !v->isDword ? v->text : "";
}

uint32_t TRegistry::ReadInteger(const std::string& name) const {
  if (!open_) return 0;
  std::lock_guard<std::mutex> lock(g_storeLock);
  const std::vector<Key> keys = Load();
  const Value* v = FindValue(keys, StorePath(current_), name);
  return v && v->isDword ? v->dword : 0;
}

namespace {
// Sets one value in the store, adding what is missing. The key may have no line yet because it
// existed just through keys below it, or because it was deleted after it was opened.
bool Put(const std::string& path, const Value& value) {
  std::lock_guard<std::mutex> lock(g_storeLock);
  std::vector<Key> keys = Load();
  Key* k = FindKey(keys, path);
  if (!k) {
    keys.push_back(Key{path, {}});
    // Taken after push_back, which may move the elements.
    k = &keys.back();
  }
  for (Value& v : k->values)
    if (SameText(v.name, value.name)) {
      // Replaces the whole entry, so the kind of the value and the case of its name follow the
      // latest write.
      v = value;
      return Save(keys);
    }
  k->values.push_back(value);
  return Save(keys);
}
}  // namespace

bool TRegistry::WriteString(const std::string& name, const std::string& value) {
  if (!open_ || readOnly_) return false;
  return Put(StorePath(current_), Value{name, false, value, 0});
}

bool TRegistry::WriteInteger(const std::string& name, uint32_t value) {
  if (!open_ || readOnly_) return false;
  return Put(StorePath(current_), Value{name, true, "", value});
}

bool TRegistry::DeleteValue(const std::string& name) {
  if (!open_ || readOnly_) return false;
  std::lock_guard<std::mutex> lock(g_storeLock);
  std::vector<Key> keys = Load();
  Key* k = FindKey(keys, StorePath(current_));
  if (!k) return false;
  size_t before = k->values.size();
  std::erase_if(k->values, [&](const Value& v) { return SameText(v.name, name); });
  // Saves only when something was removed. The key stays, even with no values left.
  return k->values.size() != before && Save(keys);
}

// Names of both kinds in the order of the file; empty when no key is open or the open one has no
// line of its own.
std::vector<std::string> TRegistry::GetValueNames() const {
  std::vector<std::string> names;
  if (!open_) return names;
  std::lock_guard<std::mutex> lock(g_storeLock);
  std::vector<Key> keys = Load();
  if (const Key* k = FindKey(keys, StorePath(current_)))
    for (const Value& v : k->values) names.push_back(v.name);
  return names;
}

}  // namespace win
