/*
 * Typed reads go through ReadChild, which finds the child and hands its text to a converter. Typed
 * writes turn the value into text and end in WriteXmlString, which alone changes the tree. Default
 * covers a missing child or an exception, not bad text: a child whose text does not parse yields
 * the converter's own fallback.
 */
#include "wkUnits/wkjvXMLUtils.h"

#include <cstdint>

#include "platform/rtl/SysUtils.h"

namespace {

template <typename T, typename Convert>
T ReadChild(const xml::TXmlElem* Elem, const std::string& Name, T Default, Convert convert) {
  try {
    const xml::TXmlElem* child = Elem ? Elem->Items().ItemNamed(Name) : nullptr;
    return child ? convert(child->Value()) : Default;
  } catch (...) {
    return Default;
  }
}

int TextToInteger(const std::string& Text) {
  int64_t value;
  // "4294967297" gives 1 and "2147483648" gives -2147483648, since the cast keeps the low bits and
  // then reads them as signed.
  return TryStrToInt64(Text, value) ? static_cast<int32_t>(static_cast<uint32_t>(value)) : -1;
}

double TextToFloat(const std::string& Text) { return StrToFloatDef(Text, 0); }

bool TextToFlag(const std::string& Text) {
  int64_t value;
  // The full 64-bit value is compared, so "4294967297" is false here although ReadXmlInteger
  // returns 1 for it.
  return TryStrToInt64(Text, value) && value == 1;
}

}  // namespace

std::string ReadXmlString(const xml::TXmlElem* Elem, const std::string& Name, const std::string& Default) {
  return ReadChild(Elem, Name, Default, [](const std::string& text) { return text; });
}

int ReadXmlInteger(const xml::TXmlElem* Elem, const std::string& Name, int Default) {
  return ReadChild(Elem, Name, Default, TextToInteger);
}

double ReadXmlFloat(const xml::TXmlElem* Elem, const std::string& Name, double Default) {
  return ReadChild(Elem, Name, Default, TextToFloat);
}

bool ReadXmlBool(const xml::TXmlElem* Elem, const std::string& Name, bool Default) {
  return ReadChild(Elem, Name, Default, TextToFlag);
}

bool WriteXmlString(xml::TXmlElem* Elem, const std::string& Name, const std::string& Value) {
  if (!Elem) return false;
  try {
    if (xml::TXmlElem* child = Elem->Items().ItemNamed(Name))
      child->SetValue(Value);
    else
      Elem->Items().AddStr(Name, Value);
    return true;
  } catch (...) {
    return false;
  }
}

bool WriteXmlInteger(xml::TXmlElem* Elem, const std::string& Name, int Value) {
  return WriteXmlString(Elem, Name, IntToStr(Value));
}

bool WriteXmlBool(xml::TXmlElem* Elem, const std::string& Name, bool Value) {
  // True must be written as 1, the one number TextToFlag reads back as true.
  return WriteXmlInteger(Elem, Name, Value ? 1 : 0);
}

bool WriteXmlFloat(xml::TXmlElem* Elem, const std::string& Name, double Value) {
  return WriteXmlString(Elem, Name, FloatToStr(Value));
}
