#pragma once
// The resolved tree that the parser builds and the evaluator runs: static
// types, routines, expression and statement nodes, and the run-time state.
#include <bitset>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/script/Lexer.h"
#include "platform/script/Script.h"

namespace script::detail {

// ---- types ----

enum class TK : uint8_t {
  Integer, Float, Boolean, Char, String, Variant, Enum, Set, Array, DynArray, OpenArray, ArrayOfConst,
  Record, Class, Proc, Nil, Void
};

struct TypeInfo;
using TypeP = const TypeInfo*;

enum class PMode : uint8_t { Value, Const, Var, Out };

struct Param {
  std::string name;
  TypeP type = nullptr;
  PMode mode = PMode::Value;
  bool hasDefault = false;
  Value def;
};

struct Signature {
  std::vector<Param> params;
  TypeP result = nullptr;  // nullptr: a procedure
  size_t Required() const {
    size_t n = 0;
    for (const Param& p : params)
      if (!p.hasDefault) ++n;
    return n;
  }
};

struct ClassRT;

struct TypeInfo {
  TK kind = TK::Void;
  std::string name;
  int64_t low = 0, high = 0;  // ordinal range; index range of a static array
  int bits = 64;              // integers are stored in this many bits
  bool isUnsigned = false;
  TypeP elem = nullptr;       // element of arrays, base of sets
  std::vector<std::string> names;                       // enumeration members
  std::vector<std::pair<std::string, TypeP>> fields;    // record fields (upper-case names)
  ClassRT* cls = nullptr;
  std::shared_ptr<Signature> sig;                       // procedure types
};

bool IsOrdinal(TypeP t);
bool IsNumeric(TypeP t);
bool IsStringLike(TypeP t);
std::string TypeName(TypeP t);

// ---- run-time heap values ----

struct Heap {
  virtual ~Heap() = default;
};
struct ArrayData : Heap {
  std::vector<Value> items;
  int64_t low = 0;
  bool isStatic = false;  // static arrays are copied on assignment
};
struct RecordData : Heap {
  std::vector<Value> fields;
};
struct SetData : Heap {
  std::bitset<256> bits;
};
struct ObjectBox : Heap {
  void* ptr = nullptr;
  const ClassDef* cls = nullptr;
  const ClassDef* maker = nullptr;  // the class whose constructor made it: its destroy frees it
  bool owned = false;  // created by the script; the engine frees what it leaves
  uint64_t serial = 0;
};
struct Routine;
struct ProcData : Heap {
  std::weak_ptr<EngineState> engine;
  uint64_t program = 0;  // the compile the routine belongs to
  Routine* routine = nullptr;
};

Value CloneValue(const Value& v);  // deep copy of records and static arrays
Value MakeDefault(TypeP t);        // a variable's initial value
Value MakeSet(const std::bitset<256>& bits);
const std::bitset<256>& SetBits(const Value& v);
std::string VarTypeName(const Value& v);
// Variant conversions and operators, raising EVariantError.
int64_t VarToInt(const Value& v);
double VarToFloat(const Value& v);
bool VarToBool(const Value& v);
std::string VarToStr(const Value& v);
Value VarBinary(Tok op, const Value& a, const Value& b);
Value VarUnary(Tok op, const Value& a);
bool VarCompare(Tok op, const Value& a, const Value& b);
int64_t WrapInt(int64_t v, TypeP t);

// A run-time error of the script (catchable by try..except). The exception
// object is made when a handler needs it.
class RaisedError : public Error {
 public:
  using Error::Error;
  Value object;
};
[[noreturn]] void Raise(const std::string& className, const std::string& message);

// The most bytes one text or array of a script may take.
constexpr size_t kMaxLength = size_t{1} << 26;
// Raises EOutOfMemory for a text of more than kMaxLength bytes.
void CheckLength(size_t length);
// The bytes a variable of type t holds before anything is stored in it
// (static arrays and records hold their items); saturates past kMaxLength.
size_t StaticBytes(TypeP t);
// The bytes a copy of v takes, its items' texts and items included.
size_t ValueBytes(const Value& v);

// ---- classes seen by one engine ----

struct HostFunc {
  std::string upper, classUpper;
  CallKind kind = CallKind::Function;
  Signature sig;
  const Dispatch* dispatch = nullptr;
  const ClassDef* owner = nullptr;  // the class that declares a method or constructor
};

struct HostProp {
  std::string upper, classUpper;
  TypeP type = nullptr;
  std::vector<Param> index;
  bool read = true, write = true;
  const Dispatch* dispatch = nullptr;
};

struct ClassRT {
  const ClassDef* def = nullptr;
  ClassRT* parent = nullptr;
  TypeInfo* type = nullptr;
  std::unordered_map<std::string, std::unique_ptr<HostFunc>> methods;  // upper name
  std::unordered_map<std::string, std::unique_ptr<HostProp>> props;
  HostProp* defaultProp = nullptr;
  bool resolved = false;
  bool IsA(const ClassRT* other) const {
    for (const ClassRT* c = this; c; c = c->parent)
      if (c == other) return true;
    return false;
  }
};

// ---- nodes ----

struct Frame;

struct Node {
  int line = 0, col = 0;
  virtual ~Node() = default;
};

struct Expr : Node {
  TypeP type = nullptr;
  virtual Value Eval(Frame& f) = 0;
  virtual int64_t Int(Frame& f);
  virtual double Float(Frame& f);
  virtual bool Bool(Frame& f);
  virtual std::string Str(Frame& f);
  // The text without a copy where the node holds one; else computed into tmp.
  virtual const std::string& StrRef(Frame& f, std::string& tmp) {
    tmp = Str(f);
    return tmp;
  }
  // The variable's storage, for assignment and var parameters; nullptr otherwise.
  virtual Value* Ref(Frame&) { return nullptr; }
  virtual bool Assignable() const { return false; }
  virtual bool IsConst() const { return false; }
};

enum class Flow : uint8_t { Next, Break, Continue, Exit };

struct Stmt : Node {
  virtual Flow Exec(Frame& f) = 0;
};

struct Routine {
  std::string name, upper;
  Signature sig;
  int depth = 1;  // 1: declared at the top level
  int resultSlot = -1;
  std::vector<TypeP> slotTypes;  // parameters, then Result, then locals
  std::vector<Value> slotInit;   // initial values of scalar slots
  std::vector<bool> slotFresh;   // slots made anew each call (records, static arrays)
  size_t freshBytes = 0;         // what the fresh slots hold, counted at each call
  Stmt* body = nullptr;
  bool defined = false;
  int line = 0, col = 0;
};

// The run-time state of one engine that the nodes work on.
struct Runtime {
  EngineState* engine = nullptr;
  Value* globals = nullptr;
  int64_t tick = 0;
  int depth = 0;
  uintptr_t stackBase = 0;
  size_t stackLimit = 1 << 20;  // what the host allows
  size_t stackRoom = 1 << 20;   // what this run may take: the limit, or less on a small stack
  const Node* pos = nullptr;  // the statement being run
  std::vector<RaisedError*> handling;  // exceptions whose handlers run
  Frame* top = nullptr;                // the innermost routine's frame, for counting what the script holds
  // The memory cap: texts, arrays and objects are charged as they are made;
  // once the charges pass memRoom, what the script holds is counted again.
  size_t memCap = kDefaultMemoryCap;
  size_t memRoom = kDefaultMemoryCap;
  size_t charged = 0;
  void Poll();                // Terminate and the step budget
  void Step() {
    if (--tick < 0) Poll();
  }
  void Charge(size_t bytes) {
    if ((charged += bytes) > memRoom) CountMemory(bytes);
  }
  // Counts what the script holds; stops the run when that and pending pass the cap.
  void CountMemory(size_t pending);
};

struct Frame {
  Value* slots;
  Frame* up;  // the enclosing routine's frame
  Runtime* rt;
  Frame* caller = nullptr;  // the frame below on the run's stack
  size_t count = 0;         // its slots
};

// A routine's frame on the run's stack while it runs.
struct PushFrame {
  Frame& frame;
  explicit PushFrame(Frame& f) : frame(f) {
    f.caller = f.rt->top;
    f.rt->top = &f;
  }
  ~PushFrame() { frame.rt->top = frame.caller; }
};

// Calls a routine with the given arguments (already of the parameter types;
// var parameters as Ref values).
Value Invoke(Runtime& rt, const Routine& r, Value* args, size_t count, Frame* up);

// Everything a compiled script owns.
struct Program {
  std::vector<std::unique_ptr<Node>> nodes;
  std::vector<std::unique_ptr<TypeInfo>> types;
  std::vector<std::unique_ptr<Routine>> routines;
  std::vector<std::unique_ptr<HostFunc>> hostFuncs;
  std::vector<std::unique_ptr<HostProp>> hostProps;
  std::vector<std::unique_ptr<ClassRT>> classes;
  std::vector<TypeP> globalTypes;
  std::vector<std::string> globalNames;  // upper case
  std::vector<Value> globalInit;
  size_t staticBytes = 0;  // what the global variables hold
  Stmt* main = nullptr;
  std::unordered_map<std::string, Routine*> routinesByName;
  std::unordered_map<std::string, TypeP> builtins;  // upper-case names

  template <class T, class... A>
  T* Make(A&&... a) {
    auto n = std::make_unique<T>(std::forward<A>(a)...);
    T* p = n.get();
    nodes.push_back(std::move(n));
    return p;
  }
};

}  // namespace script::detail
