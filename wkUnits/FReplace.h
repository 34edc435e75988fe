#pragma once
// Search and replace that respect GBK double-byte characters: a byte of 0x80
// or above starts a two-byte character, and a match never begins on its
// second byte. Positions are 1-based byte positions; 0 is none.
#include <string>

// The first occurrence of Sub at a character start at or after Start.
int MbcsPos(const std::string& S, const std::string& Sub, int LenS, int LenSub, int Start);
// The same, with "a".."z" compared as upper-case letters wherever they stand.
int MbcsPosNoCase(const std::string& S, const std::string& Sub, int LenS, int LenSub, int Start);
// S with every occurrence of Find replaced, left to right, without overlap.
std::string MbcsReplaceAll(const std::string& S, const std::string& Find, const std::string& Replace,
                           bool CaseSensitive);
// The N-th occurrence; each search starts one byte after the previous hit,
// so overlapping occurrences count.
int PosOfOccurrence(const std::string& S, const std::string& Sub, int N, bool CaseSensitive);
