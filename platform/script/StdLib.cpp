// The standard library's routines.
#include "platform/script/StdLib.h"

#include <cmath>
#include <mutex>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Threads.h"
#include "platform/script/StdClasses.h"
#include "platform/script/Tree.h"

namespace script {

namespace {

// Guards the function returned by Hook. Being a local static, it is created on first use,
// whichever thread comes first.
std::mutex& HookMutex() {
  static std::mutex m;
  return m;
}
// Read or assign it only with HookMutex held. It is empty until SetShowMessageHook is called.
std::function<void(const std::string&)>& Hook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

// Keeps the low 32 bits of the converted value, so parameters read with it are declared as Integer
// or Word.
int Int(const Value& v) { return static_cast<int>(v.AsInteger()); }

// Leaves the argument intact, unlike Str, so it may be read again.
double Float(Call& c, size_t i) { return c.Args[i].AsFloat(); }
// Arguments are the call's own copies: their texts can be moved out.
std::string Str(Call& c, size_t i) { return std::move(c.Args[i]).AsString(); }

// Turns one item of an "array of const" into the form that Format takes, choosing by the value's
// run-time type.
TVarRec ToVarRec(const Value& v) {
  switch (v.Type()) {
    case VarType::Integer:
      // Script integers are all 64-bit, so the size decides the kind: 5 is passed as an int,
      // 3000000000 as a long long.
      if (v.i >= INT32_MIN && v.i <= INT32_MAX) return TVarRec(static_cast<int>(v.i));
      return TVarRec(static_cast<long long>(v.i));
    case VarType::Float: return TVarRec(v.f);
    case VarType::Boolean: return TVarRec(v.i != 0);
    case VarType::String: return TVarRec(v.s);
    // A nil or freed object gives a null pointer here.
    case VarType::Object: return TVarRec(static_cast<const void*>(v.AsObject()));
    default: return TVarRec(v.AsString());
  }
}

// Moves a date by whole months by counting months from year 0. January 31, 2023 plus 1 is 2023 *
// 12 + 0 + 1 = 24277, which splits into year 2023 and remainder 1, so February, with the day cut
// to 28.
TDateTime IncMonth(TDateTime date, int months) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  // Zero-based months make the split below exact: December 2023 plus 1 is 24288, giving year 2024,
  // remainder 0 and so January. The 64-bit sum cannot overflow for any int months.
  int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + months;
  y = static_cast<int>(total / 12);
  m = static_cast<int>(total % 12) + 1;
  // Has to come before the month is used. A negative total leaves a negative remainder and a month
  // out of range, but its year is then below 1 and raises here. March of year 1 minus 3 months
  // gives 11, so year 0.
  if (y < 1 || y > 9999) throw EConvertError("Invalid argument to date encode");
  d = std::min(d, DaysInAMonth(y, m));
  return EncodeDate(y, m, d) + (date >= 0 ? Frac(date) : -Frac(date));
}

// Each routine pairs its declaration with its own dispatch. Arguments are numbered across the
// whole declaration, so in "S: string; Index, Count: Integer" Count is Args[2]. Omitted arguments
// arrive with their defaults, so a dispatch can index them without checking.
void AddRoutines(Library& lib) {
  // strings
  lib.AddFunction("function Copy(S: string; Index, Count: Integer): string",
                  [](Call& c) { c.Result = Copy(Str(c, 0), Int(c.Args[1]), Int(c.Args[2])); });
  lib.AddFunction("function Pos(Substr: string; S: string): Integer",
                  [](Call& c) { c.Result = Pos(Str(c, 0), Str(c, 1)); });
  lib.AddFunction("procedure Delete(var S: string; Index, Count: Integer)", [](Call& c) {
    std::string s = Str(c, 0);
    const int index = Int(c.Args[1]), count = Int(c.Args[2]);
    // An index outside the text or a count below 1 deletes nothing, and erase stops at the end of
    // the text when count is too large. 'abcdef' with 2 and 3 erases from offset 1 and leaves
    // 'aef'.
    if (index >= 1 && count > 0 && static_cast<size_t>(index) <= s.size()) s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
    // Needed even when nothing was deleted: Str moved the text out of the argument, and whatever
    // the argument holds now is written to the script's variable.
    c.Args[0] = s;
  });
  lib.AddFunction("procedure Insert(Source: string; var S: string; Index: Integer)", [](Call& c) {
    std::string s = Str(c, 1);
    int index = Int(c.Args[2]);
    // Out-of-range positions are pulled in, not refused: for 'abc', 0 becomes 1 (in front) and 10
    // becomes 4 (at the end). An empty text leaves only position 1.
    index = std::clamp(index, 1, static_cast<int>(s.size()) + 1);
    const std::string source = Str(c, 0);
    // Checks the combined length before insert allocates it.
    detail::CheckLength(s.size() + source.size());
    s.insert(static_cast<size_t>(index - 1), source);
    // Puts back the text that Str moved out, now with the insertion, for the var parameter.
    c.Args[1] = s;
  });
  lib.AddFunction("function Trim(const S: string): string", [](Call& c) { c.Result = Trim(Str(c, 0)); });
  lib.AddFunction("function TrimLeft(const S: string): string",
                  [](Call& c) { c.Result = TrimLeft(Str(c, 0)); });
  lib.AddFunction("function TrimRight(const S: string): string",
                  [](Call& c) { c.Result = TrimRight(Str(c, 0)); });
  lib.AddFunction("function UpperCase(const S: string): string",
                  [](Call& c) { c.Result = UpperCase(Str(c, 0)); });
  lib.AddFunction("function LowerCase(const S: string): string",
                  [](Call& c) { c.Result = LowerCase(Str(c, 0)); });
  // numbers
  lib.AddFunction("function IntToStr(Value: Int64): string", [](Call& c) { c.Result = IntToStr(c.Args[0].AsInteger()); });
  lib.AddFunction("function StrToInt(const S: string): Integer", [](Call& c) { c.Result = StrToInt(Str(c, 0)); });
  lib.AddFunction("function StrToIntDef(const S: string; Default: Integer): Integer",
                  [](Call& c) { c.Result = StrToIntDef(Str(c, 0), Int(c.Args[1])); });
  lib.AddFunction("function IntToHex(Value: Int64; Digits: Integer): string",
                  [](Call& c) {
                    // A value in the Integer range is shown in its 32 bits, as Integer's overload does.
                    int64_t v = c.Args[0].AsInteger();
                    // -1 becomes 4294967295 and prints as FFFFFFFF. Values below the Integer
                    // range, such as -2147483649, keep all 64 bits.
                    if (v < 0 && v >= INT32_MIN) v = static_cast<uint32_t>(v);
                    // Limits the padding that a script can ask for to 32 digits.
                    c.Result = IntToHex(v, std::clamp(Int(c.Args[1]), 0, 32));
                  });
  lib.AddFunction("function FloatToStr(Value: Extended): string", [](Call& c) { c.Result = FloatToStr(Float(c, 0)); });
  lib.AddFunction("function StrToFloat(const S: string): Extended", [](Call& c) {
    double d;
    // Kept in a variable because the error text below quotes it.
    const std::string s = Str(c, 0);
    if (!TryStrToFloat(s, d)) throw EConvertError("'" + s + "' is not a valid floating point value");
    c.Result = d;
  });
  lib.AddFunction("function StrToFloatDef(const S: string; const Default: Extended): Extended",
                  [](Call& c) { c.Result = StrToFloatDef(Str(c, 0), Float(c, 1)); });
  lib.AddFunction("function Format(const Format: string; const Args: array of const): string", [](Call& c) {
    std::vector<TVarRec> args;
    // The items are read in place and stay in the argument until Format has finished with them.
    for (const Value& v : c.Args[1].Items()) args.push_back(ToVarRec(v));
    c.Result = Format(Str(c, 0), std::span<const TVarRec>(args));
  });
  lib.AddFunction("function FormatFloat(const Format: string; Value: Extended): string",
                  [](Call& c) { c.Result = FormatFloat(Str(c, 0), Float(c, 1)); });
  // Cuts towards zero and stays a float: -2.7 gives -2.0, not -3.0.
  lib.AddFunction("function Int(X: Extended): Extended", [](Call& c) { c.Result = std::trunc(Float(c, 0)); });
  lib.AddFunction("function Frac(X: Extended): Extended", [](Call& c) { c.Result = Frac(Float(c, 0)); });
  lib.AddFunction("function Sqrt(X: Extended): Extended", [](Call& c) {
    const double x = Float(c, 0);
    // Without this check a negative number would give NaN; the script gets an exception it can
    // catch instead. Zero passes.
    if (x < 0) throw Error("Invalid floating point operation", 0, 0, "EInvalidOp");
    c.Result = std::sqrt(x);
  });
  lib.AddFunction("function Sin(X: Extended): Extended", [](Call& c) { c.Result = std::sin(Float(c, 0)); });
  lib.AddFunction("function Cos(X: Extended): Extended", [](Call& c) { c.Result = std::cos(Float(c, 0)); });
  lib.AddFunction("function Power(const Base, Exponent: Extended): Extended",
                  [](Call& c) { c.Result = std::pow(Float(c, 0), Float(c, 1)); });
  // dates
  lib.AddFunction("function Now: TDateTime", [](Call& c) { c.Result = Now(); });
  lib.AddFunction("function Date: TDateTime", [](Call& c) { c.Result = Date(); });
  lib.AddFunction("function Time: TDateTime", [](Call& c) { c.Result = Time(); });
  lib.AddFunction("function EncodeDate(Year, Month, Day: Word): TDateTime",
                  [](Call& c) { c.Result = EncodeDate(Int(c.Args[0]), Int(c.Args[1]), Int(c.Args[2])); });
  lib.AddFunction("function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", [](Call& c) {
    c.Result = EncodeTime(Int(c.Args[0]), Int(c.Args[1]), Int(c.Args[2]), Int(c.Args[3]));
  });
  // The parts come back through the var parameters: what is stored in Args[1] to Args[3] reaches
  // the script's variables after the call.
  lib.AddFunction("procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word)", [](Call& c) {
    int y, m, d;
    DecodeDate(Float(c, 0), y, m, d);
    c.Args[1] = y;
    c.Args[2] = m;
    c.Args[3] = d;
  });
  lib.AddFunction("procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word)", [](Call& c) {
    int h, m, s, ms;
    DecodeTime(Float(c, 0), h, m, s, ms);
    c.Args[1] = h;
    c.Args[2] = m;
    c.Args[3] = s;
    c.Args[4] = ms;
  });
  lib.AddFunction("function DayOfWeek(const DateTime: TDateTime): Word",
                  [](Call& c) { c.Result = DayOfWeek(Float(c, 0)); });
  // A call with one argument moves by one month, since the declared default fills Args[1].
  lib.AddFunction("function IncMonth(const DateTime: TDateTime; NumberOfMonths: Integer = 1): TDateTime",
                  [](Call& c) { c.Result = IncMonth(Float(c, 0), Int(c.Args[1])); });
  lib.AddFunction("function FormatDateTime(const Format: string; DateTime: TDateTime): string",
                  [](Call& c) { c.Result = FormatDateTime(Str(c, 0), Float(c, 1)); });
  // Variants
  lib.AddFunction("function VarToStr(const V: Variant): string", [](Call& c) { c.Result = Str(c, 0); });
  lib.AddFunction("function VarIsNull(const V: Variant): Boolean", [](Call& c) { c.Result = c.Args[0].IsNull(); });
  // Null and Unassigned are separate states: VarIsEmpty is False for Null, and VarIsNull is False
  // for Unassigned.
  lib.AddFunction("function VarIsEmpty(const V: Variant): Boolean", [](Call& c) { c.Result = c.Args[0].IsEmpty(); });
  lib.AddFunction("function Null: Variant", [](Call& c) { c.Result = Value::Null(); });
  lib.AddFunction("function Unassigned: Variant", [](Call& c) { c.Result = Value(); });
  // files
  lib.AddFunction("function FileExists(const FileName: string): Boolean", [](Call& c) {
    // A file the script may not read does not exist for it.
    const std::string path = c.Engine.FileAccess(Str(c, 0), false);
    // A refused or unresolvable path gives False without raising, unlike opening such a file. The
    // disk is asked about the resolved path only.
    c.Result = !path.empty() && FileExists(path);
  });
  // This and the next two routines do not ask the file policy; they are handed the name as text.
  lib.AddFunction("function ExtractFilePath(const FileName: string): string",
                  [](Call& c) { c.Result = ExtractFilePath(Str(c, 0)); });
  lib.AddFunction("function ExtractFileName(const FileName: string): string",
                  [](Call& c) { c.Result = ExtractFileName(Str(c, 0)); });
  lib.AddFunction("function ChangeFileExt(const FileName, Extension: string): string",
                  [](Call& c) { c.Result = ChangeFileExt(Str(c, 0), Str(c, 1)); });
  lib.AddFunction("procedure ShowMessage(const Msg: string)", [](Call& c) {
    // On any other thread the message is dropped without an error.
    if (!vcl::IsMainThread()) return;
    std::function<void(const std::string&)> hook;
    {
      std::lock_guard<std::mutex> lock(HookMutex());
      // The hook is copied under the lock and called after it is released. A hook that itself
      // calls SetShowMessageHook would otherwise deadlock, and a long-running one would block
      // other threads.
      hook = Hook();
    }
    // Without a hook the message is ignored.
    if (hook) hook(Str(c, 0));
  });
}

}  // namespace

// Builds the library on the first call and returns the same instance afterwards; initialisation of
// the local static makes this hold across threads too.
std::shared_ptr<const Library> StandardLibrary() {
  static const std::shared_ptr<const Library> lib = [] {
    auto l = std::make_shared<Library>();
    AddRoutines(*l);
    AddStandardClasses(*l);
    // Comes after the last addition, because a frozen library accepts no more, and before anyone
    // else can see the object.
    l->Freeze();
    return std::shared_ptr<const Library>(std::move(l));
  }();
  return lib;
}

// May be called repeatedly and from several threads; the library joins the global unit once. If
// adding it throws, the next call tries again.
void RegisterStandardLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { AddToGlobalUnit(StandardLibrary()); });
}

// Replaces the earlier hook; an empty function turns messages off. A ShowMessage that has already
// copied the old hook still calls that one.
void SetShowMessageHook(std::function<void(const std::string&)> hook) {
  std::lock_guard<std::mutex> lock(HookMutex());
  Hook() = std::move(hook);
}

}  // namespace script
