/*
 * Gives scripts string lists, INI files and timers by wrapping platform objects in class
 * definitions. Declaration text fixes each member's name and types, and a lambda beside it reads
 * the arguments, calls the platform object and stores any result in the call. Constructors hand
 * out raw pointers as object values; later calls get the same pointer back as Self and cast it
 * unchecked, so a class's constructor, members and destroy function must agree on one concrete
 * type. File names go through the engine's file policy before a file is opened, and what an INI
 * file may write is decided once, at its creation.
 */
#include "platform/script/StdClasses.h"

#include <sys/stat.h>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Profile.h"

namespace script {

namespace {

// A script's INI file: what the engine's file policy allowed when it was made.
struct ScriptIni {
  // Reached by the read members through Ini and by the changing ones through WritableIni.
  win::TIniFile ini;
  // The policy's answer for writing, taken once by the constructor; a policy set later does not
  // change it for an existing object.
  bool writable;
};

// The cast is unchecked: an object that reaches a script as TStrings or TStringList must really be
// a TStringList, including those the host hands in.
TStringList& List(Call& c) { return *static_cast<TStringList*>(c.Self); }
// For members that only read. One that changes the file has to use WritableIni, or it would bypass
// the writable flag.
win::TIniFile& Ini(Call& c) { return static_cast<ScriptIni*>(c.Self)->ini; }
// Narrows 64 bits to 32, so it counts on the value being in the Integer range: 4294967297 would
// become 1.
int Int(const Value& v) { return static_cast<int>(v.AsInteger()); }
// Moves the text out of the argument, so each argument can be read this way once per call; a
// second read would find a moved-from string.
std::string Str(Call& c, size_t i) { return std::move(c.Args[i]).AsString(); }

// The path the engine's file policy gives FileName; raises when it refuses it.
std::string AllowedFile(Call& c, const std::string& FileName, bool Write) {
  // The result is the resolved path. Callers open this one and not the script's own text, so the
  // file opened is the one the policy was asked about.
  std::string path = c.Engine.FileAccess(FileName, Write);
  // An empty path means either refused or not resolvable; the script sees the same error for both.
  // Write only selects the exception class it can catch.
  if (path.empty())
    throw Error("Cannot " + std::string(Write ? "create" : "open") + " file \"" + FileName + "\". Access denied", 0,
                0, Write ? "EFCreateError" : "EFOpenError");
  return path;
}

// An INI file write, when the file may be written.
win::TIniFile& WritableIni(Call& c) {
  auto* ini = static_cast<ScriptIni*>(c.Self);
  // A file allowed for reading only still opens and answers reads; the error comes at the first
  // attempt to change it.
  if (!ini->writable)
    throw Error("Cannot create file \"" + ini->ini.FileName + "\". Access denied", 0, 0, "EFCreateError");
  return ini->ini;
}

// Checks the policy, then charges the memory cap, then reads. The charge has to come first, so
// that a file too large for the cap stops the run before its contents are loaded.
void LoadList(Call& c) {
  const std::string path = AllowedFile(c, Str(c, 0), false);
  // The file's bytes count towards the script's memory before they are read.
  struct stat st;
  std::string native;
  // When the path cannot be looked up nothing is charged, and the outcome is left to LoadFromFile.
  if (NativePath(path, native, st)) c.Engine.ChargeMemory(static_cast<size_t>(st.st_size));
  List(c).LoadFromFile(path);
}

// Tells the engine what a list holds now. It counts the capacity of each text, not its length,
// plus the string object itself: with 32-byte strings, two items of capacity 100 give 2 * (32 +
// 100) = 264. An empty list gives 0.
size_t ListBytes(const void* p) {
  const auto& list = *static_cast<const TStringList*>(p);
  size_t bytes = 0;
  for (int i = 0; i < list.Count(); ++i) bytes += sizeof(std::string) + list[i].capacity();
  return bytes;
}

// A string list argument; nil raises.
TStringList& ListArg(Call& c, size_t i) {
  // As yields nullptr for nil and for a freed object, so both end in the exception below instead
  // of a null reference.
  auto* list = c.Args[i].As<TStringList>();
  if (!list) throw Exception("Access violation: the object is nil or freed");
  return *list;
}

// A property: the getter's value, or the setter given the new value.
Dispatch Prop(std::function<Value(Call&)> get, std::function<void(Call&, const Value&)> set = nullptr) {
  // Expects to be attached to properties only, since any kind other than GetProperty is treated as
  // a set. The new value is the last argument, after any index: Values['a'] := 'b' arrives as 'a',
  // 'b', while Text := 'b' arrives as 'b' alone. A property without a setter must be declared
  // "read", because calling the empty function would throw std::bad_function_call.
  return [get = std::move(get), set = std::move(set)](Call& c) {
    if (c.Kind == CallKind::GetProperty) c.Result = get(c);
    else set(c, c.Args.back());
  };
}

// The members sit on TStrings and are inherited, so a host list exposed as TStrings has them too.
// TStrings has no constructor here; scripts create a TStringList.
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
      .AddMethod("procedure LoadFromFile(const FileName: string)", LoadList)
      .AddMethod("procedure SaveToFile(const FileName: string)",
                 [](Call& c) { List(c).SaveToFile(AllowedFile(c, Str(c, 0), true)); })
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
  // Only what belongs to a concrete list is added here: creation, sorting, freeing and the size
  // for the memory cap. SetDestroy must delete the type that the constructor made with new.
  lib.AddClass("TStringList", "TStrings")
      .AddConstructor("constructor Create", [](Call& c) { c.Result = Value::Object(new TStringList); })
      .AddProperty("property Sorted: Boolean", Prop([](Call& c) { return Value(List(c).Sorted()); },
                                                   [](Call& c, const Value& v) { List(c).SetSorted(v.AsBoolean()); }))
      .SetDestroy([](void* p) { delete static_cast<TStringList*>(p); })
      .SetSize(ListBytes);
}

// Read members go through Ini, changing ones through WritableIni; a new member has to pick the
// right one.
void AddIniFile(Library& lib) {
  lib.AddClass("TIniFile", "TObject")
      .AddConstructor("constructor Create(const FileName: string)",
                      [](Call& c) {
                        // Reading must be allowed for the object to exist at all; a refusal raises
                        // EFOpenError before anything is allocated.
                        const std::string path = AllowedFile(c, Str(c, 0), false);
                        // Asks a second time, now for writing and with the resolved path. A
                        // refusal does not raise here, it only makes the object read-only.
                        const bool writable = !c.Engine.FileAccess(path, true).empty();
                        c.Result = Value::Object(new ScriptIni{win::TIniFile(path), writable});
                      })
      .AddMethod("function ReadString(const Section, Ident, Default: string): string",
                 [](Call& c) { c.Result = Ini(c).ReadString(Str(c, 0), Str(c, 1), Str(c, 2)); })
      .AddMethod("function ReadInteger(const Section, Ident: string; Default: Integer): Integer",
                 [](Call& c) { c.Result = Ini(c).ReadInteger(Str(c, 0), Str(c, 1), Int(c.Args[2])); })
      .AddMethod("function ReadBool(const Section, Ident: string; Default: Boolean): Boolean",
                 [](Call& c) { c.Result = Ini(c).ReadBool(Str(c, 0), Str(c, 1), c.Args[2].AsBoolean()); })
      .AddMethod("function ReadFloat(const Section, Ident: string; Default: Double): Double",
                 [](Call& c) { c.Result = Ini(c).ReadFloat(Str(c, 0), Str(c, 1), c.Args[2].AsFloat()); })
      .AddMethod("procedure WriteString(const Section, Ident, Value: string)",
                 [](Call& c) { WritableIni(c).WriteString(Str(c, 0), Str(c, 1), Str(c, 2)); })
      .AddMethod("procedure WriteInteger(const Section, Ident: string; Value: Integer)",
                 [](Call& c) { WritableIni(c).WriteInteger(Str(c, 0), Str(c, 1), Int(c.Args[2])); })
      .AddMethod("procedure WriteBool(const Section, Ident: string; Value: Boolean)",
                 [](Call& c) { WritableIni(c).WriteBool(Str(c, 0), Str(c, 1), c.Args[2].AsBoolean()); })
      .AddMethod("procedure WriteFloat(const Section, Ident: string; Value: Double)",
                 [](Call& c) { WritableIni(c).WriteFloat(Str(c, 0), Str(c, 1), c.Args[2].AsFloat()); })
      .AddMethod("procedure ReadSection(const Section: string; Strings: TStrings)",
                 [](Call& c) { Ini(c).ReadSection(Str(c, 0), ListArg(c, 1)); })
      .AddMethod("procedure ReadSectionValues(const Section: string; Strings: TStrings)",
                 [](Call& c) { Ini(c).ReadSectionValues(Str(c, 0), ListArg(c, 1)); })
      .AddMethod("procedure EraseSection(const Section: string)",
                 [](Call& c) { WritableIni(c).EraseSection(Str(c, 0)); })
      .AddMethod("function SectionExists(const Section: string): Boolean",
                 [](Call& c) { c.Result = Ini(c).SectionExists(Str(c, 0)); })
      .AddMethod("function ValueExists(const Section, Ident: string): Boolean",
                 [](Call& c) { c.Result = Ini(c).ValueExists(Str(c, 0), Str(c, 1)); })
      .AddMethod("procedure DeleteKey(const Section, Ident: string)",
                 [](Call& c) { WritableIni(c).DeleteKey(Str(c, 0), Str(c, 1)); })
      .AddProperty("property FileName: string read", Prop([](Call& c) { return Value(Ini(c).FileName); }))
      .SetDestroy([](void* p) { delete static_cast<ScriptIni*>(p); });
}

// A script's timer: the platform timer with the script procedure it calls.
struct ScriptTimer {
  // Its OnTimer callback holds a pointer to the enclosing ScriptTimer, so the struct must stay at
  // one address; it is created with new and never copied.
  vcl::TTimer timer;
  // The value as the script assigned it, kept so that reading OnTimer gives it back; an Event
  // offers no public way back to a Value.
  Value handler;
  // The callable form of handler. The two are set together and must stay in step.
  Event onTimer;
};

void AddTimer(Library& lib) {
  lib.AddClass("TComponent", "TPersistent");
  ClassDef& cls = lib.AddClass("TTimer", "TComponent");
  // The callback needs the class long after this function returns, so it captures a pointer to the
  // definition held by the library.
  const ClassDef* timerClass = &cls;
  cls.AddConstructor("constructor Create(AOwner: TComponent)",
                     [timerClass](Call& c) {
                       auto* t = new ScriptTimer;
                       // Installed once per timer; assigning OnTimer in the script only changes
                       // what this callback finds in onTimer.
                       t->timer.OnTimer = [t, timerClass] {
                         // The timer may tick before the script has assigned a handler.
                         if (!t->onTimer) return;
                         // The class is named explicitly because no declaration of this value says
                         // that the sender is a TTimer.
                         Value sender[] = {Value::Object(t, timerClass)};
                         try {
                           // Terminated derives from Error, so a handler stopped by the step
                           // budget or memory cap also ends in the catch below and does not unwind
                           // into the platform timer.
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
                          // Cardinal reaches 4294967295 but the platform timer takes an int, so
                          // larger values become 2147483647 and negative ones 0.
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

// The groups refer to each other: TComponent descends from the TPersistent added with the lists,
// and the INI members take TStrings. TNotifyEvent is not declared here and has to be known when a
// script is compiled.
void AddStandardClasses(Library& lib) {
  AddStrings(lib);
  AddIniFile(lib);
  AddTimer(lib);
}

}  // namespace script
