/*
 * Splits separated texts into string lists, joins lists back into texts, and reads or replaces
 * Name=Value entries inside such a text. The entry functions go through a temporary list: the text
 * is split, the entry is looked up by name, and a setter joins the list again. Splitting needs a
 * separator that is not empty, so the public functions check it before they search.
 */
#include "wkUnits/wkStrings.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "wkUnits/FReplace.h"

namespace {

void AssertList(const void* list) {
  if (!list) throw EAssertionFailed("Assertion failed: list is nil (wkStrings)");
}

// Lines between separators; a trailing separator gives no empty last line.
void Split(const std::string& S, const std::string& Sep, TStrings* List) {
  // An empty Sep would be found at the same place forever, so callers check it first. Inner empty
  // fields are kept: "a;;b;" gives "a", "" and "b".
  List->BeginUpdate();
  size_t from = 0;
  for (size_t p = S.find(Sep); p != std::string::npos; p = S.find(Sep, from)) {
    List->Add(S.substr(from, p - from));
    from = p + Sep.size();
  }
  if (from < S.size()) List->Add(S.substr(from));
  List->EndUpdate();
}

}  // namespace

int wkPos(const std::string& SubStr, const std::string& S, int Index, bool CaseSensitive) {
  return PosOfOccurrence(S, SubStr, Index, CaseSensitive);
}

std::string wkReplace(const std::string& S, const std::string& aFindStr, const std::string& aReplaceStr,
                      bool CaseSensitive) {
  return MbcsReplaceAll(S, aFindStr, aReplaceStr, CaseSensitive);
}

void CheckSeparator(const std::string& Sep) {
  if (Sep.empty()) throw EwkError("Interval Char can't is null");
}

std::string LeftChars(const std::string& S, int N) { return N <= 0 ? "" : S.substr(0, static_cast<size_t>(N)); }

void SplitToStringList(const std::string& S, const std::string& Sep, TStringList* List) {
  AssertList(List);
  List->Clear();
  // A blank S returns before the separator is checked, so an empty Sep raises nothing here;
  // StrToStrings checks it first and raises.
  if (Trim(S).empty()) return;
  CheckSeparator(Sep);
  Split(S, Sep, List);
}

void StrToStrings(const std::string& s, TStrings* aLst, const std::string& Sep) {
  AssertList(aLst);
  CheckSeparator(Sep);
  if (Trim(s).empty()) return;
  if (aLst->Count() > 0) aLst->Clear();
  Split(s, Sep, aLst);
}

std::string StringsToStr(const TStrings* aStrings, const std::string& Sep) {
  CheckSeparator(Sep);
  if (!aStrings || aStrings->Count() == 0) return "";
  std::string r = (*aStrings)[0];
  // Separators stand only between items. A last item that is empty leaves a trailing separator,
  // which a later split drops: "a" and "" become "a;" and come back as "a" alone.
  for (int i = 1; i < aStrings->Count(); ++i) r += Sep + (*aStrings)[i];
  return r;
}

std::string GetDelimitedValue(const std::string& S, const std::string& Name, const std::string& Sep) {
  CheckSeparator(Sep);
  TStringList list;
  SplitToStringList(S, Sep, &list);
  return list.Values(Name);
}

std::string SetDelimitedValue(const std::string& S, const std::string& Name, const std::string& Value,
                              const std::string& Sep) {
  CheckSeparator(Sep);
  TStringList list;
  // A blank S gives an empty list, so the result is the new entry alone. A trailing separator in S
  // is lost: "a=1;b=2;" with b set to 3 becomes "a=1;b=3".
  SplitToStringList(S, Sep, &list);
  int i = list.IndexOfName(Name);
  if (i >= 0) {
    list.SetString(i, Name + "=" + Value);
  } else {
    list.Add(Name + "=" + Value);
  }
  return StringsToStr(&list, Sep);
}

std::string SetDelimitedIntValue(const std::string& S, const std::string& Name, int Value, const std::string&) {
  return SetDelimitedValue(S, Name, Format("%d", {Value}), std::string(1, '\x01'));
}

std::string ValueAfterEquals(const std::string& S) {
  size_t eq = S.find('=');
  return eq == std::string::npos ? S : S.substr(eq + 1);
}

std::string IntToStrZeroPad(int N, int Width) {
  std::string r = IntToStr(N);
  if (static_cast<int>(r.size()) < Width) r.insert(0, static_cast<size_t>(Width) - r.size(), '0');
  return r;
}

int StrToIntDefault(const std::string& S, int Default) { return StrToIntDef(S, Default); }

double StrToFloatDefault(const std::string& S, double Default) { return StrToFloatDef(S, Default); }

std::string TextBefore(const std::string& Sub, const std::string& S) {
  size_t p = Sub.empty() ? std::string::npos : S.find(Sub);
  return p == std::string::npos ? S : S.substr(0, p);
}

std::string TextAfter(const std::string& Sub, const std::string& S) {
  size_t p = Sub.empty() ? std::string::npos : S.find(Sub);
  return p == std::string::npos ? "" : S.substr(p + Sub.size());
}

std::string StrBetween(const std::string& aStr, const std::string& aStart, const std::string& aEnd) {
  // Without aStart the result is ''; without aEnd after it, all the rest. "x[y]z" between "[" and
  // "]" gives "y]z", then "y".
  return TextBefore(aEnd, TextAfter(aStart, aStr));
}

std::string BoolToDigit(bool B) { return B ? "1" : "0"; }

int CompareListCells(const std::string& A, const std::string& B) {
  double a = 0, b = 0;
  const bool aNumber = TryStrToFloat(A, a), bNumber = TryStrToFloat(B, b);
  if (aNumber != bNumber) return aNumber ? -1 : 1;
  if (aNumber) return a < b ? -1 : b < a ? 1 : 0;
  return CompareText(A, B);
}
