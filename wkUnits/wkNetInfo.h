#pragma once
// Small network-side services of the common library: the adapter address,
// the computer's clock set from a time server, and the reversible scrambling
// of the account name kept in the main settings file.
#include <string>

#include "platform/rtl/DateTime.h"

// Mac := the address of the last adapter in name order that has one, as
// "00-1A-2B-3C-4D-5E" (the loopback and all-zero addresses left out); '' when
// none has. Returns Mac.
std::string GetMacAddress(std::string& Mac);

// The time service: the built-in server (a setting), its port and how long a
// query waits for the answer (ms).
extern std::string g_NetTimeServer;
extern unsigned short g_NetTimePort;
extern int g_NetTimeReceiveTimeout;

// The time server's current time as a local date-time; 0 when no valid
// answer came. An empty Host asks the built-in server.
TDateTime QueryNetTime(const std::string& Host);
// Sets the clock from the server, corrected by half the query's round trip,
// and returns the local clock's offset (local minus corrected time, in days).
// Raises EwkError with the text of rsNetTimeAdjustFailed when no valid answer
// came or the clock could not be set; the clock is then left as it was.
TDateTime AdjustClockFromNet(const std::string& Host);

// The scrambler's 14 printable key characters (a setting; texts scrambled
// with one key are read back only with the same key).
extern std::string g_ScramblerKey;

// Three upper-case hexadecimal digits per byte: the byte XOR the key
// character at position i mod 14 (14 when that is 0).
std::string ScrambleString(const std::string& S);
// The inverse; a trailing incomplete group is ignored, a group that is not
// hexadecimal raises EConvertError.
std::string UnscrambleString(const std::string& S);
