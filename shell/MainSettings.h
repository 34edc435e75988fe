#pragma once
// The catalogue of the main settings file's keys that the settings loader
// reads: section, key, kind, default and the program-wide variable (named
// after the key) that holds it.
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/win/Profile.h"

enum class TSettingKind {
  Bool,     // "1"/"0", any non-zero integer is true
  Integer,  // decimal, "$" or "0x" hexadecimal
  Word,     // an integer cut to its low 16 bits
  Hours,    // an integer of hours, held in seconds
  Position, // an integer of screen pixels, clamped to +-MaxScreenPixels
  Float,    // a floating-point number
  String,
};

// Far beyond any screen, and far from overflowing when a size is added.
constexpr int MaxScreenPixels = 1000000;

struct TSettingKey {
  const char* Section;
  const char* Key;
  TSettingKind Kind;
  void* Variable;
  const char* Default;
};

const std::vector<TSettingKey>& MainSettingKeys();
// The addresses of the maker's site and of the outside sources, [system]
// keys that the program block reads before any window exists.
const std::vector<TSettingKey>& SiteAddressKeys();
// The key of either table.
const TSettingKey& FindSettingKey(const std::string& key);

// Reads the keys, in the order given, into their variables.
void ReadSettingKeys(const win::TIniFile& ini, std::initializer_list<const char*> keys);
// Every variable of MainSettingKeys back to its default.
void ResetSettingVariables();
// Every site address from the file, or its default (also with no file).
void ReadSiteAddresses(const win::TIniFile* ini);
