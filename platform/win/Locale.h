#pragma once
// The user's language as a language identifier: 2052 Chinese (Simplified),
// 1028 Chinese (Traditional), 1033 English and every other language.

namespace win {

// From LC_ALL, LC_MESSAGES or LANG, the first that is set.
int GetSystemDefaultLangID();

}  // namespace win
