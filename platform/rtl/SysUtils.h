#pragma once
// String and number helpers with the runtime's semantics: case folding and
// trimming are ASCII only, positions are byte positions, paths are GBK.
#include <cstdint>
#include <string>

#include "platform/rtl/Exceptions.h"

std::string IntToStr(int64_t value);
std::string IntToHex(int64_t value, int digits);
int StrToInt(const std::string& s);  // raises EConvertError
int StrToIntDef(const std::string& s, int def);
bool TryStrToInt(const std::string& s, int& value);
int64_t StrToInt64Def(const std::string& s, int64_t def);
bool TryStrToInt64(const std::string& s, int64_t& value);
// Decimal separator '.', optional exponent; blanks around are skipped.
bool TryStrToFloat(const std::string& s, double& value);
double StrToFloatDef(const std::string& s, double def);
std::string FloatToStr(double value);  // 15 significant digits, shortest form

// Blanks are every byte up to and including ' '.
std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
std::string UpperCase(const std::string& s);
std::string LowerCase(const std::string& s);
int CompareText(const std::string& a, const std::string& b);
bool SameText(const std::string& a, const std::string& b);
// 1-based position of sub in s, 0 when absent (plain byte search).
int Pos(const std::string& sub, const std::string& s, int offset = 1);
std::string Copy(const std::string& s, int index, int count);
std::string StringOfChar(char c, int count);
std::string QuotedStr(const std::string& s);

// Path parts. Both '/' and '\' delimit; a trail byte of a double-byte
// character is never taken for a delimiter.
std::string ExtractFilePath(const std::string& fileName);
std::string ExtractFileDir(const std::string& fileName);
std::string ExtractFileName(const std::string& fileName);
std::string ExtractFileExt(const std::string& fileName);
std::string ChangeFileExt(const std::string& fileName, const std::string& extension);
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExcludeTrailingPathDelimiter(const std::string& path);
