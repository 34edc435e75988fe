#pragma once
// The value of one named child element of an element: the first child whose
// name equals Name without regard to case. Reads give Default when Elem is
// nullptr, the child is missing or anything fails; writes set the child's
// text, or append a new child when there is none, and return false when Elem
// is nullptr or anything fails. Nothing here raises.
#include <string>

#include "platform/xml/SimpleXml.h"

std::string ReadXmlString(const xml::TXmlElem* Elem, const std::string& Name, const std::string& Default);
// The text as a 64-bit integer cut to its low 32 bits; -1 when it is no integer.
int ReadXmlInteger(const xml::TXmlElem* Elem, const std::string& Name, int Default);
// 0 when the text is no number; the decimal separator is always '.'.
double ReadXmlFloat(const xml::TXmlElem* Elem, const std::string& Name, double Default);
// True exactly when the text is the integer 1 ("1", "01").
bool ReadXmlBool(const xml::TXmlElem* Elem, const std::string& Name, bool Default);

bool WriteXmlString(xml::TXmlElem* Elem, const std::string& Name, const std::string& Value);
bool WriteXmlInteger(xml::TXmlElem* Elem, const std::string& Name, int Value);
bool WriteXmlBool(xml::TXmlElem* Elem, const std::string& Name, bool Value);  // "1" or "0"
// General format, at most 15 significant digits: 0.1, 45000.5, 1E20.
bool WriteXmlFloat(xml::TXmlElem* Elem, const std::string& Name, double Value);
