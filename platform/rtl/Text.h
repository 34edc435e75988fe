#pragma once
// Text crosses between the system's GBK strings and UTF-8/UTF-16 only here.
#include <QString>
#include <string>

// Lossless on GBK's whole range; bytes that are no valid GBK/GB18030 sequence
// become U+FFFD (and a character outside GB18030, which does not exist, "?").
std::string GbkToUtf8(const std::string& gbk);
std::string Utf8ToGbk(const std::string& utf8);
std::u16string GbkToUtf16(const std::string& gbk);
std::string Utf16ToGbk(const std::u16string& utf16);
// True when Text is well-formed UTF-8.
bool IsUtf8(const std::string& Text);

// Hands system text to Qt and back.
QString ToQ(const std::string& gbk);
std::string FromQ(const QString& text);

// The double-byte rule: a byte of 0x80 or above starts a two-byte character.
inline bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }
