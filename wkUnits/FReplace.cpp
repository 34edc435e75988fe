/*
 * Finds and replaces text in double-byte strings, where a byte of 0x80 or more opens a two-byte
 * character, so that no match starts on a second byte. One scan does the searching, and the exact
 * and case-blind searches differ only in the byte comparison they hand it. Replacing and finding
 * the Nth occurrence call one of these repeatedly, resuming at a character start. Positions count
 * bytes from 1, and 0 means not found.
 */
#include "wkUnits/FReplace.h"

#include <algorithm>
#include <cstring>

namespace {

inline unsigned char Fold(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c & ~0x20) : c; }

// The scan shared by both searches: Equal compares two bytes.
template <typename Equal>
int Scan(const std::string& S, const std::string& Sub, int LenS, int LenSub, int Start, Equal equal) {
  LenS = std::min(LenS, static_cast<int>(S.size()));
  LenSub = std::min(LenSub, static_cast<int>(Sub.size()));
  if (LenSub <= 0 || LenSub > LenS) return 0;
  if (Start < 1) Start = 1;
  // The number of start positions left: for LenS 5, LenSub 2 and Start 2 it is 3, namely 2, 3 and
  // 4.
  int candidates = LenS - LenSub - Start + 2;
  if (candidates < 1) return 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(S.data());
  const unsigned char* sub = reinterpret_cast<const unsigned char*>(Sub.data());
  const unsigned char first = sub[0];
  int i = Start - 1;  // 0-based index of the current candidate
  const int last = i + candidates;  // one past the last candidate
  while (i < last) {
    const unsigned char c = s[i];
    if (equal(c, first)) {
      int k = 1;
      while (k < LenSub && equal(s[i + k], sub[k])) ++k;
      if (k == LenSub) return i + 1;
    }
    // A double-byte step can jump past last, hence the loop's "less than" test.
    i += c >= 0x80 ? 2 : 1;
  }
  return 0;
}

}  // namespace

int MbcsPos(const std::string& S, const std::string& Sub, int LenS, int LenSub, int Start) {
  return Scan(S, Sub, LenS, LenSub, Start, [](unsigned char a, unsigned char b) { return a == b; });
}

int MbcsPosNoCase(const std::string& S, const std::string& Sub, int LenS, int LenSub, int Start) {
  return Scan(S, Sub, LenS, LenSub, Start, [](unsigned char a, unsigned char b) { return Fold(a) == Fold(b); });
}

std::string MbcsReplaceAll(const std::string& S, const std::string& Find, const std::string& Replace,
                           bool CaseSensitive) {
  if (S.empty() || Find.empty()) return S;
  auto find = CaseSensitive ? MbcsPos : MbcsPosNoCase;
  const int lenS = static_cast<int>(S.size());
  const int lenFind = static_cast<int>(Find.size());
  int hit = find(S, Find, lenS, lenFind, 1);
  if (hit == 0) return S;
  std::string out;
  out.reserve(S.size() + (Replace.size() > Find.size() ? S.size() / 4 : 0));
  int from = 1;
  while (hit > 0) {
    out.append(S, static_cast<size_t>(from - 1), static_cast<size_t>(hit - from));
    out += Replace;
    // Resuming behind the hit keeps matches from overlapping and never searches the inserted text,
    // so a Replace that contains Find cannot loop.
    from = hit + lenFind;
    hit = find(S, Find, lenS, lenFind, from);
  }
  out.append(S, static_cast<size_t>(from - 1), std::string::npos);
  return out;
}

// Occurrences may overlap, unlike in MbcsReplaceAll: "aa" occurs in "aaa" at 1 and 2.
int PosOfOccurrence(const std::string& S, const std::string& Sub, int N, bool CaseSensitive) {
  if (N <= 0) return 0;
  auto find = CaseSensitive ? MbcsPos : MbcsPosNoCase;
  const int lenS = static_cast<int>(S.size());
  const int lenSub = static_cast<int>(Sub.size());
  int hit = 0;
  int from = 1;
  for (int k = 0; k < N; ++k) {
    hit = find(S, Sub, lenS, lenSub, from);
    if (hit == 0) return 0;
    // One byte on, but never onto the second byte of a double-byte hit: the
    // scan takes Start for a character start.
    from = hit + (static_cast<unsigned char>(S[static_cast<size_t>(hit - 1)]) >= 0x80 ? 2 : 1);
  }
  return hit;
}
