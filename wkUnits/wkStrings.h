#pragma once
// Separated lists, Name=Value entries in one text, and small conversions.
// TextBefore, TextAfter and the splitters search plain bytes; wkPos and
// wkReplace keep to the double-byte rule of FReplace.
#include <string>

#include "platform/rtl/Classes.h"
#include "wkUnits/wkError.h"

int wkPos(const std::string& SubStr, const std::string& S, int Index = 1, bool CaseSensitive = false);
std::string wkReplace(const std::string& S, const std::string& aFindStr, const std::string& aReplaceStr,
                      bool CaseSensitive = false);
// Raises EwkError for an empty separator.
void CheckSeparator(const std::string& Sep);
std::string LeftChars(const std::string& S, int N);
// List is cleared, then filled unless S is blank.
void SplitToStringList(const std::string& S, const std::string& Sep, TStringList* List);
// aLst is left untouched when s is blank; else it is refilled.
void StrToStrings(const std::string& s, TStrings* aLst, const std::string& Sep = ";");
std::string StringsToStr(const TStrings* aStrings, const std::string& Sep = ";");
std::string GetDelimitedValue(const std::string& S, const std::string& Name, const std::string& Sep);
std::string SetDelimitedValue(const std::string& S, const std::string& Name, const std::string& Value,
                              const std::string& Sep);
// Always reads and writes the list with character 1 as separator.
std::string SetDelimitedIntValue(const std::string& S, const std::string& Name, int Value, const std::string& Sep);
std::string ValueAfterEquals(const std::string& S);
std::string IntToStrZeroPad(int N, int Width);
int StrToIntDefault(const std::string& S, int Default);
double StrToFloatDefault(const std::string& S, double Default);
std::string TextBefore(const std::string& Sub, const std::string& S);
std::string TextAfter(const std::string& Sub, const std::string& S);
std::string StrBetween(const std::string& aStr, const std::string& aStart, const std::string& aEnd);
std::string BoolToDigit(bool B);
// The order of a list's cells: texts that read as numbers come first, by
// value; other texts after them, without regard to case. Below 0 when A goes
// before B, 0 when they are equivalent, above 0 otherwise.
int CompareListCells(const std::string& A, const std::string& B);
