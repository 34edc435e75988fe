#include "platform/script/StdClasses.h"

#include "platform/rtl/Classes.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Profile.h"

namespace script {

namespace {

TStringList& List(Call& c) { return *static_cast<TStringList*>(c.Self); }
win::TIniFile& Ini(Call& c) { return *static_cast<win::TIniFile*>(c.Self); }
int Int(const Value& v) { return static_cast<int>(v.AsInteger()); }
std::string Str(Call& c, size_t i) { return std::move(c.Args[i]).AsString(); }

// A string list argument; nil raises.
TStringList& ListArg(Call& c, size_t i) {
  auto* list = c.Args[i].As<TStringList>();
  if (!list) throw Exception("Access violation: the object is nil or freed");
  return *list;
}

// A property: the getter's value, or the setter given the new value.
Dispatch Prop(std::function<Value(Call&)> get, std::function<void(Call&, const Value&)> set = nullptr) {
  return [get = std::move(get), set = std::move(set)](Call& c) {
    if (c.Kind == CallKind::GetProperty) c.Result = get(c);
    else set(c, c.Args.back());
  };
}

void AddStrings(Library& lib) {
  lib.AddClass("TPersistent", "TObject");
  lib.AddClass("TStrings", "TPersistent")
      .AddMethod("function Add(const S: string): Integer", [](Call& c) { c.Result = List(c).Add(Str(c, 0)); })
      .AddMethod("procedure Insert(Index: Integer; const S: string)",
                 [](Call& c) { List(c).Insert(Int(c.Args[0]), Str(c, 1)); })
      .AddMethod("procedure Delete(Index: Integer)", [](Call& c) { List(c).Delete(Int(c.Args[0])); })
      .AddMethod("procedure Clear", [](Call& c) { List(c).Clear(); })
      .AddMethod("function IndexOf(const S: string): Integer", [](Call& c) { c.Result = List(c).IndexOf(Str(c, 0)); })
      .AddMethod("function IndexOfName(const Name: string): Integer",
                 [](Call& c) { c.Result = List(c).IndexOfName(Str(c, 0)); })
      .AddMethod("procedure LoadFromFile(const FileName: string)", [](Call& c) { List(c).LoadFromFile(Str(c, 0)); })
      .AddMethod("procedure SaveToFile(const FileName: string)", [](Call& c) { List(c).SaveToFile(Str(c, 0)); })
      .AddProperty("property Count: Integer read", Prop([](Call& c) { return Value(List(c).Count()); }))
      .AddProperty("property Strings[Index: Integer]: string; default",
                   Prop([](Call& c) { return Value(List(c)[Int(c.Args[0])]); },
                        [](Call& c, const Value& v) { List(c).SetString(Int(c.Args[0]), v.AsString()); }))
      .AddProperty("property Text: string", Prop([](Call& c) { return Value(List(c).Text()); },
                                                 [](Call& c, const Value& v) { List(c).SetText(v.AsString()); }))
      .AddProperty("property CommaText: string",
                   Prop([](Call& c) { return Value(List(c).CommaText()); },
                        [](Call& c, const Value& v) { List(c).SetCommaText(v.AsString()); }))
      .AddProperty("property Names[Index: Integer]: string read",
                   Prop([](Call& c) { return Value(List(c).Names(Int(c.Args[0]))); }))
      .AddProperty("property Values[const Name: string]: string",
                   Prop([](Call& c) { return Value(List(c).Values(Str(c, 0))); },
                        [](Call& c, const Value& v) { List(c).SetValue(Str(c, 0), v.AsString()); }));
  lib.AddClass("TStringList", "TStrings")
      .AddConstructor("constructor Create", [](Call& c) { c.Result = Value::Object(new TStringList); })
      .AddProperty("property Sorted: Boolean", Prop([](Call& c) { return Value(List(c).Sorted()); },
                                                   [](Call& c, const Value& v) { List(c).SetSorted(v.AsBoolean()); }))
      .SetDestroy([](void* p) { delete static_cast<TStringList*>(p); });
}

void AddIniFile(Library& lib) {
  lib.AddClass("TIniFile", "TObject")
      .AddConstructor("constructor Create(const FileName: string)",
                      [](Call& c) { c.Result = Value::Object(new win::TIniFile(Str(c, 0))); })
      .AddMethod("function ReadString(const Section, Ident, Default: string): string",
                 [](Call& c) { c.Result = Ini(c).ReadString(Str(c, 0), Str(c, 1), Str(c, 2)); })
      .AddMethod("function ReadInteger(const Section, Ident: string; Default: Integer): Integer",
                 [](Call& c) { c.Result = Ini(c).ReadInteger(Str(c, 0), Str(c, 1), Int(c.Args[2])); })
      .AddMethod("function ReadBool(const Section, Ident: string; Default: Boolean): Boolean",
                 [](Call& c) { c.Result = Ini(c).ReadBool(Str(c, 0), Str(c, 1), c.Args[2].AsBoolean()); })
      .AddMethod("function ReadFloat(const Section, Ident: string; Default: Double): Double",
                 [](Call& c) { c.Result = Ini(c).ReadFloat(Str(c, 0), Str(c, 1), c.Args[2].AsFloat()); })
      .AddMethod("procedure WriteString(const Section, Ident, Value: string)",
                 [](Call& c) { Ini(c).WriteString(Str(c, 0), Str(c, 1), Str(c, 2)); })
      .AddMethod("procedure WriteInteger(const Section, Ident: string; Value: Integer)",
                 [](Call& c) { Ini(c).WriteInteger(Str(c, 0), Str(c, 1), Int(c.Args[2])); })
      .AddMethod("procedure WriteBool(const Section, Ident: string; Value: Boolean)",
                 [](Call& c) { Ini(c).WriteBool(Str(c, 0), Str(c, 1), c.Args[2].AsBoolean()); })
      .AddMethod("procedure WriteFloat(const Section, Ident: string; Value: Double)",
                 [](Call& c) { Ini(c).WriteFloat(Str(c, 0), Str(c, 1), c.Args[2].AsFloat()); })
      .AddMethod("procedure ReadSection(const Section: string; Strings: TStrings)",
                 [](Call& c) { Ini(c).ReadSection(Str(c, 0), ListArg(c, 1)); })
      .AddMethod("procedure ReadSectionValues(const Section: string; Strings: TStrings)",
                 [](Call& c) { Ini(c).ReadSectionValues(Str(c, 0), ListArg(c, 1)); })
      .AddMethod("procedure EraseSection(const Section: string)", [](Call& c) { Ini(c).EraseSection(Str(c, 0)); })
      .AddMethod("function SectionExists(const Section: string): Boolean",
                 [](Call& c) { c.Result = Ini(c).SectionExists(Str(c, 0)); })
      .AddMethod("function ValueExists(const Section, Ident: string): Boolean",
                 [](Call& c) { c.Result = Ini(c).ValueExists(Str(c, 0), Str(c, 1)); })
      .AddMethod("procedure DeleteKey(const Section, Ident: string)",
                 [](Call& c) { Ini(c).DeleteKey(Str(c, 0), Str(c, 1)); })
      .AddProperty("property FileName: string read", Prop([](Call& c) { return Value(Ini(c).FileName); }))
      .SetDestroy([](void* p) { delete static_cast<win::TIniFile*>(p); });
}

// A script's timer: the platform timer with the script procedure it calls.
struct ScriptTimer {
  vcl::TTimer timer;
  Value handler;
  Event onTimer;
};

void AddTimer(Library& lib) {
  lib.AddClass("TComponent", "TPersistent");
  ClassDef& cls = lib.AddClass("TTimer", "TComponent");
  const ClassDef* timerClass = &cls;
  cls.AddConstructor("constructor Create(AOwner: TComponent)",
                     [timerClass](Call& c) {
                       auto* t = new ScriptTimer;
                       t->timer.OnTimer = [t, timerClass] {
                         if (!t->onTimer) return;
                         Value sender[] = {Value::Object(t, timerClass)};
                         try {
                           t->onTimer(sender);
                         } catch (const Error&) {
                           // An error of the handler stays in the script.
                         }
                       };
                       c.Result = Value::Object(t);
                     })
      .AddProperty("property Interval: Cardinal",
                   Prop([](Call& c) { return Value(static_cast<ScriptTimer*>(c.Self)->timer.Interval()); },
                        [](Call& c, const Value& v) {
                          static_cast<ScriptTimer*>(c.Self)->timer.SetInterval(
                              static_cast<int>(std::clamp<int64_t>(v.AsInteger(), 0, INT32_MAX)));
                        }))
      .AddProperty("property Enabled: Boolean",
                   Prop([](Call& c) { return Value(static_cast<ScriptTimer*>(c.Self)->timer.Enabled()); },
                        [](Call& c, const Value& v) { static_cast<ScriptTimer*>(c.Self)->timer.SetEnabled(v.AsBoolean()); }))
      .AddProperty("property OnTimer: TNotifyEvent",
                   Prop([](Call& c) { return static_cast<ScriptTimer*>(c.Self)->handler; },
                        [](Call& c, const Value& v) {
                          auto* t = static_cast<ScriptTimer*>(c.Self);
                          t->handler = v;
                          t->onTimer = v.AsEvent();
                        }))
      .SetDestroy([](void* p) { delete static_cast<ScriptTimer*>(p); });
}

}  // namespace

void AddStandardClasses(Library& lib) {
  AddStrings(lib);
  AddIniFile(lib);
  AddTimer(lib);
}

}  // namespace script
