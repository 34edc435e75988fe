#pragma once
// The registry's string and DWORD values, kept per user in the store file
// $XDG_CONFIG_HOME/Vellora/registry.reg (owner-only). Key paths use '\',
// key and value names compare without case.
#include <cstdint>
#include <string>
#include <vector>

namespace win {

enum class HKEY { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };
using HKEY::HKEY_CURRENT_USER;
using HKEY::HKEY_LOCAL_MACHINE;

// The store file in use ($XDG_CONFIG_HOME, else ~/.config).
std::string RegistryStoreFile();

class TRegistry {
 public:
  HKEY RootKey = HKEY_CURRENT_USER;

  // A path beginning with '\' is taken from the root, else from the open key.
  bool OpenKey(const std::string& key, bool canCreate);
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();
  bool KeyExists(const std::string& key) const;
  bool DeleteKey(const std::string& key);
  const std::string& CurrentPath() const { return current_; }

  bool ValueExists(const std::string& name) const;
  // '' when the value is missing.
  std::string ReadString(const std::string& name) const;
  // 0 when the value is missing or no DWORD.
  uint32_t ReadInteger(const std::string& name) const;
  // False when no key is open for writing or the store cannot be written.
  bool WriteString(const std::string& name, const std::string& value);
  bool WriteInteger(const std::string& name, uint32_t value);
  bool DeleteValue(const std::string& name);
  std::vector<std::string> GetValueNames() const;

 private:
  std::string Resolve(const std::string& key) const;  // path below the root
  std::string StorePath(const std::string& path) const;
  std::string current_;
  bool open_ = false;
  bool readOnly_ = false;
};

}  // namespace win
