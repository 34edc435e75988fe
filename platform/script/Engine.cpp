// The host API: libraries, classes, the global unit and the engine.
#include <alloca.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <unordered_set>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/script/Parser.h"

namespace script {

using namespace detail;

// ---- declarations ----

struct ClassDef::Member {
  int kind;  // 0 constructor, 1 method, 2 property
  std::string upper, decl;
  // When empty, the class's dispatch_ serves this member.
  Dispatch own;
};

// One name of a library. The kind decides which fields are filled: a function has decl and perhaps
// own, a constant typeName and value, a type decl, a class cls and own, an enumeration member the
// upper-case name of its type in typeName.
struct Library::Entry {
  enum Kind { Function, Const, Type, Class, Member } kind;  // Member: of an enumeration type
  std::string decl;
  std::string typeName;
  Value value;
  ClassDef* cls = nullptr;
  // For a class this owns the Dispatch whose address the ClassDef holds. The engine's HostFunc and
  // HostProp records also keep bare pointers to it.
  std::shared_ptr<Dispatch> own;
};

struct Library::Contents {
  Dispatch dispatch;
  std::unordered_map<std::string, Entry> entries;  // upper-case names
  // Owns the classes; the entries refer to them by bare pointer.
  std::vector<std::unique_ptr<ClassDef>> classes;
  mutable std::atomic<bool> frozen{false};
};

namespace {

// The name a declaration declares: the identifier after its first word
// ("function", "procedure", "constructor", "property") or before its "=".
std::string DeclaredName(const std::string& text, bool typeDecl) {
  std::vector<Token> toks;
  try {
    toks = Tokenize(text);
  } catch (const Error& e) {
    // A bad declaration is a mistake of the host, so it surfaces at registration as a C++
    // exception, not as a script error.
    throw std::invalid_argument("Malformed declaration '" + text + "': " + e.Message);
  }
  size_t at = typeDecl ? 0 : 1;
  if (!typeDecl && (toks.empty() || (toks[0].kind != Tok::Function && toks[0].kind != Tok::Procedure &&
                                      toks[0].kind != Tok::Constructor && toks[0].kind != Tok::Property)))
    throw std::invalid_argument("Malformed declaration '" + text + "'");
  if (at >= toks.size() || toks[at].kind != Tok::Ident || (typeDecl && toks[at + 1].kind != Tok::Equal))
    throw std::invalid_argument("Malformed declaration '" + text + "'");
  return toks[at].upper;
}

// Engines keep pointers to entries and dispatches and look names up without a lock, so a library
// has to stay as it is once it is shared.
void CheckOpen(bool frozen) {
  if (frozen) throw std::logic_error("A library cannot change once an engine has seen it");
}

}  // namespace

ClassDef::ClassDef(std::string name, std::string parent, const Dispatch* dispatch)
    : name_(std::move(name)), parent_(std::move(parent)), dispatch_(dispatch) {}

ClassDef& ClassDef::Add(int kind, const std::string& declaration, Dispatch own) {
  CheckOpen(frozen_);
  std::string upper = DeclaredName(declaration, false);
  // Without a dispatch of its own the member needs the class's. A missing one is refused at
  // registration, before a script can call the member.
  if (!own && !*dispatch_) throw std::invalid_argument("No dispatch for '" + declaration + "'");
  members_.push_back(std::make_shared<Member>(Member{kind, std::move(upper), declaration, std::move(own)}));
  return *this;
}

ClassDef& ClassDef::AddConstructor(const std::string& declaration, Dispatch own) {
  return Add(0, declaration, std::move(own));
}
ClassDef& ClassDef::AddMethod(const std::string& declaration, Dispatch own) { return Add(1, declaration, std::move(own)); }
ClassDef& ClassDef::AddProperty(const std::string& declaration, Dispatch own) {
  return Add(2, declaration, std::move(own));
}
ClassDef& ClassDef::SetDestroy(std::function<void(void*)> destroy) {
  CheckOpen(frozen_);
  destroy_ = std::move(destroy);
  return *this;
}
ClassDef& ClassDef::SetSize(std::function<size_t(const void*)> size) {
  CheckOpen(frozen_);
  size_ = std::move(size);
  return *this;
}

Library::Library(Dispatch dispatch) : contents_(std::make_unique<Contents>()) {
  contents_->dispatch = std::move(dispatch);
}
Library::~Library() = default;

Library& Library::AddFunction(const std::string& declaration, Dispatch own) {
  CheckOpen(contents_->frozen);
  std::string upper = DeclaredName(declaration, false);
  if (!own && !contents_->dispatch) throw std::invalid_argument("No dispatch for '" + declaration + "'");
  Entry e{Entry::Function, declaration, {}, {}, nullptr, own ? std::make_shared<Dispatch>(std::move(own)) : nullptr};
  // A name registered twice keeps the later entry.
  contents_->entries[upper] = std::move(e);
  return *this;
}

Library& Library::AddConst(const std::string& name, const std::string& typeName, Value value) {
  CheckOpen(contents_->frozen);
  contents_->entries[Upper(name)] = Entry{Entry::Const, {}, typeName, std::move(value), nullptr, nullptr};
  return *this;
}

Library& Library::AddType(const std::string& declaration) {
  CheckOpen(contents_->frozen);
  std::string upper = DeclaredName(declaration, true);
  contents_->entries[upper] = Entry{Entry::Type, declaration, {}, {}, nullptr, nullptr};
  // The members of "T = (a, b)" or "T = set of (a, b)" are names of the library too.
  std::vector<Token> toks = Tokenize(declaration);
  // Tokens 0 and 1 are the name and "=". In "TColor = (red, green)" token 2 is the parenthesis, 3
  // is red and 5 is green, hence the steps of two.
  size_t i = 2;
  if (i + 1 < toks.size() && toks[i].kind == Tok::Set && toks[i + 1].kind == Tok::Of) i += 2;
  if (i < toks.size() && toks[i].kind == Tok::LParen)
    for (++i; i < toks.size() && toks[i].kind == Tok::Ident; i += 2) {
      // The member has no value yet; typeName leads FindName to the type, and resolving that gives
      // the member its symbol.
      contents_->entries[toks[i].upper] = Entry{Entry::Member, {}, upper, {}, nullptr, nullptr};
      if (toks[i + 1].kind != Tok::Comma) break;
    }
  return *this;
}

// The class takes the given dispatch, or a copy of the library's. The parent is kept as a name and
// looked up by ClassFor during a compile, so it may be registered later or in another library.
ClassDef& Library::AddClass(const std::string& name, const std::string& parent, Dispatch dispatch) {
  CheckOpen(contents_->frozen);
  auto owned = std::make_unique<Dispatch>(dispatch ? std::move(dispatch) : contents_->dispatch);
  // The class keeps its own dispatch beside the library's entries.
  auto* cls = new ClassDef(name, parent, owned.get());
  contents_->classes.emplace_back(cls);
  Entry e{Entry::Class, {}, {}, {}, cls, std::shared_ptr<Dispatch>(std::move(owned))};
  contents_->entries[Upper(name)] = std::move(e);
  return *cls;
}

void Library::Freeze() const {
  // Only the first freeze writes: engines on other threads may be adding the same library.
  if (contents_->frozen.exchange(true)) return;
  for (auto& c : contents_->classes) c->frozen_ = true;
}

namespace {

std::mutex& GlobalMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::shared_ptr<const Library>>& GlobalLibraries() {
  static std::vector<std::shared_ptr<const Library>> libs;
  return libs;
}

// The lowest address of the calling thread's stack (0 when unknown).
uintptr_t StackLow() {
  // The stack's bounds are asked for once per thread and then remembered.
  thread_local const uintptr_t low = [] {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return uintptr_t{0};
    void* addr = nullptr;
    size_t size = 0;
    pthread_attr_getstack(&attr, &addr, &size);
    pthread_attr_destroy(&attr);
    return reinterpret_cast<uintptr_t>(addr);
  }();
  return low;
}

// The exception object of scripts.
struct ScriptException {
  // Core's constructor for Exception allocates this struct, and RaiseObject casts to it any object
  // whose class descends from Exception, so an object of such a class must be a ScriptException
  // underneath.
  std::string Message;
};

const Library& Core();

}  // namespace

void AddToGlobalUnit(std::shared_ptr<const Library> library) {
  // Freezing comes before the library is published in the list. Engines copy the list when they
  // compile, so a library added now is seen from their next compile on.
  library->Freeze();
  std::lock_guard<std::mutex> lock(GlobalMutex());
  GlobalLibraries().push_back(std::move(library));
}

// ---- the engine's state ----

namespace detail {

// All that an Engine holds: host settings, the result of the last compile and the state of a run.
// It is held by shared_ptr so that procedure values can keep a weak reference and find out whether
// the engine is gone. Types, symbols and class records point into program, so Clear drops them
// together; the host's libraries, variables and callbacks survive it.
struct EngineState : std::enable_shared_from_this<EngineState> {
  Engine* owner = nullptr;
  bool useGlobal = true;
  std::vector<std::shared_ptr<const Library>> libraries;
  // A variable given by the host, declared afresh in each compile. An object has cls set and no
  // typeName; a plain variable is the reverse.
  struct HostVar {
    std::string name, typeName;
    Value value;
    const ClassDef* cls = nullptr;
  };
  std::vector<HostVar> hostVars;
  std::function<void(const std::string&)> output;
  std::function<bool(const std::string&, bool)> fileAccess;
  std::function<void(const Error&)> onStop;

  // what a compile made
  std::unique_ptr<Program> program;
  uint64_t programSerial = 0;  // counts compiles, so procedures of an old one are known
  // The global libraries as they stood at the last Compile; holding them here keeps their entries
  // alive.
  std::vector<std::shared_ptr<const Library>> seen;
  // Keyed by entry address, so a declaration is parsed once per compile.
  std::unordered_map<const Library::Entry*, Symbol> resolved;
  std::unordered_map<const ClassDef*, ClassRT*> classes;
  // Filled once in Compile. rt.globals points at its storage, so growing it afterwards would leave
  // that pointer dangling.
  std::vector<Value> globals;

  Runtime rt;
  // Atomic so that another thread can ask for a stop during a run.
  std::atomic<bool> terminated{false};
  // A budget of 0 means no limit. stepsLeft is refilled from it as an outermost run begins.
  uint64_t budget = 0, stepsLeft = 0;
  bool running = false;
  bool stopped = false, stopTold = false;  // a run was stopped; OnStop was told
  Error lastError{""};
  // The objects the script has made, by their raw address. CoerceValue uses it to recognise such
  // an object when the host hands the address back.
  std::unordered_map<void*, std::shared_ptr<ObjectBox>> owned;
  uint64_t serial = 0;
  // The start must not be zero, because the shifts and xors in RandomFloat would keep zero at
  // zero.
  uint64_t randState = 0x2545F4914F6CDD1DULL;

  EngineState() { rt.engine = this; }

  // ---- names seen by the parser ----

  class EnvImpl : public Env {
   public:
    explicit EnvImpl(EngineState& es) : es_(es) {}
    bool Find(const std::string& upper, Symbol& out) override { return es_.FindName(upper, out); }
    void Resolve(ClassRT* cls) override { es_.ResolveClass(cls); }
    bool HasOutput() const override { return static_cast<bool>(es_.output); }

   private:
    EngineState& es_;
  };
  std::unique_ptr<EnvImpl> env;

  // Visits the engine's libraries in the order added, then the global ones, then the core unit,
  // and stops at the first for which f returns true. A host library can therefore hide a name of
  // the global or core unit.
  template <class F>
  bool ForEachLibrary(F&& f) const {
    for (auto& lib : libraries)
      if (f(*lib)) return true;
    for (auto& lib : seen)
      if (f(*lib)) return true;
    return f(Core());
  }

  // The parser shares the program and the environment, so types named in a declaration are looked
  // up through FindName in turn, and what it creates lives as long as the program.
  std::unique_ptr<Parser> DeclParser(const std::string& text) {
    return std::make_unique<Parser>(*program, *env, Tokenize(text));
  }

  // Finds a library name and turns its declaration into a symbol on first use. Names the script
  // does not mention are not parsed, which also means that an error inside a declaration shows up
  // in the compile that needs it.
  bool FindName(const std::string& upper, Symbol& out) {
    const Library::Entry* entry = nullptr;
    const Library* owner = nullptr;
    ForEachLibrary([&](const Library& lib) {
      auto it = lib.contents_->entries.find(upper);
      if (it == lib.contents_->entries.end()) return false;
      entry = &it->second;
      owner = &lib;
      return true;
    });
    if (!entry) return false;
    auto done = resolved.find(entry);
    if (done != resolved.end()) {
      out = done->second;
      return true;
    }
    Symbol s;
    try {
      switch (entry->kind) {
        case Library::Entry::Function: {
          Parser::Header h = DeclParser(entry->decl)->ParseHeader();
          auto fn = std::make_unique<HostFunc>();
          fn->upper = upper;
          fn->sig = std::move(h.sig);
          // The function's own dispatch goes before the library's. Both are held as bare pointers,
          // which stay good because the engine keeps the library.
          fn->dispatch = entry->own ? entry->own.get() : &owner->contents_->dispatch;
          s.kind = Symbol::Host;
          s.host = fn.get();
          program->hostFuncs.push_back(std::move(fn));
          break;
        }
        case Library::Entry::Const: {
          s.kind = Symbol::Const;
          s.type = DeclParser(entry->typeName)->ParseTypeText();
          s.value = CoerceValue(rt, entry->value, s.type);
          break;
        }
        case Library::Entry::Type: {
          std::string name;
          std::vector<std::pair<std::string, Symbol>> members;
          s.kind = Symbol::Type;
          s.type = DeclParser(entry->decl)->ParseTypeDecl(name, members);
          // Enumeration members become names of the unit too.
          for (auto& [member, sym] : members) enumMembers[Upper(member)] = sym;
          break;
        }
        case Library::Entry::Class: {
          s.kind = Symbol::Type;
          s.type = ClassFor(entry->cls)->type;
          break;
        }
        case Library::Entry::Member: {
          Symbol type;
          // Resolving the enumeration type fills enumMembers with all its members, so this call
          // must come before the lookup below. If the type is already resolved, the members are
          // there from that time.
          FindName(entry->typeName, type);
          s = enumMembers.at(upper);
          break;
        }
      }
    } catch (const Error& e) {
      // The position in e counts within the declaration's own text and would mislead in the
      // script, so it is replaced by 0, meaning unknown.
      throw Error("In the declaration of '" + upper + "': " + e.Message, 0, 0);
    }
    resolved[entry] = s;
    out = s;
    return true;
  }
  std::unordered_map<std::string, Symbol> enumMembers;

  ClassRT* ClassFor(const ClassDef* def) {
    auto it = classes.find(def);
    if (it != classes.end()) return it->second;
    auto c = std::make_unique<ClassRT>();
    ClassRT* cls = c.get();
    cls->def = def;
    auto t = std::make_unique<TypeInfo>();
    t->kind = TK::Class;
    t->name = def->Name();
    t->cls = cls;
    cls->type = t.get();
    program->types.push_back(std::move(t));
    program->classes.push_back(std::move(c));
    // Entered before the parent is looked up, so that a search leading back to this class finds it
    // and does not build it again.
    classes[def] = cls;
    if (!def->ParentName().empty()) {
      Symbol p;
      if (!FindName(Upper(def->ParentName()), p) || p.kind != Symbol::Type || p.type->kind != TK::Class)
        throw Error("Unknown parent class '" + def->ParentName() + "' of '" + def->Name() + "'", 0, 0);
      cls->parent = p.type->cls;
    }
    return cls;
  }

  ClassRT* ClassByName(const std::string& name) {
    Symbol s;
    if (FindName(Upper(name), s) && s.kind == Symbol::Type && s.type->kind == TK::Class) return s.type->cls;
    return nullptr;
  }

  void ResolveClass(ClassRT* cls) {
    if (cls->resolved) return;
    // Set before the members are parsed: if one of them leads back to this class, the nested call
    // returns at once, though some members may still be absent then.
    cls->resolved = true;
    const ClassDef* def = cls->def;
    const std::string classUpper = Upper(def->Name());
    for (auto& m : def->members_) {
      const Dispatch* d = m->own ? &m->own : def->dispatch_;
      try {
        if (m->kind == 2) {
          Parser::PropertyHeader h = DeclParser(m->decl)->ParsePropertyHeader();
          auto prop = std::make_unique<HostProp>();
          prop->upper = m->upper;
          prop->classUpper = classUpper;
          prop->type = h.type;
          prop->index = std::move(h.index);
          prop->read = h.read;
          prop->write = h.write;
          prop->dispatch = d;
          if (h.isDefault) cls->defaultProp = prop.get();
          cls->props[m->upper] = std::move(prop);
        } else {
          Parser::Header h = DeclParser(m->decl)->ParseHeader();
          auto fn = std::make_unique<HostFunc>();
          fn->upper = m->upper;
          fn->classUpper = classUpper;
          fn->kind = m->kind == 0 ? CallKind::Constructor : CallKind::Method;
          fn->sig = std::move(h.sig);
          fn->dispatch = d;
          // The class that declares the constructor. CallHost passes it to Own as the maker, which
          // decides how the object is destroyed.
          fn->owner = def;
          cls->methods[m->upper] = std::move(fn);
        }
      } catch (const Error& e) {
        throw Error("In the declaration of '" + def->Name() + "." + m->upper + "': " + e.Message, 0, 0);
      }
    }
  }

  // ---- objects ----

  Value Own(Value v, ClassRT* cls, const ClassDef* maker) {
    // Takes a newly constructed object into the script's ownership. cls is the class the script
    // named, maker the one whose constructor ran: for EAbort.Create these are EAbort and
    // Exception. Registering it in owned makes FreeAll destroy it if the script does not.
    void* ptr = v.AsObject();
    if (!ptr) Raise("Exception", "The constructor of " + cls->def->Name() + " made no object");
    auto* box = static_cast<ObjectBox*>(v.h.get());
    if (!box->cls) box->cls = cls->def;
    box->maker = maker;
    box->owned = true;
    box->serial = ++serial;
    owned[ptr] = std::static_pointer_cast<ObjectBox>(v.h);
    return v;
  }

  // The nearest class of the object's line (from the one that made it) that has Member.
  template <class M>
  const M* ClassMember(const ObjectBox& box, M ClassDef::*member) const {
    // The search begins at the maker because its constructor decided what the pointer really is,
    // and goes up through the parents. EAbort has no destroy function of its own, so Exception's
    // is found.
    for (const ClassDef* c = box.maker ? box.maker : box.cls; c;) {
      if (c->*member) return &(c->*member);
      auto it = classes.find(c);
      c = it != classes.end() && it->second->parent ? it->second->parent->def : nullptr;
    }
    return nullptr;
  }

  void DestroyObject(ObjectBox& box) {
    void* ptr = box.ptr;
    // The box is emptied and taken off the list before the destroy function runs. Values that
    // share the box then see a freed object, and a call coming back for the same box finds no
    // pointer to destroy again.
    box.ptr = nullptr;
    owned.erase(ptr);
    if (auto* destroy = ClassMember(box, &ClassDef::destroy_)) (*destroy)(ptr);
  }

  // What the script holds: the texts, arrays and records of its variables
  // and of the routines that run, and the objects it made.
  size_t Held() const {
    constexpr size_t kInlineText = 15;  // shorter texts live inside their value
    size_t total = globals.capacity() * sizeof(Value);
    // Values can share one array or record, so each heap block is counted the first time it is met
    // and skipped afterwards.
    std::unordered_set<const Heap*> seen;
    // A work list takes the place of recursion, so deeply nested arrays cost no native stack.
    std::vector<const Value*> todo;
    for (const Value& v : globals) todo.push_back(&v);
    for (const Frame* f = rt.top; f; f = f->caller)
      for (size_t i = 0; i < f->count; ++i) todo.push_back(&f->slots[i]);
    while (!todo.empty()) {
      const Value* v = todo.back();
      todo.pop_back();
      // A reference points at a value that is counted where it lives.
      if (v->type == VarType::Ref) continue;
      if (v->s.capacity() > kInlineText) total += v->s.capacity() + 1;
      if (!v->h || !seen.insert(v->h.get()).second) continue;
      const std::vector<Value>* items = nullptr;
      if (v->type == VarType::Array) items = &static_cast<const ArrayData*>(v->h.get())->items;
      else if (v->type == VarType::Record) items = &static_cast<const RecordData*>(v->h.get())->fields;
      else if (v->type == VarType::Set) total += sizeof(SetData);
      if (!items) continue;
      // Records are charged the same header size as arrays, so the total is an estimate. Capacity
      // is used, not size, since reserved slots take memory too.
      total += sizeof(ArrayData) + items->capacity() * sizeof(Value);
      for (const Value& item : *items) todo.push_back(&item);
    }
    for (const auto& [ptr, box] : owned) {
      total += kObjectBytes;
      if (auto* size = ClassMember(*box, &ClassDef::size_)) total += (*size)(ptr);
    }
    return total;
  }
  // The flat charge for an object beyond what its size function reports. CallHost charges the same
  // amount before a constructor runs.
  static constexpr size_t kObjectBytes = sizeof(ObjectBox) + 64;

  // Called as a stopped run unwinds: OnStop hears of the first stop.
  void TellStop(const Error& reason) {
    if (stopTold) return;
    // Set before the callback, so a stop that passes through again while the callback runs is not
    // told twice.
    stopTold = true;
    if (onStop) onStop(reason);
  }

  void FreeAll() {
    // The loop works on a copy, because DestroyObject erases from owned, and a destroy function
    // may free further objects. The copied pointers keep those boxes alive until their turn, when
    // an empty one is skipped.
    std::vector<std::shared_ptr<ObjectBox>> boxes;
    for (auto& [ptr, box] : owned) boxes.push_back(box);
    // Newest first, so that an object built on top of an earlier one goes before it.
    std::sort(boxes.begin(), boxes.end(), [](auto& a, auto& b) { return a->serial > b->serial; });
    for (auto& box : boxes)
      if (box->ptr) DestroyObject(*box);
    owned.clear();
  }

  // The order matters. Objects go first, while classes can still be searched for their destroy
  // functions; program goes last, as the symbols and class records dropped before it point into
  // it. This is also what lifts a stop: until then Execute and CallFunction refuse to run.
  void Clear() {
    FreeAll();
    stopped = stopTold = false;
    rt.charged = 0;
    rt.memRoom = rt.memCap;
    globals.clear();
    rt.globals = nullptr;
    resolved.clear();
    enumMembers.clear();
    classes.clear();
    program.reset();
  }

  // ---- runs ----

  struct Entry {
    EngineState& es;
    bool top;
    // Marks a run for its lifetime. Just the outermost entry resets the limits; a host function
    // that calls back into the script makes a nested one, which goes on using the same step
    // budget, stack base and depth.
    explicit Entry(EngineState& s) : es(s), top(!s.running) {
      if (!top) return;
      es.running = true;
      // A Terminate asked before the run begins is forgotten here; stopped, by contrast, stays as
      // it is.
      es.terminated = false;
      es.rt.depth = 0;
      es.rt.stackBase = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
      // A thread with less stack than the limit stops its script earlier.
      constexpr uintptr_t kMargin = 128 * 1024;
      const uintptr_t low = StackLow();
      // The room is the smaller of the limit and what the thread has left less the margin. With
      // 512 KB between the base and the low end, 128 KB is set aside and the script gets at most
      // 384 KB.
      es.rt.stackRoom = es.rt.stackLimit;
      if (low && es.rt.stackBase > low + kMargin)
        es.rt.stackRoom = std::min<uintptr_t>(es.rt.stackLimit, es.rt.stackBase - low - kMargin);
      es.stepsLeft = es.budget;
      es.rt.tick = -1;
      es.rt.handling.clear();
    }
    ~Entry() {
      if (top) es.running = false;
    }
  };

  // Prepares an error for leaving the outermost run. The exception object is freed, since no
  // script handler is left to do it, and the copy returned is a plain Error without a reference to
  // it.
  Error Failure(Error& e) {
    FillPosition(rt, e);
    if (auto* raised = dynamic_cast<RaisedError*>(&e); raised && raised->object.type == VarType::Object)
      FreeObjectValue(rt, raised->object);
    return Error(e.Message, e.Line, e.Col, e.ClassName);
  }

  // Runs one script routine for the host. Arguments are fitted to the parameter types, missing
  // ones take their defaults, and Invoke does the rest. It serves both CallFunction and Event, and
  // may be entered while the script is already running.
  Value CallRoutine(const Routine& r, std::span<Value> args) {
    const auto& params = r.sig.params;
    if (args.size() > params.size()) throw Error("Too many actual parameters for '" + r.name + "'");
    Entry entry(*this);
    std::vector<Value> values(params.size());
    try {
      for (size_t i = 0; i < params.size(); ++i) {
        const Param& p = params[i];
        if (i < args.size()) {
          if (p.mode == PMode::Var || p.mode == PMode::Out) {
            // A var or out argument is converted in the caller's own span and passed as a
            // reference to it, so the host reads the result from args after the call.
            args[i] = CoerceValue(rt, std::move(args[i]), p.type);
            values[i].type = VarType::Ref;
            values[i].ref = &args[i];
          } else {
            values[i] = CloneValue(CoerceValue(rt, args[i], p.type));
          }
        } else if (p.hasDefault) {
          values[i] = p.def;
        } else {
          throw Error("Not enough actual parameters for '" + r.name + "'");
        }
      }
      return Invoke(rt, r, values.data(), values.size(), nullptr);
    } catch (const Terminated& e) {
      // A stop is rethrown as it is, in a nested call too, so the outer run ends as well. OnStop
      // is told once the outermost level is reached.
      if (entry.top) TellStop(e);
      throw;
    } catch (Error& e) {
      // In a nested call the error travels on with its exception object, because a handler in the
      // outer script may still catch it.
      if (!entry.top) throw;
      throw Failure(e);
    } catch (const std::bad_alloc&) {
      throw Error("Out of memory", rt.pos ? rt.pos->line : 0, rt.pos ? rt.pos->col : 0, "EOutOfMemory");
    } catch (const std::exception& e) {
      throw Error(e.what(), rt.pos ? rt.pos->line : 0, rt.pos ? rt.pos->col : 0);
    }
  }
};

// ---- run-time services of the nodes ----

void Runtime::Poll() {
  // Called from time to time as the script runs, it checks for a stop and grants the next portion
  // of steps through tick, so the checks are not made on every step.
  EngineState& es = *engine;
  // A stop stays: the next step of a run that swallowed it stops again.
  const auto stop = [&](const std::string& message, const char* className) {
    es.stopped = true;
    throw Terminated(message, pos ? pos->line : 0, pos ? pos->col : 0, className);
  };
  // Relaxed ordering is enough, as the flag carries no other data with it.
  if (es.terminated.load(std::memory_order_relaxed) || es.stopped) stop("Script terminated", "EAbort");
  constexpr int64_t kChunk = 1024;
  if (es.budget) {
    if (es.stepsLeft == 0) stop("Step budget exhausted", "EAbort");
    // Steps are taken from the budget in portions of at most 1024. A budget of 1500 gives 1024,
    // then 476, and the Poll after that stops the script.
    const uint64_t chunk = std::min<uint64_t>(kChunk, es.stepsLeft);
    es.stepsLeft -= chunk;
    tick = static_cast<int64_t>(chunk) - 1;
  } else {
    tick = kChunk;
  }
}

// Measures what the script really holds and compares it with the cap. pending is memory about to
// be taken that the count cannot see yet. Walking all values is costly, so the result sets
// memRoom, the allowance until the next count: with a cap of 80 MB and 76 MB held it is 10 MB, not
// 4.
void Runtime::CountMemory(size_t pending) {
  if (!engine) return;  // constants folded by the parser
  EngineState& es = *engine;
  const size_t held = es.Held();
  if (held + pending > memCap) {
    // With stopped set, each later Poll throws again, so a script that catches this error cannot
    // carry on.
    es.stopped = true;
    tick = -1;
    throw Terminated("Out of memory", pos ? pos->line : 0, pos ? pos->col : 0, "EOutOfMemory");
  }
  // The new count replaces the earlier charges; just the pending bytes remain. The check above
  // also ensures that held is not over memCap, so the subtraction below does not wrap.
  charged = pending;
  // Counting again only after an eighth of the cap keeps the counts cheap;
  // the script then holds at most that much over the cap before it stops.
  memRoom = std::max(memCap - held, memCap / 8);
}

void FillPosition(Runtime& rt, Error& e) {
  if (e.Line == 0 && rt.pos) {
    e.Line = rt.pos->line;
    e.Col = rt.pos->col;
  }
}

// Brings a value into the form that type t expects, or raises a script error. Arguments, results,
// constants and variables set by the host pass through here, so later code can rely on the value's
// tag. A value already of the right kind mostly returns unchanged.
Value CoerceValue(Runtime& rt, Value v, TypeP t) {
  switch (t->kind) {
    // Even an integer goes through WrapInt, because t may be narrower than the 64 bits of the
    // value.
    case TK::Integer: return Value(WrapInt(v.type == VarType::Integer ? v.i : VarToInt(v), t));
    case TK::Enum:
      if (v.type == VarType::Integer) return v;
      return Value(VarToInt(v));
    case TK::Float:
      if (v.type == VarType::Float) return v;
      return Value(VarToFloat(v));
    case TK::Boolean:
      if (v.type == VarType::Boolean) return v;
      return Value(VarToBool(v));
    case TK::String:
      if (v.type == VarType::String) return v;
      return Value(VarToStr(v));
    case TK::Char: {
      // An integer is taken as a character code, a string by its first byte: 65 gives "A", but
      // "65" gives "6".
      if (v.type == VarType::Integer) return Value(std::string(1, static_cast<char>(v.i)));
      std::string s = VarToStr(v);
      // An empty string becomes a single zero byte, so a Char is one byte long in each case.
      s.resize(1, '\0');
      return Value(std::move(s));
    }
    case TK::Class: {
      // Empty, Null and an object without a box all become the same nil.
      if (v.type == VarType::Empty || v.type == VarType::Null || (v.type == VarType::Object && !v.h)) {
        Value nil;
        nil.type = VarType::Object;
        return nil;
      }
      if (v.type != VarType::Object) Raise("EInvalidCast", "Invalid class typecast");
      auto* box = static_cast<ObjectBox*>(v.h.get());
      EngineState& es = *rt.engine;
      // The host may return the bare address of an object the script made. Switching to the
      // registered box lets every holder see when that object is freed; otherwise this value would
      // keep a stale pointer.
      if (!box->owned && box->ptr) {
        auto it = es.owned.find(box->ptr);
        if (it != es.owned.end()) {
          v.h = it->second;
          box = it->second.get();
        }
      }
      // A host object that came without a class takes the one expected here, and the cast check
      // then compares against it.
      if (!box->cls) box->cls = t->cls->def;
      if (!es.ClassFor(box->cls)->IsA(t->cls)) Raise("EInvalidCast", "Invalid class typecast");
      return v;
    }
    case TK::Proc:
      if (v.type == VarType::Proc) return v;
      if (v.type == VarType::Empty || v.type == VarType::Null || v.type == VarType::Object) return MakeDefault(t);
      Raise("EInvalidCast", "Invalid typecast");
    case TK::Array:
    case TK::DynArray:
    case TK::OpenArray:
    case TK::ArrayOfConst:
      if (v.type == VarType::Array) return v;
      if (v.type == VarType::Empty) return MakeDefault(t);
      Raise("EVariantError", "Could not convert variant of type (" + VarTypeName(v) + ") into type (Array)");
    case TK::Record:
    case TK::Set:
      if ((t->kind == TK::Record && v.type == VarType::Record) || (t->kind == TK::Set && v.type == VarType::Set)) return v;
      Raise("EInvalidCast", "Invalid typecast");
    default: return v;
  }
}

std::string ObjectClassName(const Value& v) {
  const ClassDef* c = v.ObjectClass();
  if (!v.AsObject()) Raise("EAccessViolation", "Access violation: the object is nil or freed");
  return c ? c->Name() : "TObject";
}

ClassRT* ClassOfValue(Runtime& rt, const Value& v) {
  if (!v.AsObject() || !v.ObjectClass()) return nullptr;
  return rt.engine->ClassFor(v.ObjectClass());
}

// An object that was raised gives its own class. Otherwise the name is looked up, and one the
// engine does not know counts as Exception, so a handler for that class still matches.
ClassRT* ClassOfError(Runtime& rt, const RaisedError& e) {
  if (e.object.type == VarType::Object) return ClassOfValue(rt, e.object);
  if (ClassRT* c = rt.engine->ClassByName(e.ClassName)) return c;
  return rt.engine->ClassByName("Exception");
}

void FreeObjectValue(Runtime& rt, const Value& v) {
  if (v.type != VarType::Object || !v.h) return;
  auto* box = static_cast<ObjectBox*>(v.h.get());
  if (!box->owned) return;  // objects the host handed in stay the host's
  // DestroyObject emptied the box, so freeing the same object a second time ends up here.
  if (!box->ptr) Raise("EInvalidPointer", "Invalid pointer operation");
  rt.engine->DestroyObject(*box);
}

// An error raised by the engine is just a class name and a message until a script asks for the
// object. It is made then and stored in e, so that further requests get the same one. The maker is
// Exception, whatever the class, because the pointer is a ScriptException and needs that class's
// destroy function.
Value ExceptionObject(Runtime& rt, RaisedError& e) {
  if (e.object.type == VarType::Object) return e.object;
  ClassRT* cls = ClassOfError(rt, e);
  Value v = rt.engine->Own(Value::Object(new ScriptException{e.Message}, cls->def), cls,
                           rt.engine->ClassByName("Exception")->def);
  e.object = v;
  return v;
}

void RaiseObject(Runtime& rt, const Value& object) {
  void* ptr = object.AsObject();
  if (!ptr) Raise("EAccessViolation", "Access violation: the object is nil or freed");
  ClassRT* cls = ClassOfValue(rt, object);
  ClassRT* base = rt.engine->ClassByName("Exception");
  // The cast is valid just for descendants of Exception. Any other object can be raised too, with
  // its class name as the message.
  std::string message = cls->IsA(base) ? static_cast<ScriptException*>(ptr)->Message : cls->def->Name();
  RaisedError e(message, rt.pos ? rt.pos->line : 0, rt.pos ? rt.pos->col : 0, cls->def->Name());
  e.object = object;
  throw e;
}

// A procedure value holds a bare pointer to the routine, which dies with its program. The weak
// engine reference and the serial let Event find out whether the pointer is still good before
// using it.
Value MakeProc(Runtime& rt, Routine* r) {
  Value v;
  v.type = VarType::Proc;
  auto p = std::make_shared<ProcData>();
  p->engine = rt.engine->weak_from_this();
  p->program = rt.engine->programSerial;
  p->routine = r;
  v.h = std::move(p);
  return v;
}

void WriteOut(Runtime& rt, const std::string& text) {
  if (rt.engine->output) rt.engine->output(text);
}

void Randomize(Runtime& rt) {
  // Setting the lowest bit keeps the state from being zero.
  rt.engine->randState = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1;
}

// An xorshift step followed by a multiplication. The top 53 bits, as many as a double's mantissa
// holds, are scaled by 2^-53, so the result is at least 0 and below 1.
double RandomFloat(Runtime& rt) {
  uint64_t& x = rt.engine->randState;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  return static_cast<double>((x * 0x2545F4914F6CDD1DULL) >> 11) * (1.0 / 9007199254740992.0);
}

namespace {

// Destroys argument values placed in raw stack memory. built counts those constructed so far, so
// when evaluating the third argument throws, the first two are destroyed and the rest left alone.
struct Args {
  Value* v;
  size_t built = 0;
  ~Args() {
    for (size_t i = 0; i < built; ++i) v[i].~Value();
  }
};

}  // namespace

// Calls a host function, method, constructor or property. It evaluates the arguments and then the
// object, hands the dispatch a Call that refers to them, turns C++ exceptions into script ones,
// and finally writes var arguments back and converts the result. The strings and values behind the
// Call belong to this frame, so a dispatch must not keep references to them.
Value CallHost::Eval(Frame& f) {
  Runtime& rt = *f.rt;
  EngineState& es = *rt.engine;
  const size_t n = args.size();
  Args a{static_cast<Value*>(alloca(n * sizeof(Value)))};
  size_t bytes = kind == CallKind::Constructor ? EngineState::kObjectBytes : 0;
  for (; a.built < n; ++a.built) {
    // The host works on a copy of a var argument. It is written back after the call returns, so
    // the script's variable keeps its old value if the call throws.
    if (byRef[a.built]) new (a.v + a.built) Value(*args[a.built]->Ref(f));
    else new (a.v + a.built) Value(args[a.built]->Eval(f));
    bytes += a.v[a.built].s.size();
  }
  // The host may keep what it is given (a list's new line).
  rt.Charge(bytes);
  void* selfPtr = nullptr;
  if (self) {
    const Value* held = self->Ref(f);
    // Where Ref gives no place in memory, the expression is evaluated for its value.
    selfPtr = held ? held->AsObject() : self->Eval(f).AsObject();
    if (!selfPtr) Raise("EAccessViolation", "Access violation: the object is nil or freed");
  }
  const std::string& name = fn ? fn->upper : prop->upper;
  // A constructor is told the class named in the script, which it builds.
  const std::string built = kind == CallKind::Constructor ? Upper(type->name) : std::string();
  const std::string& cls = kind == CallKind::Constructor ? built : (fn ? fn->classUpper : prop->classUpper);
  Value result;
  Call call{kind, cls, name, selfPtr, {a.v, n}, result, *es.owner};
  const Dispatch& d = *(fn ? fn->dispatch : prop->dispatch);
  try {
    d(call);
    // A host call may take long (a fetch): a stop asked meanwhile ends the
    // run as it returns.
    if (es.terminated.load(std::memory_order_relaxed)) rt.Poll();
  } catch (const Error&) {
    // Errors that are already the script's, stops included, pass with their class and position
    // intact. The handlers below go from the specific types to the general ones, as the first
    // match wins.
    throw;
  } catch (const EConvertError& e) {
    Raise("EConvertError", e.Message);
  } catch (const EListError& e) {
    Raise("EStringListError", e.Message);
  } catch (const EOSError& e) {
    Raise("EOSError", e.Message);
  } catch (const Exception& e) {
    Raise("Exception", e.Message);
  } catch (const std::bad_alloc&) {
    Raise("EOutOfMemory", "Out of memory");
  } catch (const std::exception& e) {
    Raise("Exception", e.what());
  }
  // The second charge covers what the host produced; the arguments were charged before the call.
  bytes = result.s.size();
  for (size_t i = 0; i < n; ++i)
    if (byRef[i]) {
      bytes += a.v[i].s.size();
      *args[i]->Ref(f) = CoerceValue(rt, std::move(a.v[i]), args[i]->type);
    }
  rt.Charge(bytes);
  // CoerceValue goes first: it gives the box the class named in the script and rejects an object
  // of an unrelated one, and then Own registers it.
  if (kind == CallKind::Constructor) return es.Own(CoerceValue(rt, std::move(result), type), type->cls, fn->owner);
  // A procedure or a property write yields an empty value, even if the dispatch set a result.
  if (kind == CallKind::SetProperty || (fn && !fn->sig.result)) return Value();
  return CoerceValue(rt, std::move(result), fn ? fn->sig.result : prop->type);
}

}  // namespace detail

// ---- the core unit: TObject and the exception classes ----

namespace {

// Built on first use and kept until the process ends, so the engines can hold pointers into it
// without counting references. The static initialisation lets just one thread build it.
const Library& Core() {
  static const Library* core = [] {
    auto* lib = new Library();
    // TObject has no data; the single char serves to give each object an address of its own.
    lib->AddClass("TObject", "")
        .AddConstructor("constructor Create", [](Call& c) { c.Result = Value::Object(new char); })
        .SetDestroy([](void* p) { delete static_cast<char*>(p); });
    lib->AddClass("Exception", "TObject")
        .AddConstructor("constructor Create(const Msg: string)",
                        [](Call& c) { c.Result = Value::Object(new ScriptException{c.Args[0].AsString()}); })
        .AddProperty("property Message: string",
                     [](Call& c) {
                       auto* e = static_cast<ScriptException*>(c.Self);
                       // One dispatch serves both directions of the property, told apart by Kind.
                       if (c.Kind == CallKind::GetProperty) c.Result = e->Message;
                       else e->Message = c.Args[0].AsString();
                     })
        .SetDestroy([](void* p) { delete static_cast<ScriptException*>(p); });
    // These classes declare no members of their own. They are bound to their parents by name, and
    // their objects are destroyed by the function found on Exception.
    const std::pair<const char*, const char*> family[] = {
        {"EAbort", "Exception"}, {"EConvertError", "Exception"}, {"EStringListError", "Exception"},
        {"EIntError", "Exception"}, {"EDivByZero", "EIntError"}, {"ERangeError", "EIntError"},
        {"EMathError", "Exception"}, {"EZeroDivide", "EMathError"}, {"EInvalidOp", "EMathError"},
        {"EVariantError", "Exception"}, {"EInvalidCast", "Exception"}, {"EAccessViolation", "Exception"},
        {"EStackOverflow", "Exception"}, {"EOutOfMemory", "Exception"}, {"EInvalidPointer", "Exception"},
        {"EOSError", "Exception"}, {"EStreamError", "Exception"}, {"EFOpenError", "EStreamError"},
        {"EFCreateError", "EStreamError"}};
    for (auto [name, parent] : family) lib->AddClass(name, parent);
    lib->AddType("TNotifyEvent = procedure(Sender: TObject) of object");
    lib->Freeze();
    return lib;
  }();
  return *core;
}

}  // namespace

// ---- Event ----

Event::operator bool() const {
  auto* p = static_cast<ProcData*>(proc_.get());
  if (!p) return false;
  std::shared_ptr<EngineState> es = p->engine.lock();
  // True while a call would reach the script: the engine exists, still has the very program the
  // procedure came from, and has not been stopped.
  return es && es->program && es->programSerial == p->program && !es->stopped;
}

Value Event::operator()(std::span<Value> args) const {
  auto* p = static_cast<ProcData*>(proc_.get());
  if (!p) return Value();
  // The lock holds the engine's state for the length of the call, even if the Engine itself is
  // destroyed meanwhile. A procedure that has gone stale does nothing and gives an empty value, so
  // hosts need not test first.
  std::shared_ptr<EngineState> es = p->engine.lock();
  if (!es || !es->program || es->programSerial != p->program || es->stopped) return Value();
  return es->CallRoutine(*p->routine, args);
}

// ---- Engine ----

Engine::Engine() : state_(std::make_shared<EngineState>()) { state_->owner = this; }

// Cleared explicitly, since an Event call in progress may hold the state beyond this point, and
// the script's objects should not wait for it.
Engine::~Engine() { state_->Clear(); }

void Engine::UseGlobalUnit(bool use) { state_->useGlobal = use; }

void Engine::AddLibrary(std::shared_ptr<const Library> library) {
  library->Freeze();
  state_->libraries.push_back(std::move(library));
}

void Engine::AddVariable(const std::string& name, const std::string& typeName, Value initial) {
  // Takes part from the next Compile on; a program already compiled does not see it.
  state_->hostVars.push_back({name, typeName, std::move(initial), nullptr});
}

void Engine::AddObject(const std::string& name, void* object, const ClassDef& cls) {
  state_->hostVars.push_back({name, {}, Value::Object(object, &cls), &cls});
}

void Engine::SetOutput(std::function<void(const std::string&)> output) { state_->output = std::move(output); }

bool Engine::Compile(const std::string& text) {
  EngineState& es = *state_;
  // The nodes being executed belong to the program that Clear would delete.
  if (es.running) {
    es.lastError = Error("A running script cannot be compiled again");
    return false;
  }
  es.Clear();
  es.seen.clear();
  if (es.useGlobal) {
    std::lock_guard<std::mutex> lock(GlobalMutex());
    // The list is copied under the lock, so the compile itself can run without holding it.
    es.seen = GlobalLibraries();
  }
  try {
    std::vector<Token> tokens = Tokenize(text);
    es.program = std::make_unique<Program>();
    // Procedure values from earlier compiles stop matching here.
    ++es.programSerial;
    es.env = std::make_unique<EngineState::EnvImpl>(es);
    Parser parser(*es.program, *es.env, std::move(tokens));
    // Host variables are declared ahead of the script's text, so it can use them like globals of
    // its own.
    for (auto& v : es.hostVars) {
      TypeP t = v.cls ? es.ClassFor(v.cls)->type : es.DeclParser(v.typeName)->ParseTypeText();
      parser.DeclareGlobal(v.name, t, CoerceValue(es.rt, v.value, t));
    }
    parser.ParseProgram();
    es.globals.reserve(es.program->globalInit.size());
    // Cloned so that a script changing an array or record does not change the initial value kept
    // in the program.
    for (const Value& v : es.program->globalInit) es.globals.push_back(CloneValue(v));
    es.rt.globals = es.globals.data();
    return true;
  } catch (const Error& e) {
    es.lastError = Error(e.Message, e.Line, e.Col, e.ClassName);
  } catch (const std::bad_alloc&) {
    es.lastError = Error("Out of memory");
  }
  // A failed compile leaves no half-built program behind. Clear does not touch lastError, so the
  // reason stays readable.
  es.Clear();
  return false;
}

const Error& Engine::LastError() const { return state_->lastError; }

bool Engine::Execute() {
  EngineState& es = *state_;
  // After a stop the script stays unusable until Clear or a new Compile.
  if (!es.program || es.stopped) {
    es.lastError = es.program ? Terminated("The script was stopped", 0, 0, "EAbort") : Error("No script compiled");
    return false;
  }
  EngineState::Entry entry(es);
  try {
    // The main block works directly on the globals, which are not set back between runs: a second
    // Execute starts from the values the first one left.
    Frame frame{es.globals.data(), nullptr, &es.rt};
    if (es.program->main) es.program->main->Exec(frame);
    return true;
  } catch (Error& e) {
    if (auto* stop = dynamic_cast<Terminated*>(&e); stop && entry.top) es.TellStop(*stop);
    // A nested run leaves the exception object alone, as the outer run is still active; the
    // outermost one frees it through Failure.
    es.lastError = entry.top ? es.Failure(e) : Error(e.Message, e.Line, e.Col, e.ClassName);
  } catch (const std::bad_alloc&) {
    es.lastError = Error("Out of memory", 0, 0, "EOutOfMemory");
  } catch (const std::exception& e) {
    es.lastError = Error(e.what());
  }
  FillPosition(es.rt, es.lastError);
  return false;
}

bool Engine::FunctionExists(const std::string& name) const {
  return state_->program && state_->program->routinesByName.count(Upper(name));
}

Value Engine::CallFunction(const std::string& name, std::span<Value> args) {
  EngineState& es = *state_;
  if (!es.program) throw Error("No script compiled");
  if (es.stopped) throw Terminated("The script was stopped", 0, 0, "EAbort");
  auto it = es.program->routinesByName.find(Upper(name));
  if (it == es.program->routinesByName.end()) throw Error("Unknown function '" + name + "'");
  return es.CallRoutine(*it->second, args);
}

Value Engine::GetVariable(const std::string& name) const {
  const EngineState& es = *state_;
  const std::string upper = Upper(name);
  if (es.program) {
    const auto& names = es.program->globalNames;
    // Searched from the end, so that of two globals with one name the later is found: a script's
    // own declaration goes before a host variable declared ahead of it.
    for (size_t i = names.size(); i-- > 0;)
      if (names[i] == upper) return es.globals[i];
  }
  for (auto& v : es.hostVars)
    if (Upper(v.name) == upper) return v.value;
  return Value();
}

void Engine::SetVariable(const std::string& name, const Value& value) {
  EngineState& es = *state_;
  const std::string upper = Upper(name);
  if (es.program) {
    const auto& names = es.program->globalNames;
    for (size_t i = names.size(); i-- > 0;)
      if (names[i] == upper) {
        // Converted to the declared type, as an assignment in the script would be. This changes
        // the compiled program alone; the host's initial value stays and returns at the next
        // Compile.
        es.globals[i] = CoerceValue(es.rt, value, es.program->globalTypes[i]);
        return;
      }
  }
  for (auto& v : es.hostVars)
    if (Upper(v.name) == upper) v.value = value;
}

// Just sets the flag. The script ends at its next Poll or when the host call it is waiting for
// returns.
void Engine::Terminate() { state_->terminated = true; }

void Engine::SetStepBudget(uint64_t steps) { state_->budget = steps; }

void Engine::SetStackLimit(size_t bytes) { state_->rt.stackLimit = bytes; }

void Engine::SetMemoryCap(size_t bytes) {
  state_->rt.memCap = bytes;
  // Accounting starts afresh with the whole cap as room; the next CountMemory replaces this with a
  // measured figure.
  state_->rt.memRoom = bytes;
  state_->rt.charged = 0;
}

size_t Engine::HeldMemory() const { return state_->Held(); }

void Engine::ChargeMemory(size_t bytes) { state_->rt.Charge(bytes); }

void Engine::SetOnStop(std::function<void(const Error& Reason)> onStop) { state_->onStop = std::move(onStop); }

bool Engine::Stopped() const { return state_->stopped; }

void Engine::SetFileAccess(std::function<bool(const std::string& Path, bool Write)> allow) {
  state_->fileAccess = std::move(allow);
}

// Gives the full path a script may use, or an empty string for a refusal. The callback is asked
// about the resolved path, not the text the script wrote, and callers should open the path
// returned. Without a callback no further check is made.
std::string Engine::FileAccess(const std::string& FileName, bool Write) const {
  if (FileName.empty()) return "";
  const std::string resolved = ConfinedFileName("/", ExpandFileName(FileName));
  if (resolved.empty() || (state_->fileAccess && !state_->fileAccess(resolved, Write))) return "";
  return resolved;
}

void Engine::Clear() {
  // Ignored during a run, whose nodes and variables would be deleted under it.
  if (!state_->running) state_->Clear();
}

}  // namespace script
