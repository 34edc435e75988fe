/*
 * Builds a Program from the tokens of a Pascal-like script in a single pass: names are resolved,
 * types checked and constants folded while the statement and expression nodes are made. Impl holds
 * the token cursor, the stack of name scopes and the stack of routines being parsed. Declarations
 * fill the scopes that statements and expressions read, so a name must be declared before its use.
 * Expressions descend by precedence from comparisons to factors, and Coerce checks or converts a
 * value where a type is required. The public methods at the end run Impl over one kind of text;
 * the first error throws and ends the parse.
 */
#include "platform/script/Parser.h"

namespace script::detail {

namespace {

// Limits the parser's own recursion through Nest. A pair of parentheses costs two levels, one in
// ParseExpr and one in ParseFactor, so an expression may hold a little under 100 pairs inside each
// other.
constexpr int kMaxNesting = 200;
// How deep an expression's tree may grow: its evaluation recurses that far.
constexpr int kMaxHeight = 1000;

// Compares types by structure where Pascal code may write the same type twice: arrays by bounds
// and element, dynamic arrays, open arrays and sets by element. Records, enumerations, classes and
// procedure types are the same only when the pointers are equal.
bool SameType(TypeP a, TypeP b) {
  if (a == b) return true;
  if (a->kind != b->kind) return false;
  switch (a->kind) {
    case TK::Array: return a->low == b->low && a->high == b->high && SameType(a->elem, b->elem);
    case TK::DynArray:
    case TK::OpenArray:
    case TK::Set: return SameType(a->elem, b->elem);
    // Width and range of an integer type are not compared, so Byte and Int64 count as the same
    // type here.
    case TK::Integer:
    case TK::Float:
    case TK::String:
    case TK::Char:
    case TK::Boolean:
    case TK::Variant: return true;
    default: return false;
  }
}

}  // namespace

// The state and methods of one parse. The token list does not change after construction, so the
// methods may keep references and pointers to tokens while the cursor moves on, and they do so for
// error positions.
struct Parser::Impl {
  Program& prog;
  Env& env;
  std::vector<Token> toks;
  // Index of the current token. It stops on the last token, the End that the lexer appends, so
  // Cur() stays valid however often Next() is called.
  size_t p = 0;
  int nesting = 0;
  int height = 0;  // nesting plus the operators of the chains being parsed

  // One level of names, innermost last in the stack. A scope is either a table of declared names
  // or, when withType is set, the members of a with-statement's record or object, in which case
  // names stays empty.
  struct Scope {
    std::unordered_map<std::string, Symbol> names;
    TypeP withType = nullptr;  // a with-statement's record or class
    Symbol withVar;
  };
  std::vector<Scope> scopes;

  // The routine whose body is being parsed. Its depth is 0 for the main program, 1 for a top-level
  // routine and one more for each routine around it; loops counts the loops open at this point,
  // which is how Break and Continue are checked.
  struct RoutineCtx {
    Routine* routine;
    int depth;
    int loops = 0;
  };
  // Entry 0 stands for the main program and has no routine, so back() is valid from the
  // constructor on. ParseRoutine pushes an entry for a body and pops it when the body is done.
  std::vector<RoutineCtx> ctx;

  TypeP tInteger, tInt64, tFloat, tBool, tChar, tString, tVariant, tNil, tVoid, tConstArray;

  // Prepares the global scope and the types that the checks refer to directly. The cached pointers
  // must come from prog.builtins and not be made anew, because types are first compared by
  // pointer.
  Impl(Program& pr, Env& e, std::vector<Token> t) : prog(pr), env(e), toks(std::move(t)) {
    scopes.emplace_back();
    ctx.push_back({nullptr, 0});
    // Several parsers may work on the same Program one after another. The table is made by the
    // first of them, and the later ones share its types.
    if (prog.builtins.empty()) MakeBuiltins();
    auto& b = prog.builtins;
    tInteger = b.at("INTEGER");
    tInt64 = b.at("INT64");
    tFloat = b.at("DOUBLE");
    tBool = b.at("BOOLEAN");
    tChar = b.at("CHAR");
    tString = b.at("STRING");
    tVariant = b.at("VARIANT");
    tNil = b.at("POINTER");
    // The leading space keeps these two entries out of a script's reach: no identifier can contain
    // one, and Find refuses such names as well.
    tVoid = b.at(" VOID");
    tConstArray = b.at(" CONST");
  }

  void MakeBuiltins() {
    // Creates a type, hands it to prog.types, which owns it, and returns the plain pointer that
    // the rest of the parser passes around. The default of 64 bits also lands in types that are
    // not integers, so a test of bits needs a test of kind beside it.
    auto make = [&](TK kind, const std::string& name, int bits = 64, bool isUnsigned = false) {
      auto t = std::make_unique<TypeInfo>();
      t->kind = kind;
      t->name = name;
      t->bits = bits;
      t->isUnsigned = isUnsigned;
      if (kind == TK::Integer) {
        // An 8-bit type gets -(1 << 7) to (1 << 7) - 1, that is -128 to 127, or 0 to (1 << 8) - 1
        // = 255 when unsigned. 64 bits is handled apart, since those shifts would not fit in an
        // int64_t.
        t->low = bits == 64 ? INT64_MIN : isUnsigned ? 0 : -(int64_t{1} << (bits - 1));
        t->high = bits == 64 ? INT64_MAX : isUnsigned ? (int64_t{1} << bits) - 1 : (int64_t{1} << (bits - 1)) - 1;
      }
      TypeP r = t.get();
      prog.types.push_back(std::move(t));
      return r;
    };
    // These locals hide the members of the same names, which are still unset at this point; the
    // constructor fills them from the finished table.
    TypeP tInteger = make(TK::Integer, "Integer", 32);
    TypeP tFloat = make(TK::Float, "Double");
    TypeP tBool = make(TK::Boolean, "Boolean");
    TypeP tChar = make(TK::Char, "Char");
    TypeP tString = make(TK::String, "String");
    // The upper bounds serve the same code as the integer ranges do: High, array index types and
    // the size check for sets.
    const_cast<TypeInfo*>(tBool)->high = 1;
    const_cast<TypeInfo*>(tChar)->high = 255;
    auto& builtinTypes = prog.builtins;
    // Names that share one entry are the same type in every check, as Integer and LongInt are.
    // TDateTime is a Float type with an entry of its own, so messages can show its name.
    builtinTypes = {
        {" VOID", make(TK::Void, "")}, {" CONST", make(TK::ArrayOfConst, "array of const")},
        {"INTEGER", tInteger}, {"LONGINT", tInteger}, {"INT64", make(TK::Integer, "Int64")},
        {"CARDINAL", make(TK::Integer, "Cardinal", 32, true)}, {"BYTE", make(TK::Integer, "Byte", 8, true)},
        {"WORD", make(TK::Integer, "Word", 16, true)}, {"SHORTINT", make(TK::Integer, "ShortInt", 8)},
        {"SMALLINT", make(TK::Integer, "SmallInt", 16)}, {"DOUBLE", tFloat}, {"EXTENDED", tFloat},
        {"REAL", tFloat}, {"SINGLE", tFloat}, {"CURRENCY", tFloat}, {"TDATETIME", make(TK::Float, "TDateTime")},
        {"BOOLEAN", tBool}, {"CHAR", tChar}, {"ANSICHAR", tChar}, {"STRING", tString}, {"ANSISTRING", tString},
        {"WIDESTRING", tString}, {"VARIANT", make(TK::Variant, "Variant")}, {"POINTER", make(TK::Nil, "Pointer")},
    };
    // Aliases of types made inside the list above have to wait until the table exists, because
    // their pointers are found through it.
    builtinTypes["OLEVARIANT"] = builtinTypes["VARIANT"];
    builtinTypes["LONGWORD"] = builtinTypes["CARDINAL"];
    builtinTypes["TDATE"] = builtinTypes["TTIME"] = builtinTypes["TDATETIME"];
  }

  // ---- tokens ----

  const Token& Cur() const { return toks[p]; }
  // Looks ahead without moving. Near the end it settles on the last token, so asking too far gives
  // End and not a read past the list.
  const Token& Peek(size_t k = 1) const { return toks[std::min(p + k, toks.size() - 1)]; }
  bool Is(Tok k) const { return toks[p].kind == k; }
  // Returns the token it steps over. On the last token it returns that token and stays where it
  // is.
  const Token& Next() {
    const Token& t = toks[p];
    if (p + 1 < toks.size()) ++p;
    return t;
  }
  bool Accept(Tok k) {
    if (!Is(k)) return false;
    Next();
    return true;
  }
  [[noreturn]] void Fail(const std::string& msg, const Token& at) const { throw Error(msg, at.line, at.col); }
  [[noreturn]] void Fail(const std::string& msg) const { Fail(msg, Cur()); }
  // Consumes a token of the given kind and returns it, so that callers can use its position for a
  // node. The test comes before the step, so the message describes the token that stands in the
  // way.
  const Token& Expect(Tok k) {
    if (!Is(k)) Fail(Spelling(k) + " expected but " + Describe(Cur()) + " found");
    return Next();
  }
  // Keywords do not pass as identifiers. Words like forward, object, on, read, write and default
  // are no keywords to the lexer; the places that give them a meaning compare the upper-case text,
  // and elsewhere they remain free as names.
  const Token& ExpectIdent() {
    if (!Is(Tok::Ident)) Fail("Identifier expected but " + Describe(Cur()) + " found");
    return Next();
  }
  // Counts one level of recursion for as long as the object lives. It raises height along with
  // nesting, so that Chain measures parentheses and operators together, as an evaluation descends
  // through both.
  struct Nest {
    Impl& i;
    explicit Nest(Impl& im) : i(im) {
      if (++i.nesting > kMaxNesting) i.Fail("Nesting too deep");
      ++i.height;
    }
    ~Nest() {
      --i.nesting;
      --i.height;
    }
  };
  // The operators of one chain ("a + b - c"): each puts what is left of it one level deeper.
  struct Chain {
    Impl& i;
    int links = 0;
    explicit Chain(Impl& im) : i(im) {}
    // Called with the node made for each new operator. In a + b + c it runs twice and adds two
    // levels, since the tree becomes (a + b) + c with a at the bottom; in 1 + 2 + 3 it adds none,
    // as each step has already folded to a constant.
    Expr* Link(Expr* e, const Token& at) {
      if (dynamic_cast<ConstExpr*>(e) || dynamic_cast<Concat*>(e)) return e;  // folded or flat
      ++links;
      if (++i.height > kMaxHeight) i.Fail("Expression too complex", at);
      return e;
    }
    // Gives back just the levels this chain has added, so that the next operand or statement
    // starts from the height it would have had without it.
    ~Chain() { i.height -= links; }
  };

  // Creates a node through the Program and stamps it with the token's position, which later errors
  // refer to. Nodes are handed around as plain pointers and nothing here deletes them.
  template <class T, class... A>
  T* Make(const Token& at, A&&... a) {
    T* n = prog.Make<T>(std::forward<A>(a)...);
    n->line = at.line;
    n->col = at.col;
    return n;
  }

  // Creates an empty type owned by prog.types. Each call makes a distinct type: two records
  // written out with the same fields are still different types, because records compare by
  // pointer.
  TypeP NewType(TK kind) {
    auto t = std::make_unique<TypeInfo>();
    t->kind = kind;
    TypeP r = t.get();
    prog.types.push_back(std::move(t));
    return r;
  }
  // TypeP points to a const type. Writing through this is meant for a type still being filled in
  // or given its name; a built-in type is shared by the whole Program, so a change to it would
  // show everywhere.
  TypeInfo* Mut(TypeP t) { return const_cast<TypeInfo*>(t); }

  Expr* Const(const Token& at, Value v, TypeP t) {
    auto* c = Make<ConstExpr>(at);
    c->v = std::move(v);
    c->type = t;
    return c;
  }

  // ---- names ----

  void Declare(const Token& at, const std::string& upper, Symbol s) {
    auto& names = scopes.back().names;
    // Looks at the innermost scope alone, so a routine may reuse a name from outside and hide it,
    // while a second declaration in the same scope fails.
    if (names.count(upper)) Fail("Identifier redeclared: '" + at.text + "'", at);
    names.emplace(upper, std::move(s));
  }

  // Resolves a name from the nearest meaning to the farthest: scopes from the inside out, built-in
  // types, the host's Env, built-in routines, then True, False and MaxInt. The first hit wins, so
  // a script can redeclare what comes later. Members of a with-statement are not considered here;
  // FindWithOrName adds those.
  bool Find(const std::string& upper, Symbol& out) {
    for (size_t i = scopes.size(); i-- > 0;) {
      auto it = scopes[i].names.find(upper);
      if (it != scopes[i].names.end()) {
        out = it->second;
        return true;
      }
    }
    auto b = prog.builtins.find(upper);
    if (b != prog.builtins.end() && upper[0] != ' ') {
      out = Symbol{};
      out.kind = Symbol::Type;
      out.type = b->second;
      return true;
    }
    // Asking the host before the table below lets it supply its own version of a routine such as
    // Length.
    if (env.Find(upper, out)) return true;
    static const std::unordered_map<std::string, Builtin> builtins{
        {"INC", Builtin::Inc}, {"DEC", Builtin::Dec}, {"ORD", Builtin::Ord}, {"CHR", Builtin::Chr},
        {"SUCC", Builtin::Succ}, {"PRED", Builtin::Pred}, {"LENGTH", Builtin::Length}, {"HIGH", Builtin::High},
        {"LOW", Builtin::Low}, {"SETLENGTH", Builtin::SetLength}, {"ABS", Builtin::Abs},
        {"ASSIGNED", Builtin::Assigned}, {"ODD", Builtin::Odd}, {"EXIT", Builtin::Exit},
        {"BREAK", Builtin::Break}, {"CONTINUE", Builtin::Continue}, {"INCLUDE", Builtin::Include},
        {"EXCLUDE", Builtin::Exclude}, {"RANDOM", Builtin::Random}, {"RANDOMIZE", Builtin::Randomize}, {"ROUND", Builtin::Round},
        {"TRUNC", Builtin::Trunc}, {"WRITE", Builtin::Write}, {"WRITELN", Builtin::WriteLn}};
    auto k = builtins.find(upper);
    // Write and WriteLn exist only if the host has an output; without one they are reported as
    // undeclared identifiers like any unknown name.
    if (k != builtins.end() && (env.HasOutput() || (k->second != Builtin::Write && k->second != Builtin::WriteLn))) {
      out = Symbol{};
      out.kind = Symbol::Builtin;
      out.builtin = k->second;
      return true;
    }
    if (upper == "TRUE" || upper == "FALSE") {
      out = Symbol{};
      out.kind = Symbol::Const;
      out.type = tBool;
      out.value = Value(upper == "TRUE");
      return true;
    }
    if (upper == "MAXINT") {
      out = Symbol{};
      out.kind = Symbol::Const;
      out.type = tInteger;
      // The highest value of the 32-bit Integer type, 2^31 - 1.
      out.value = Value(int64_t{2147483647});
      return true;
    }
    return false;
  }

  // Like Find, but an unknown name is an error at the given token. The symbol comes back as a
  // copy, so callers may alter it without touching the scope.
  Symbol Lookup(const Token& at) {
    Symbol s;
    if (!Find(at.upper, s)) Fail("Undeclared identifier: '" + at.text + "'", at);
    return s;
  }

  int Depth() const { return ctx.back().depth; }

  // Reserves storage for a variable and returns its index: in the Program when no routine is being
  // parsed, else in the current routine. Names play no part in finding a slot later; for globals
  // they are kept beside the type.
  int NewSlot(TypeP t, const std::string& upper = "") {
    if (Depth() == 0) {
      // The running total is tested before MakeDefault builds the value, so a script with too much
      // static data fails before that memory is taken. The three vectors that follow are indexed
      // by the same slot number and must grow together.
      prog.staticBytes += StaticBytes(t);
      if (prog.staticBytes > kMaxLength) Fail("Data type too large", Cur());
      prog.globalTypes.push_back(t);
      prog.globalNames.push_back(upper);
      prog.globalInit.push_back(MakeDefault(t));
      return static_cast<int>(prog.globalTypes.size()) - 1;
    }
    auto& slots = ctx.back().routine->slotTypes;
    slots.push_back(t);
    return static_cast<int>(slots.size()) - 1;
  }

  Expr* VarNode(const Token& at, const Symbol& s) {
    Expr* e;
    if (s.depth == 0) {
      e = MakeVar(prog, s.byRef ? Where::Param : Where::Global, s.idx, 0, s.type);
    } else {
      // The number of routine frames to go outwards. A variable at depth 1 used in a routine at
      // depth 3 lies 2 hops away; 0 means it belongs to the routine being parsed and needs no
      // walk.
      const int hops = Depth() - s.depth;
      e = MakeVar(prog, hops == 0 ? (s.byRef ? Where::Param : Where::Local) : (s.byRef ? Where::OuterParam : Where::Outer),
                  s.idx, hops, s.type);
    }
    static_cast<VarExpr*>(e)->isConst = s.isConst;
    e->line = at.line;
    e->col = at.col;
    return e;
  }

  // Reserves a slot and describes it but declares nothing. The caller decides under which name the
  // symbol is visible, if at all: function results and the hidden variables of with-statements go
  // through here too.
  Symbol NewVar(TypeP t, const std::string& upper = "") {
    Symbol s;
    s.kind = Symbol::Var;
    s.type = t;
    s.depth = Depth();
    s.idx = NewSlot(t, upper);
    return s;
  }

  // ---- constant folding ----

  Expr* Fold(Expr* e) {
    // Replaces a constant expression by its value and returns other expressions unchanged. The
    // evaluation gets a frame without variables, which is enough because a tree that reports
    // IsConst has none to read.
    if (!e->IsConst() || dynamic_cast<ConstExpr*>(e)) return e;
    Runtime rt;
    Frame f{nullptr, nullptr, &rt};
    try {
      Value v;
      // The value is fetched by the accessor that fits the type. Char shares the one for strings,
      // so a Char constant is stored as a one-byte string and not as a number; code that needs its
      // ordinal has to take the byte.
      if (e->type->kind == TK::Integer || e->type->kind == TK::Enum) v = Value(e->Int(f));
      else if (e->type->kind == TK::Float) v = Value(e->Float(f));
      else if (e->type->kind == TK::Boolean) v = Value(e->Bool(f));
      else if (e->type->kind == TK::Char || e->type->kind == TK::String) v = Value(e->Str(f));
      else v = e->Eval(f);
      // Cur() is already past the expression, so the position is overwritten with that of the
      // expression itself.
      auto* c = Make<ConstExpr>(Cur());
      c->line = e->line;
      c->col = e->col;
      c->v = std::move(v);
      c->type = e->type;
      return c;
    } catch (const Error& err) {
      // An error raised during the evaluation is thrown again with the place in the script, so it
      // reads like other errors of the parse.
      throw Error(err.Message, e->line, e->col);
    }
  }

  // Used where the language demands a constant: bounds, labels, defaults and initializers. Folding
  // is tried first, so 2 * 3 qualifies; an expression that depends on a variable does not.
  Value ConstValue(Expr* e, const Token& at) {
    e = Fold(e);
    auto* c = dynamic_cast<ConstExpr*>(e);
    if (!c) Fail("Constant expression expected", at);
    return c->v;
  }

  // ---- type compatibility ----

  [[noreturn]] void Incompatible(TypeP to, TypeP from, const Token& at) {
    Fail("Incompatible types: '" + TypeName(to) + "' and '" + TypeName(from) + "'", at);
  }

  // Wraps the expression in a Convert node that keeps its position. Folding at once means a
  // converted constant is still a constant: 1 used as a Double becomes a constant of type Double.
  Expr* Convert_(Expr* e, TypeP to) {
    auto* c = prog.Make<Convert>(e);
    c->line = e->line;
    c->col = e->col;
    c->type = to;
    return Fold(c);
  }

  // Makes an expression fit a required type: returns it as it is, wraps it in a conversion, or
  // fails with both type names. It is the one place where implicit conversions are decided, so
  // assignments, arguments, initializers and conditions follow the same rules.
  Expr* Coerce(Expr* e, TypeP to, const Token& at) {
    TypeP from = e->type;
    if (from == to) return e;
    if (from->kind == TK::Void) Fail("Expression expected", at);
    // What a Variant holds is known only when the script runs, so the conversion is put into the
    // tree. Records, fixed arrays and sets are refused already here.
    if (from->kind == TK::Variant && to->kind != TK::Variant) {
      if (to->kind == TK::Record || to->kind == TK::Array || to->kind == TK::Set) Incompatible(to, from, at);
      return Convert_(e, to);
    }
    switch (to->kind) {
      case TK::Variant:
        if (from->kind == TK::Record || from->kind == TK::Array || from->kind == TK::Set) Incompatible(to, from, at);
        return e;
      case TK::Integer:
        // Integer types pass into one another with no conversion node, whatever their widths. A
        // Float does not pass: the script has to say Round or Trunc.
        if (from->kind == TK::Integer) return e;
        break;
      case TK::Float:
        if (from->kind == TK::Float) return e;
        if (from->kind == TK::Integer) return Convert_(e, to);
        break;
      case TK::String:
        if (from->kind == TK::Char) return e;
        break;
      case TK::Char:
        // A string constant of one byte may stand for a Char, and gets a new node of that type. A
        // longer constant or a string variable is refused, even if the variable happens to hold
        // one character.
        if (auto* c = dynamic_cast<ConstExpr*>(e); c && from->kind == TK::String && c->v.s.size() == 1) {
          return Const(at, c->v, to);
        }
        break;
      case TK::Boolean:
        break;
      case TK::Enum:
        break;
      case TK::Class:
        if (from->kind == TK::Nil) return e;
        if (from->kind == TK::Class) {
          // The class is resolved before its ancestry is read, the order the member searches keep
          // as well. A descendant fits where its ancestor is wanted, not the other way round.
          env.Resolve(from->cls);
          if (from->cls->IsA(to->cls)) return e;
        }
        break;
      case TK::Proc:
        if (from->kind == TK::Nil || from->kind == TK::Proc) return e;
        break;
      // An open array takes an array of the same element type. A fixed array goes through a
      // conversion, while dynamic and open arrays pass as they are.
      case TK::OpenArray:
        if ((from->kind == TK::Array || from->kind == TK::DynArray || from->kind == TK::OpenArray) &&
            SameType(from->elem, to->elem))
          return from->kind == TK::Array ? Convert_(e, to) : e;
        break;
      case TK::ArrayOfConst:
        if (from->kind == TK::ArrayOfConst || (from->kind == TK::DynArray && from->elem->kind == TK::Variant)) return e;
        break;
      case TK::DynArray:
        // Assigning nil to a dynamic array means its default value, so nil is replaced by a
        // constant of the array's own type.
        if (from->kind == TK::Nil) return Const(at, MakeDefault(to), to);
        if (from->kind == TK::DynArray && SameType(from->elem, to->elem)) return e;
        break;
      case TK::Set:
        // A set written as [] has no element type and fits every set. The null tests must stay in
        // front, because SameType reads through both pointers.
        if (from->kind == TK::Set && (!from->elem || !to->elem || SameType(from->elem, to->elem) ||
                                      from->elem->kind == to->elem->kind))
          return e;
        break;
      default:
        if (SameType(from, to)) return e;
        break;
    }
    Incompatible(to, from, at);
  }

  bool IsIntType(TypeP t) const { return t->kind == TK::Integer; }
  // Arithmetic is done in 64 bits as soon as one side is 64 bits wide and in Integer otherwise, so
  // Byte + Word gives Integer and Integer + Int64 gives Int64.
  TypeP IntResult(TypeP a, TypeP b) const { return (a->bits == 64 || b->bits == 64) ? tInt64 : tInteger; }

  // ---- types ----

  TypeP ParseType() {
    // Chooses the form of the type by its first token. What does not match a form breaks out of
    // the switch and is read as a range, lo..hi. Apart from a plain type name, the forms create a
    // new type on each use.
    const Token& at = Cur();
    switch (at.kind) {
      case Tok::Array: {
        Next();
        // With no bounds after the word array, it is a dynamic array, or the special parameter
        // type array of const.
        if (Accept(Tok::Of)) {
          if (Accept(Tok::Const)) return tConstArray;
          TypeP t = NewType(TK::DynArray);
          Mut(t)->elem = ParseType();
          return t;
        }
        Expect(Tok::LBracket);
        std::vector<std::pair<int64_t, int64_t>> ranges;
        do {
          const Token& r = Cur();
          ParseOrdinalRange(ranges);
          if (ranges.back().second < ranges.back().first) Fail("Low bound exceeds high bound", r);
          // One dimension may have 1 << 24 = 16777216 elements: 0..16777215 has a difference one
          // below the limit and passes. The order of the bounds is tested first, so the difference
          // is not negative.
          if (ranges.back().second - ranges.back().first >= (1 << 24)) Fail("Data type too large", r);
        } while (Accept(Tok::Comma));
        Expect(Tok::RBracket);
        Expect(Tok::Of);
        TypeP elem = ParseType();
        // Several ranges are short for nested arrays and are built from the last to the first:
        // array[0..1, 0..2] of Byte wraps Byte in 0..2 and that in 0..1, so the first index
        // chooses the outer array.
        for (size_t i = ranges.size(); i-- > 0;) {
          TypeP t = NewType(TK::Array);
          Mut(t)->low = ranges[i].first;
          Mut(t)->high = ranges[i].second;
          Mut(t)->elem = elem;
          elem = t;
        }
        // Each range was checked by itself, but the sizes multiply, so the finished type is
        // measured once more.
        if (StaticBytes(elem) > kMaxLength) Fail("Data type too large", at);
        return elem;
      }
      case Tok::Record: {
        Next();
        TypeP t = NewType(TK::Record);
        while (!Is(Tok::EndKw)) {
          // The names are collected first because their type follows after the colon; a, b:
          // Integer gives two fields of the same type.
          std::vector<const Token*> names;
          do names.push_back(&ExpectIdent());
          while (Accept(Tok::Comma));
          Expect(Tok::Colon);
          TypeP ft = ParseType();
          for (const Token* n : names) {
            // Field names are stored in upper case, so Name and NAME collide. Their order in the
            // list matters: Member turns a name into its index.
            for (auto& f : t->fields)
              if (f.first == n->upper) Fail("Identifier redeclared: '" + n->text + "'", *n);
            Mut(t)->fields.emplace_back(n->upper, ft);
          }
          // A semicolon separates fields and may be left out before end. Anything else that
          // follows then fails at the end check.
          if (!Accept(Tok::Semicolon)) break;
        }
        if (StaticBytes(t) > kMaxLength) Fail("Data type too large", at);
        Expect(Tok::EndKw);
        return t;
      }
      case Tok::Set: {
        Next();
        Expect(Tok::Of);
        const Token& bt = Cur();
        TypeP base = ParseType();
        // A set base must be ordinal, start at 0 or above and span at most 256 values. Integer
        // ranges are measured by their width, so 0..255 passes with 255 - 0 = 255, while Integer
        // itself fails on its negative low bound; other ordinals are measured by their highest
        // value.
        if (!IsOrdinal(base) || base->low < 0 || (base->kind != TK::Integer && base->high > 255) ||
            (base->kind == TK::Integer && base->high - base->low > 255))
          Fail("Sets may have at most 256 elements", bt);
        TypeP t = NewType(TK::Set);
        Mut(t)->elem = base;
        return t;
      }
      case Tok::LParen: {
        Next();
        TypeP t = NewType(TK::Enum);
        int64_t n = 0;
        do {
          // Members become constants in the scope around the type, numbered from 0: (Red, Green,
          // Blue) declares 0, 1 and 2. The list kept in enumMembers lets ParseTypeDecl hand the
          // same constants to its caller.
          const Token& m = ExpectIdent();
          Mut(t)->names.push_back(m.text);
          Symbol s;
          s.kind = Symbol::Const;
          s.type = t;
          s.value = Value(n++);
          Declare(m, m.upper, s);
          enumMembers.emplace_back(m.text, s);
        } while (Accept(Tok::Comma));
        Expect(Tok::RParen);
        // n counts one past the last member here, so three members give a highest value of 2.
        Mut(t)->high = n - 1;
        return t;
      }
      case Tok::Procedure:
      case Tok::Function: {
        const bool isFunction = at.kind == Tok::Function;
        Next();
        TypeP t = NewType(TK::Proc);
        auto sig = std::make_shared<Signature>();
        if (Is(Tok::LParen)) ParseParams(sig->params);
        if (isFunction) {
          Expect(Tok::Colon);
          sig->result = ParseTypeName();
        }
        if (Accept(Tok::Of)) {
          const Token& o = ExpectIdent();
          // The words of object are accepted after a procedure type and checked, but the signature
          // is the same with or without them.
          if (o.upper != "OBJECT") Fail("'object' expected but " + Describe(o) + " found", o);
        }
        Mut(t)->sig = sig;
        return t;
      }
      case Tok::Ident: {
        // A name directly before '..' is the lower bound of a range and not a type. A name that
        // turns out to be a constant leaves the same way, so that First + 1..10 is read as an
        // expression.
        if (Peek().kind == Tok::DotDot) break;
        Symbol s = Lookup(at);
        if (s.kind != Symbol::Type) break;
        Next();
        if (s.type->kind == TK::String && Accept(Tok::LBracket)) {  // string[N]
          ParseExpr();
          Expect(Tok::RBracket);
        }
        return s.type;
      }
      default: break;
    }
    std::vector<std::pair<int64_t, int64_t>> ranges;
    return ParseOrdinalRange(ranges);
  }

  // "lo..hi" or an ordinal type name; appends the range.
  TypeP ParseOrdinalRange(std::vector<std::pair<int64_t, int64_t>>& ranges) {
    // Gives two results, as its callers need different ones: the bounds are appended to ranges,
    // which array types use, and the return value is the type of the values inside them.
    const Token& at = Cur();
    if (at.kind == Tok::Ident && Peek().kind != Tok::DotDot) {
      Symbol s = Lookup(at);
      if (s.kind == Symbol::Type) {
        Next();
        // A type name stands for its whole range, so array[Byte] runs from 0 to 255. The span is
        // limited, which rules out Integer as an index type.
        if (!IsOrdinal(s.type) || s.type->high - s.type->low > (1 << 24)) Fail("Ordinal type required", at);
        ranges.emplace_back(s.type->low, s.type->high);
        return s.type;
      }
    }
    // Bounds are read below the level of comparisons. ParseExpr would take the '=' in a
    // declaration like x: 1..5 = 3 as an operator and swallow the initial value.
    Expr* lo = ParseSimple(nullptr);
    Expect(Tok::DotDot);
    Expr* hi = ParseSimple(nullptr);
    if (!IsOrdinal(lo->type) || !IsOrdinal(hi->type)) Fail("Ordinal type required", at);
    Value a = ConstValue(lo, at), b = ConstValue(hi, at);
    // A Char constant holds a one-byte string, so its ordinal is that byte, taken unsigned to keep
    // 128 to 255 from turning negative.
    auto ord = [&](Expr* e, const Value& v) { return e->type->kind == TK::Char ? static_cast<unsigned char>(v.s[0]) : v.i; };
    ranges.emplace_back(ord(lo, a), ord(hi, b));
    // An integer range becomes a type of its own that carries the bounds. A range of characters or
    // enumeration members keeps its base type, and its bounds are then found in ranges alone.
    if (lo->type->kind == TK::Integer) {
      TypeP t = NewType(TK::Integer);
      Mut(t)->name = "Integer";
      Mut(t)->bits = 64;
      Mut(t)->low = ranges.back().first;
      Mut(t)->high = ranges.back().second;
      return t;
    }
    return lo->type;
  }

  // Accepts a name but no type written out in place, as Pascal demands for results and for
  // parameters other than open arrays.
  TypeP ParseTypeName() {
    const Token& at = ExpectIdent();
    Symbol s = Lookup(at);
    if (s.kind != Symbol::Type) Fail("Type expected but " + Describe(at) + " found", at);
    return s.type;
  }

  // Collects the members of enumerations as they are parsed, with the names as written. It keeps
  // growing until ParseTypeDecl clears it.
  std::vector<std::pair<std::string, Symbol>> enumMembers;

  // ---- declarations ----

  void ParseParams(std::vector<Param>& params) {
    // Reads a parenthesised parameter list and appends one entry per name, so a, b: Integer gives
    // two parameters with the same type and mode. The order of the entries is the order of the
    // arguments and, in a script routine, of the slots.
    Expect(Tok::LParen);
    if (Accept(Tok::RParen)) return;
    do {
      PMode mode = PMode::Value;
      if (Accept(Tok::Var)) mode = PMode::Var;
      else if (Accept(Tok::Const)) mode = PMode::Const;
      else if (Accept(Tok::Out)) mode = PMode::Out;
      std::vector<const Token*> names;
      do names.push_back(&ExpectIdent());
      while (Accept(Tok::Comma));
      // A var, const or out parameter may leave its type out and is then a Variant; a value
      // parameter without a type is an error.
      TypeP t = tVariant;
      if (Accept(Tok::Colon)) {
        // In a parameter list, array of T means an open array that takes arrays of any length, not
        // the dynamic array that ParseType would make of the same words. That is why these tokens
        // are handled here.
        if (Is(Tok::Array)) {
          Next();
          Expect(Tok::Of);
          if (Accept(Tok::Const)) {
            t = tConstArray;
          } else {
            t = NewType(TK::OpenArray);
            Mut(t)->elem = ParseType();
          }
        } else {
          t = ParseTypeName();
        }
      } else if (mode == PMode::Value) {
        Fail("':' expected but " + Describe(Cur()) + " found");
      }
      bool hasDefault = false;
      Value def;
      if (Accept(Tok::Equal)) {
        const Token& at = Cur();
        if (names.size() != 1) Fail("Default parameter must be by-value or const", at);
        // The default is converted to the parameter's type and must be constant, since it is
        // stored in the signature and inserted by ParseArgs wherever the argument is missing.
        Expr* e = Coerce(ParseExpr(t), t, at);
        def = ConstValue(e, at);
        // Once a parameter has a default, those after it need one too: arguments are matched from
        // the left, so what a call leaves out is the tail of the list.
        hasDefault = true;
      } else if (!params.empty() && params.back().hasDefault) {
        Fail("Default value required for '" + names[0]->text + "'", *names[0]);
      }
      for (const Token* n : names) {
        for (const Param& q : params)
          if (Upper(q.name) == n->upper) Fail("Identifier redeclared: '" + n->text + "'", *n);
        params.push_back(Param{n->text, t, mode, hasDefault, def});
      }
    } while (Accept(Tok::Semicolon));
    Expect(Tok::RParen);
  }

  void ParseDeclarations() {
    // Sections may come in any order and repeat. The loop ends at the first token that starts none
    // of them and leaves it for the caller, who decides whether begin has to follow.
    for (;;) {
      switch (Cur().kind) {
        case Tok::Var: Next(); ParseVarSection(); break;
        case Tok::Const: Next(); ParseConstSection(); break;
        case Tok::Type: Next(); ParseTypeSection(); break;
        case Tok::Procedure:
        case Tok::Function: ParseRoutine(); break;
        default: return;
      }
    }
  }

  void ParseVarSection() {
    while (Is(Tok::Ident)) {
      std::vector<const Token*> names;
      do names.push_back(&ExpectIdent());
      while (Accept(Tok::Comma));
      Expect(Tok::Colon);
      TypeP t = ParseType();
      std::vector<Symbol> syms;
      for (const Token* n : names) {
        // Each name gets a slot of its own, though they share the type. The slot number is kept in
        // the symbol, which is what later uses turn into a variable node.
        Symbol s = NewVar(t, n->upper);
        Declare(*n, n->upper, s);
        syms.push_back(s);
      }
      if (Accept(Tok::Equal)) {
        const Token& at = Cur();
        // Initial values go into globalInit, which exists for globals only, and one value cannot
        // be shared out among several names.
        if (names.size() != 1 || Depth() != 0) Fail("Cannot initialize local variables", at);
        prog.globalInit[static_cast<size_t>(syms[0].idx)] = ParseInitializer(t);
      }
      Expect(Tok::Semicolon);
    }
  }

  Value ParseInitializer(TypeP t) {
    // Reads the value of a typed constant or an initialised global. Arrays recurse one dimension
    // at a time, so array[0..1, 0..1] of Integer is written ((1, 2), (3, 4)).
    const Token& at = Cur();
    if (t->kind == TK::Array && Is(Tok::LParen)) {
      Next();
      // The default value supplies an array of the right length, and its items are then replaced
      // one by one. The list must match that length: too few values fail at the missing comma, too
      // many at the closing parenthesis.
      Value v = MakeDefault(t);
      auto& items = static_cast<ArrayData*>(v.h.get())->items;
      for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) Expect(Tok::Comma);
        items[i] = ParseInitializer(t->elem);
      }
      Expect(Tok::RParen);
      return v;
    }
    return ConstValue(Coerce(ParseExpr(t), t, at), at);
  }

  void ParseConstSection() {
    while (Is(Tok::Ident)) {
      const Token& n = Next();
      if (Accept(Tok::Colon)) {
        TypeP t = ParseType();
        Expect(Tok::Equal);
        Symbol s = NewVar(t, n.upper);
        if (Depth() == 0) {
          // The value is parsed before the name is declared, so a constant cannot refer to itself.
          // At global level a typed constant gets the storage and the symbol of a variable.
          prog.globalInit[static_cast<size_t>(s.idx)] = ParseInitializer(t);
          Declare(n, n.upper, s);
        } else {
          // A typed constant in a routine is read-only here.
          Symbol c;
          c.kind = Symbol::Const;
          c.type = t;
          c.value = ParseInitializer(t);
          Declare(n, n.upper, c);
        }
      } else {
        Expect(Tok::Equal);
        const Token& at = Cur();
        // Without a type, the constant takes that of its expression: 5 gives Integer, 'x' gives
        // Char and 'xy' gives String.
        Expr* e = Fold(ParseExpr());
        Symbol s;
        s.kind = Symbol::Const;
        s.type = e->type;
        s.value = ConstValue(e, at);
        Declare(n, n.upper, s);
      }
      Expect(Tok::Semicolon);
    }
  }

  void ParseTypeSection() {
    while (Is(Tok::Ident)) {
      const Token& n = Next();
      Expect(Tok::Equal);
      TypeP t = ParseType();
      // A type that was just made has no name yet and takes this one for messages. For an alias of
      // a named type, the shared type keeps its old name and both names lead to the same type.
      if (t->name.empty()) Mut(t)->name = n.text;
      Symbol s;
      s.kind = Symbol::Type;
      s.type = t;
      Declare(n, n.upper, s);
      Expect(Tok::Semicolon);
    }
  }

  // Parses a routine with its header, its local declarations, nested routines included, and its
  // body, or only announces it when forward follows. The routine is declared before its body is
  // read, so that it can call itself.
  void ParseRoutine() {
    const bool isFunction = Next().kind == Tok::Function;
    const Token& n = ExpectIdent();
    Signature sig;
    if (Is(Tok::LParen)) ParseParams(sig.params);
    if (isFunction) {
      Expect(Tok::Colon);
      sig.result = ParseTypeName();
    }
    Expect(Tok::Semicolon);

    Routine* r = nullptr;
    // A forward declaration is completed in the scope that announced it. A routine with the same
    // name further out is not touched; the new one hides it.
    if (auto it = scopes.back().names.find(n.upper);
        it != scopes.back().names.end() && it->second.kind == Symbol::Routine && !it->second.routine->defined) {
      r = it->second.routine;  // the body of a forward declaration
      // The second header must agree in the number of parameters and in having a result or not. It
      // then takes the place of the first, so the body sees the parameter names it is written
      // with.
      if (r->sig.params.size() != sig.params.size() || (r->sig.result == nullptr) != (sig.result == nullptr))
        Fail("Declaration of '" + n.text + "' differs from previous declaration", n);
    } else {
      auto owned = std::make_unique<Routine>();
      r = owned.get();
      prog.routines.push_back(std::move(owned));
      r->name = n.text;
      r->upper = n.upper;
      r->sig = sig;
      // One level below the routine around it. VarNode and the routine calls work out from this
      // how many frames to walk.
      r->depth = Depth() + 1;
      r->line = n.line;
      r->col = n.col;
      Symbol s;
      s.kind = Symbol::Routine;
      s.routine = r;
      Declare(n, n.upper, s);
      // Nested routines stay out of the table by name, as they can run only inside the routine
      // that declares them.
      if (Depth() == 0) prog.routinesByName.emplace(n.upper, r);
    }
    if (Is(Tok::Ident) && Cur().upper == "FORWARD") {
      Next();
      Expect(Tok::Semicolon);
      return;
    }
    r->sig = sig;
    r->defined = true;
    // The scope and the context are pushed together and popped together at the end. From here
    // until then, NewSlot reserves slots in this routine.
    scopes.emplace_back();
    ctx.push_back({r, r->depth});
    r->slotTypes.clear();
    // Parameters must be the first to get slots, so that argument i is slot i. For function F(a,
    // b: Integer) that gives a slot 0, b slot 1 and the result slot 2; locals come after that.
    for (const Param& prm : sig.params) {
      Symbol s;
      s.kind = Symbol::Var;
      s.type = prm.type;
      s.depth = r->depth;
      s.idx = NewSlot(prm.type);
      s.byRef = prm.mode == PMode::Var || prm.mode == PMode::Out;
      s.isConst = prm.mode == PMode::Const;
      Declare(n, Upper(prm.name), s);
    }
    if (sig.result) {
      Symbol s = NewVar(sig.result);
      r->resultSlot = s.idx;
      // emplace leaves an existing entry alone, so a parameter called Result keeps its name and
      // the function's value is then set through the function's own name.
      scopes.back().names.emplace("RESULT", s);
    }
    ParseDeclarations();
    const Token& b = Cur();
    if (!Is(Tok::Begin)) Fail("'begin' expected but " + Describe(b) + " found");
    r->body = ParseCompound();
    Expect(Tok::Semicolon);
    // This has to wait until the body is parsed, because with-statements and exception handlers
    // reserve further slots on the way. slotFresh and slotInit run parallel to slotTypes.
    for (TypeP t : r->slotTypes) {
      // Records and fixed arrays are marked fresh and get an empty placeholder in place of a
      // default value; their sizes are added up in freshBytes.
      const bool fresh = t->kind == TK::Record || t->kind == TK::Array;
      r->slotFresh.push_back(fresh);
      r->slotInit.push_back(fresh ? Value() : MakeDefault(t));
      if (fresh) r->freshBytes += StaticBytes(t);
    }
    ctx.pop_back();
    scopes.pop_back();
  }

  // ---- statements ----

  // A compound statement; one holding a single statement is that statement.
  Stmt* ParseCompound() {
    const Token& at = Expect(Tok::Begin);
    Block* b = Make<Block>(at);
    ParseStatementList(b, Tok::EndKw);
    Expect(Tok::EndKw);
    if (b->body.size() == 1) return b->body[0];
    return b;
  }

  void ParseStatementList(Block* b, Tok end1, Tok end2 = Tok::EndKw) {
    for (;;) {
      // The closing word is not consumed. The caller does that, and ParseTry tells from it which
      // kind of statement it has.
      if (Is(end1) || Is(end2)) return;
      // An empty statement is null and leaves no node, so extra semicolons cost nothing when the
      // script runs.
      if (Stmt* s = ParseStatement()) b->body.push_back(s);
      // Semicolons separate statements; the last one may go without, and then a closing word has
      // to follow.
      if (!Accept(Tok::Semicolon)) {
        if (!Is(end1) && !Is(end2)) Fail("';' expected but " + Describe(Cur()) + " found");
        return;
      }
    }
  }

  // Parses one statement by its first token. Null means an empty statement, which is no error: the
  // token that closed it stays current for the caller. Fields that take a statement, such as a
  // loop's body, can therefore be null.
  Stmt* ParseStatement() {
    Nest nest(*this);
    const Token& at = Cur();
    switch (at.kind) {
      case Tok::Semicolon:
      case Tok::EndKw:
      case Tok::Until:
      case Tok::Except:
      case Tok::Finally:
      case Tok::Else: return nullptr;
      case Tok::Begin: return ParseCompound();
      case Tok::If: {
        Next();
        auto* s = Make<If>(at);
        s->cond = Coerce(ParseExpr(), tBool, at);
        Expect(Tok::Then);
        // A following else is taken by the innermost if, since that call sees it first. In if a
        // then if b then x else y, the else belongs to b.
        s->then = ParseStatement();
        if (Accept(Tok::Else)) s->otherwise = ParseStatement();
        return s;
      }
      case Tok::While: {
        Next();
        auto* s = Make<While>(at);
        s->cond = Coerce(ParseExpr(), tBool, at);
        Expect(Tok::Do);
        // Raised around the body alone, so Break and Continue are accepted there and refused once
        // the loop is done.
        ++ctx.back().loops;
        s->body = ParseStatement();
        --ctx.back().loops;
        return s;
      }
      case Tok::Repeat: {
        Next();
        auto* s = Make<Repeat>(at);
        auto* body = Make<Block>(at);
        ++ctx.back().loops;
        ParseStatementList(body, Tok::Until);
        --ctx.back().loops;
        const Token& u = Expect(Tok::Until);
        s->body = body;
        s->cond = Coerce(ParseExpr(), tBool, u);
        return s;
      }
      case Tok::For: return ParseFor();
      case Tok::Case: return ParseCase();
      case Tok::Try: return ParseTry();
      case Tok::Raise: {
        Next();
        auto* s = Make<RaiseStmt>(at);
        // A bare raise is recognised by what follows it. It passes the current exception on and
        // therefore makes sense only inside an except part.
        if (!Is(Tok::Semicolon) && !Is(Tok::EndKw) && !Is(Tok::Else) && !Is(Tok::Until)) {
          const Token& e = Cur();
          s->e = ParseExpr();
          if (s->e->type->kind != TK::Class) Fail("Object type required", e);
        } else if (!inHandler) {
          Fail("Re-raising an exception only allowed in exception handler", at);
        }
        return s;
      }
      case Tok::With: return ParseWith();
      case Tok::Ident: return ParseSimpleStatement();
      default: Fail("Statement expected but " + Describe(at) + " found");
    }
  }

  // Number of except parts around the current statement. It is a count and not a flag, so that
  // leaving an inner handler does not end the outer one.
  int inHandler = 0;

  Stmt* ParseFor() {
    const Token& at = Next();
    const Token& vt = ExpectIdent();
    Symbol s = Lookup(vt);
    // The loop variable has to be a plain declared variable. Lookup does not consider the members
    // of a with-statement, so a field cannot be picked up by accident.
    if (s.kind != Symbol::Var) Fail("Variable required", vt);
    if (!IsOrdinal(s.type)) Fail("Ordinal type required", vt);
    auto* f = Make<For>(at);
    f->var = VarNode(vt, s);
    Expect(Tok::Assign);
    // Both limits are converted to the type of the loop variable, so a loop over an enumeration
    // refuses integer limits.
    f->from = Coerce(ParseExpr(), s.type, Cur());
    if (Accept(Tok::Downto)) f->down = true;
    else Expect(Tok::To);
    f->to = Coerce(ParseExpr(), s.type, Cur());
    Expect(Tok::Do);
    ++ctx.back().loops;
    f->body = ParseStatement();
    --ctx.back().loops;
    return f;
  }

  // The number behind a constant case label. Characters are stored as strings, so their byte is
  // used, unsigned; other ordinals have their number ready.
  int64_t OrdinalConst(Expr* e, const Token& at) {
    Value v = ConstValue(e, at);
    return e->type->kind == TK::Char ? (v.s.empty() ? 0 : static_cast<unsigned char>(v.s[0])) : v.i;
  }

  Stmt* ParseCase() {
    const Token& at = Next();
    auto* c = Make<Case>(at);
    c->selector = ParseExpr();
    if (!IsOrdinal(c->selector->type)) Fail("Ordinal type required", at);
    Expect(Tok::Of);
    while (!Is(Tok::Else) && !Is(Tok::EndKw)) {
      Case::Branch b;
      do {
        const Token& lt = Cur();
        Expr* lo = Coerce(ParseExpr(c->selector->type), c->selector->type, lt);
        // A single label is stored as a range from a to a, so single values and real ranges are
        // tested in one way.
        int64_t a = OrdinalConst(lo, lt), z = a;
        if (Accept(Tok::DotDot)) z = OrdinalConst(Coerce(ParseExpr(), c->selector->type, lt), lt);
        // Two ranges overlap when each starts no later than the other ends: 5..9 meets an earlier
        // 3..7 because 5 <= 7 and 9 >= 3. The test runs against the branches already completed.
        for (const auto& other : c->branches)
          for (const auto& [x, y] : other.ranges)
            if (a <= y && z >= x) Fail("Duplicate case label", lt);
        b.ranges.emplace_back(a, z);
      } while (Accept(Tok::Comma));
      Expect(Tok::Colon);
      b.body = ParseStatement();
      c->branches.push_back(std::move(b));
      if (!Accept(Tok::Semicolon)) break;
    }
    // The else part runs up to end and may hold several statements without a begin of its own.
    if (Accept(Tok::Else)) {
      auto* other = Make<Block>(Cur());
      ParseStatementList(other, Tok::EndKw);
      c->otherwise = other;
    }
    Expect(Tok::EndKw);
    return c;
  }

  // Reads the protected statements first and learns from the word that ends them whether a finally
  // or an except follows. One try has one of the two; both together need nested statements.
  Stmt* ParseTry() {
    const Token& at = Next();
    auto* body = Make<Block>(at);
    ParseStatementList(body, Tok::Except, Tok::Finally);
    if (Accept(Tok::Finally)) {
      auto* t = Make<TryFinally>(at);
      t->body = body;
      auto* fin = Make<Block>(Cur());
      ParseStatementList(fin, Tok::EndKw);
      Expect(Tok::EndKw);
      t->finally = fin;
      return t;
    }
    Expect(Tok::Except);
    auto* t = Make<TryExcept>(at);
    t->body = body;
    // Covers the handlers and the else part, so that a bare raise is allowed in them.
    ++inHandler;
    // The word on is an ordinary identifier to the lexer. As the first word after except it starts
    // a list of handlers; otherwise the whole part is a single handler for everything, kept in
    // otherwise.
    if (Is(Tok::Ident) && Cur().upper == "ON") {
      t->hasOn = true;
      while (Is(Tok::Ident) && Cur().upper == "ON") {
        Next();
        TryExcept::Handler h{nullptr, nullptr, nullptr};
        const Token* name = nullptr;
        // The class may be preceded by a variable, as in on E: Exception do. The colon after the
        // word tells the two forms apart before anything is consumed.
        if (Peek().kind == Tok::Colon) {
          name = &ExpectIdent();
          Next();
        }
        const Token& ct = Cur();
        TypeP ctype = ParseTypeName();
        if (ctype->kind != TK::Class) Fail("Object type required", ct);
        h.cls = ctype->cls;
        Expect(Tok::Do);
        // The variable is visible in this handler alone, and the next handler may use the same
        // name. Its slot belongs to the routine and outlives the scope.
        scopes.emplace_back();
        if (name) {
          Symbol s = NewVar(ctype);
          Declare(*name, name->upper, s);
          h.var = VarNode(*name, s);
        }
        h.body = ParseStatement();
        scopes.pop_back();
        t->handlers.push_back(h);
        if (!Accept(Tok::Semicolon)) break;
      }
      if (Accept(Tok::Else)) {
        auto* other = Make<Block>(Cur());
        ParseStatementList(other, Tok::EndKw);
        t->otherwise = other;
      }
    } else {
      auto* other = Make<Block>(Cur());
      ParseStatementList(other, Tok::EndKw);
      t->otherwise = other;
    }
    --inHandler;
    Expect(Tok::EndKw);
    return t;
  }

  // Turns with a, b do S into a block that first binds each expression to a hidden variable and
  // then runs S. The expressions are thus evaluated once, and names in S that match a member are
  // read through those variables.
  Stmt* ParseWith() {
    const Token& at = Next();
    auto* b = Make<Block>(at);
    size_t pushed = 0;
    do {
      const Token& et = Cur();
      Expr* e = ParseExpr();
      const TypeP t = e->type;
      if (t->kind != TK::Record && t->kind != TK::Class) Fail("Record or object type required", et);
      auto* bind = Make<BindRef>(et);
      bind->e = e;
      // A record is bound by reference, so that changes made in the body reach the original; this
      // is why it must be something assignable. An object variable is a reference already.
      bind->byRef = t->kind == TK::Record;
      if (bind->byRef && !e->Assignable()) Fail("Variable required", et);
      // For a record the slot itself is a Variant, since it holds a reference. With the record
      // type, the routine would set it up as a record of its own.
      Symbol s = NewVar(bind->byRef ? tVariant : t);
      bind->target = VarNode(et, s);
      // Done after the target node is built: the binding has to write the slot itself, while the
      // uses in the body have to go through the reference and see the record's type.
      s.byRef = bind->byRef;
      s.type = t;
      b->body.push_back(bind);
      Scope scope;
      scope.withType = t;
      scope.withVar = s;
      // Pushed before the next expression is read, so in with a, b do the b may already be a
      // member of a, and members of b hide those of a.
      scopes.push_back(std::move(scope));
      ++pushed;
    } while (Accept(Tok::Comma));
    Expect(Tok::Do);
    if (Stmt* s = ParseStatement()) b->body.push_back(s);
    for (size_t i = 0; i < pushed; ++i) scopes.pop_back();
    return b;
  }

  // Handles statements that begin with a name: a built-in procedure, an assignment or a call. The
  // name is looked up first without being consumed, because the first two cases take a different
  // path from ordinary expressions.
  Stmt* ParseSimpleStatement() {
    const Token& at = Cur();
    Symbol s;
    Expr* withBase = nullptr;
    FindWithOrName(at.upper, s, withBase);
    if (!withBase && s.kind == Symbol::Builtin) {
      if (Stmt* st = ParseBuiltinStatement(s.builtin)) return st;
    }
    // Assigning the function's own name sets its result.
    if (!withBase && s.kind == Symbol::Routine && Peek().kind == Tok::Assign) {
      // Searches from the innermost routine outwards, leaving out entry 0, which has none. A
      // nested routine can thus set the result of the function around it, and the symbol's depth
      // lets VarNode count the hops.
      for (size_t i = ctx.size(); i-- > 1;)
        if (ctx[i].routine == s.routine && s.routine->resultSlot >= 0) {
          Next();
          Symbol r;
          r.kind = Symbol::Var;
          r.type = s.routine->sig.result;
          r.depth = s.routine->depth;
          r.idx = s.routine->resultSlot;
          return ParseAssignment(at, VarNode(at, r));
        }
    }
    Expr* d = ParseDesignator(nullptr);
    if (Is(Tok::Assign)) return ParseAssignment(at, d);
    // Of all expressions, calls and Free alone may stand as a statement. A property read is also a
    // CallHost but has no effect worth a statement, so it is refused.
    if (dynamic_cast<CallScript*>(d) || dynamic_cast<FreeExpr*>(d) ||
        (dynamic_cast<CallHost*>(d) && static_cast<CallHost*>(d)->kind != CallKind::GetProperty))
      return Make<ExprStmt>(at, d);
    Fail("Statement expected, but expression of type '" + TypeName(d->type) + "' found", at);
  }

  Stmt* ParseAssignment(const Token& at, Expr* target) {
    Expect(Tok::Assign);
    const Token& op = Cur();
    // The left side was parsed as a read, with its object and indices in place. It is turned into
    // a write by changing the kind and adding the new value as the last argument; byRef must grow
    // along with args.
    if (auto* call = dynamic_cast<CallHost*>(target); call && call->kind == CallKind::GetProperty) {
      if (!call->prop->write) Fail("Cannot assign to a read-only property", at);
      call->kind = CallKind::SetProperty;
      call->args.push_back(Coerce(ParseExpr(call->prop->type), call->prop->type, op));
      call->byRef.push_back(false);
      call->type = tVoid;
      return Make<ExprStmt>(at, call);
    }
    // A character of a string has no storage of its own. The assignment therefore goes to the
    // string, which must be assignable, together with the index and the new character.
    if (auto* si = dynamic_cast<StrIndexExpr*>(target)) {
      if (!si->base->Assignable()) Fail("Left side cannot be assigned to", at);
      auto* s = Make<AssignChar>(at);
      s->target = si->base;
      s->index = si->index;
      s->value = Coerce(ParseExpr(tChar), tChar, op);
      return s;
    }
    if (!target->Assignable()) Fail("Left side cannot be assigned to", at);
    const TypeP t = target->type;
    Expr* value = Coerce(ParseExpr(t), t, op);
    switch (t->kind) {
      case TK::Integer:
      case TK::Enum:
      case TK::Boolean:
        // Ordinal variables that are local or global get a node made for that place, with the slot
        // number inside. Other targets, such as fields, elements and outer variables, use the
        // general AssignInt.
        if (auto* v = dynamic_cast<VarExpr*>(target)) {
          if (v->where == Where::Local) return Make<AssignIntVar<Where::Local>>(at, value, v->idx, t);
          if (v->where == Where::Global) return Make<AssignIntVar<Where::Global>>(at, value, v->idx, t);
        }
        return Make<AssignInt>(at, target, value);
      case TK::Float: return Make<AssignFloat>(at, target, value);
      case TK::Char: return Make<AssignStr>(at, target, value);
      case TK::String: {
        auto* c = dynamic_cast<Concat*>(value);
        auto* tv = dynamic_cast<VarExpr*>(target);
        auto* first = c ? dynamic_cast<VarExpr*>(c->parts[0]) : nullptr;
        // Recognises s := s + x + y, where the joined string starts with the variable being
        // assigned. Only x and y are kept and appended to it, which spares building the whole
        // string again. Place, slot and hops must all agree for it to be the same variable.
        if (tv && first && first->where == tv->where && first->idx == tv->idx && first->hops == tv->hops) {
          auto* s = Make<AppendStr>(at);
          s->target = target;
          s->parts.assign(c->parts.begin() + 1, c->parts.end());
          return s;
        }
        return Make<AssignStr>(at, target, value);
      }
      default: {
        auto* s = Make<Assign>(at, target, value);
        // Records and fixed arrays are values in Pascal, so they are marked to be copied; without
        // that, a change to one variable would show in the other.
        s->clone = t->kind == TK::Record || t->kind == TK::Array;
        return s;
      }
    }
  }

  // A statement form of a built-in; nullptr when it is a function.
  Stmt* ParseBuiltinStatement(Builtin b) {
    const Token& at = Cur();
    switch (b) {
      case Builtin::Inc:
      case Builtin::Dec: {
        Next();
        Expect(Tok::LParen);
        auto* s = Make<IncDec>(at);
        s->dec = b == Builtin::Dec;
        const Token& vt = Cur();
        s->target = ParseDesignator(nullptr);
        if (!s->target->Assignable()) Fail("Variable required", vt);
        // Inc and Dec work on integers, characters and enumerations. Boolean is ordinal too, but
        // is ruled out here.
        if (!IsOrdinal(s->target->type) || s->target->type->kind == TK::Boolean) Fail("Ordinal type required", vt);
        // A null delta stands for the form with one argument.
        s->delta = nullptr;
        if (Accept(Tok::Comma)) s->delta = Coerce(ParseExpr(), tInt64, Cur());
        Expect(Tok::RParen);
        return s;
      }
      case Builtin::SetLength: {
        Next();
        Expect(Tok::LParen);
        auto* s = Make<SetLengthStmt>(at);
        const Token& vt = Cur();
        s->target = ParseDesignator(nullptr);
        if (!s->target->Assignable()) Fail("Variable required", vt);
        if (s->target->type->kind == TK::DynArray) s->elem = s->target->type->elem;
        else if (s->target->type->kind != TK::String) Fail("Incompatible types", vt);
        Expect(Tok::Comma);
        s->length = Coerce(ParseExpr(), tInt64, Cur());
        Expect(Tok::RParen);
        return s;
      }
      case Builtin::Include:
      case Builtin::Exclude: {
        Next();
        Expect(Tok::LParen);
        auto* s = Make<IncludeStmt>(at);
        s->exclude = b == Builtin::Exclude;
        const Token& vt = Cur();
        s->target = ParseDesignator(nullptr);
        if (!s->target->Assignable() || s->target->type->kind != TK::Set) Fail("Set variable required", vt);
        Expect(Tok::Comma);
        s->item = ParseExpr();
        if (s->target->type->elem) s->item = Coerce(s->item, s->target->type->elem, vt);
        Expect(Tok::RParen);
        return s;
      }
      // Exit alone is a jump. Exit(value) becomes a block that first assigns the result and then
      // jumps, and is refused where the innermost routine has no result.
      case Builtin::Exit: {
        Next();
        auto* j = Make<Jump>(at, Flow::Exit);
        if (!Accept(Tok::LParen)) return j;
        Routine* r = ctx.back().routine;
        if (!r || r->resultSlot < 0) Fail("Procedure cannot have a result", at);
        Symbol res;
        res.kind = Symbol::Var;
        res.type = r->sig.result;
        res.depth = r->depth;
        res.idx = r->resultSlot;
        Stmt* assign = ParseAssignmentValue(at, VarNode(at, res));
        Expect(Tok::RParen);
        auto* blk = Make<Block>(at);
        blk->body = {assign, j};
        return blk;
      }
      case Builtin::Randomize:
        Next();
        return Make<RandomizeStmt>(at);
      case Builtin::Break:
      case Builtin::Continue: {
        Next();
        // Counts the loops of the innermost routine only, since a jump cannot leave the routine it
        // is in.
        if (ctx.back().loops == 0) Fail("BREAK or CONTINUE outside of loop", at);
        return Make<Jump>(at, b == Builtin::Break ? Flow::Break : Flow::Continue);
      }
      case Builtin::Write:
      case Builtin::WriteLn: {
        Next();
        auto* w = Make<WriteStmt>(at);
        w->newline = b == Builtin::WriteLn;
        if (Accept(Tok::LParen)) {
          if (!Is(Tok::RParen)) {
            do {
              WriteStmt::Item it;
              const Token& et = Cur();
              it.e = ParseExpr();
              const TK k = it.e->type->kind;
              if (k == TK::Record || k == TK::Array || k == TK::DynArray || k == TK::Set || k == TK::Class ||
                  k == TK::Void || k == TK::Proc)
                Fail("Illegal type in Write/Writeln statement", et);
              // The Pascal format x:8:2 gives a width and the decimals. Both may be expressions,
              // and the second is possible only after the first.
              if (Accept(Tok::Colon)) {
                it.width = Coerce(ParseExpr(), tInt64, Cur());
                if (Accept(Tok::Colon)) it.decimals = Coerce(ParseExpr(), tInt64, Cur());
              }
              w->items.push_back(it);
            } while (Accept(Tok::Comma));
          }
          Expect(Tok::RParen);
        }
        return w;
      }
      default: return nullptr;
    }
  }

  // Exit(value): the value assigned like an assignment's right side.
  Stmt* ParseAssignmentValue(const Token& at, Expr* target) {
    // The target is the plain variable of a result, so the forms for properties, string characters
    // and appending do not arise here.
    const TypeP t = target->type;
    Expr* value = Coerce(ParseExpr(t), t, at);
    switch (t->kind) {
      case TK::Integer:
      case TK::Enum:
      case TK::Boolean: return Make<AssignInt>(at, target, value);
      case TK::Float: return Make<AssignFloat>(at, target, value);
      case TK::Char:
      case TK::String: return Make<AssignStr>(at, target, value);
      default: {
        auto* s = Make<Assign>(at, target, value);
        s->clone = t->kind == TK::Record || t->kind == TK::Array;
        return s;
      }
    }
  }

  // ---- expressions ----

  Expr* ParseExpr(TypeP hint = nullptr) {
    // The lowest level of precedence: comparisons, in and is, taken from left to right. The hint
    // is the type the context would like; it decides what brackets and bare routine names mean,
    // but converts nothing, so callers still apply Coerce.
    Nest nest(*this);
    Chain chain(*this);
    Expr* l = ParseSimple(hint);
    for (;;) {
      const Token& op = Cur();
      switch (op.kind) {
        case Tok::Equal:
        case Tok::NotEqual:
        case Tok::Less:
        case Tok::LessEqual:
        case Tok::Greater:
        case Tok::GreaterEqual: {
          Next();
          // The left type is the hint for the right side, so a procedure variable can be compared
          // with a routine's name without calling the routine.
          Expr* r = ParseSimple(l->type);
          l = chain.Link(Fold(Comparison(op, l, r)), op);
          break;
        }
        case Tok::In: {
          Next();
          Expr* r = ParseSimple(l->type->kind == TK::Variant ? nullptr : l->type);
          if (r->type->kind != TK::Set) Fail("Set type required", op);
          if (!IsOrdinal(l->type)) Fail("Ordinal type required", op);
          l = Make<InSet>(op, l, r);
          l->type = tBool;
          l = chain.Link(Fold(l), op);
          break;
        }
        case Tok::Is: {
          Next();
          const Token& ct = Cur();
          TypeP t = ParseTypeName();
          if (t->kind != TK::Class || l->type->kind != TK::Class) Fail("Object type required", ct);
          l = Make<IsExpr>(op, l, t->cls);
          l->type = tBool;
          break;
        }
        default: return l;
      }
    }
  }

  Expr* Comparison(const Token& op, Expr* l, Expr* r) {
    const TypeP a = l->type, b = r->type;
    Expr* e = nullptr;
    // Builds a comparison of ordinals with the operator as a template argument. A constant on the
    // right is stored as a number inside the node, except for characters, whose constants hold a
    // string and no number.
    auto ints = [&]() -> Expr* {
      if (auto* c = dynamic_cast<ConstExpr*>(r); c && !l->IsConst() && a->kind != TK::Char) {
        const int64_t v = c->v.i;
        switch (op.kind) {
          case Tok::Equal: return Make<IntCompareConst<Tok::Equal>>(op, l, v);
          case Tok::NotEqual: return Make<IntCompareConst<Tok::NotEqual>>(op, l, v);
          case Tok::Less: return Make<IntCompareConst<Tok::Less>>(op, l, v);
          case Tok::LessEqual: return Make<IntCompareConst<Tok::LessEqual>>(op, l, v);
          case Tok::Greater: return Make<IntCompareConst<Tok::Greater>>(op, l, v);
          default: return Make<IntCompareConst<Tok::GreaterEqual>>(op, l, v);
        }
      }
      switch (op.kind) {
        case Tok::Equal: return Make<IntCompare<Tok::Equal>>(op, l, r);
        case Tok::NotEqual: return Make<IntCompare<Tok::NotEqual>>(op, l, r);
        case Tok::Less: return Make<IntCompare<Tok::Less>>(op, l, r);
        case Tok::LessEqual: return Make<IntCompare<Tok::LessEqual>>(op, l, r);
        case Tok::Greater: return Make<IntCompare<Tok::Greater>>(op, l, r);
        default: return Make<IntCompare<Tok::GreaterEqual>>(op, l, r);
      }
    };
    // The order of these tests matters. Variants come first because they mix with nearly
    // everything, and the pair of integers comes before the numeric test, which would compare them
    // as floats; a mixed pair like 1 < 1.5 does end there.
    if (a->kind == TK::Variant || b->kind == TK::Variant) {
      if (a->kind == TK::Class || b->kind == TK::Class || a->kind == TK::Record || b->kind == TK::Record)
        Incompatible(a, b, op);
      e = Make<Compare>(op, Compare::Variants, op.kind, l, r);
    } else if (a->kind == TK::Integer && b->kind == TK::Integer) {
      e = ints();
    } else if (IsNumeric(a) && IsNumeric(b)) {
      e = Make<Compare>(op, Compare::Floats, op.kind, l, r);
    } else if (a->kind == TK::Char && b->kind == TK::Char) {
      e = ints();
    } else if (IsStringLike(a) && IsStringLike(b)) {
      e = Make<Compare>(op, Compare::Strings, op.kind, l, r);
    } else if ((a->kind == TK::Boolean && b->kind == TK::Boolean) || (a->kind == TK::Enum && SameType(a, b))) {
      e = ints();
    } else if ((a->kind == TK::Class || a->kind == TK::Nil || a->kind == TK::Proc) &&
               (b->kind == TK::Class || b->kind == TK::Nil || b->kind == TK::Proc)) {
      // References are equal or not, but have no order.
      if (op.kind != Tok::Equal && op.kind != Tok::NotEqual) Fail("Operator not applicable to this operand type", op);
      e = Make<Compare>(op, Compare::Objects, op.kind, l, r);
    } else if (a->kind == TK::Set && b->kind == TK::Set) {
      if (op.kind == Tok::Less || op.kind == Tok::Greater) Fail("Operator not applicable to this operand type", op);
      e = Make<Compare>(op, Compare::Sets, op.kind, l, r);
    } else {
      Incompatible(a, b, op);
    }
    e->type = tBool;
    return e;
  }

  Expr* ParseSimple(TypeP hint) {
    const Token& first = Cur();
    Expr* l;
    // A sign applies to the whole first term and no further: -a * b + c is (-(a * b)) + c.
    if (Accept(Tok::Minus)) {
      Expr* e = ParseTerm(hint);
      l = Negate(first, e);
    } else {
      Accept(Tok::Plus);
      l = ParseTerm(hint);
    }
    Chain chain(*this);
    for (;;) {
      const Token& op = Cur();
      if (op.kind != Tok::Plus && op.kind != Tok::Minus && op.kind != Tok::Or && op.kind != Tok::Xor) return l;
      Next();
      // With a set on the left, its type is passed on, so that brackets on the right are read as a
      // set of the same type and not by what the context expects.
      Expr* r = ParseTerm(l->type->kind == TK::Set ? l->type : hint);
      l = chain.Link(Fold(Arith(op, l, r)), op);
    }
  }

  Expr* Negate(const Token& at, Expr* e) {
    Unary::Kind k;
    switch (e->type->kind) {
      case TK::Integer: k = Unary::IntNeg; break;
      case TK::Float: k = Unary::FloatNeg; break;
      case TK::Variant: k = Unary::VarNeg; break;
      default: Fail("Operator not applicable to this operand type", at);
    }
    auto* u = Make<Unary>(at, k, e);
    // A type narrower than 32 bits widens to Integer, because a Byte could not hold the negative
    // of its own values.
    u->type = e->type->kind == TK::Integer && e->type->bits < 32 ? tInteger : e->type;
    return Fold(u);
  }

  Expr* ParseTerm(TypeP hint) {
    Chain chain(*this);
    Expr* l = ParseFactor(hint);
    for (;;) {
      const Token& op = Cur();
      switch (op.kind) {
        case Tok::Star:
        case Tok::Slash:
        case Tok::Div:
        case Tok::Mod:
        case Tok::And:
        case Tok::Shl:
        case Tok::Shr: {
          Next();
          Expr* r = ParseFactor(l->type->kind == TK::Set ? l->type : hint);
          l = chain.Link(Fold(Arith(op, l, r)), op);
          break;
        }
        // The checked cast has the precedence of a multiplication, so a + b as T casts b alone. It
        // uses the same Convert node as an implicit conversion.
        case Tok::As: {
          Next();
          const Token& ct = Cur();
          TypeP t = ParseTypeName();
          if (t->kind != TK::Class || (l->type->kind != TK::Class && l->type->kind != TK::Variant))
            Fail("Object type required", ct);
          l = Convert_(l, t);
          break;
        }
        default: return l;
      }
    }
  }

  Expr* Arith(const Token& op, Expr* l, Expr* r) {
    const TypeP a = l->type, b = r->type;
    const Tok k = op.kind;
    // With a Variant on either side the operation is chosen when the script runs. Only operand
    // types that can have no operator at all are refused now.
    if (a->kind == TK::Variant || b->kind == TK::Variant) {
      auto check = [&](TypeP t) {
        if (t->kind == TK::Record || t->kind == TK::Array || t->kind == TK::Class || t->kind == TK::Set ||
            t->kind == TK::Void)
          Fail("Operator not applicable to this operand type", op);
      };
      check(a);
      check(b);
      Expr* e = Make<VariantBinary>(op, k, l, r);
      e->type = tVariant;
      return e;
    }
    if (k == Tok::Plus && IsStringLike(a) && IsStringLike(b)) {
      // A chain of string additions becomes one flat node: a + b + c adds c to the node of a + b
      // and ends with three parts. This keeps long chains from growing deep and lets
      // ParseAssignment spot an append.
      auto* c = dynamic_cast<Concat*>(l);
      if (!c) {
        c = Make<Concat>(op);
        c->line = l->line;
        c->col = l->col;
        c->parts.push_back(l);
        c->type = tString;
      }
      c->parts.push_back(r);
      return c;
    }
    if (a->kind == TK::Set && b->kind == TK::Set && (k == Tok::Plus || k == Tok::Minus || k == Tok::Star)) {
      Expr* e = Make<SetBinary>(op, k, l, r);
      // An empty [] knows no element type, so the type of the other operand is used.
      e->type = a->elem ? a : b;
      return e;
    }
    if ((k == Tok::And || k == Tok::Or || k == Tok::Xor) && a->kind == TK::Boolean && b->kind == TK::Boolean) {
      Expr* e = Make<BoolBinary>(op, k, l, r);
      e->type = tBool;
      return e;
    }
    // The '/' operator is left out because its result is a Float even for integers: 7 / 2 goes on
    // to the numeric case below and gives 3.5.
    if (a->kind == TK::Integer && b->kind == TK::Integer && k != Tok::Slash) {
      Expr* e = nullptr;
      // A constant right operand is stored inside the node. Two constants are left to the general
      // nodes, as the caller folds the result at once.
      if (auto* c = dynamic_cast<ConstExpr*>(r); c && !l->IsConst()) {
        const int64_t v = c->v.i;
        // Division by 0 has no result, and the lowest Int64 divided by -1 does not fit, so these
        // two divisors stay with the general IntBinary node.
        if (k == Tok::Plus) e = Make<IntOpConst<Tok::Plus>>(op, l, v);
        else if (k == Tok::Minus) e = Make<IntOpConst<Tok::Minus>>(op, l, v);
        else if (k == Tok::Star) e = Make<IntOpConst<Tok::Star>>(op, l, v);
        else if (k == Tok::Div && v != 0 && v != -1) e = Make<IntOpConst<Tok::Div>>(op, l, v);
        else if (k == Tok::Mod && v != 0 && v != -1) e = Make<IntOpConst<Tok::Mod>>(op, l, v);
      }
      if (e) {
        e->type = IntResult(a, b);
        return e;
      }
      if (k == Tok::Plus) e = Make<IntOp<Tok::Plus>>(op, k, l, r);
      else if (k == Tok::Minus) e = Make<IntOp<Tok::Minus>>(op, k, l, r);
      else if (k == Tok::Star) e = Make<IntOp<Tok::Star>>(op, k, l, r);
      else e = Make<IntBinary>(op, k, l, r);
      e->type = IntResult(a, b);
      return e;
    }
    if (IsNumeric(a) && IsNumeric(b) && (k == Tok::Plus || k == Tok::Minus || k == Tok::Star || k == Tok::Slash)) {
      Expr* e = Make<FloatBinary>(op, k, Coerce(l, tFloat, op), Coerce(r, tFloat, op));
      e->type = tFloat;
      return e;
    }
    if (k == Tok::Plus || k == Tok::Minus || k == Tok::Star || k == Tok::Slash) {
      if (IsNumeric(a) || IsStringLike(a)) Incompatible(a, b, op);
    }
    Fail("Operator not applicable to this operand type", op);
  }

  Expr* ParseFactor(TypeP hint) {
    Nest nest(*this);
    const Token& at = Cur();
    switch (at.kind) {
      case Tok::Int:
        Next();
        // A literal is an Integer if it fits in 32 bits and an Int64 otherwise: 2147483647 is the
        // last Integer and 2147483648 the first Int64. A minus sign is not part of the literal.
        return Const(at, Value(at.ival), at.ival >= INT32_MIN && at.ival <= INT32_MAX ? tInteger : tInt64);
      case Tok::Float: Next(); return Const(at, Value(at.fval), tFloat);
      // A literal of one byte is a Char and turns into a String where one is required; the empty
      // literal is a String.
      case Tok::Str: Next(); return Const(at, Value(at.text), at.text.size() == 1 ? tChar : tString);
      case Tok::Nil: Next(); return Const(at, Value::Object(nullptr), tNil);
      case Tok::LParen: {
        Next();
        Expr* e = ParseExpr(hint);
        Expect(Tok::RParen);
        // Indexing and member access may follow the parentheses, which is what makes (x as T).Name
        // possible.
        return ParsePostfix(e);
      }
      case Tok::Not: {
        Next();
        // Reads a single factor, so not binds tighter than and: not a and b means (not a) and b,
        // and a comparison needs parentheses.
        Expr* e = ParseFactor(hint);
        Unary::Kind k;
        if (e->type->kind == TK::Boolean) k = Unary::BoolNot;
        else if (e->type->kind == TK::Integer) k = Unary::IntNot;
        else if (e->type->kind == TK::Variant) k = Unary::VarNot;
        else Fail("Operator not applicable to this operand type", at);
        auto* u = Make<Unary>(at, k, e);
        u->type = e->type;
        return Fold(u);
      }
      case Tok::Minus: {
        // A sign after an operator, as in a * -b, is met here; the sign that opens an expression
        // was taken by ParseSimple.
        Next();
        return Negate(at, ParseFactor(hint));
      }
      case Tok::At: {
        Next();
        const Token& n = ExpectIdent();
        Symbol s = Lookup(n);
        if (s.kind != Symbol::Routine) Fail("Procedure or function expected", n);
        return RoutineValue(n, s.routine);
      }
      case Tok::LBracket: return ParseSetOrArray(hint);
      case Tok::Ident: return ParseDesignator(hint);
      default: Fail("Expression expected but " + Describe(at) + " found");
    }
  }

  Expr* RoutineValue(const Token& at, Routine* r) {
    // A nested routine needs the frame of the routine around it, which may be gone when the value
    // is called, so only top-level routines can become values.
    if (r->depth > 1) Fail("Local procedure/function '" + r->name + "' assigned to procedure variable", at);
    auto* v = Make<ProcValue>(at, r);
    TypeP t = NewType(TK::Proc);
    Mut(t)->sig = std::make_shared<Signature>(r->sig);
    v->type = t;
    return v;
  }

  // Brackets mean a set or an array, and nothing inside them tells which. The hint decides: an
  // array type wanted by the context gives an array constructor, anything else a set.
  Expr* ParseSetOrArray(TypeP hint) {
    const Token& at = Next();
    if (hint && (hint->kind == TK::ArrayOfConst || hint->kind == TK::OpenArray || hint->kind == TK::DynArray)) {
      auto* a = Make<ArrayCtor>(at);
      TypeP elem = hint->kind == TK::ArrayOfConst ? tVariant : hint->elem;
      if (!Is(Tok::RBracket)) {
        do {
          const Token& et = Cur();
          Expr* e = ParseExpr(elem);
          if (e->type->kind == TK::Record || e->type->kind == TK::Array) Fail("Illegal type in array constructor", et);
          a->items.push_back(Coerce(e, elem, et));
        } while (Accept(Tok::Comma));
      }
      Expect(Tok::RBracket);
      a->type = hint;
      return a;
    }
    auto* s = Make<SetCtor>(at);
    // The element type comes from the expected set or, failing that, from the first element.
    TypeP base = hint && hint->kind == TK::Set ? hint->elem : nullptr;
    if (!Is(Tok::RBracket)) {
      do {
        const Token& et = Cur();
        Expr* from = ParseExpr(base);
        if (!IsOrdinal(from->type)) Fail("Ordinal type required", et);
        if (!base) base = from->type;
        Expr* to = nullptr;
        if (Accept(Tok::DotDot)) to = ParseExpr(base);
        // A null second part marks a single element in place of a range.
        s->ranges.emplace_back(from, to);
      } while (Accept(Tok::Comma));
    }
    Expect(Tok::RBracket);
    if (hint && hint->kind == TK::Set) {
      s->type = hint;
    } else {
      TypeP t = NewType(TK::Set);
      // For [] with no hint the element type stays null, which Coerce and Arith take to mean that
      // it fits any set.
      Mut(t)->elem = base;
      s->type = t;
    }
    return Fold(s);
  }

  // Searches like Find but lets the members of open with-statements take part at their place in
  // the nesting, so a member hides names declared outside the statement. A member sets withBase to
  // the hidden variable; anything else fills out. If nothing is found, both stay as they were, and
  // ParseDesignator reports the name.
  void FindWithOrName(const std::string& upper, Symbol& out, Expr*& withBase) {
    for (size_t i = scopes.size(); i-- > 0;) {
      Scope& sc = scopes[i];
      if (sc.withType) {
        if (HasMember(sc.withType, upper)) {
          withBase = VarNode(Cur(), sc.withVar);
          return;
        }
        continue;
      }
      auto it = sc.names.find(upper);
      if (it != sc.names.end()) {
        out = it->second;
        return;
      }
    }
    Find(upper, out);
  }

  bool HasMember(TypeP t, const std::string& upper) {
    if (t->kind == TK::Record) {
      for (auto& f : t->fields)
        if (f.first == upper) return true;
      return false;
    }
    // Free and ClassName exist on every class without being declared. Member handles the same two
    // names and must agree with this test.
    if (upper == "FREE" || upper == "CLASSNAME") return true;
    return FindMethod(t->cls, upper) || FindProp(t->cls, upper);
  }

  // Walks from the class to its ancestors, so the nearest declaration of a name wins. Each class
  // is resolved before its table is read.
  HostFunc* FindMethod(ClassRT* c, const std::string& upper) {
    for (; c; c = c->parent) {
      env.Resolve(c);
      auto it = c->methods.find(upper);
      if (it != c->methods.end()) return it->second.get();
    }
    return nullptr;
  }

  HostProp* FindProp(ClassRT* c, const std::string& upper) {
    for (; c; c = c->parent) {
      env.Resolve(c);
      auto it = c->props.find(upper);
      if (it != c->props.end()) return it->second.get();
    }
    return nullptr;
  }

  HostProp* FindDefaultProp(ClassRT* c) {
    for (; c; c = c->parent) {
      env.Resolve(c);
      if (c->defaultProp) return c->defaultProp;
    }
    return nullptr;
  }

  // Parses an expression that begins with a name and what follows it. The kind of symbol decides
  // whether the name is a variable, a constant, a cast, a constructor call or a routine call;
  // indexes and members are then added by ParsePostfix.
  Expr* ParseDesignator(TypeP hint) {
    const Token& at = ExpectIdent();
    Symbol s;
    Expr* withBase = nullptr;
    FindWithOrName(at.upper, s, withBase);
    if (withBase) return ParsePostfix(Member(withBase, at));
    Expr* e = nullptr;
    switch (s.kind) {
      case Symbol::None: Fail("Undeclared identifier: '" + at.text + "'", at);
      case Symbol::Var: e = VarNode(at, s); break;
      case Symbol::Const: e = Const(at, s.value, s.type); break;
      case Symbol::Type: {
        if (Accept(Tok::LParen)) {
          Expr* v = ParseExpr();
          Expect(Tok::RParen);
          e = Cast(at, v, s.type);
        } else if (s.type->kind == TK::Class && Is(Tok::Dot)) {
          Next();
          const Token& m = Cur();
          Next();
          // T.Name on a class type is limited to constructors, since no object exists yet on which
          // another method could be called.
          HostFunc* fn = FindMethod(s.type->cls, m.upper);
          if (!fn || fn->kind != CallKind::Constructor) Fail("Undeclared identifier: '" + m.text + "'", m);
          CheckConstructible(m, s.type->cls, fn);
          auto* call = Make<CallHost>(at);
          call->fn = fn;
          call->kind = CallKind::Constructor;
          call->type = s.type;
          ParseArgs(m, fn->sig, call->args, &call->byRef);
          e = call;
        } else {
          Fail("Expression expected but type '" + TypeName(s.type) + "' found", at);
        }
        break;
      }
      case Symbol::Routine: {
        Routine* r = s.routine;
        // Where a procedure type is expected, a bare routine name means the routine itself; with
        // parentheses after it, it is a call.
        if (hint && hint->kind == TK::Proc && !Is(Tok::LParen)) return RoutineValue(at, r);
        auto* call = Make<CallScript>(at);
        call->routine = r;
        call->type = r->sig.result ? r->sig.result : tVoid;
        // How many frames to walk to reach the routine that declares the callee, at depth r->depth
        // - 1. A routine at depth 2 calling its sibling gives 2 - 1 = 1, calling its own nested
        // routine at depth 3 gives 2 - 2 = 0. Top-level routines need no outer frame and get -1.
        call->hops = r->depth > 1 ? Depth() - (r->depth - 1) : -1;
        ParseArgs(at, r->sig, call->args, nullptr);
        e = call;
        break;
      }
      case Symbol::Host: {
        auto* call = Make<CallHost>(at);
        call->fn = s.host;
        call->type = s.host->sig.result ? s.host->sig.result : tVoid;
        ParseArgs(at, s.host->sig, call->args, &call->byRef);
        e = call;
        break;
      }
      case Symbol::Builtin: e = ParseBuiltinFunction(at, s.builtin); break;
    }
    return ParsePostfix(e);
  }

  Expr* Cast(const Token& at, Expr* v, TypeP t) {
    const TypeP from = v->type;
    // A cast to the type the value already has leaves the node unchanged, so it also remains
    // assignable if it was.
    if (from == t) return v;
    if (IsOrdinal(t) && (IsOrdinal(from) || from->kind == TK::Variant)) {
      auto* i = Make<Intrinsic>(at, Intrinsic::IntCast);
      // A Variant is first read as an Int64, so the cast itself deals with ordinals only.
      i->args = {from->kind == TK::Variant ? Coerce(v, tInt64, at) : v};
      i->type = t;
      return Fold(i);
    }
    if (t->kind == TK::Class && (from->kind == TK::Class || from->kind == TK::Variant || from->kind == TK::Nil))
      return Convert_(v, t);
    if (t->kind == TK::Float && (IsNumeric(from) || from->kind == TK::Variant)) return Coerce(v, t, at);
    if (t->kind == TK::String && (IsStringLike(from) || from->kind == TK::Variant)) return Coerce(v, t, at);
    if (t->kind == TK::Variant && from->kind != TK::Record && from->kind != TK::Array) return Coerce(v, t, at);
    Fail("Invalid typecast", at);
  }

  Expr* ParsePostfix(Expr* e) {
    for (;;) {
      const Token& at = Cur();
      if (at.kind == Tok::LBracket) {
        Next();
        // Each index wraps the expression built so far, so a[1, 2] gives the same tree as a[1][2].
        do {
          const Token& it = Cur();
          const TypeP t = e->type;
          if (t->kind == TK::Class) {
            HostProp* prop = FindDefaultProp(t->cls);
            if (!prop) Fail("Class does not have a default property", at);
            // A default property takes all its indices itself, commas included. The break leaves
            // the loop over indices, so the closing bracket is expected next.
            e = PropertyAccess(at, e, prop);
            break;
          }
          Expr* index = ParseExpr();
          if (t->kind == TK::String || t->kind == TK::Char) {
            auto* si = Make<StrIndexExpr>(at);
            si->base = e;
            si->index = Coerce(index, tInt64, it);
            si->type = tChar;
            e = si;
          } else if (t->kind == TK::Array || t->kind == TK::DynArray || t->kind == TK::OpenArray ||
                     t->kind == TK::ArrayOfConst) {
            auto* ix = Make<IndexExpr>(at);
            ix->base = e;
            // By the rules of Pascal, open arrays count from 0 inside the routine, whatever the
            // lower bound of the array passed in.
            ix->zeroBased = t->kind == TK::OpenArray || t->kind == TK::ArrayOfConst;
            const TypeP elem = t->kind == TK::ArrayOfConst ? tVariant : t->elem;
            if (!IsOrdinal(index->type) && index->type->kind != TK::Variant) Fail("Ordinal type required", it);
            ix->index = index->type->kind == TK::Variant ? Coerce(index, tInt64, it) : index;
            ix->type = elem;
            e = ix;
          } else if (t->kind == TK::Variant) {
            auto* vi = Make<VarIndexExpr>(at);
            vi->base = e;
            vi->index = Coerce(index, tInt64, it);
            vi->type = tVariant;
            e = vi;
          } else {
            Fail("Array type required", at);
          }
        } while (Accept(Tok::Comma));
        Expect(Tok::RBracket);
      } else if (at.kind == Tok::Dot) {
        Next();
        const Token& m = Cur();
        // Any word may follow the dot, keywords included, because a member name cannot be mistaken
        // for one there. The lexer fills upper for words alone, so an empty one means a number,
        // string or symbol.
        if (m.upper.empty()) Fail("Identifier expected but " + Describe(m) + " found");
        Next();
        e = Member(e, m);
      } else {
        return e;
      }
    }
  }

  // e.Name, with the token after the dot (or the with-statement's name) consumed.
  Expr* Member(Expr* e, const Token& m) {
    const TypeP t = e->type;
    if (t->kind == TK::Record) {
      for (size_t i = 0; i < t->fields.size(); ++i)
        if (t->fields[i].first == m.upper) {
          auto* fe = Make<FieldExpr>(m);
          fe->base = e;
          // The node keeps the index of the field and not its name, so no search by name is left
          // for the run.
          fe->field = static_cast<int>(i);
          fe->type = t->fields[i].second;
          return fe;
        }
      Fail("Undeclared identifier: '" + m.text + "'", m);
    }
    if (t->kind != TK::Class) Fail("Record, object or class type required", m);
    // Both built-in names are tested before the members of the class, so a class member with one
    // of these names is not reached this way.
    if (m.upper == "FREE") {
      auto* fe = Make<FreeExpr>(m, e);
      fe->type = tVoid;
      return fe;
    }
    if (m.upper == "CLASSNAME") {
      if (Accept(Tok::LParen)) Expect(Tok::RParen);
      auto* i = Make<Intrinsic>(m, Intrinsic::ClassName);
      i->args = {e};
      i->type = tString;
      return i;
    }
    if (HostFunc* fn = FindMethod(t->cls, m.upper)) {
      if (fn->kind == CallKind::Constructor) CheckConstructible(m, t->cls, fn);
      auto* call = Make<CallHost>(m);
      call->fn = fn;
      // A constructor called through an object makes a new object and does not use the old one:
      // self is null, and if no result is declared the type is that of the expression.
      call->kind = fn->kind == CallKind::Constructor ? CallKind::Constructor : CallKind::Method;
      call->self = fn->kind == CallKind::Constructor ? nullptr : e;
      call->type = fn->sig.result ? fn->sig.result : (fn->kind == CallKind::Constructor ? t : tVoid);
      ParseArgs(m, fn->sig, call->args, &call->byRef);
      return call;
    }
    if (HostProp* prop = FindProp(t->cls, m.upper)) {
      if (!prop->index.empty()) {
        // The brackets belong to the property and are not optional. PropertyAccess reads what is
        // between them, and a further index after them applies to the value.
        Expect(Tok::LBracket);
        Expr* r = PropertyAccess(m, e, prop);
        Expect(Tok::RBracket);
        return r;
      }
      return PropertyAccess(m, e, prop);
    }
    Fail("Undeclared identifier: '" + m.text + "'", m);
  }

  // An inherited constructor makes an object of its own class: it builds only
  // classes that add no members of their own on the way.
  void CheckConstructible(const Token& at, ClassRT* cls, HostFunc* fn) {
    // Walks from the wanted class up to the one that owns the constructor. A class with its own
    // constructor passes at once, as the first step already ends the walk; otherwise a method or
    // property declared on the way makes it fail.
    for (ClassRT* c = cls; c && c->def != fn->owner; c = c->parent) {
      env.Resolve(c);
      if (!c->methods.empty() || !c->props.empty())
        Fail("Cannot create an instance of '" + TypeName(cls->type) + "': it has no constructor of its own", at);
    }
  }

  // A property read; its indices follow when the property has them.
  Expr* PropertyAccess(const Token& at, Expr* self, HostProp* prop) {
    auto* call = Make<CallHost>(at);
    call->prop = prop;
    // Starts out as a read in every case. If an assignment follows, ParseAssignment changes this
    // same node into a write.
    call->kind = CallKind::GetProperty;
    call->self = self;
    call->type = prop->type;
    for (size_t i = 0; i < prop->index.size(); ++i) {
      // The opening bracket is already consumed, so a comma is due only from the second index on.
      // The number of indices must match the declaration.
      if (i > 0) Expect(Tok::Comma);
      const Token& it = Cur();
      call->args.push_back(Coerce(ParseExpr(prop->index[i].type), prop->index[i].type, it));
      call->byRef.push_back(false);
    }
    return call;
  }

  // Reads the arguments of a call, checks them against the signature from left to right and fills
  // in defaults. Host calls pass byRef to record which arguments are references, one entry per
  // argument; script calls pass null, which also makes the rule for objects below stricter.
  void ParseArgs(const Token& at, const Signature& sig, std::vector<Expr*>& args, std::vector<bool>* byRef) {
    if (Accept(Tok::LParen)) {
      if (!Is(Tok::RParen)) {
        do {
          const Token& it = Cur();
          if (args.size() >= sig.params.size()) Fail("Too many actual parameters", it);
          const Param& prm = sig.params[args.size()];
          if (prm.mode == PMode::Var || prm.mode == PMode::Out) {
            Expr* e = ParseExpr(prm.type);
            if (!e->Assignable()) Fail("Variable required", it);
            // A reference can be written to, so no conversion is possible and the types must
            // match. A Variant parameter takes any variable, an open array takes arrays with the
            // same element type, and a host call also takes a variable of a descendant class.
            if (prm.type->kind != TK::Variant && !SameType(e->type, prm.type) &&
                !(prm.type->kind == TK::OpenArray && (e->type->kind == TK::DynArray || e->type->kind == TK::Array) &&
                  SameType(e->type->elem, prm.type->elem)) &&
                !(prm.type->kind == TK::Class && e->type->kind == TK::Class && e->type->cls->IsA(prm.type->cls) &&
                  byRef))
              Fail("Types of actual and formal var parameters must be identical", it);
            args.push_back(e);
            if (byRef) byRef->push_back(true);
          } else {
            args.push_back(Coerce(ParseExpr(prm.type), prm.type, it));
            if (byRef) byRef->push_back(false);
          }
        } while (Accept(Tok::Comma));
      }
      Expect(Tok::RParen);
    }
    // Runs without parentheses too, so a routine whose parameters all have defaults can be called
    // by its bare name.
    for (size_t i = args.size(); i < sig.params.size(); ++i) {
      const Param& prm = sig.params[i];
      if (!prm.hasDefault) Fail("Not enough actual parameters", at);
      args.push_back(Const(at, prm.def, prm.type));
      if (byRef) byRef->push_back(false);
    }
  }

  Expr* ParseBuiltinFunction(const Token& at, Builtin b) {
    auto oneArg = [&]() {
      Expect(Tok::LParen);
      Expr* e = ParseExpr();
      Expect(Tok::RParen);
      return e;
    };
    // Wraps the arguments in a node and folds it, so calls with constant arguments can serve as
    // constants: Ord('A') in a const section becomes 65.
    auto intrinsic = [&](Intrinsic::Kind k, TypeP t, std::vector<Expr*> args) {
      auto* i = Make<Intrinsic>(at, k);
      i->args = std::move(args);
      i->type = t;
      return Fold(i);
    };
    switch (b) {
      case Builtin::Ord: {
        Expr* e = oneArg();
        if (!IsOrdinal(e->type) && e->type->kind != TK::Variant) Fail("Ordinal type required", at);
        // The result is an Int64 only for integers of 64 bits. The test of kind is needed because
        // Char and Boolean also carry 64 in bits, by the default in MakeBuiltins.
        return intrinsic(Intrinsic::Ord, e->type->bits == 64 && e->type->kind == TK::Integer ? tInt64 : tInteger,
                         {e->type->kind == TK::Variant ? Coerce(e, tInt64, at) : e});
      }
      case Builtin::Chr: {
        Expr* e = oneArg();
        return intrinsic(Intrinsic::Chr, tChar, {Coerce(e, tInt64, at)});
      }
      case Builtin::Succ:
      case Builtin::Pred: {
        Expr* e = oneArg();
        if (!IsOrdinal(e->type)) Fail("Ordinal type required", at);
        return intrinsic(b == Builtin::Succ ? Intrinsic::Succ : Intrinsic::Pred, e->type, {e});
      }
      case Builtin::Odd: return intrinsic(Intrinsic::Odd, tBool, {Coerce(oneArg(), tInt64, at)});
      case Builtin::Abs: {
        Expr* e = oneArg();
        if (e->type->kind == TK::Integer) return intrinsic(Intrinsic::AbsInt, e->type, {e});
        return intrinsic(Intrinsic::AbsFloat, tFloat, {Coerce(e, tFloat, at)});
      }
      case Builtin::Round:
      case Builtin::Trunc:
        return intrinsic(b == Builtin::Round ? Intrinsic::Round : Intrinsic::Trunc, tInt64, {Coerce(oneArg(), tFloat, at)});
      case Builtin::Assigned: {
        Expr* e = oneArg();
        const TK k = e->type->kind;
        if (k != TK::Class && k != TK::Proc && k != TK::Nil && k != TK::DynArray) Fail("Incompatible types", at);
        return intrinsic(Intrinsic::Assigned, tBool, {e});
      }
      case Builtin::Random: {
        if (Accept(Tok::LParen)) {
          Expr* e = Coerce(ParseExpr(), tInt64, at);
          Expect(Tok::RParen);
          return intrinsic(Intrinsic::RandomInt, tInteger, {e});
        }
        return intrinsic(Intrinsic::RandomFloat, tFloat, {});
      }
      case Builtin::Length: {
        Expr* e = oneArg();
        const TK k = e->type->kind;
        // The length of a fixed array follows from its type, 5 - 1 + 1 = 5 for array[1..5], so the
        // expression is dropped and not evaluated.
        if (k == TK::Array) return Const(at, Value(e->type->high - e->type->low + 1), tInteger);
        if (k != TK::String && k != TK::Char && k != TK::DynArray && k != TK::OpenArray && k != TK::ArrayOfConst &&
            k != TK::Variant)
          Fail("Incompatible types", at);
        return intrinsic(Intrinsic::Length, tInteger, {e});
      }
      case Builtin::High:
      case Builtin::Low: {
        Expect(Tok::LParen);
        const Token& et = Cur();
        TypeP t = nullptr;
        Expr* e = nullptr;
        Symbol s;
        // High and Low take a type name as well as a value. A name followed directly by ')' is
        // tested for being a type before the general parser, which would refuse it.
        if (et.kind == Tok::Ident && Peek().kind == Tok::RParen && Find(et.upper, s) && s.kind == Symbol::Type) {
          Next();
          t = s.type;
        } else {
          e = ParseExpr();
          t = e->type;
        }
        Expect(Tok::RParen);
        const bool high = b == Builtin::High;
        if (IsOrdinal(t) || t->kind == TK::Array) {
          const int64_t v = high ? t->high : t->low;
          TypeP rt = t->kind == TK::Array ? tInteger : t;
          // The constant is stored in the form its type uses: a one-byte string for Char, a truth
          // value for Boolean, a number for the rest. High(Byte) is 255 of type Byte, while the
          // bounds of an array are given as Integer.
          return Const(at, t->kind == TK::Char ? Value(std::string(1, static_cast<char>(v)))
                                              : t->kind == TK::Boolean ? Value(v != 0) : Value(v),
                       rt);
        }
        // These lengths are known only when the script runs, so a value is required and a type
        // name alone fails.
        if (e && (t->kind == TK::DynArray || t->kind == TK::OpenArray || t->kind == TK::ArrayOfConst || t->kind == TK::String)) {
          // Strings start at 1 and the other arrays in this group at 0.
          if (!high) return Const(at, Value(int64_t{t->kind == TK::String ? 1 : 0}), tInteger);
          return intrinsic(Intrinsic::HighDyn, tInteger, {e});
        }
        Fail("Incompatible types", et);
      }
      default: Fail("Expression expected but procedure '" + at.text + "' found", at);
    }
  }
};

// Takes over the tokens but keeps only references to the Program and the Env, so both must outlive
// the parser.
Parser::Parser(Program& program, Env& env, std::vector<Token> tokens)
    : impl_(std::make_unique<Impl>(program, env, std::move(tokens))) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to destroy it.
Parser::~Parser() = default;

TypeP Parser::ParseTypeText() {
  Impl& i = *impl_;
  TypeP t = i.ParseType();
  // The text must hold one type and nothing more; a leftover token is an error.
  if (!i.Is(Tok::End)) i.Fail("End of declaration expected");
  return t;
}

void Parser::DeclareGlobal(const std::string& name, TypeP type, Value initial) {
  Impl& i = *impl_;
  // Puts a variable of the host into the outermost scope, so it has to happen before the code that
  // uses it is parsed. A name declared again gets a new slot, and code already parsed goes on
  // using the old one.
  const std::string upper = Upper(name);
  Symbol s = i.NewVar(type, upper);
  i.prog.globalInit[static_cast<size_t>(s.idx)] = std::move(initial);
  // A later declaration of the same name replaces the earlier one.
  i.scopes[0].names[upper] = s;
}

void Parser::ParseProgram() {
  Impl& i = *impl_;
  // The script's names shadow the host's globals: they go in a scope of their own.
  i.scopes.emplace_back();
  // The program heading and the uses clause are optional. Their names are read to get past them
  // and are not looked up.
  if (i.Accept(Tok::Program)) {
    i.ExpectIdent();
    i.Expect(Tok::Semicolon);
  }
  if (i.Accept(Tok::Uses)) {
    do i.ExpectIdent();
    while (i.Accept(Tok::Comma));
    i.Expect(Tok::Semicolon);
  }
  i.ParseDeclarations();
  // A script may consist of declarations alone, in which case prog.main is left as it was. The dot
  // after the last end may be missing if the text stops there.
  if (i.Is(Tok::Begin)) {
    i.prog.main = i.ParseCompound();
    if (!i.Is(Tok::End)) i.Expect(Tok::Dot);
  } else if (!i.Is(Tok::End)) {
    i.Fail("'begin' expected but " + Describe(i.Cur()) + " found");
  }
  // A routine announced with forward can be completed anywhere later in its scope, so whether a
  // body is missing can be told only now. The error points to the announcement.
  for (auto& r : i.prog.routines)
    if (!r->defined) throw Error("Unsatisfied forward or external declaration: '" + r->name + "'", r->line, r->col);
}

Parser::Header Parser::ParseHeader() {
  Impl& i = *impl_;
  Header h;
  // Reads one routine heading as the host writes it to declare a function. constructor is accepted
  // here, while ParseDeclarations knows only procedures and functions.
  const Token& k = i.Next();
  if (k.kind != Tok::Function && k.kind != Tok::Procedure && k.kind != Tok::Constructor)
    i.Fail("'function', 'procedure' or 'constructor' expected", k);
  h.isFunction = k.kind == Tok::Function;
  h.isConstructor = k.kind == Tok::Constructor;
  h.name = i.ExpectIdent().text;
  if (i.Is(Tok::LParen)) i.ParseParams(h.sig.params);
  if (h.isFunction) {
    i.Expect(Tok::Colon);
    h.sig.result = i.ParseTypeName();
  }
  i.Accept(Tok::Semicolon);
  if (!i.Is(Tok::End)) i.Fail("End of declaration expected");
  return h;
}

Parser::PropertyHeader Parser::ParsePropertyHeader() {
  // Reads a property heading in this order: name, optional indices in brackets, type, the words
  // read and write, and default after a semicolon. The order is fixed, and a word out of place
  // fails at the final check.
  Impl& i = *impl_;
  PropertyHeader h;
  i.Expect(Tok::Property);
  h.name = i.ExpectIdent().text;
  if (i.Accept(Tok::LBracket)) {
    do {
      i.Accept(Tok::Const);
      std::vector<std::string> names;
      do names.push_back(i.ExpectIdent().text);
      while (i.Accept(Tok::Comma));
      i.Expect(Tok::Colon);
      TypeP t = i.ParseTypeName();
      // Several names before one colon give one index each, in the order in which PropertyAccess
      // expects them in the script.
      for (auto& n : names) h.index.push_back(Param{n, t, PMode::Value, false, {}});
    } while (i.Accept(Tok::Semicolon));
    i.Expect(Tok::RBracket);
  }
  i.Expect(Tok::Colon);
  h.type = i.ParseType();
  bool read = false, write = false;
  while (i.Is(Tok::Ident) && (i.Cur().upper == "READ" || i.Cur().upper == "WRITE")) {
    (i.Next().upper == "READ" ? read : write) = true;
  }
  // Once one of the words is given, the other counts as absent, so read alone makes a read-only
  // property. With neither, the values that PropertyHeader starts with remain.
  if (read || write) {
    h.read = read;
    h.write = write;
  }
  if (i.Accept(Tok::Semicolon) && i.Is(Tok::Ident) && i.Cur().upper == "DEFAULT") {
    i.Next();
    h.isDefault = true;
    i.Accept(Tok::Semicolon);
  }
  if (!i.Is(Tok::End)) i.Fail("End of declaration expected");
  return h;
}

TypeP Parser::ParseTypeDecl(std::string& name, std::vector<std::pair<std::string, Symbol>>& members) {
  Impl& i = *impl_;
  const Token& n = i.ExpectIdent();
  name = n.text;
  i.Expect(Tok::Equal);
  // Leaves just the members of this declaration in the list by the time it is copied to the
  // caller.
  i.enumMembers.clear();
  TypeP t = i.ParseType();
  // Gives the declared name to a type that has none. Sets are copied and named even if they had a
  // name, so the one they came from keeps its own.
  if (t->name.empty() || t->kind == TK::Enum || t->kind == TK::Set) {
    auto copy = std::make_unique<TypeInfo>(*t);
    copy->name = n.text;
    // Enumeration members keep the type they were declared with.
    if (t->kind == TK::Enum) {
      // The member constants already point to this type object. Naming a copy would leave them
      // with a type different from the one returned, so the name is set in place.
      i.Mut(t)->name = n.text;
    } else {
      t = copy.get();
      i.prog.types.push_back(std::move(copy));
    }
  }
  members = i.enumMembers;
  i.Accept(Tok::Semicolon);
  if (!i.Is(Tok::End)) i.Fail("End of declaration expected");
  return t;
}

}  // namespace script::detail
