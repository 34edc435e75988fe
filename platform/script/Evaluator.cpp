/*
 * Runs the script tree by virtual calls: a statement's Exec asks its expressions for a value
 * through Eval or through Int, Float, Bool or Str, and those ask their own operands. Variables
 * live in the Frame's slots or the Runtime's globals, and Ref gives a node's storage so that it
 * can be changed in place. Exec returns a Flow telling the enclosing block, loop or call whether
 * to go on, while script errors travel as C++ exceptions that TryExcept and TryFinally catch. The
 * Runtime also carries the current position, the errors being handled and the charges for memory
 * and steps. Operands are mostly evaluated before storage is looked up, since evaluating them can
 * move it.
 */
#include "platform/script/Evaluator.h"

#include <alloca.h>

#include <cmath>

#include "platform/rtl/Format.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

namespace script::detail {

namespace {

[[noreturn]] void RangeError() { Raise("ERangeError", "Range check error"); }

// A Char is held as a one-byte string. The byte is read unsigned, so character 200 gives 200 and
// not -56, and an empty string gives 0.
int64_t CharCode(const Value& v) { return v.s.empty() ? 0 : static_cast<unsigned char>(v.s[0]); }

// An ordinal of type t as a value.
Value Ordinal(TypeP t, int64_t v) {
  // Turns the plain number back into the form its type is stored in. A Char keeps just the low 8
  // bits of v, and enumerations stay integers.
  switch (t->kind) {
    case TK::Char: return Value(std::string(1, static_cast<char>(v)));
    case TK::Boolean: return Value(v != 0);
    default: return Value(v);
  }
}

int64_t CheckedRound(double x, bool truncate) {
  // The negated test also rejects NaN, for which every comparison is false. The bound lies just
  // under 2^63, about 9.223e18, so whatever passes fits an int64_t after rounding.
  if (!(std::fabs(x) < 9.2e18)) Raise("EInvalidOp", "Invalid floating point operation");
  return truncate ? Trunc(x) : Round(x);
}

// Slots of a call on the C++ stack, destroyed however the call ends.
struct Slots {
  Value* v;
  // Counts the slots constructed so far and must grow only after a construction succeeds. If the
  // third argument raises, built is 2 and just two values are destroyed; the raw memory behind
  // them is never touched.
  size_t built = 0;
  ~Slots() {
    for (size_t i = 0; i < built; ++i) v[i].~Value();
  }
};

// A local slot's initial value.
void InitSlot(const Routine& r, size_t i, Value* slot) {
  // A slot marked fresh gets a newly built default in each call. The others are copied from a
  // value prepared once for the routine.
  if (r.slotFresh[i]) new (slot) Value(MakeDefault(r.slotTypes[i]));
  else new (slot) Value(r.slotInit[i]);
}

// Runs the body on slots that Invoke has already filled, then moves the result out while the slots
// still exist. A routine without a result slot gives an empty Value.
inline Value Run(Runtime& rt, const Routine& r, Value* slots, Frame* up) {
  // The stack grows downward, so stackBase - here is the number of bytes in use. The first
  // comparison keeps that unsigned subtraction from wrapping when here lies above the base.
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (rt.stackBase > here && rt.stackBase - here > rt.stackRoom) Raise("EStackOverflow", "Stack overflow");
  ++rt.depth;
  // A guard object, so that depth also drops when an exception leaves the body.
  struct Depth {
    Runtime& rt;
    ~Depth() { --rt.depth; }
  } depth{rt};
  Frame frame{slots, up, &rt};
  frame.count = r.slotTypes.size();
  PushFrame pushed(frame);
  // The body moves rt.pos to its own statements. Putting it back makes a later error in the
  // calling statement report the caller's position; when an exception passes through, this step is
  // skipped and the position inside the callee remains.
  const Node* saved = rt.pos;
  r.body->Exec(frame);
  rt.pos = saved;
  return r.resultSlot >= 0 ? std::move(slots[r.resultSlot]) : Value();
}

}  // namespace

// ---- defaults of the typed accessors ----

int64_t Expr::Int(Frame& f) {
  // Evaluates once and takes the quick cases first. A string counts as a character code only if
  // the static type is Char; a Variant holding the text 5 goes to VarToInt instead.
  Value v = Eval(f);
  if (v.type == VarType::Integer || v.type == VarType::Boolean) return v.i;
  if (v.type == VarType::String && type->kind == TK::Char) return CharCode(v);
  return VarToInt(v);
}

// The fallback for nodes with no Float of their own: one Eval, then a direct read or widening, and
// VarToFloat for whatever else the value holds.
double Expr::Float(Frame& f) {
  Value v = Eval(f);
  if (v.type == VarType::Float) return v.f;
  if (v.type == VarType::Integer) return static_cast<double>(v.i);
  return VarToFloat(v);
}

bool Expr::Bool(Frame& f) {
  Value v = Eval(f);
  if (v.type == VarType::Boolean) return v.i != 0;
  return VarToBool(v);
}

std::string Expr::Str(Frame& f) {
  Value v = Eval(f);
  // The value is a local that ends here, so its text can be moved out rather than copied.
  if (v.type == VarType::String) return std::move(v.s);
  return VarToStr(v);
}

// Only a Char constant is expected to be a string here; other ordinals keep their number in i.
int64_t ConstExpr::Int(Frame&) { return v.type == VarType::String ? CharCode(v) : v.i; }

// Chooses the node class by storage place once, while the tree is built, so that reading the
// variable needs no switch at run time. OrdVar is limited to types whose number is in i; Char is
// left out because it is stored as a string. Variables of enclosing routines use the plain Var
// even when ordinal.
Expr* MakeVar(Program& p, Where where, int idx, int hops, TypeP type) {
  VarExpr* e;
  const bool ordinal = type->kind == TK::Integer || type->kind == TK::Enum || type->kind == TK::Boolean;
  if (ordinal && where == Where::Local) e = p.Make<OrdVar<Where::Local>>();
  else if (ordinal && where == Where::Global) e = p.Make<OrdVar<Where::Global>>();
  else if (ordinal && where == Where::Param) e = p.Make<OrdVar<Where::Param>>();
  else switch (where) {
    case Where::Local: e = p.Make<Var<Where::Local>>(); break;
    case Where::Global: e = p.Make<Var<Where::Global>>(); break;
    case Where::Param: e = p.Make<Var<Where::Param>>(); break;
    case Where::Outer: e = p.Make<Var<Where::Outer>>(); break;
    default: e = p.Make<Var<Where::OuterParam>>(); break;
  }
  e->where = where;
  e->idx = idx;
  e->hops = hops;
  e->type = type;
  return e;
}

// ---- element access ----

Value* IndexExpr::Item(Frame& f, Value& holder) {
  // The index is evaluated before the base's address is taken. An index such as a function call
  // may resize the array, and a pointer taken earlier would then dangle.
  const int64_t i = index->Int(f);
  Value* a = base->Ref(f);
  // A base without storage, such as a function result, is evaluated into the caller's holder. The
  // returned pointer then stays good as long as holder lives.
  if (!a) {
    holder = base->Eval(f);
    a = &holder;
  }
  auto* data = static_cast<ArrayData*>(a->h.get());
  // An array value with no data behind it has no items, so whatever the index, it is out of range.
  if (!data) RangeError();
  // Maps the script's index to a position in items. With low 5, index 5 gives 0 and index 4 gives
  // -1, which the next test rejects.
  const int64_t k = zeroBased ? i : i - data->low;
  if (k < 0 || k >= static_cast<int64_t>(data->items.size())) RangeError();
  return &data->items[static_cast<size_t>(k)];
}

Value IndexExpr::Eval(Frame& f) {
  // Must outlive the pointer from Item; the item is copied into the result before holder is
  // destroyed.
  Value holder;
  return *Item(f, holder);
}

int64_t IndexExpr::Int(Frame& f) {
  Value holder;
  const Value& v = *Item(f, holder);
  return v.type == VarType::String ? CharCode(v) : v.i;
}

double IndexExpr::Float(Frame& f) {
  Value holder;
  const Value& v = *Item(f, holder);
  return v.type == VarType::Float ? v.f : static_cast<double>(v.i);
}

std::string IndexExpr::Str(Frame& f) {
  Value holder;
  const Value* v = Item(f, holder);
  return v->type == VarType::String ? v->s : VarToStr(*v);
}

const std::string& IndexExpr::StrRef(Frame& f, std::string& tmp) {
  Value holder;
  Value* v = Item(f, holder);
  // The element's own string can be handed out only if the array lives elsewhere. When holder.h is
  // set, the array may go with holder at return, so the text is copied to tmp, which belongs to
  // the caller.
  if (v->type == VarType::String && v != &holder && !holder.h) return v->s;
  tmp = v->type == VarType::String ? v->s : VarToStr(*v);
  return tmp;
}

// Gives nullptr for an element of a temporary array, as its address would not outlast this call.
// IndexExpr and FieldExpr then fall back to Eval on their base.
Value* IndexExpr::Ref(Frame& f) {
  Value holder;
  Value* v = Item(f, holder);
  return v == &holder || holder.h ? nullptr : v;
}

int64_t StrIndexExpr::Int(Frame& f) {
  // Strings count from 1, so index 1 reads byte 0 and index 0 raises. The index runs first because
  // StrRef may return a reference straight into a variable that the index expression could change.
  const int64_t i = index->Int(f);
  std::string tmp;
  const std::string& s = base->StrRef(f, tmp);
  if (i < 1 || i > static_cast<int64_t>(s.size())) RangeError();
  return static_cast<unsigned char>(s[static_cast<size_t>(i - 1)]);
}

Value VarIndexExpr::Eval(Frame& f) {
  const int64_t i = index->Int(f);
  Value v = base->Eval(f);
  // Text in a Variant counts from 1 and an array from 0: index 1 is the first character of the one
  // but the second item of the other.
  if (v.type == VarType::String) {
    if (i < 1 || i > static_cast<int64_t>(v.s.size())) RangeError();
    return Value(std::string(1, v.s[static_cast<size_t>(i - 1)]));
  }
  std::span<Value> items = v.Items();
  if (v.type != VarType::Array) Raise("EVariantError", "Variant is not an array");
  if (i < 0 || i >= static_cast<int64_t>(items.size())) RangeError();
  return items[static_cast<size_t>(i)];
}

Value FieldExpr::Eval(Frame& f) {
  // Going through Ref copies one field instead of the whole record. If the base has no storage,
  // rec below keeps the temporary record alive while its field is copied. A record value must
  // carry its RecordData, which is used without a test.
  if (Value* r = base->Ref(f)) return static_cast<RecordData*>(r->h.get())->fields[static_cast<size_t>(field)];
  Value rec = base->Eval(f);
  return static_cast<RecordData*>(rec.h.get())->fields[static_cast<size_t>(field)];
}

Value* FieldExpr::Ref(Frame& f) {
  Value* r = base->Ref(f);
  // A temporary record has no lasting address, so its fields have none either, and callers have to
  // use Eval.
  if (!r) return nullptr;
  return &static_cast<RecordData*>(r->h.get())->fields[static_cast<size_t>(field)];
}

// ---- operators ----

int64_t IntBinary::Int(Frame& f) {
  const int64_t a = l->Int(f), b = r->Int(f);
  // Sums, differences and products are done unsigned, where overflow wraps modulo 2^64 instead of
  // being undefined: the largest int64_t plus 1 gives the smallest. They are not narrowed here;
  // statements such as AssignInt wrap to the variable's type when they store.
  const uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
  switch (op) {
    case Tok::Plus: return static_cast<int64_t>(ua + ub);
    case Tok::Minus: return static_cast<int64_t>(ua - ub);
    case Tok::Star: return static_cast<int64_t>(ua * ub);
    case Tok::Div:
    case Tok::Mod:
      if (b == 0) Raise("EDivByZero", "Division by zero");
      // The smallest int64_t divided by -1 does not fit and can trap in hardware. Negating
      // unsigned gives the wrapped quotient, and the remainder by -1 is 0 for any a.
      if (b == -1) return op == Tok::Div ? static_cast<int64_t>(0 - ua) : 0;
      return op == Tok::Div ? a / b : a % b;
    case Tok::And: return a & b;
    case Tok::Or: return a | b;
    case Tok::Xor: return a ^ b;
    // The count is taken modulo 64, so shifting by 65 shifts by 1. WrapInt then brings the result
    // back to the node's type.
    case Tok::Shl: return static_cast<int64_t>(WrapInt(static_cast<int64_t>(ua << (b & 63)), type));
    case Tok::Shr:
      // A 32-bit operand shifts as 32 bits.
      if (type->bits == 32) return static_cast<int64_t>(static_cast<uint32_t>(ua) >> (b & 31));
      // A logical shift that fills with zeros: -1 shifted right by 60 gives 15.
      return static_cast<int64_t>(ua >> (b & 63));
    default: return 0;
  }
}

double FloatBinary::Float(Frame& f) {
  const double a = l->Float(f), b = r->Float(f);
  switch (op) {
    case Tok::Plus: return a + b;
    case Tok::Minus: return a - b;
    case Tok::Star: return a * b;
    default:
      // Division by zero raises instead of giving an infinity. Zero or NaN over zero is an invalid
      // operation, any other dividend a division by zero; negative zero counts as zero too.
      if (b == 0) {
        if (a == 0 || std::isnan(a)) Raise("EInvalidOp", "Invalid floating point operation");
        Raise("EZeroDivide", "Floating point division by zero");
      }
      return a / b;
  }
}

namespace {

template <class T>
bool Ordered(Tok op, const T& a, const T& b) {
  // Expects one of the six comparison operators; whatever is not listed is treated as >=.
  switch (op) {
    case Tok::Equal: return a == b;
    case Tok::NotEqual: return a != b;
    case Tok::Less: return a < b;
    case Tok::LessEqual: return a <= b;
    case Tok::Greater: return a > b;
    default: return a >= b;
  }
}

}  // namespace

bool Compare::Bool(Frame& f) {
  switch (kind) {
    case Ints: return Ordered(op, l->Int(f), r->Int(f));
    case Floats: return Ordered(op, l->Float(f), r->Float(f));
    case Strings: {
      // Both references are in use at once, so each side needs its own temporary.
      std::string t1, t2;
      const std::string& a = l->StrRef(f, t1);
      const std::string& b = r->StrRef(f, t2);
      // compare gives a negative, zero or positive number, and testing it against 0 serves all six
      // operators: abc against abd is negative, so < and <= hold.
      return Ordered(op, a.compare(b), 0);
    }
    case Objects: {
      // Objects compare by identity, not content. Anything other than = is taken as <>.
      const bool same = l->Eval(f).AsObject() == r->Eval(f).AsObject();
      return op == Tok::Equal ? same : !same;
    }
    case Sets: {
      const std::bitset<256> a = SetBits(l->Eval(f)), b = SetBits(r->Eval(f));
      switch (op) {
        case Tok::Equal: return a == b;
        case Tok::NotEqual: return a != b;
        // a is a subset of b if nothing of a remains after removing b: [1] <= [1, 2] holds, as 1
        // is removed. The last case is the same test with the sides swapped.
        case Tok::LessEqual: return (a & ~b).none();
        default: return (b & ~a).none();
      }
    }
    default: return VarCompare(op, l->Eval(f), r->Eval(f));
  }
}

bool BoolBinary::Bool(Frame& f) {
  switch (op) {
    // And and or stop at the left operand when it settles the result, so side effects on the right
    // may not happen. The cases below run both sides.
    case Tok::And: return l->Bool(f) && r->Bool(f);
    case Tok::Or: return l->Bool(f) || r->Bool(f);
    case Tok::Equal: return l->Bool(f) == r->Bool(f);
    default: return l->Bool(f) != r->Bool(f);  // xor, <>
  }
}

std::string Concat::Str(Frame& f) {
  // One tmp is enough for all parts, since each is appended before the next may overwrite it. The
  // length is checked before each append, and the finished text is charged once.
  std::string out, tmp;
  for (Expr* p : parts) {
    const std::string& part = p->StrRef(f, tmp);
    CheckLength(out.size() + part.size());
    out += part;
  }
  f.rt->Charge(out.size());
  return out;
}

bool Concat::IsConst() const {
  for (Expr* p : parts)
    if (!p->IsConst()) return false;
  return true;
}

Value VariantBinary::Eval(Frame& f) {
  Value a = l->Eval(f);
  // Looks at the value the left side holds at run time. Only a Boolean can end the operation
  // early; integers always need the right side, which VarBinary receives together with the left.
  if ((op == Tok::And || op == Tok::Or) && a.type == VarType::Boolean) {
    // Booleans in Variants still short-circuit.
    if (op == Tok::And && !a.i) return Value(false);
    if (op == Tok::Or && a.i) return Value(true);
  }
  return VarBinary(op, a, r->Eval(f));
}

Value SetBinary::Eval(Frame& f) {
  const std::bitset<256> a = SetBits(l->Eval(f)), b = SetBits(r->Eval(f));
  // Plus is union, minus removes the members of b, and the rest is intersection: [1, 2] - [2]
  // leaves [1].
  switch (op) {
    case Tok::Plus: return MakeSet(a | b);
    case Tok::Minus: return MakeSet(a & ~b);
    default: return MakeSet(a & b);
  }
}

bool InSet::Bool(Frame& f) {
  const int64_t i = item->Int(f);
  // A value no set can hold is simply not a member, and the set expression is not evaluated then.
  // SetCtor and IncludeStmt raise for such values instead.
  if (i < 0 || i > 255) return false;
  return SetBits(set->Eval(f)).test(static_cast<size_t>(i));
}

Value SetCtor::Eval(Frame& f) {
  std::bitset<256> bits;
  for (auto& [from, to] : ranges) {
    const int64_t a = from->Int(f), b = to ? to->Int(f) : a;
    // Members must lie in 0..255. A reversed range such as 5..3 passes this test and adds nothing,
    // because the loop does not run.
    if (a < 0 || b > 255) RangeError();
    for (int64_t i = a; i <= b; ++i) bits.set(static_cast<size_t>(i));
  }
  return MakeSet(bits);
}

bool SetCtor::IsConst() const {
  for (auto& [from, to] : ranges)
    if (!from->IsConst() || (to && !to->IsConst())) return false;
  return true;
}

Value ArrayCtor::Eval(Frame& f) {
  std::vector<Value> values;
  values.reserve(items.size());
  // The charge covers one Value for each item plus the text the items hold, added up as they are
  // evaluated.
  size_t bytes = items.size() * sizeof(Value);
  for (Expr* e : items) {
    values.push_back(e->Eval(f));
    bytes += values.back().s.size();
  }
  f.rt->Charge(bytes);
  return Value::Array(std::move(values));
}

Value Unary::Eval(Frame& f) {
  switch (kind) {
    case FloatNeg: return Value(-e->Float(f));
    case BoolNot: return Value(!e->Bool(f));
    case VarNeg: return VarUnary(Tok::Minus, e->Eval(f));
    case VarNot: return VarUnary(Tok::Not, e->Eval(f));
    // IntNeg and IntNot end up here and are worked out by Int.
    default: return Value(Int(f));
  }
}

int64_t Unary::Int(Frame& f) {
  switch (kind) {
    // Negated as unsigned so that the smallest int64_t gives itself back instead of overflowing.
    case IntNeg: return static_cast<int64_t>(0 - static_cast<uint64_t>(e->Int(f)));
    case IntNot: return WrapInt(~e->Int(f), type);
    case BoolNot: return !e->Bool(f);
    // Expr::Int calls Eval, which handles the remaining kinds without calling Int, so the two do
    // not recurse endlessly. A new kind must be handled in one of them.
    default: return Expr::Int(f);
  }
}

double Unary::Float(Frame& f) {
  if (kind == FloatNeg) return -e->Float(f);
  if (kind == IntNeg) return static_cast<double>(Int(f));
  return Expr::Float(f);
}

// ---- conversions ----

Value Convert::Eval(Frame& f) {
  if (type->kind == TK::Float && e->type->kind == TK::Integer) return Value(static_cast<double>(e->Int(f)));
  // An array passed as an open array is cloned item by item into new ArrayData, so changes the
  // callee makes do not reach the caller's array. The charge comes before the copying.
  if (type->kind == TK::OpenArray && e->type->kind == TK::Array) {
    Value v = e->Eval(f);
    f.rt->Charge(ValueBytes(v));
    auto a = std::make_shared<ArrayData>();
    for (const Value& x : static_cast<ArrayData*>(v.h.get())->items) a->items.push_back(CloneValue(x));
    v.h = std::move(a);
    return v;
  }
  return CoerceValue(*f.rt, e->Eval(f), type);
}

int64_t Convert::Int(Frame& f) {
  Value v = Eval(f);
  return v.type == VarType::String ? CharCode(v) : v.i;
}

double Convert::Float(Frame& f) {
  // Skips building a Value for the common widening of an integer.
  if (e->type->kind == TK::Integer) return static_cast<double>(e->Int(f));
  return Eval(f).f;
}

// Reads i directly, as Float reads f and Str reads s. None of them checks the value's type, so a
// caller must ask for the accessor that fits the type converted to.
bool Convert::Bool(Frame& f) { return Eval(f).i != 0; }

std::string Convert::Str(Frame& f) { return Eval(f).s; }

bool IsExpr::Bool(Frame& f) {
  ClassRT* c = ClassOfValue(*f.rt, e->Eval(f));
  // A value for which no class is found gives False rather than an error.
  return c && c->IsA(cls);
}

Value ProcValue::Eval(Frame& f) { return MakeProc(*f.rt, routine); }

// ---- intrinsics ----

Value Intrinsic::Eval(Frame& f) {
  switch (kind) {
    case AbsFloat:
    case RandomFloat: return Value(Float(f));
    case Assigned:
    case Odd: return Value(Int(f) != 0);
    case ClassName: return Value(ObjectClassName(args[0]->Eval(f)));
    // Int yields plain numbers, and Ordinal gives them the node's type: for Chr(65) with type
    // Char, 65 becomes the string A.
    default: return Ordinal(type, Int(f));
  }
}

int64_t Intrinsic::Int(Frame& f) {
  switch (kind) {
    case Length: {
      const TypeP t = args[0]->type;
      if (t->kind == TK::String) {
        // A string argument is measured through a reference, which avoids copying a variable's
        // text just to count its bytes.
        std::string tmp;
        return static_cast<int64_t>(args[0]->StrRef(f, tmp).size());
      }
      if (t->kind == TK::Char) return 1;
      Value v = args[0]->Eval(f);
      if (v.type == VarType::String) return static_cast<int64_t>(v.s.size());
      if (v.type == VarType::Array) return static_cast<int64_t>(v.Items().size());
      // An unset or null Variant has length 0; other values that are neither text nor array raise
      // below.
      if (v.type == VarType::Empty || v.type == VarType::Null) return 0;
      Raise("EVariantError", "Invalid argument for Length");
    }
    case HighDyn: {
      Value v = args[0]->Eval(f);
      // For text the highest index equals the length, because it counts from 1. For an array it is
      // the count less one, so an empty array gives -1.
      if (v.type == VarType::String) return static_cast<int64_t>(v.s.size());
      return static_cast<int64_t>(v.Items().size()) - 1;
    }
    case Ord: return args[0]->Int(f);
    case Chr: return args[0]->Int(f) & 0xFF;
    case Succ:
    case Pred: {
      const int64_t v = args[0]->Int(f) + (kind == Succ ? 1 : -1);
      // Stepping past either end of an enumeration raises, while an integer wraps within its own
      // type.
      if (type->kind == TK::Enum && (v < type->low || v > type->high)) RangeError();
      return type->kind == TK::Integer ? WrapInt(v, type) : v;
    }
    case AbsInt: {
      const int64_t v = args[0]->Int(f);
      return v < 0 ? static_cast<int64_t>(0 - static_cast<uint64_t>(v)) : v;
    }
    case Assigned: {
      Value v = args[0]->Eval(f);
      // An object is judged by its pointer, any other value by whether something is held in h.
      return v.type == VarType::Object ? v.AsObject() != nullptr : v.h != nullptr;
    }
    case Odd: return (args[0]->Int(f) & 1) != 0;
    case RandomInt: {
      const int64_t n = args[0]->Int(f);
      // An empty or negative range gives 0 without a draw. Otherwise the draw is scaled and the
      // fraction dropped: 0.5 with n 10 gives 5.
      if (n <= 0) return 0;
      return static_cast<int64_t>(detail::RandomFloat(*f.rt) * static_cast<double>(n));
    }
    case IntCast: {
      const int64_t v = args[0]->Int(f);
      // A cast never raises: integers wrap, a Char keeps the low 8 bits, a Boolean becomes 0 or 1,
      // and an enumeration takes the number without a bounds test.
      if (type->kind == TK::Integer) return WrapInt(v, type);
      if (type->kind == TK::Char) return v & 0xFF;
      if (type->kind == TK::Boolean) return v != 0;
      return v;
    }
    case Round:
    case Trunc: return CheckedRound(args[0]->Float(f), kind == Trunc);
    default: return Expr::Int(f);
  }
}

double Intrinsic::Float(Frame& f) {
  if (kind == AbsFloat) return std::fabs(args[0]->Float(f));
  // The detail:: prefix is needed because the enumerator RandomFloat hides the function of that
  // name inside this class.
  if (kind == RandomFloat) return detail::RandomFloat(*f.rt);
  return static_cast<double>(Int(f));
}

bool Intrinsic::IsConst() const {
  // These depend on the state of the run, so they do not count as constant even when their
  // arguments are.
  if (kind == RandomInt || kind == RandomFloat || kind == ClassName || kind == Assigned) return false;
  for (Expr* a : args)
    if (!a->IsConst()) return false;
  return true;
}

// ---- calls ----

Value Invoke(Runtime& rt, const Routine& r, Value* args, size_t count, Frame* up) {
  // Calls a routine with arguments that are already evaluated. They are moved out of args, so the
  // caller's array holds only moved-from values afterwards, and count must not exceed the number
  // of slots.
  const size_t n = r.slotTypes.size();
  if (r.freshBytes) rt.Charge(r.freshBytes);
  // Memory from alloca lasts until the function that asked for it returns, so it has to be taken
  // here and not in a helper. The Slots destructor runs before it goes.
  Slots slots{static_cast<Value*>(alloca(n * sizeof(Value)))};
  for (; slots.built < count; ++slots.built) new (slots.v + slots.built) Value(std::move(args[slots.built]));
  for (; slots.built < n; ++slots.built) InitSlot(r, slots.built, slots.v + slots.built);
  return Run(rt, r, slots.v, up);
}

// Does the work of Invoke and Run in one function, so that take can read the result slot in the
// form the caller wants without a Value in between.
template <class Take>
auto CallScript::Perform(Frame& f, Take take) {
  Runtime& rt = *f.rt;
  rt.Step();
  const Routine& r = *routine;
  const size_t n = r.slotTypes.size();
  Slots slots{static_cast<Value*>(alloca(n * sizeof(Value)))};
  const size_t argc = args.size();
  size_t bytes = r.freshBytes;
  // Arguments run in order in the caller's frame f; the callee's frame does not exist yet.
  for (; slots.built < argc; ++slots.built) {
    Value* slot = slots.v + slots.built;
    const PMode mode = r.sig.params[slots.built].mode;
    if (mode == PMode::Var || mode == PMode::Out) {
      // A var or out argument is passed as the address of the caller's variable. The slot is first
      // made a valid empty Value and then turned into a Ref, which the Param forms of Var follow
      // on each access.
      Value* target = args[slots.built]->Ref(f);
      new (slot) Value();
      slot->type = VarType::Ref;
      slot->ref = target;
    } else {
      new (slot) Value(args[slots.built]->Eval(f));
      bytes += slot->s.size();
    }
  }
  if (bytes) rt.Charge(bytes);
  for (; slots.built < n; ++slots.built) InitSlot(r, slots.built, slots.v + slots.built);
  Frame* up = nullptr;
  // Finds the frame of the enclosing routine for nested routines. With hops 0 it is the caller
  // itself; with 1, as when a nested routine calls itself, it is the frame the caller is nested
  // in. Negative hops leave it null.
  if (hops >= 0) {
    up = &f;
    for (int i = 0; i < hops; ++i) up = up->up;
  }
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (rt.stackBase > here && rt.stackBase - here > rt.stackRoom) Raise("EStackOverflow", "Stack overflow");
  ++rt.depth;
  struct Depth {
    Runtime& rt;
    ~Depth() { --rt.depth; }
  } depth{rt};
  Frame frame{slots.v, up, &rt};
  frame.count = n;
  PushFrame pushed(frame);
  const Node* saved = rt.pos;
  r.body->Exec(frame);
  rt.pos = saved;
  // take runs before the slots are destroyed and must return a value, not a reference into them.
  // Without a result slot it is handed slot 0 merely as a placeholder, which Eval's lambda for
  // that case ignores.
  return take(slots.v[r.resultSlot >= 0 ? r.resultSlot : 0]);
}

Value CallScript::Eval(Frame& f) {
  if (routine->resultSlot < 0) return Perform(f, [](Value&) { return Value(); });
  return Perform(f, [](Value& v) { return std::move(v); });
}

int64_t CallScript::Int(Frame& f) {
  return Perform(f, [](Value& v) { return v.type == VarType::String ? CharCode(v) : v.i; });
}

double CallScript::Float(Frame& f) {
  return Perform(f, [](Value& v) { return v.type == VarType::Float ? v.f : static_cast<double>(v.i); });
}

bool CallScript::Bool(Frame& f) {
  // The result may be a Variant, so anything not already Boolean is converted while its slot still
  // exists.
  return Perform(f, [](Value& v) { return v.type == VarType::Boolean ? v.i != 0 : VarToBool(v); });
}

std::string CallScript::Str(Frame& f) {
  return Perform(f, [](Value& v) { return v.type == VarType::String ? std::move(v.s) : VarToStr(v); });
}

// ---- statements ----

Flow Block::Exec(Frame& f) {
  for (Stmt* s : body) {
    const Flow fl = s->Exec(f);
    // The first flow other than Next skips the remaining statements and is passed up to the loop
    // or call that acts on it.
    if (fl != Flow::Next) return fl;
  }
  return Flow::Next;
}

Flow ExprStmt::Exec(Frame& f) {
  // Marks this statement as the current position before anything can raise, as the other
  // statements do, so that an error points at it.
  f.rt->pos = this;
  e->Eval(f);
  return Flow::Next;
}

Flow Assign::Exec(Frame& f) {
  f.rt->pos = this;
  // The value comes first: evaluating it may resize the array that holds the target, and an
  // address taken earlier would dangle. The charge also precedes the store, so if it raises the
  // target keeps its old value.
  Value v = value->Eval(f);
  f.rt->Charge(clone ? ValueBytes(v) : v.s.size());
  Value* p = target->Ref(f);
  *p = clone ? CloneValue(v) : std::move(v);
  return Flow::Next;
}

Flow AssignInt::Exec(Frame& f) {
  f.rt->pos = this;
  const int64_t v = value->Int(f);
  // Only the number is replaced, so the target must already hold a value stored in i. The result
  // is wrapped here because arithmetic leaves it at 64 bits.
  target->Ref(f)->i = WrapInt(v, target->type);
  return Flow::Next;
}

Flow AssignFloat::Exec(Frame& f) {
  f.rt->pos = this;
  const double v = value->Float(f);
  // Writes only f; the target's Value must already be a Float.
  target->Ref(f)->f = v;
  return Flow::Next;
}

Flow AssignStr::Exec(Frame& f) {
  f.rt->pos = this;
  std::string v = value->Str(f);
  f.rt->Charge(v.size());
  target->Ref(f)->s = std::move(v);
  return Flow::Next;
}

Flow AppendStr::Exec(Frame& f) {
  f.rt->pos = this;
  std::string tmp;
  // A single part needs no joining and goes straight onto the target. Appending a string to itself
  // is fine with std::string.
  if (parts.size() == 1) {
    const std::string& part = parts[0]->StrRef(f, tmp);
    f.rt->Charge(part.size());
    std::string& s = target->Ref(f)->s;
    CheckLength(s.size() + part.size());
    s += part;
    return Flow::Next;
  }
  // Several parts are joined first because one may read the target. For s := s + a + s with s = x
  // and a = y, all is yx and s becomes xyx; appending one by one would give xyxy. If a later part
  // raises, s is also still unchanged.
  std::string all;
  for (Expr* p : parts) {
    const std::string& part = p->StrRef(f, tmp);
    CheckLength(all.size() + part.size());
    all += part;
  }
  f.rt->Charge(all.size());
  std::string& s = target->Ref(f)->s;
  CheckLength(s.size() + all.size());
  s += all;
  return Flow::Next;
}

Flow AssignChar::Exec(Frame& f) {
  f.rt->pos = this;
  const int64_t i = index->Int(f);
  const int64_t c = value->Int(f);
  // Taken after the index and value have run, so that neither can invalidate the reference.
  std::string& s = target->Ref(f)->s;
  if (i < 1 || i > static_cast<int64_t>(s.size())) RangeError();
  s[static_cast<size_t>(i - 1)] = static_cast<char>(c);
  return Flow::Next;
}

Flow IncDec::Exec(Frame& f) {
  f.rt->pos = this;
  const int64_t d = delta ? delta->Int(f) : 1;
  Value* p = target->Ref(f);
  const TypeP t = target->type;
  if (t->kind == TK::Char) {
    // A character steps within its 8 bits: raising 255 by 1 gives 0.
    const int64_t c = (CharCode(*p) + (dec ? -d : d)) & 0xFF;
    p->s.assign(1, static_cast<char>(c));
    return Flow::Next;
  }
  // Stepped as unsigned to avoid undefined overflow, then wrapped to the variable's type.
  const uint64_t v = static_cast<uint64_t>(p->i), ud = static_cast<uint64_t>(d);
  p->i = WrapInt(static_cast<int64_t>(dec ? v - ud : v + ud), t);
  return Flow::Next;
}

Flow If::Exec(Frame& f) {
  f.rt->pos = this;
  if (cond->Bool(f)) return then ? then->Exec(f) : Flow::Next;
  return otherwise ? otherwise->Exec(f) : Flow::Next;
}

Flow While::Exec(Frame& f) {
  Runtime& rt = *f.rt;
  for (;;) {
    // Set again on each pass, as the body has moved the position on and the condition may raise.
    rt.pos = this;
    if (!cond->Bool(f)) return Flow::Next;
    rt.Step();
    if (body) {
      const Flow fl = body->Exec(f);
      // Break ends here and becomes Next for the enclosing block, whereas Exit must travel on up
      // to the call. Any other flow goes on to the next test.
      if (fl == Flow::Break) return Flow::Next;
      if (fl == Flow::Exit) return fl;
    }
  }
}

Flow Repeat::Exec(Frame& f) {
  Runtime& rt = *f.rt;
  for (;;) {
    // The body runs before the first test, so the step is counted at the top. The loop ends once
    // the condition is true.
    rt.Step();
    if (body) {
      const Flow fl = body->Exec(f);
      if (fl == Flow::Break) return Flow::Next;
      if (fl == Flow::Exit) return fl;
    }
    rt.pos = this;
    if (cond->Bool(f)) return Flow::Next;
  }
}

Flow For::Exec(Frame& f) {
  Runtime& rt = *f.rt;
  rt.pos = this;
  // Both bounds are evaluated once, so changing their variables in the body does not alter the
  // number of passes. An empty range returns without assigning the loop variable.
  const int64_t a = from->Int(f), b = to->Int(f);
  if (down ? a < b : a > b) return Flow::Next;
  Value* v = var->Ref(f);
  const bool isChar = var->type->kind == TK::Char;
  // i counts apart from the script's variable, which is just set from it on each pass; a write to
  // the variable in the body does not change the count.
  for (int64_t i = a;; down ? --i : ++i) {
    if (isChar) v->s.assign(1, static_cast<char>(i));
    else v->i = i;
    rt.Step();
    if (body) {
      const Flow fl = body->Exec(f);
      if (fl == Flow::Break) return Flow::Next;
      if (fl == Flow::Exit) return fl;
    }
    // Tested before stepping, so i never passes the bound and a loop up to the largest int64_t
    // still ends without overflow.
    if (i == b) return Flow::Next;
  }
}

Flow Case::Exec(Frame& f) {
  f.rt->pos = this;
  const int64_t v = selector->Int(f);
  // Branches are tried in order and the first range that includes v wins. Both ends of a range
  // belong to it.
  for (const Branch& b : branches)
    for (const auto& [lo, hi] : b.ranges)
      if (v >= lo && v <= hi) return b.body ? b.body->Exec(f) : Flow::Next;
  return otherwise ? otherwise->Exec(f) : Flow::Next;
}

Flow Jump::Exec(Frame&) { return flow; }

Flow TryExcept::Exec(Frame& f) {
  Runtime& rt = *f.rt;
  const Node* saved = rt.pos;
  try {
    return body ? body->Exec(f) : Flow::Next;
  } catch (const Terminated&) {
    // Passed on untouched, so a script's except part cannot stop a termination.
    throw;
  } catch (Error& caught) {
    // An error raised by the script is used in place, because it may carry an exception object.
    // Any other Error is copied into converted, so the rest of the handler deals with one type.
    RaisedError* raised = dynamic_cast<RaisedError*>(&caught);
    RaisedError converted(caught.Message, caught.Line, caught.Col, caught.ClassName);
    RaisedError& e = raised ? *raised : converted;
    FillPosition(rt, e);
    // Lets a bare raise in the handler find the error. The pointer stays good only inside this
    // catch block, so the guard below removes it however the handler ends.
    rt.handling.push_back(&e);
    struct Pop {
      Runtime& rt;
      ~Pop() { rt.handling.pop_back(); }
    } pop{rt};
    Stmt* handler = otherwise;
    Expr* var = nullptr;
    // Handlers are tried in order, and the first whose class the error's class matches or descends
    // from is chosen. Without on clauses, otherwise is the handler itself.
    if (hasOn) {
      ClassRT* cls = ClassOfError(rt, e);
      for (const Handler& h : handlers)
        if (cls && cls->IsA(h.cls)) {
          handler = h.body;
          var = h.var;
          break;
        }
      if (handler == otherwise && !otherwise) throw;
    }
    if (var) *var->Ref(f) = ExceptionObject(rt, e);
    const Flow fl = handler ? handler->Exec(f) : Flow::Next;
    // Freed only after a handler that ended without raising, since its variable may refer to the
    // object until then. When the handler raises, this line is skipped, and an error raised again
    // still has its object.
    if (e.object.type == VarType::Object) FreeObjectValue(rt, e.object);
    rt.pos = saved;
    return fl;
  }
}

Flow TryFinally::Exec(Frame& f) {
  Flow fl;
  try {
    fl = body ? body->Exec(f) : Flow::Next;
  } catch (...) {
    // Runs for every exception, Terminated included. A Break or Exit from the finally part is
    // ignored here and the exception goes on; an error raised in it takes its place.
    if (finally) finally->Exec(f);
    throw;
  }
  if (finally) {
    const Flow fin = finally->Exec(f);
    // A jump out of the finally part overrides whatever flow the body ended with.
    if (fin != Flow::Next) return fin;
  }
  return fl;
}

Flow RaiseStmt::Exec(Frame& f) {
  Runtime& rt = *f.rt;
  rt.pos = this;
  if (!e) {
    if (rt.handling.empty()) Raise("Exception", "Re-raising an exception only allowed in exception handler");
    // Throws a copy of the innermost handled error, because the original goes away when its catch
    // block is left.
    throw RaisedError(*rt.handling.back());
  }
  RaiseObject(rt, e->Eval(f));
}

Flow BindRef::Exec(Frame& f) {
  f.rt->pos = this;
  Value* slot = target->Ref(f);
  // By reference, the slot points at the record itself, so that writes through it reach the
  // original. The old content is dropped first, as the same slot is filled again when the
  // statement runs in a loop.
  if (byRef) {
    Value* p = e->Ref(f);
    *slot = Value();
    slot->type = VarType::Ref;
    slot->ref = p;
  } else {
    *slot = e->Eval(f);
  }
  return Flow::Next;
}

Flow SetLengthStmt::Exec(Frame& f) {
  f.rt->pos = this;
  const int64_t n = length->Int(f);
  if (n < 0) RangeError();
  const size_t itemSize = elem ? sizeof(Value) : 1;
  // Dividing the limit instead of multiplying n keeps the comparison free of overflow for huge
  // lengths.
  if (static_cast<uint64_t>(n) > kMaxLength / itemSize) Raise("EOutOfMemory", "Out of memory");
  Value* p = target->Ref(f);
  if (!elem) {
    // Only growth is charged; shrinking costs nothing. New bytes are zero.
    if (static_cast<size_t>(n) > p->s.size()) f.rt->Charge(static_cast<size_t>(n) - p->s.size());
    p->s.resize(static_cast<size_t>(n), '\0');
    return Flow::Next;
  }
  auto* data = static_cast<ArrayData*>(p->h.get());
  const size_t had = data ? data->items.size() : 0;
  if (static_cast<size_t>(n) > had) f.rt->Charge((static_cast<size_t>(n) - had) * StaticBytes(elem));
  // An array with no data yet gets its ArrayData here. A use count above 1 means another value
  // holds the same array, whose length must not change along with this one.
  if (!data || p->h.use_count() > 1) {
    // A shared array is copied first.
    if (data) f.rt->Charge(ValueBytes(*p));
    auto fresh = std::make_shared<ArrayData>();
    if (data) fresh->items = data->items;
    data = fresh.get();
    p->h = std::move(fresh);
  }
  const size_t old = data->items.size();
  data->items.resize(static_cast<size_t>(n));
  // Each new item gets its own default, since resize leaves it an empty Value. When the array
  // shrinks, the loop does not run.
  for (size_t i = old; i < data->items.size(); ++i) data->items[i] = MakeDefault(elem);
  return Flow::Next;
}

Flow IncludeStmt::Exec(Frame& f) {
  f.rt->pos = this;
  const int64_t i = item->Int(f);
  if (i < 0 || i > 255) RangeError();
  Value* p = target->Ref(f);
  // The set is changed in a copy of its bits and stored as a new value. Excluding clears the bit,
  // and repeating either operation changes nothing.
  std::bitset<256> bits = SetBits(*p);
  bits.set(static_cast<size_t>(i), !exclude);
  *p = MakeSet(bits);
  return Flow::Next;
}

Flow RandomizeStmt::Exec(Frame& f) {
  Randomize(*f.rt);
  return Flow::Next;
}

Value FreeExpr::Eval(Frame& f) {
  FreeObjectValue(*f.rt, obj->Eval(f));
  return Value();
}

namespace {

// Write's default text of a real: sign or blank, 15 digits, four-digit exponent.
std::string WriteFloat(double v) {
  std::string s = FloatToStrF_Exponent(v, 15);
  // Infinities and NaN have no exponent to rearrange, so their text is returned as it is.
  if (!std::isfinite(v)) return s;
  size_t e = s.find('E');
  // The exponent's digits start two places after the E, past its sign. Given 1.5E+3, the parts are
  // 1.5, + and 3, and the result is 1.5E+0003 with a blank in front.
  std::string mantissa = s.substr(0, e), exp = s.substr(e + 2);
  while (exp.size() < 4) exp.insert(0, "0");
  if (mantissa[0] != '-') mantissa.insert(0, " ");
  return mantissa + "E" + s[e + 1] + exp;
}

}  // namespace

Flow WriteStmt::Exec(Frame& f) {
  f.rt->pos = this;
  for (const Item& it : items) {
    std::string text;
    const TypeP t = it.e->type;
    if (t->kind == TK::Float) {
      const double v = it.e->Float(f);
      text = it.decimals ? FloatToStrF_Fixed(v, static_cast<int>(std::clamp<int64_t>(it.decimals->Int(f), 0, 64)))
                         : WriteFloat(v);
    } else if (t->kind == TK::Boolean) {
      text = it.e->Bool(f) ? "TRUE" : "FALSE";
    } else if (t->kind == TK::Integer) {
      text = IntToStr(it.e->Int(f));
    } else {
      text = it.e->Str(f);
    }
    if (it.width) {
      // Text is aligned to the right: 42 in width 5 gets three blanks in front. Longer text is
      // never cut, and the clamp bounds the padding whatever width the script asks for.
      const int64_t w = std::clamp<int64_t>(it.width->Int(f), 0, 4096);
      if (static_cast<int64_t>(text.size()) < w) text.insert(0, static_cast<size_t>(w) - text.size(), ' ');
    }
    // Each item is written as it is evaluated, before the next one runs.
    WriteOut(*f.rt, text);
  }
  if (newline) WriteOut(*f.rt, "\n");
  return Flow::Next;
}

}  // namespace script::detail
