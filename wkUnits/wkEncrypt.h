#pragma once
// Enciphered data files: 8 random salt bytes, then the text enciphered with
// Twofish under a key made from the salt and a pass phrase, as long as the
// text itself. A wrong pass phrase gives wrong bytes, not an error.
#include <string>

#include "platform/rtl/Streams.h"

// The pass phrases of the program's files (settings; a file enciphered under
// one value is read back only with the same value).
// The event store, weather plug-ins and tables, city coordinates, image strips.
extern std::string g_DataPassPhrase;
// The city-code tables of the language folders.
extern std::string g_CityCodePassPhrase;
// The flight city and train station lists.
extern std::string g_TravelListPassPhrase;

// Writes the enciphered Text at Dest's position; false when that fails.
bool EncryptTextToStream(const std::string& Text, TStream& Dest, const std::string& PassPhrase);
// Replaces FileName with the enciphered Text as a whole (the old file stays
// when writing fails); raises EFCreateError when the file cannot be written.
bool EncryptTextToFile(const std::string& FileName, const std::string& Text, const std::string& PassPhrase);

// Deciphers the whole of Src, from its start whatever its position. False,
// with Text unchanged, when Src is empty or shorter than the salt.
bool DecryptStreamToText(TStream& Src, std::string& Text, const std::string& PassPhrase);
// The same for wide text: the pass phrase and the plain bytes are GBK.
bool DecryptStreamToWideText(TStream& Src, std::u16string& Text, const std::u16string& PassPhrase);
// Deciphers the file into Dest at Dest's position; raises EFOpenError when
// the file cannot be opened.
bool DecryptFileToStream(TStream& Dest, const std::string& FileName, const std::string& PassPhrase);
// The deciphered file, or '' when it does not exist or cannot be deciphered;
// raises EFOpenError when it exists but cannot be opened.
void DecryptFileToText(const std::string& FileName, const std::string& PassPhrase, std::string& Text);
