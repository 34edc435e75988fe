/*
 * Each struct is one operation with plain pointers to its child nodes, and a parent pulls values
 * from the children through the accessor that fits its own type. Nodes are filled while the tree
 * is built and keep nothing between runs: call data is in the Frame and run data in the Runtime,
 * so a recursive routine can run the same nodes again before the first run ends. Templates such as
 * OrdVar, IntOp and IntCompareConst give the same results as the general nodes for frequent cases,
 * with their choices made at compile time.
 */
#pragma once
// The nodes of the resolved tree and how they run. Each node is typed by the
// parser, so integer, real and string work runs on plain C++ values.
#include "platform/script/Tree.h"

namespace script::detail {

// ---- values and variables ----

struct ConstExpr : Expr {
  // The accessors read its fields mostly as they stand, so a constant used as text must already be
  // stored as a string; Str does not convert a number.
  Value v;
  Value Eval(Frame&) override { return v; }
  int64_t Int(Frame& f) override;
  double Float(Frame&) override { return v.type == VarType::Float ? v.f : static_cast<double>(v.i); }
  bool Bool(Frame&) override { return v.i != 0; }
  std::string Str(Frame&) override { return v.s; }
  // Refers to the node's own text and leaves the temporary unused. It stays valid as long as the
  // node does.
  const std::string& StrRef(Frame&, std::string&) override { return v.s; }
  bool IsConst() const override { return true; }
};

// Tells where a variable's value is found: a slot of the running frame, a global, or the variable
// a slot's ref points to. The two Outer forms do the same in the frame of an enclosing routine.
enum class Where : uint8_t { Local, Global, Param, Outer, OuterParam };

struct VarExpr : Expr {
  // idx counts within the slots or the globals, depending on where. hops is used only by the Outer
  // forms and tells how many up links to follow.
  int idx = 0, hops = 0;
  Where where = Where::Local;
  bool isConst = false;  // a const parameter: no assignment
  bool Assignable() const override { return !isConst; }
};

template <Where W>
struct Var : VarExpr {
  // The one place that turns storage place and index into a Value. W is known at compile time, so
  // each instance contains just its own branch.
  Value& Slot(Frame& f) const {
    if constexpr (W == Where::Local) return f.slots[idx];
    else if constexpr (W == Where::Global) return f.rt->globals[idx];
    else if constexpr (W == Where::Param) return *f.slots[idx].ref;
    else {
      // Follows the links to enclosing routines, not to callers, so a variable is found however
      // deep the recursion is. With hops 1 it is in the frame directly around this one.
      Frame* p = &f;
      for (int i = 0; i < hops; ++i) p = p->up;
      if constexpr (W == Where::Outer) return p->slots[idx];
      else return *p->slots[idx].ref;
    }
  }
  Value Eval(Frame& f) override { return Slot(f); }
  int64_t Int(Frame& f) override {
    const Value& v = Slot(f);
    // A Char variable holds a one-byte string, and its ordinal is that byte read unsigned.
    if (v.type == VarType::String) return v.s.empty() ? 0 : static_cast<unsigned char>(v.s[0]);
    return v.i;
  }
  double Float(Frame& f) override {
    const Value& v = Slot(f);
    return v.type == VarType::Float ? v.f : static_cast<double>(v.i);
  }
  // Reads i without a type check, so the slot must hold a Boolean or another value kept in i.
  bool Bool(Frame& f) override { return Slot(f).i != 0; }
  std::string Str(Frame& f) override {
    const Value& v = Slot(f);
    return v.type == VarType::String ? v.s : VarToStr(v);
  }
  // Returns the variable's own text without copying when it is a string. The reference is good
  // only until the variable changes, and callers must use it before running code that could do so.
  const std::string& StrRef(Frame& f, std::string& tmp) override {
    const Value& v = Slot(f);
    if (v.type == VarType::String) return v.s;
    tmp = VarToStr(v);
    return tmp;
  }
  // A variable has storage in all its forms, so this is never nullptr, and the element and field
  // nodes above it can work in place.
  Value* Ref(Frame& f) override { return &Slot(f); }
};

// A variable of an integer, enumeration or Boolean type: read without a check.
template <Where W>
struct OrdVar : Var<W> {
  // The this-> is required because the base class depends on the template parameter, so its
  // members are not found by plain name.
  int64_t Int(Frame& f) override { return this->Slot(f).i; }
};

Expr* MakeVar(Program& p, Where where, int idx, int hops, TypeP type);

// a[i] on arrays (static, dynamic, open)
struct IndexExpr : Expr {
  Expr* base = nullptr;
  Expr* index = nullptr;
  bool zeroBased = false;  // an open array counts from 0, whatever array it stands for
  // Returns the element or raises if the index is out of range. The caller passes an empty holder
  // and must keep it alive while using the pointer, because a temporary array is stored there.
  Value* Item(Frame& f, Value& holder);
  Value Eval(Frame& f) override;
  int64_t Int(Frame& f) override;
  double Float(Frame& f) override;
  const std::string& StrRef(Frame& f, std::string& tmp) override;
  std::string Str(Frame& f) override;
  Value* Ref(Frame& f) override;
  // An element can be changed only if the array can, so items of a const parameter are refused as
  // well.
  bool Assignable() const override { return base->Assignable(); }
};

// s[i]: a Char of a string
struct StrIndexExpr : Expr {
  Expr* base = nullptr;
  Expr* index = nullptr;
  // Builds the Char from the byte Int reads, so the range test happens in one place. A character
  // has no Value of its own inside the string; AssignChar does the writing.
  Value Eval(Frame& f) override { return Value(std::string(1, static_cast<char>(Int(f)))); }
  int64_t Int(Frame& f) override;
  std::string Str(Frame& f) override { return std::string(1, static_cast<char>(Int(f))); }
};

// v[i] on a Variant holding an array
struct VarIndexExpr : Expr {
  Expr* base = nullptr;
  Expr* index = nullptr;
  Value Eval(Frame& f) override;
};

struct FieldExpr : Expr {
  Expr* base = nullptr;
  // Position in the record's list of fields, counted from 0. It is used without a bounds test.
  int field = 0;
  Value Eval(Frame& f) override;
  Value* Ref(Frame& f) override;
  bool Assignable() const override { return base->Assignable(); }
};

// ---- operators ----

struct IntBinary : Expr {
  // Chosen at run time by a switch in Int. Eval and Float both go through Int, so a derived node
  // need only replace that one.
  Tok op;
  Expr *l, *r;
  IntBinary(Tok o, Expr* a, Expr* b) : op(o), l(a), r(b) {}
  Value Eval(Frame& f) override { return Value(Int(f)); }
  int64_t Int(Frame& f) override;
  double Float(Frame& f) override { return static_cast<double>(Int(f)); }
  bool IsConst() const override { return l->IsConst() && r->IsConst(); }
};

// Fixes the operator at compile time. Anything but Plus and Minus is compiled as a product, so it
// may only be used with Plus, Minus and Star; division needs the zero test in IntBinary.
template <Tok Op>
struct IntOp : IntBinary {
  using IntBinary::IntBinary;
  int64_t Int(Frame& f) override {
    const uint64_t a = static_cast<uint64_t>(l->Int(f)), b = static_cast<uint64_t>(r->Int(f));
    if constexpr (Op == Tok::Plus) return static_cast<int64_t>(a + b);
    else if constexpr (Op == Tok::Minus) return static_cast<int64_t>(a - b);
    else return static_cast<int64_t>(a * b);
  }
};

// An integer operation with a constant right operand (never a zero divisor).
template <Tok Op>
struct IntOpConst : Expr {
  Expr* l;
  // Kept in the node, which saves a virtual call for the right operand. Sums and products wrap as
  // unsigned, as in IntBinary.
  int64_t c;
  IntOpConst(Expr* a, int64_t b) : l(a), c(b) {}
  Value Eval(Frame& f) override { return Value(Int(f)); }
  double Float(Frame& f) override { return static_cast<double>(Int(f)); }
  int64_t Int(Frame& f) override {
    const int64_t a = l->Int(f);
    if constexpr (Op == Tok::Plus) return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(c));
    else if constexpr (Op == Tok::Minus) return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(c));
    else if constexpr (Op == Tok::Star) return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(c));
    else if constexpr (Op == Tok::Div) return a / c;
    else return a % c;
  }
};

struct FloatBinary : Expr {
  // Plus, Minus or Star; any other operator divides.
  Tok op;
  Expr *l, *r;
  FloatBinary(Tok o, Expr* a, Expr* b) : op(o), l(a), r(b) {}
  Value Eval(Frame& f) override { return Value(Float(f)); }
  double Float(Frame& f) override;
  bool IsConst() const override { return l->IsConst() && r->IsConst(); }
};

// Comparisons of integers, reals, strings, Booleans, objects and Variants.
struct Compare : Expr {
  // Decides which accessor both operands are read with, so they must already have been brought to
  // that common type.
  enum Kind : uint8_t { Ints, Floats, Strings, Variants, Objects, Sets } kind;
  Tok op;
  Expr *l, *r;
  Compare(Kind k, Tok o, Expr* a, Expr* b) : kind(k), op(o), l(a), r(b) {}
  Value Eval(Frame& f) override { return Value(Bool(f)); }
  int64_t Int(Frame& f) override { return Bool(f); }
  bool Bool(Frame& f) override;
  bool IsConst() const override { return l->IsConst() && r->IsConst(); }
};

// Gives what Compare gives for Ints, without its two switches. Any operator besides the five named
// below is compiled as >=.
template <Tok Op>
struct IntCompare : Expr {
  Expr *l, *r;
  IntCompare(Expr* a, Expr* b) : l(a), r(b) {}
  Value Eval(Frame& f) override { return Value(Bool(f)); }
  int64_t Int(Frame& f) override { return Bool(f); }
  bool Bool(Frame& f) override {
    const int64_t a = l->Int(f), b = r->Int(f);
    if constexpr (Op == Tok::Equal) return a == b;
    else if constexpr (Op == Tok::NotEqual) return a != b;
    else if constexpr (Op == Tok::Less) return a < b;
    else if constexpr (Op == Tok::LessEqual) return a <= b;
    else if constexpr (Op == Tok::Greater) return a > b;
    else return a >= b;
  }
  bool IsConst() const override { return l->IsConst() && r->IsConst(); }
};

template <Tok Op>
struct IntCompareConst : Expr {
  Expr* l;
  // The right operand as a plain number, so a test such as i < 10 runs only the left node.
  int64_t c;
  IntCompareConst(Expr* a, int64_t b) : l(a), c(b) {}
  Value Eval(Frame& f) override { return Value(Bool(f)); }
  int64_t Int(Frame& f) override { return Bool(f); }
  bool Bool(Frame& f) override {
    const int64_t a = l->Int(f);
    if constexpr (Op == Tok::Equal) return a == c;
    else if constexpr (Op == Tok::NotEqual) return a != c;
    else if constexpr (Op == Tok::Less) return a < c;
    else if constexpr (Op == Tok::LessEqual) return a <= c;
    else if constexpr (Op == Tok::Greater) return a > c;
    else return a >= c;
  }
};

struct BoolBinary : Expr {
  // And and Or may skip the right operand. Equal compares both, and anything else means that they
  // differ.
  Tok op;
  Expr *l, *r;
  BoolBinary(Tok o, Expr* a, Expr* b) : op(o), l(a), r(b) {}
  Value Eval(Frame& f) override { return Value(Bool(f)); }
  int64_t Int(Frame& f) override { return Bool(f); }
  bool Bool(Frame& f) override;
  bool IsConst() const override { return l->IsConst() && r->IsConst(); }
};

struct Concat : Expr {
  // A flat list rather than nested pairs: a + b + c fills one string instead of building a + b as
  // a temporary first.
  std::vector<Expr*> parts;
  Value Eval(Frame& f) override { return Value(Str(f)); }
  std::string Str(Frame& f) override;
  bool IsConst() const override;
};

// The operand types are known only at run time, so just Eval is given here and the typed accessors
// of Expr convert its result.
struct VariantBinary : Expr {
  Tok op;
  Expr *l, *r;
  VariantBinary(Tok o, Expr* a, Expr* b) : op(o), l(a), r(b) {}
  Value Eval(Frame& f) override;
  bool IsConst() const override { return l->IsConst() && r->IsConst(); }
};

struct SetBinary : Expr {
  Tok op;
  Expr *l, *r;
  SetBinary(Tok o, Expr* a, Expr* b) : op(o), l(a), r(b) {}
  Value Eval(Frame& f) override;
  bool IsConst() const override { return l->IsConst() && r->IsConst(); }
};

struct InSet : Expr {
  Expr *item, *set;
  InSet(Expr* a, Expr* b) : item(a), set(b) {}
  Value Eval(Frame& f) override { return Value(Bool(f)); }
  int64_t Int(Frame& f) override { return Bool(f); }
  bool Bool(Frame& f) override;
  bool IsConst() const override { return item->IsConst() && set->IsConst(); }
};

struct SetCtor : Expr {
  // Both ends of a range belong to the set.
  std::vector<std::pair<Expr*, Expr*>> ranges;  // second is nullptr for a single member
  Value Eval(Frame& f) override;
  bool IsConst() const override;
};

struct ArrayCtor : Expr {
  std::vector<Expr*> items;
  Value Eval(Frame& f) override;
};

struct Unary : Expr {
  // Each kind is worked out either in Int or in Eval, and the other one forwards to it.
  enum Kind : uint8_t { IntNeg, FloatNeg, BoolNot, IntNot, VarNeg, VarNot } kind;
  Expr* e;
  Unary(Kind k, Expr* x) : kind(k), e(x) {}
  Value Eval(Frame& f) override;
  int64_t Int(Frame& f) override;
  double Float(Frame& f) override;
  bool Bool(Frame& f) override { return Int(f) != 0; }
  bool IsConst() const override { return e->IsConst(); }
};

// Conversions between static types the parser inserts.
struct Convert : Expr {
  Expr* e;
  explicit Convert(Expr* x) : e(x) {}
  Value Eval(Frame& f) override;
  int64_t Int(Frame& f) override;
  double Float(Frame& f) override;
  bool Bool(Frame& f) override;
  std::string Str(Frame& f) override;
  // Converting to a class does not count as constant, whatever the operand is.
  bool IsConst() const override { return e->IsConst() && type->kind != TK::Class; }
};

struct IsExpr : Expr {
  Expr* e;
  ClassRT* cls;
  IsExpr(Expr* x, ClassRT* c) : e(x), cls(c) {}
  Value Eval(Frame& f) override { return Value(Bool(f)); }
  bool Bool(Frame& f) override;
};

// A routine as a value (an event handler).
struct ProcValue : Expr {
  Routine* routine;
  explicit ProcValue(Routine* r) : routine(r) {}
  Value Eval(Frame& f) override;
};

// Built-in functions with their own typing.
struct Intrinsic : Expr {
  // Round, Trunc and RandomFloat are also names of functions. Inside this struct the enumerators
  // hide them, so a call to the function needs a qualified name or a helper outside.
  enum Kind : uint8_t {
    Length, Ord, Chr, Succ, Pred, AbsInt, AbsFloat, Assigned, Odd, ClassName, RandomInt, RandomFloat,
    HighDyn, IntCast, Round, Trunc
  } kind;
  std::vector<Expr*> args;
  explicit Intrinsic(Kind k) : kind(k) {}
  Value Eval(Frame& f) override;
  int64_t Int(Frame& f) override;
  double Float(Frame& f) override;
  bool Bool(Frame& f) override { return Int(f) != 0; }
  bool IsConst() const override;
};

// ---- calls ----

struct CallScript : Expr {
  Routine* routine = nullptr;
  // In the order of the routine's parameters, each of which decides whether its argument is
  // evaluated or passed by address. They fill the first slots of the new frame.
  std::vector<Expr*> args;  // defaults filled in
  // A routine nested directly in the caller has 0.
  int hops = -1;            // static link: frames up from the caller; -1 for top-level routines
  Value Eval(Frame& f) override;
  int64_t Int(Frame& f) override;
  double Float(Frame& f) override;
  bool Bool(Frame& f) override;
  std::string Str(Frame& f) override;

 private:
  // Runs the call and hands its result slot to take before the slots go.
  template <class Take>
  auto Perform(Frame& f, Take take);
};

// A call into the host: function, constructor, method or property access.
struct CallHost : Expr {
  HostFunc* fn = nullptr;
  HostProp* prop = nullptr;  // property get or set
  CallKind kind = CallKind::Function;
  Expr* self = nullptr;
  std::vector<Expr*> args;
  std::vector<bool> byRef;
  Value Eval(Frame& f) override;
};

// ---- statements ----

struct Block : Stmt {
  std::vector<Stmt*> body;
  Flow Exec(Frame& f) override;
};

struct ExprStmt : Stmt {
  Expr* e;
  explicit ExprStmt(Expr* x) : e(x) {}
  Flow Exec(Frame& f) override;
};

struct Assign : Stmt {
  Expr *target, *value;
  // Set when the target must get its own deep copy instead of sharing the value's heap data; the
  // whole size is then charged, not just the text.
  bool clone = false;
  Assign(Expr* t, Expr* v) : target(t), value(v) {}
  Flow Exec(Frame& f) override;
};

// For targets whose Value already keeps its number in i. Only that number is replaced, which
// avoids building a Value.
struct AssignInt : Stmt {
  Expr *target, *value;
  AssignInt(Expr* t, Expr* v) : target(t), value(v) {}
  Flow Exec(Frame& f) override;
};

// An integer assigned straight into a local or global variable.
template <Where W>
struct AssignIntVar : Stmt {
  Expr* value;
  int idx;
  TypeP type;
  AssignIntVar(Expr* v, int i, TypeP t) : value(v), idx(i), type(t) {}
  Flow Exec(Frame& f) override {
    f.rt->pos = this;
    const int64_t v = value->Int(f);
    // Any W other than Local is taken as a global, so only Local and Global may be used.
    Value& slot = W == Where::Local ? f.slots[idx] : f.rt->globals[idx];
    // A 64-bit variable takes the result as it is. Narrower ones need wrapping, because the
    // arithmetic nodes leave their results at 64 bits.
    slot.i = type->bits == 64 ? v : WrapInt(v, type);
    return Flow::Next;
  }
};

struct AssignFloat : Stmt {
  Expr *target, *value;
  AssignFloat(Expr* t, Expr* v) : target(t), value(v) {}
  Flow Exec(Frame& f) override;
};

struct AssignStr : Stmt {
  Expr *target, *value;
  AssignStr(Expr* t, Expr* v) : target(t), value(v) {}
  Flow Exec(Frame& f) override;
};

// s := s + a + b: appended in place.
struct AppendStr : Stmt {
  Expr* target;
  // The operands after the leading s. They may mention s again and then see its old text.
  std::vector<Expr*> parts;
  Flow Exec(Frame& f) override;
};

// s[i] := c
struct AssignChar : Stmt {
  Expr *target, *index, *value;
  Flow Exec(Frame& f) override;
};

struct IncDec : Stmt {
  // delta may be nullptr, which means a step of 1.
  Expr *target, *delta;
  bool dec;
  Flow Exec(Frame& f) override;
};

struct If : Stmt {
  Expr* cond;
  // Either may be nullptr, which does nothing.
  Stmt *then = nullptr, *otherwise = nullptr;
  Flow Exec(Frame& f) override;
};

struct While : Stmt {
  Expr* cond;
  Stmt* body = nullptr;
  Flow Exec(Frame& f) override;
};

struct Repeat : Stmt {
  // The loop ends when this is true, the reverse of While.
  Expr* cond;
  Stmt* body = nullptr;
  Flow Exec(Frame& f) override;
};

struct For : Stmt {
  // var must have storage: its address is taken once and used for the whole loop.
  Expr *var, *from, *to;
  Stmt* body = nullptr;
  bool down = false;
  Flow Exec(Frame& f) override;
};

struct Case : Stmt {
  struct Branch {
    // Lowest and highest matching value, both included; a single label has the two equal. Text
    // labels for a Char selector are compared by character code.
    std::vector<std::pair<int64_t, int64_t>> ranges;
    Stmt* body;
  };
  Expr* selector;
  std::vector<Branch> branches;
  Stmt* otherwise = nullptr;
  Flow Exec(Frame& f) override;
};

struct Jump : Stmt {
  // Returned unchanged by Exec; the loops and calls above give it its meaning.
  Flow flow;
  explicit Jump(Flow fl) : flow(fl) {}
  Flow Exec(Frame& f) override;
};

struct TryExcept : Stmt {
  struct Handler {
    // Matches errors of this class and of classes derived from it, so when two handlers fit, the
    // earlier one in the list is taken.
    ClassRT* cls;
    Expr* var;  // nullptr without a name
    Stmt* body;
  };
  Stmt* body = nullptr;
  std::vector<Handler> handlers;
  Stmt* otherwise = nullptr;  // the bare handler, or the else part
  // Tells the two uses of otherwise apart: when set, the handlers are searched first and otherwise
  // is the else part.
  bool hasOn = false;
  Flow Exec(Frame& f) override;
};

struct TryFinally : Stmt {
  // The finally part runs once however the body ends: normally, by a jump or by an exception.
  Stmt *body = nullptr, *finally = nullptr;
  Flow Exec(Frame& f) override;
};

struct RaiseStmt : Stmt {
  Expr* e = nullptr;  // nullptr: raise the handled exception again
  Flow Exec(Frame& f) override;
};

// Binds a with-statement's record (by reference) or object to a slot.
struct BindRef : Stmt {
  // The slot that the statements inside with read from. It is filled once on entry, so the
  // expression is not evaluated again for each access.
  Expr* target;
  Expr* e;
  bool byRef;
  Flow Exec(Frame& f) override;
};

struct SetLengthStmt : Stmt {
  Expr *target, *length;
  TypeP elem = nullptr;  // nullptr: a string
  Flow Exec(Frame& f) override;
};

struct IncludeStmt : Stmt {
  Expr *target, *item;
  // True removes the item from the set, false adds it.
  bool exclude;
  Flow Exec(Frame& f) override;
};

// obj.Free
struct FreeExpr : Expr {
  // The object expression is evaluated once and handed to FreeObjectValue. The node is an
  // expression with an empty result, so it can stand as a statement through ExprStmt.
  Expr* obj;
  explicit FreeExpr(Expr* o) : obj(o) {}
  Value Eval(Frame& f) override;
};

struct RandomizeStmt : Stmt {
  Flow Exec(Frame& f) override;
};

struct WriteStmt : Stmt {
  struct Item {
    Expr* e;
    // nullptr writes the text without padding. For a real, decimals picks fixed notation, and
    // without it the exponent form is used.
    Expr* width = nullptr;
    Expr* decimals = nullptr;
  };
  std::vector<Item> items;
  bool newline = false;
  Flow Exec(Frame& f) override;
};

// Run-time services that live with the engine.
Value CoerceValue(Runtime& rt, Value v, TypeP t);
std::string ObjectClassName(const Value& v);
void FreeObjectValue(Runtime& rt, const Value& v);
Value ExceptionObject(Runtime& rt, RaisedError& e);
// A nullptr result means the value has no class, and IsExpr then answers False. TryExcept tests
// ClassOfError's result in the same way.
ClassRT* ClassOfValue(Runtime& rt, const Value& v);
ClassRT* ClassOfError(Runtime& rt, const RaisedError& e);
Value MakeProc(Runtime& rt, Routine* r);
// Never returns, so RaiseStmt needs no Flow after calling it.
[[noreturn]] void RaiseObject(Runtime& rt, const Value& object);
void WriteOut(Runtime& rt, const std::string& text);
double RandomFloat(Runtime& rt);
void Randomize(Runtime& rt);
void FillPosition(Runtime& rt, Error& e);

}  // namespace script::detail
