#pragma once
// Small network-side services of the common library; here the reversible
// scrambling of the account name kept in the main settings file.
#include <string>

// The scrambler's 14 printable key characters (a setting; texts scrambled
// with one key are read back only with the same key).
extern std::string g_ScramblerKey;

// Three upper-case hexadecimal digits per byte: the byte XOR the key
// character at position i mod 14 (14 when that is 0).
std::string ScrambleString(const std::string& S);
// The inverse; a trailing incomplete group is ignored, a group that is not
// hexadecimal raises EConvertError.
std::string UnscrambleString(const std::string& S);
