#pragma once
// The script engine's host API: Pascal scripts compiled and run from C++, with
// functions, constants, types and classes registered by their declaration text.
// Strings are GBK bytes like every string of the system. One engine is used by
// one thread at a time; engines on different threads do not interfere.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace script {

class ClassDef;
class Engine;
class Value;

namespace detail {
struct Heap;
struct EngineState;
}  // namespace detail

// What the texts, arrays and objects of one engine's script may hold in all.
constexpr size_t kDefaultMemoryCap = size_t{64} << 20;

enum class VarType : uint8_t { Empty, Null, Integer, Float, Boolean, String, Object, Array, Record, Set, Proc, Ref };

// A script procedure handed to the host (an event property's value). Calling it
// after its engine is gone does nothing.
class Event {
 public:
  Event() = default;
  explicit operator bool() const;
  Value operator()(std::span<Value> args = {}) const;

 private:
  friend class Value;
  std::shared_ptr<detail::Heap> proc_;
};

// A Variant. Every script value travels as one: ordinals and Char as Integer
// and String, objects as references that the host hands out and gets back.
class Value {
 public:
  Value() noexcept : i(0) {}
  Value(int v) : type(VarType::Integer), i(v) {}
  Value(int64_t v) : type(VarType::Integer), i(v) {}
  Value(double v) : type(VarType::Float), f(v) {}
  Value(bool v) : type(VarType::Boolean), i(v) {}
  Value(const char* v) : type(VarType::String), i(0), s(v) {}
  Value(std::string v) : type(VarType::String), i(0), s(std::move(v)) {}
  static Value Null();
  // A host object; without a class the engine takes the declared type.
  static Value Object(void* object, const ClassDef* cls = nullptr);
  // An array (a Variant array, or an "array of" argument).
  static Value Array(std::vector<Value> items);
  // A set holding the given ordinals (0..255), and whether a set holds one.
  static Value Set(const std::vector<int>& ordinals);
  bool InSet(int ordinal) const;

  VarType Type() const { return type; }
  bool IsEmpty() const { return type == VarType::Empty; }
  bool IsNull() const { return type == VarType::Null; }

  // Conversions with the Variant rules; raise script::Error when they cannot.
  int64_t AsInteger() const;
  double AsFloat() const;
  bool AsBoolean() const;
  std::string AsString() const&;
  std::string AsString() &&;  // moves the text out of a string value
  // nullptr for nil, a freed object or a value that is no object.
  void* AsObject() const;
  template <class T>
  T* As() const { return static_cast<T*>(AsObject()); }
  const ClassDef* ObjectClass() const;
  Event AsEvent() const;
  // Items of an array value.
  std::span<Value> Items() const;

  // The engine's representation (hosts use the members above).
  VarType type = VarType::Empty;
  union {
    int64_t i;
    double f;
    Value* ref;
  };
  std::string s;
  std::shared_ptr<detail::Heap> h;
};

// A compile or run-time error of a script: the message, the line and column
// (1-based; 0 when unknown) and the class of a raised exception.
class Error : public Exception {
 public:
  Error(std::string message, int line = 0, int col = 0, std::string className = "Exception")
      : Exception(std::move(message)), Line(line), Col(col), ClassName(std::move(className)) {}
  std::string Position() const { return std::to_string(Line) + ":" + std::to_string(Col); }
  int Line, Col;
  std::string ClassName;
};

// A run stopped by Terminate, the step budget or the memory cap. Scripts
// cannot catch it.
class Terminated : public Error {
 public:
  using Error::Error;
};

enum class CallKind { Function, Constructor, Method, GetProperty, SetProperty };

// One call from a script into the host. Name and ClassName are upper case.
// Args hold the arguments in declaration order, omitted ones with their
// defaults; a SetProperty call has the new value last. Values written into the
// elements of var parameters reach the script's variables.
struct Call {
  CallKind Kind;
  const std::string& ClassName;
  const std::string& Name;
  void* Self;
  std::span<Value> Args;
  Value& Result;
  script::Engine& Engine;
};

using Dispatch = std::function<void(Call& call)>;

// A host class: its members by declaration text, handled by a dispatch.
class ClassDef {
 public:
  // "constructor Create(AOwner: TComponent)"
  ClassDef& AddConstructor(const std::string& declaration, Dispatch own = nullptr);
  // "function IndexOf(const S: string): Integer"
  ClassDef& AddMethod(const std::string& declaration, Dispatch own = nullptr);
  // "property Count: Integer read", "property Strings[Index: Integer]: string; default";
  // without read or write the property has both. An event is a property of a
  // procedure type ("property OnTimer: TNotifyEvent").
  ClassDef& AddProperty(const std::string& declaration, Dispatch own = nullptr);
  // Frees an object that a script created and frees, or leaves to the engine.
  ClassDef& SetDestroy(std::function<void(void*)> destroy);
  // The bytes an object of the class holds (a list's texts), for the memory cap.
  ClassDef& SetSize(std::function<size_t(const void*)> size);

  const std::string& Name() const { return name_; }
  const std::string& ParentName() const { return parent_; }

  struct Member;

 private:
  friend class Library;
  friend struct detail::EngineState;
  ClassDef(std::string name, std::string parent, const Dispatch* dispatch);
  ClassDef& Add(int kind, const std::string& declaration, Dispatch own);

  std::string name_, parent_;
  const Dispatch* dispatch_;
  std::vector<std::shared_ptr<Member>> members_;
  std::function<void(void*)> destroy_;
  std::function<size_t(const void*)> size_;
  bool frozen_ = false;
};

// A set of names registered together, with one dispatch for its calls.
// Declarations are checked as they are added (std::invalid_argument for a
// malformed one); types named in them are found when a script is compiled.
class Library {
 public:
  explicit Library(Dispatch dispatch = nullptr);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // "function wkPos(SubStr,s:string; Index:Integer=1; CaseSensitive:Boolean=False):integer"
  Library& AddFunction(const std::string& declaration, Dispatch own = nullptr);
  // A read-only name of a type given by its name ("Integer", "String"...).
  Library& AddConst(const std::string& name, const std::string& typeName, Value value);
  // "TColor = Integer", "TTimeBtnState = (tbFocusRect, tbAllowTimer)"
  Library& AddType(const std::string& declaration);
  ClassDef& AddClass(const std::string& name, const std::string& parent, Dispatch dispatch = nullptr);
  // Nothing can be added once an engine or the global unit has seen the library.
  void Freeze() const;

  struct Entry;
  struct Contents;

 private:
  friend struct detail::EngineState;
  std::unique_ptr<Contents> contents_;
};

// Libraries that every engine sees. Adding is safe from any thread; a library
// that joins is frozen and shared read-only.
void AddToGlobalUnit(std::shared_ptr<const Library> library);

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Whether the global unit's libraries are seen (true by default).
  void UseGlobalUnit(bool use);
  void AddLibrary(std::shared_ptr<const Library> library);
  // A script variable of the given type; the host reads and writes it below.
  void AddVariable(const std::string& name, const std::string& typeName, Value initial = {});
  // An existing host object under a name ("self" of class "TForm").
  void AddObject(const std::string& name, void* object, const ClassDef& cls);
  // Write and WriteLn exist in scripts compiled after this is set.
  void SetOutput(std::function<void(const std::string&)> output);

  // Compiles the text; false with ErrorMessage/ErrorLine/ErrorCol on failure.
  bool Compile(const std::string& text);
  const Error& LastError() const;
  // Runs the main block; false with LastError on an error.
  bool Execute();

  bool FunctionExists(const std::string& name) const;
  // Calls a script routine by name (any case); throws script::Error. Var
  // parameters are written back into args.
  Value CallFunction(const std::string& name, std::span<Value> args = {});
  Value GetVariable(const std::string& name) const;
  void SetVariable(const std::string& name, const Value& value);

  // Stops the running script (from any thread).
  void Terminate();
  // Stops a run after this many steps (loop rounds and routine calls); 0: no limit.
  void SetStepBudget(uint64_t steps);
  // The most bytes the script's texts, arrays and objects may hold in all
  // (kDefaultMemoryCap unless set); a run that needs more is stopped with
  // "EOutOfMemory".
  void SetMemoryCap(size_t bytes);
  // What the script holds now, as the memory cap counts it.
  size_t HeldMemory() const;
  // Counts bytes that a host routine makes the script hold (a file read into
  // one of its objects); stops the run when they pass the cap.
  void ChargeMemory(size_t bytes);
  // A run stopped by Terminate, the step budget or the memory cap leaves the
  // engine stopped: until the next Compile, calls raise Terminated and events
  // do nothing. OnStop is told once, with the reason, as the run unwinds.
  void SetOnStop(std::function<void(const Error& Reason)> onStop);
  bool Stopped() const;

  // The files that library routines may touch: Allow is asked with the path
  // resolved ("." and "..", links; relative ones from the current folder)
  // and whether it would be written. Without a policy every file may be.
  void SetFileAccess(std::function<bool(const std::string& Path, bool Write)> allow);
  // For library routines: the resolved path of FileName when the policy
  // allows it, '' when it refuses it or the path cannot be resolved.
  std::string FileAccess(const std::string& FileName, bool Write) const;
  // The stack a run may take (bytes) before it fails with "Stack overflow".
  void SetStackLimit(size_t bytes);
  // Frees what the script created and forgets the compiled text.
  void Clear();

 private:
  std::shared_ptr<detail::EngineState> state_;
};

}  // namespace script
