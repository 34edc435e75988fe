#pragma once
// Data protected for the current user: text enciphered and authenticated
// under a random key of the user's own, kept owner-only in
// $XDG_CONFIG_HOME/Vellora/userkey (made on first use, never replaced; a key
// file that is not the user's own and owner-only is not used). A protected
// text reads "DP1:" followed by upper-case hexadecimal digits.
#include <string>

namespace win {

// '' only when the key cannot be made or kept.
std::string ProtectData(const std::string& plain);
// True with the plain text when `stored` is a protected text this user's key
// opens; false for anything else (plain or older forms, damaged texts).
bool UnprotectData(const std::string& stored, std::string& plain);

}  // namespace win
