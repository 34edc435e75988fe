// Variant values: conversions, operators and the host's accessors.
#include <cmath>

#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/script/Tree.h"

namespace script {

using namespace detail;

Value Value::Null() {
  Value v;
  v.type = VarType::Null;
  return v;
}

// A null pointer gives an Object value without a box, so AsObject and ObjectClass both return
// nullptr and cls is dropped. A box made here leaves owned false and maker null.
Value Value::Object(void* object, const ClassDef* cls) {
  Value v;
  v.type = VarType::Object;
  if (object) {
    auto box = std::make_shared<ObjectBox>();
    box->ptr = object;
    box->cls = cls;
    v.h = std::move(box);
  }
  return v;
}

// isStatic stays false, so CloneValue shares these items instead of copying them.
Value Value::Array(std::vector<Value> items) {
  Value v;
  v.type = VarType::Array;
  auto a = std::make_shared<ArrayData>();
  a->items = std::move(items);
  v.h = std::move(a);
  return v;
}

// Ordinals outside 0..255 are dropped silently and duplicates set the same bit: {3, 3, 300} gives
// a set holding just 3.
Value Value::Set(const std::vector<int>& ordinals) {
  std::bitset<256> bits;
  for (int o : ordinals)
    if (o >= 0 && o < 256) bits.set(static_cast<size_t>(o));
  return MakeSet(bits);
}

// The range test must come first, because the bitset's operator[] doesn't check its index. A value
// that isn't a set reads as the empty set.
bool Value::InSet(int ordinal) const {
  return ordinal >= 0 && ordinal < 256 && SetBits(*this)[static_cast<size_t>(ordinal)];
}

int64_t Value::AsInteger() const { return VarToInt(*this); }
double Value::AsFloat() const { return VarToFloat(*this); }
bool Value::AsBoolean() const { return VarToBool(*this); }
std::string Value::AsString() const& { return VarToStr(*this); }
// A temporary gives up its text by move; other types still go through the conversion.
std::string Value::AsString() && { return type == VarType::String ? std::move(s) : VarToStr(*this); }

void* Value::AsObject() const {
  if (type != VarType::Object || !h) return nullptr;
  return static_cast<ObjectBox*>(h.get())->ptr;
}

const ClassDef* Value::ObjectClass() const {
  if (type != VarType::Object || !h) return nullptr;
  return static_cast<ObjectBox*>(h.get())->cls;
}

Event Value::AsEvent() const {
  Event e;
  if (type == VarType::Proc) e.proc_ = h;
  return e;
}

// The span points into the shared ArrayData, so writes through it show in other Values that hold
// the same array. It must not be used after the array is resized or freed.
std::span<Value> Value::Items() const {
  if (type != VarType::Array || !h) return {};
  auto& items = static_cast<ArrayData*>(h.get())->items;
  return {items.data(), items.size()};
}

namespace detail {

void Raise(const std::string& className, const std::string& message) { throw RaisedError(message, 0, 0, className); }

void CheckLength(size_t length) {
  if (length > kMaxLength) Raise("EOutOfMemory", "Out of memory");
}

namespace {

// Sums stop at kMaxLength * 4, which is 2^28, so nested sizes can't wrap size_t. The test
// subtracts b from that cap, so b must not be larger than the cap itself.
size_t SaturatingAdd(size_t a, size_t b) { return a > kMaxLength * 4 - b ? kMaxLength * 4 : a + b; }
// Dividing the cap by b finds an overflow without computing the product; b is tested first to
// avoid dividing by zero.
size_t SaturatingMul(size_t a, size_t b) { return b && a > kMaxLength * 4 / b ? kMaxLength * 4 : a * b; }

}  // namespace

size_t StaticBytes(TypeP t) {
  switch (t->kind) {
    case TK::Array: {
      // Both bounds are inclusive: array[1..10] has 10 - 1 + 1 = 10 items.
      const size_t n = static_cast<size_t>(t->high - t->low) + 1;
      return SaturatingAdd(sizeof(Value) + sizeof(ArrayData), SaturatingMul(n, StaticBytes(t->elem)));
    }
    case TK::Record: {
      size_t bytes = sizeof(Value) + sizeof(RecordData);
      for (const auto& field : t->fields) bytes = SaturatingAdd(bytes, StaticBytes(field.second));
      return bytes;
    }
    default: return sizeof(Value);
  }
}

// Recurses through arrays and records only; a set or an object counts as a bare Value. An array
// reachable by two paths is counted twice.
size_t ValueBytes(const Value& v) {
  size_t bytes = sizeof(Value) + v.s.size();
  const std::vector<Value>* items = nullptr;
  if (v.type == VarType::Array && v.h) items = &static_cast<const ArrayData*>(v.h.get())->items;
  else if (v.type == VarType::Record && v.h) items = &static_cast<const RecordData*>(v.h.get())->fields;
  if (items)
    for (const Value& item : *items) bytes = SaturatingAdd(bytes, ValueBytes(item));
  return bytes;
}

namespace {

[[noreturn]] void CannotConvert(const Value& v, const char* to) {
  Raise("EVariantError", "Could not convert variant of type (" + VarTypeName(v) + ") into type (" + to + ")");
}

// Integers are tried first, so whole numbers beyond 2^53 stay exact instead of passing through a
// double. When neither form parses, out is left untouched.
bool ParseNumber(const std::string& s, Value& out) {
  int64_t i;
  if (TryStrToInt64(s, i)) {
    out = Value(i);
    return true;
  }
  double d;
  if (TryStrToFloat(s, d)) {
    out = Value(d);
    return true;
  }
  return false;
}

// A Variant operand as a number: strings are read as numbers, Empty is 0.
Value Numeric(const Value& v, const char* to) {
  switch (v.type) {
    case VarType::Empty: return Value(int64_t{0});
    case VarType::Integer: return v;
    // True counts as -1, so True + 1 gives 0.
    case VarType::Boolean: return Value(v.i ? int64_t{-1} : int64_t{0});
    case VarType::Float: return v;
    case VarType::String: {
      Value n;
      if (ParseNumber(v.s, n)) return n;
      break;
    }
    default: break;
  }
  // Reached by Null, by types that have no number, and by text that doesn't parse.
  CannotConvert(v, to);
}

// Arithmetic that may overflow is done on uint64_t, where wrapping is defined, and cast back here;
// signed overflow would be undefined behaviour.
int64_t Wrapped(uint64_t v) { return static_cast<int64_t>(v); }

}  // namespace

std::string VarTypeName(const Value& v) {
  switch (v.type) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Integer: return "Int64";
    case VarType::Float: return "Double";
    case VarType::Boolean: return "Boolean";
    case VarType::String: return "String";
    case VarType::Object: return "Object";
    case VarType::Array: return "Array";
    default: return "Unknown";
  }
}

int64_t VarToInt(const Value& v) {
  switch (v.type) {
    case VarType::Integer: return v.i;
    case VarType::Boolean: return v.i ? -1 : 0;
    case VarType::Empty: return 0;
    case VarType::Float:
      // The negated comparison also rejects NaN, for which every ordering test is false. The bound
      // lies just under 2^63, about 9.223e18, so the rounded result fits an int64_t.
      if (!(std::fabs(v.f) < 9.2e18)) CannotConvert(v, "Int64");
      return Round(v.f);
    case VarType::String: {
      Value n;
      if (!ParseNumber(v.s, n)) CannotConvert(v, "Int64");
      // ParseNumber yields only Integer or Float, so this recursion goes one level deep. Text with
      // a fraction is rounded like a Float.
      return VarToInt(n);
    }
    default: CannotConvert(v, "Int64");
  }
}

double VarToFloat(const Value& v) {
  switch (v.type) {
    case VarType::Float: return v.f;
    case VarType::Integer: return static_cast<double>(v.i);
    case VarType::Boolean: return v.i ? -1.0 : 0.0;
    case VarType::Empty: return 0;
    case VarType::String: {
      double d;
      if (!TryStrToFloat(v.s, d)) CannotConvert(v, "Double");
      return d;
    }
    default: CannotConvert(v, "Double");
  }
}

bool VarToBool(const Value& v) {
  switch (v.type) {
    case VarType::Boolean:
    case VarType::Integer: return v.i != 0;
    case VarType::Float: return v.f != 0;
    case VarType::Empty: return false;
    case VarType::String: {
      // The two words are tried before numbers; after that "0" is False and "2" is True, while
      // other text raises.
      if (SameText(v.s, "True")) return true;
      if (SameText(v.s, "False")) return false;
      Value n;
      if (!ParseNumber(v.s, n)) CannotConvert(v, "Boolean");
      return VarToBool(n);
    }
    default: CannotConvert(v, "Boolean");
  }
}

std::string VarToStr(const Value& v) {
  switch (v.type) {
    case VarType::String: return v.s;
    case VarType::Integer: return IntToStr(v.i);
    case VarType::Float: return FloatToStr(v.f);
    case VarType::Boolean: return v.i ? "True" : "False";
    // Null becomes empty text here, although the conversions to integer, float and Boolean raise
    // for it.
    case VarType::Empty:
    case VarType::Null: return "";
    default: CannotConvert(v, "String");
  }
}

// The cast to the narrow type drops the high bits, and widening then extends by zero or by sign:
// 200 in 8 bits stays 200 unsigned but becomes -56 signed.
int64_t WrapInt(int64_t v, TypeP t) {
  switch (t->bits) {
    case 8: return t->isUnsigned ? static_cast<int64_t>(static_cast<uint8_t>(v)) : static_cast<int8_t>(v);
    case 16: return t->isUnsigned ? static_cast<int64_t>(static_cast<uint16_t>(v)) : static_cast<int16_t>(v);
    case 32: return t->isUnsigned ? static_cast<int64_t>(static_cast<uint32_t>(v)) : static_cast<int32_t>(v);
    default: return v;
  }
}

Value VarBinary(Tok op, const Value& a, const Value& b) {
  // Null spreads through every operator. As this test comes first, even Null divided by 0 gives
  // Null and raises nothing.
  if (a.type == VarType::Null || b.type == VarType::Null) return Value::Null();
  // Only two strings are joined. With one string and one number the text is read as a number, so
  // "2" + 3 gives 5.
  if (op == Tok::Plus && a.type == VarType::String && b.type == VarType::String) {
    // Checked before joining, so that an oversized text is never built.
    CheckLength(a.s.size() + b.s.size());
    return Value(a.s + b.s);
  }
  if (op == Tok::And || op == Tok::Or || op == Tok::Xor) {
    // One Boolean operand is enough to make the operation logical: True and 2 gives True. Two
    // integers fall through to the bitwise cases below, where 6 and 3 gives 2.
    if (a.type == VarType::Boolean || b.type == VarType::Boolean) {
      bool x = VarToBool(a), y = VarToBool(b);
      return Value(op == Tok::And ? (x && y) : op == Tok::Or ? (x || y) : (x != y));
    }
  }
  Value x = Numeric(a, "Double"), y = Numeric(b, "Double");
  const bool ints = x.type == VarType::Integer && y.type == VarType::Integer;
  switch (op) {
    case Tok::Plus:
    case Tok::Minus:
    case Tok::Star:
      // Two integers stay integers and wrap at 64 bits: the highest int64_t plus 1 gives the
      // lowest. One Float operand makes the result Float.
      if (ints) {
        uint64_t p = static_cast<uint64_t>(x.i), q = static_cast<uint64_t>(y.i);
        return Value(Wrapped(op == Tok::Plus ? p + q : op == Tok::Minus ? p - q : p * q));
      } else {
        double p = VarToFloat(x), q = VarToFloat(y);
        return Value(op == Tok::Plus ? p + q : op == Tok::Minus ? p - q : p * q);
      }
    // Division by slash gives a Float even for two integers: 7 / 2 is 3.5.
    case Tok::Slash: {
      double q = VarToFloat(y);
      if (q == 0) Raise("EZeroDivide", "Floating point division by zero");
      return Value(VarToFloat(x) / q);
    }
    default: break;
  }
  // The remaining operators work on integers, so Float operands are rounded first.
  int64_t p = VarToInt(x), q = VarToInt(y);
  switch (op) {
    case Tok::Div:
    case Tok::Mod:
      if (q == 0) Raise("EDivByZero", "Division by zero");
      // Dividing the lowest int64_t by -1 overflows, which is undefined and traps on common
      // processors. Negating as unsigned gives the lowest value back, and the remainder by -1 is 0
      // for any p.
      if (q == -1) return Value(op == Tok::Div ? Wrapped(0 - static_cast<uint64_t>(p)) : int64_t{0});
      return Value(op == Tok::Div ? p / q : p % q);
    case Tok::And: return Value(p & q);
    case Tok::Or: return Value(p | q);
    case Tok::Xor: return Value(p ^ q);
    // The count is masked to 0..63, because shifting by 64 or more is undefined; a count of 65
    // shifts by 1.
    case Tok::Shl: return Value(Wrapped(static_cast<uint64_t>(p) << (q & 63)));
    // Shifting as unsigned fills with zero bits, so -1 shr 60 gives 15.
    case Tok::Shr: return Value(Wrapped(static_cast<uint64_t>(p) >> (q & 63)));
    default: Raise("EVariantError", "Invalid variant operation");
  }
}

Value VarUnary(Tok op, const Value& a) {
  if (a.type == VarType::Null) return a;
  if (op == Tok::Not) {
    if (a.type == VarType::Boolean) return Value(!a.i);
    // Other types are converted to an integer and have their bits inverted: not 5 gives -6.
    return Value(~VarToInt(a));
  }
  Value x = Numeric(a, "Double");
  if (x.type == VarType::Integer) return Value(Wrapped(0 - static_cast<uint64_t>(x.i)));
  return Value(-x.f);
}

bool VarCompare(Tok op, const Value& a, const Value& b) {
  int c;
  if (a.type == VarType::Null || b.type == VarType::Null) {
    // Null equals only Null. Ordering tests with it are false, so Null <= Null is false although
    // Null = Null is true.
    bool same = a.type == b.type;
    if (op == Tok::Equal) return same;
    if (op == Tok::NotEqual) return !same;
    return false;
  }
  if (a.type == VarType::String && b.type == VarType::String) {
    // Compares byte by byte, so case matters. This branch covers the common case without the
    // copies VarToStr makes below.
    c = a.s.compare(b.s);
  } else if ((a.type == VarType::String || a.type == VarType::Empty) &&
             (b.type == VarType::String || b.type == VarType::Empty)) {
    // Empty counts as "" beside text, so the two compare equal.
    c = VarToStr(a).compare(VarToStr(b));
  } else if (a.type == VarType::Object || b.type == VarType::Object) {
    // Objects compare by the host pointer, not by the box, so two boxes around one object are
    // equal. The 1 means different, not greater.
    c = a.AsObject() == b.AsObject() ? 0 : 1;
  } else {
    // A string beside a number is compared as a number, so "10" is greater than 9; text that isn't
    // a number raises.
    Value x = Numeric(a, "Double"), y = Numeric(b, "Double");
    // Integers are compared directly, since distinct values beyond 2^53 can become the same
    // double.
    if (x.type == VarType::Integer && y.type == VarType::Integer) c = x.i < y.i ? -1 : x.i > y.i;
    else {
      double p = VarToFloat(x), q = VarToFloat(y);
      c = p < q ? -1 : p > q;
    }
  }
  switch (op) {
    case Tok::Equal: return c == 0;
    case Tok::NotEqual: return c != 0;
    case Tok::Less: return c < 0;
    case Tok::LessEqual: return c <= 0;
    case Tok::Greater: return c > 0;
    default: return c >= 0;
  }
}

// Copying a Value copies only the pointer to its heap block. Records and static arrays need blocks
// of their own, or changing one variable would change the other; dynamic arrays, sets and objects
// stay shared, even inside a cloned record.
Value CloneValue(const Value& v) {
  if (!v.h) return v;
  if (v.type == VarType::Record) {
    Value r = v;
    auto rec = std::make_shared<RecordData>();
    const auto& src = static_cast<RecordData*>(v.h.get())->fields;
    rec->fields.reserve(src.size());
    for (const Value& x : src) rec->fields.push_back(CloneValue(x));
    r.h = std::move(rec);
    return r;
  }
  if (v.type == VarType::Array && static_cast<ArrayData*>(v.h.get())->isStatic) {
    Value r = v;
    auto* src = static_cast<ArrayData*>(v.h.get());
    auto a = std::make_shared<ArrayData>();
    a->low = src->low;
    a->isStatic = true;
    a->items.reserve(src->items.size());
    for (const Value& x : src->items) a->items.push_back(CloneValue(x));
    r.h = std::move(a);
    return r;
  }
  return v;
}

Value MakeSet(const std::bitset<256>& bits) {
  Value v;
  v.type = VarType::Set;
  auto s = std::make_shared<SetData>();
  s->bits = bits;
  v.h = std::move(s);
  return v;
}

const std::bitset<256>& SetBits(const Value& v) {
  // The shared empty set lets this return a reference when there are no bits to point at, as for a
  // set variable fresh from MakeDefault.
  static const std::bitset<256> empty;
  if (v.type != VarType::Set || !v.h) return empty;
  return static_cast<SetData*>(v.h.get())->bits;
}

// Only static arrays and records get a heap block, because their items must exist before the first
// assignment. For sets, objects, routines and the other arrays a missing block means empty or nil,
// and readers must test h.
Value MakeDefault(TypeP t) {
  Value v;
  switch (t->kind) {
    case TK::Integer:
    case TK::Enum: v.type = VarType::Integer; break;
    case TK::Boolean: v.type = VarType::Boolean; break;
    case TK::Float: v.type = VarType::Float; v.f = 0; break;
    case TK::Char:
    case TK::String: v.type = VarType::String; break;
    case TK::Set: v.type = VarType::Set; break;
    case TK::Class:
    case TK::Nil: v.type = VarType::Object; break;
    case TK::Proc: v.type = VarType::Proc; break;
    case TK::DynArray:
    case TK::OpenArray:
    case TK::ArrayOfConst: v.type = VarType::Array; break;
    case TK::Array: {
      v.type = VarType::Array;
      auto a = std::make_shared<ArrayData>();
      a->low = t->low;
      a->isStatic = true;
      const int64_t n = t->high - t->low + 1;
      a->items.reserve(static_cast<size_t>(n));
      // Each item is built separately, so nested arrays don't share a block: array[1..2] of
      // array[1..3] makes two inner blocks.
      for (int64_t i = 0; i < n; ++i) a->items.push_back(MakeDefault(t->elem));
      v.h = std::move(a);
      break;
    }
    case TK::Record: {
      v.type = VarType::Record;
      auto r = std::make_shared<RecordData>();
      // Values are stored in the order of the type's field list, so an index into one fits the
      // other.
      for (const auto& field : t->fields) r->fields.push_back(MakeDefault(field.second));
      v.h = std::move(r);
      break;
    }
    default: break;
  }
  return v;
}

// Char is both ordinal and string-like, and Integer both ordinal and numeric. Variant belongs to
// none of these groups, so it needs its own test.
bool IsOrdinal(TypeP t) {
  return t->kind == TK::Integer || t->kind == TK::Boolean || t->kind == TK::Char || t->kind == TK::Enum;
}
bool IsNumeric(TypeP t) { return t->kind == TK::Integer || t->kind == TK::Float; }
bool IsStringLike(TypeP t) { return t->kind == TK::String || t->kind == TK::Char; }

std::string TypeName(TypeP t) {
  // A signature without a result has a null type, which is why null is accepted here.
  if (!t) return "procedure";
  // A named element type ends the recursion, giving for example "array[1..3] of Integer".
  if (!t->name.empty()) return t->name;
  switch (t->kind) {
    case TK::Array:
      return "array[" + std::to_string(t->low) + ".." + std::to_string(t->high) + "] of " + TypeName(t->elem);
    case TK::DynArray:
    case TK::OpenArray: return "array of " + TypeName(t->elem);
    case TK::ArrayOfConst: return "array of const";
    case TK::Set: return "set";
    case TK::Record: return "record";
    case TK::Nil: return "Pointer";
    case TK::Proc: return "procedure";
    default: return "?";
  }
}

}  // namespace detail
}  // namespace script
