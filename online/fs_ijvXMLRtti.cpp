/*
 * Gives scripts an XML document, its elements, attributes and lists as classes over the native
 * tree. Objects go out through Hand, which records their address, and come back through Reached,
 * which refuses an address that is not recorded. Code that frees nodes must therefore first call
 * the matching Forget function, while the tree can still be walked. Elements constructed by a
 * script are also kept as loose until Adopt passes them to a tree, which decides who frees them.
 * One mutex guards both records, and text taken into a tree is charged to the engine's memory.
 */
#include "online/fs_ijvXMLRtti.h"

#include <sys/stat.h>

#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/script/Script.h"
#include "platform/xml/SimpleXml.h"

using script::Call;
using script::CallKind;
using script::Value;
using xml::TXmlDocument;
using xml::TXmlElem;
using xml::TXmlElems;
using xml::TXmlProp;
using xml::TXmlProps;

namespace {

// Scripts hold plain references to the nodes of a tree, which the tree may
// free (a Clear, a Delete, a new load, the document's Free). So every object
// handed to a script is recorded with its kind and engine until it is freed,
// and a call reaches only a recorded object.
enum class Kind : uint8_t { Doc, Elem, Elems, Props, Prop };

// The engine is part of the record so that an object handed out by one engine is refused when it
// comes in through another.
struct Handed {
  Kind kind;
  const script::Engine* engine;
};

// The mutex is not recursive. Helpers that take a Registry& expect the caller to hold the lock;
// the others take it themselves and must be called without it.
struct Registry {
  std::mutex lock;
  // Keyed by address. An element's Items and Properties lists have addresses of their own, which
  // is why forgetting an element erases three keys. A key left behind after a free could match a
  // new object placed at the same address.
  std::unordered_map<const void*, Handed> live;
  // Elements made by scripts that belong to no tree yet; the script frees them.
  std::unordered_set<const TXmlElem*> loose;
};

Registry& Reg() {
  static Registry r;
  return r;
}

// A null object becomes nil without a record, so a lookup that finds nothing gives the script nil.
// Handing out the same object again just overwrites its record; there is no count of references.
Value Hand(Call& c, void* object, Kind kind) {
  if (!object) return Value::Object(nullptr);
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  r.live[object] = {kind, &c.Engine};
  return Value::Object(object);
}

// Looks up the address without reading the object, so a freed pointer is refused before anything
// is read through it. The kind must match because the cast from void* checks nothing. The lock
// ends with the lookup, which lets callers such as Adopt take it afterwards.
template <class T>
T* Reached(Call& c, void* object, Kind kind) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.live.find(object);
  if (!object || it == r.live.end() || it->second.kind != kind || it->second.engine != &c.Engine)
    throw Exception("Access violation: the object is nil or freed");
  return static_cast<T*>(object);
}

// These turn Self into a checked reference at the start of each call. They lock the registry, so
// they must run before the caller takes the lock itself.
TXmlDocument& Doc(Call& c) { return *Reached<TXmlDocument>(c, c.Self, Kind::Doc); }
TXmlElem& Elem(Call& c) { return *Reached<TXmlElem>(c, c.Self, Kind::Elem); }
TXmlElems& Elems(Call& c) { return *Reached<TXmlElems>(c, c.Self, Kind::Elems); }
TXmlProps& Props(Call& c) { return *Reached<TXmlProps>(c, c.Self, Kind::Props); }
TXmlProp& Prop(Call& c) { return *Reached<TXmlProp>(c, c.Self, Kind::Prop); }

// The caller holds the lock. Only the attributes are forgotten; the list keeps its record, since
// it outlives a Clear.
void ForgetProps(Registry& r, const TXmlProps& props) {
  for (int i = 0; i < props.Count(); ++i) r.live.erase(props.Item(i));
}

// Forgets the contents of the elements (their attributes and descendants).
void ForgetContents(Registry& r, std::vector<const TXmlElem*> todo) {
  // The caller holds the lock, and the nodes must still exist. The starting elements keep their
  // own records. A stack on the heap replaces recursion, so a deeply nested document cannot
  // exhaust the call stack. For root > a > b, root's attributes and a go first, then a's
  // attributes and b, then b's attributes.
  while (!todo.empty()) {
    const TXmlElem* e = todo.back();
    todo.pop_back();
    ForgetProps(r, e->Properties());
    for (int i = 0; i < e->Items().Count(); ++i) {
      const TXmlElem* child = e->Items().Item(i);
      r.live.erase(child);
      r.live.erase(&child->Items());
      r.live.erase(&child->Properties());
      todo.push_back(child);
    }
  }
}

// Forgets what freeing elems' items frees.
void ForgetItems(const TXmlElems& elems, int from = 0, int to = -1) {
  // Covers the items from "from" up to but not including "to", where a negative "to" means the end
  // of the list: 2 and 3 forget item 2 alone. The list's own record stays.
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  std::vector<const TXmlElem*> items;
  for (int i = from; i < (to < 0 ? elems.Count() : to); ++i) {
    const TXmlElem* e = elems.Item(i);
    r.live.erase(e);
    r.live.erase(&e->Items());
    r.live.erase(&e->Properties());
    items.push_back(e);
  }
  ForgetContents(r, std::move(items));
}

// For an element that is about to be freed: its own record and those of its two lists go along
// with its contents.
void ForgetElement(const TXmlElem& e) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  r.live.erase(&e);
  r.live.erase(&e.Items());
  r.live.erase(&e.Properties());
  ForgetContents(r, {&e});
}

// For an element that survives while its contents are replaced: references a script holds to it,
// its Items and its Properties stay good.
void ForgetElementContents(const TXmlElem& e) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  ForgetContents(r, {&e});
}

// The document keeps its own record, but its root does not, so a script must read Root again after
// a load. Root must not be null here.
void ForgetDocument(const TXmlDocument& d) {
  ForgetItems(d.Prolog());
  ForgetElement(*d.Root());
}

// The index of the first element of that name, as the lists' lookups find it;
// -1 for none.
int ElementIndex(const TXmlElems& elems, const std::string& name) {
  // Nodes of other kinds are passed over but still counted in the index, and case is ignored: in a
  // list of a comment, City and city, the name CITY gives 1.
  for (int i = 0; i < elems.Count(); ++i)
    if (elems.Item(i)->Kind() == xml::TXmlNodeKind::Element && SameText(elems.Item(i)->Name(), name)) return i;
  return -1;
}

// The same lookup for attributes: the first match without regard to case, or -1.
int PropIndex(const TXmlProps& props, const std::string& name) {
  for (int i = 0; i < props.Count(); ++i)
    if (SameText(props.Item(i)->Name(), name)) return i;
  return -1;
}

// A script-made element that joins a tree: the tree owns it from now on. It
// must belong to no tree and must not be above where it goes.
std::unique_ptr<TXmlElem> Adopt(Call& c, const Value& v, const TXmlElem* into) {
  // Walks up from the element that will hold the new one. If A holds B, adding A to B's items
  // reaches A on the second step and raises. A null "into" skips the walk, as for a new root.
  auto* e = Reached<TXmlElem>(c, v.AsObject(), Kind::Elem);
  for (const TXmlElem* up = into; up; up = up->Parent())
    if (up == e) throw Exception("An element cannot hold itself");
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  // Erasing from loose is both the test and the handover, so adding the same element twice raises
  // the second time. It comes after the other checks, so a failed add leaves the element with the
  // script. The live record stays, and the script's variable goes on working.
  if (!r.loose.erase(e)) throw Exception("The element belongs to a document already");
  return std::unique_ptr<TXmlElem>(e);
}

// Moves the text out, so code that needs it before or after, to charge it or to name it in an
// error, reads Args[i].s instead.
std::string Str(Call& c, size_t i) { return std::move(c.Args[i]).AsString(); }
int Int(Call& c, size_t i) { return static_cast<int>(c.Args[i].AsInteger()); }

// Text that a script is about to hold in a tree counts towards its memory.
void Charge(Call& c, const std::string& text) { c.Engine.ChargeMemory(text.size() * 2); }

// An estimate: the size of each node and attribute plus the capacity of their strings. It takes no
// lock, so it can be called with the registry locked, and it uses a heap stack for the same reason
// as ForgetContents.
size_t TreeBytes(const TXmlElem& root) {
  size_t bytes = 0;
  std::vector<const TXmlElem*> todo{&root};
  while (!todo.empty()) {
    const TXmlElem* e = todo.back();
    todo.pop_back();
    bytes += sizeof(TXmlElem) + e->Name().capacity() + e->Value().capacity();
    for (int i = 0; i < e->Properties().Count(); ++i) {
      const TXmlProp* p = e->Properties().Item(i);
      bytes += sizeof(TXmlProp) + p->Name().capacity() + p->Value().capacity();
    }
    for (int i = 0; i < e->Items().Count(); ++i) todo.push_back(e->Items().Item(i));
  }
  return bytes;
}

// A property: the getter's value, or the setter given the new value.
script::Dispatch Property(std::function<Value(Call&)> get, std::function<void(Call&, const Value&)> set = nullptr) {
  // One dispatch serves both directions. On a write the new value is the last argument, after any
  // index. A property without a setter must be declared "read", because calling an empty
  // std::function throws std::bad_function_call.
  return [get = std::move(get), set = std::move(set)](Call& c) {
    if (c.Kind == CallKind::GetProperty)
      c.Result = get(c);
    else
      set(c, c.Args.back());
  };
}

void AddProp(script::Library& lib) {
  lib.AddClass("TJvSimpleXMLProp", "TObject")
      .AddMethod("function SaveToString: string;", [](Call& c) { c.Result = Prop(c).SaveToString(); })
      .AddMethod("function FullName:string", [](Call& c) { c.Result = Prop(c).FullName(); })
      .AddProperty("property Name: string", Property([](Call& c) { return Value(Prop(c).Name()); },
                                                     [](Call& c, const Value& v) { Prop(c).SetName(v.AsString()); }))
      .AddProperty("property Value: string", Property([](Call& c) { return Value(Prop(c).Value()); },
                                                      [](Call& c, const Value& v) {
                                                        // Charged before it is stored, at twice its size:
                                                        // 100 bytes count as 200. If the charge raises, the
                                                        // old value is still in place.
                                                        Charge(c, v.AsString());
                                                        Prop(c).SetValue(v.AsString());
                                                      }))
      .AddProperty("property Parent: TJvSimpleXMLProps read",
                   Property([](Call& c) { return Hand(c, Prop(c).Parent(), Kind::Props); }))
      .AddProperty("property IntValue: integer",
                   Property([](Call& c) { return Value(Prop(c).IntValue()); },
                            [](Call& c, const Value& v) { Prop(c).SetIntValue(static_cast<int>(v.AsInteger())); }))
      .AddProperty("property BoolValue: Boolean",
                   Property([](Call& c) { return Value(Prop(c).BoolValue()); },
                            [](Call& c, const Value& v) { Prop(c).SetBoolValue(v.AsBoolean()); }))
      .AddProperty("property FloatValue: Extended",
                   Property([](Call& c) { return Value(Prop(c).FloatValue()); },
                            [](Call& c, const Value& v) { Prop(c).SetFloatValue(v.AsFloat()); }));
}

void AddProps(script::Library& lib) {
  // Attributes are handed out one by one, so each removal below has to erase their records before
  // the native list frees them.
  lib.AddClass("TJvSimpleXMLProps", "TObject")
      .AddConstructor("constructor Create(Parent: TJvSimpleXMLElem)",
                      [](Call& c) { c.Result = Hand(c, new TXmlProps(nullptr), Kind::Props); })
      .AddMethod("function Add(const Name, Value: string): TJvSimpleXMLProp",
                 [](Call& c) {
                   // The size is read before Str moves the text out of the argument.
                   Charge(c, c.Args[1].s);
                   c.Result = Hand(c, Props(c).Add(Str(c, 0), Str(c, 1)), Kind::Prop);
                 })
      .AddMethod(
          "function AddInt(const Name: string; const Value: integer): "
          "TJvSimpleXMLProp",
          [](Call& c) { c.Result = Hand(c, Props(c).AddInt(Str(c, 0), Int(c, 1)), Kind::Prop); })
      .AddMethod(
          "function AddBool(const Name: string; const Value: Boolean): "
          "TJvSimpleXMLProp",
          [](Call& c) { c.Result = Hand(c, Props(c).AddBool(Str(c, 0), c.Args[1].AsBoolean()), Kind::Prop); })
      .AddMethod("procedure Clear",
                 [](Call& c) {
                   // Props(c) takes the registry's lock, so it must come before the guard; locking
                   // a std::mutex twice on one thread is undefined and usually hangs.
                   TXmlProps& props = Props(c);
                   {
                     std::lock_guard<std::mutex> guard(Reg().lock);
                     // Runs before Clear, which destroys the very items this walks over.
                     ForgetProps(Reg(), props);
                   }
                   props.Clear();
                 })
      .AddMethod("procedure Delete(const Index: Integer)",
                 [](Call& c) {
                   TXmlProps& props = Props(c);
                   const int i = Int(c, 0);
                   // An index for which Item gives null has no record to erase.
                   if (TXmlProp* p = props.Item(i)) {
                     std::lock_guard<std::mutex> guard(Reg().lock);
                     Reg().live.erase(p);
                   }
                   props.Delete(i);
                 })
      .AddMethod("procedure DeleteByName(const Name: string)",
                 [](Call& c) {
                   TXmlProps& props = Props(c);
                   // The index is looked up once and used for both the record and the deletion, so
                   // both concern the same attribute even when names repeat. An unknown name does
                   // nothing.
                   const int i = PropIndex(props, c.Args[0].s);
                   if (i < 0) return;
                   {
                     std::lock_guard<std::mutex> guard(Reg().lock);
                     Reg().live.erase(props.Item(i));
                   }
                   props.Delete(i);
                 })
      .AddMethod("function Value(const Name: string; Default: string = ''): string",
                 [](Call& c) { c.Result = Props(c).Value(Str(c, 0), Str(c, 1)); })
      .AddMethod(
          "function IntValue(const Name: string; Default: integer = -1): "
          "integer",
          [](Call& c) { c.Result = Props(c).IntValue(Str(c, 0), Int(c, 1)); })
      .AddMethod(
          "function BoolValue(const Name: string; Default: Boolean = "
          "True): Boolean",
          [](Call& c) { c.Result = Props(c).BoolValue(Str(c, 0), c.Args[1].AsBoolean()); })
      .AddProperty("property Item[Index: Integer]: TJvSimpleXMLProp read; default",
                   Property([](Call& c) { return Hand(c, Props(c).Item(Int(c, 0)), Kind::Prop); }))
      .AddProperty("property ItemNamed[Name: string]: TJvSimpleXMLProp read",
                   Property([](Call& c) { return Hand(c, Props(c).ItemNamed(c.Args[0].s), Kind::Prop); }))
      .AddProperty("property Count: Integer read", Property([](Call& c) { return Value(Props(c).Count()); }))
      .SetDestroy([](void* p) {
        // The attributes are forgotten first, while the list can still be walked, then the list
        // itself.
        auto* props = static_cast<TXmlProps*>(p);
        {
          std::lock_guard<std::mutex> guard(Reg().lock);
          ForgetProps(Reg(), *props);
          Reg().live.erase(props);
        }
        delete props;
      });
}

// Items added to a list go where the list is: its element's tree.
TXmlElem* AddedElem(Call& c, TXmlElems& elems, bool first) {
  // The list's parent element is where Adopt starts its walk upwards. A list made by a script is
  // created with a null parent, so there the walk has nothing to check.
  return first ? elems.AddFirst(Adopt(c, c.Args[0], elems.Parent())) : elems.Add(Adopt(c, c.Args[0], elems.Parent()));
}

// Elements created here by name belong to the list from the start and are never loose, so passing
// one to AddElem or AddFirst raises. Only elements from the script's own constructor can be moved
// in.
void AddElems(script::Library& lib) {
  // An index out of range does nothing, which also covers the -1 of ElementIndex for an unknown
  // name. The lambdas below capture this by value because they run long after this function has
  // returned.
  auto deleteAt = [](TXmlElems& elems, int i) {
    if (i < 0 || i >= elems.Count()) return;
    ForgetItems(elems, i, i + 1);
    elems.Delete(i);
  };
  lib.AddClass("TJvSimpleXMLElems", "TObject")
      .AddConstructor("constructor Create(Parent: TJvSimpleXMLElem)",
                      [](Call& c) { c.Result = Hand(c, new TXmlElems(nullptr), Kind::Elems); })
      .AddMethod("function Add(const Name: string): TJvSimpleXMLElemClassic",
                 [](Call& c) { c.Result = Hand(c, Elems(c).Add(Str(c, 0)), Kind::Elem); })
      .AddMethod("function AddStr(const Name, Value: string): TJvSimpleXMLElemClassic",
                 [](Call& c) {
                   // As with attributes, the charge has to read the text before Str empties the
                   // argument.
                   Charge(c, c.Args[1].s);
                   c.Result = Hand(c, Elems(c).AddStr(Str(c, 0), Str(c, 1)), Kind::Elem);
                 })
      .AddMethod(
          "function AddInt(const Name: string; const Value: integer): "
          "TJvSimpleXMLElemClassic",
          [](Call& c) { c.Result = Hand(c, Elems(c).AddInt(Str(c, 0), Int(c, 1)), Kind::Elem); })
      .AddMethod(
          "function AddBool(const Name: string; const Value: Boolean): "
          "TJvSimpleXMLElemClassic",
          [](Call& c) { c.Result = Hand(c, Elems(c).AddBool(Str(c, 0), c.Args[1].AsBoolean()), Kind::Elem); })
      .AddMethod("function AddElem(Value: TJvSimpleXMLElem): TJvSimpleXMLElem",
                 [](Call& c) { c.Result = Hand(c, AddedElem(c, Elems(c), false), Kind::Elem); })
      .AddMethod("function AddFirst(Value: TJvSimpleXMLElem): TJvSimpleXMLElem",
                 [](Call& c) { c.Result = Hand(c, AddedElem(c, Elems(c), true), Kind::Elem); })
      .AddMethod(
          "function AddFirstElemClassic(const Name: string): "
          "TJvSimpleXMLElemClassic",
          [](Call& c) { c.Result = Hand(c, Elems(c).AddFirst(Str(c, 0)), Kind::Elem); })
      .AddMethod("procedure Clear",
                 [](Call& c) {
                   TXmlElems& elems = Elems(c);
                   // Needs the items still in place, and takes the lock itself, so no guard is
                   // held here.
                   ForgetItems(elems);
                   elems.Clear();
                 })
      .AddMethod("procedure Delete(const Index: Integer)", [deleteAt](Call& c) { deleteAt(Elems(c), Int(c, 0)); })
      .AddMethod("procedure DeleteByName(const Name: string)",
                 [deleteAt](Call& c) {
                   TXmlElems& elems = Elems(c);
                   deleteAt(elems, ElementIndex(elems, c.Args[0].s));
                 })
      .AddMethod("function Value(const Name: string; Default: string = ''): string",
                 [](Call& c) { c.Result = Elems(c).Value(Str(c, 0), Str(c, 1)); })
      .AddMethod(
          "function IntValue(const Name: string; Default: integer = -1): "
          "integer",
          [](Call& c) { c.Result = Elems(c).IntValue(Str(c, 0), Int(c, 1)); })
      .AddMethod(
          "function BoolValue(const Name: string; Default: Boolean = "
          "True): Boolean",
          [](Call& c) { c.Result = Elems(c).BoolValue(Str(c, 0), c.Args[1].AsBoolean()); })
      .AddMethod("procedure Sort", [](Call& c) { Elems(c).Sort(); })
      .AddProperty("property Parent: TJvSimpleXMLElem read",
                   Property([](Call& c) { return Hand(c, Elems(c).Parent(), Kind::Elem); }))
      .AddProperty("property Item[Index: Integer]: TJvSimpleXMLElem read; default",
                   Property([](Call& c) { return Hand(c, Elems(c).Item(Int(c, 0)), Kind::Elem); }))
      .AddProperty("property ItemNamed[Name: string]: TJvSimpleXMLElem read",
                   Property([](Call& c) { return Hand(c, Elems(c).ItemNamed(c.Args[0].s), Kind::Elem); }))
      .AddProperty("property Count: Integer read", Property([](Call& c) { return Value(Elems(c).Count()); }))
      .SetDestroy([](void* p) {
        auto* elems = static_cast<TXmlElems*>(p);
        // Locks the registry on its own, so the guard for the list's record is opened only
        // afterwards, in a separate block.
        ForgetItems(*elems);
        {
          std::lock_guard<std::mutex> guard(Reg().lock);
          Reg().live.erase(elems);
        }
        delete elems;
      })
      .SetSize([](const void* p) {
        // The sum over the items' trees; an empty list gives 0.
        const auto& elems = *static_cast<const TXmlElems*>(p);
        size_t bytes = 0;
        for (int i = 0; i < elems.Count(); ++i) bytes += TreeBytes(*elems.Item(i));
        return bytes;
      });
}

void AddElem(script::Library& lib) {
  lib.AddClass("TJvSimpleXMLElem", "TObject")
      .AddConstructor("constructor Create(const AOwner: TJvSimpleXMLElem)",
                      [](Call& c) {
                        // The new element joins nothing yet. It stays loose until AddElem,
                        // AddFirst or an assignment to Root adopts it.
                        auto* e = new TXmlElem;
                        {
                          // The block ends before Hand, which takes the same lock.
                          std::lock_guard<std::mutex> guard(Reg().lock);
                          Reg().loose.insert(e);
                        }
                        c.Result = Hand(c, e, Kind::Elem);
                      })
      .AddMethod("procedure LoadFromString(const Value: string)",
                 [](Call& c) {
                   TXmlElem& e = Elem(c);
                   // Charged before anything is forgotten: if the charge raises, the old contents
                   // and the script's references to them are untouched.
                   Charge(c, c.Args[0].s);
                   ForgetElementContents(e);
                   e.LoadFromString(c.Args[0].s);
                 })
      .AddMethod("function SaveToString: string", [](Call& c) { c.Result = Elem(c).SaveToString(); })
      .AddMethod("procedure Clear",
                 [](Call& c) {
                   TXmlElem& e = Elem(c);
                   // Only the contents lose their records; the script can go on using this
                   // element.
                   ForgetElementContents(e);
                   e.Clear();
                 })
      .AddProperty("property SimpleXML: TJvSimpleXML read",
                   Property([](Call& c) { return Hand(c, Elem(c).SimpleXML(), Kind::Doc); }))
      .AddProperty("property Name: String", Property([](Call& c) { return Value(Elem(c).Name()); },
                                                     [](Call& c, const Value& v) { Elem(c).SetName(v.AsString()); }))
      .AddProperty("property Parent: TJvSimpleXMLElem read",
                   Property([](Call& c) { return Hand(c, Elem(c).Parent(), Kind::Elem); }))
      .AddProperty("property IntValue: integer",
                   Property([](Call& c) { return Value(Elem(c).IntValue()); },
                            [](Call& c, const Value& v) { Elem(c).SetIntValue(static_cast<int>(v.AsInteger())); }))
      .AddProperty("property BoolValue: Boolean",
                   Property([](Call& c) { return Value(Elem(c).BoolValue()); },
                            [](Call& c, const Value& v) { Elem(c).SetBoolValue(v.AsBoolean()); }))
      .AddProperty("property FloatValue: Extended",
                   Property([](Call& c) { return Value(Elem(c).FloatValue()); },
                            [](Call& c, const Value& v) { Elem(c).SetFloatValue(v.AsFloat()); }))
      .AddProperty("property Value: string", Property([](Call& c) { return Value(Elem(c).Value()); },
                                                      [](Call& c, const Value& v) {
                                                        Charge(c, v.AsString());
                                                        Elem(c).SetValue(v.AsString());
                                                      }))
      .AddProperty("property ChildsCount: Integer read", Property([](Call& c) { return Value(Elem(c).ChildsCount()); }))
      .AddProperty("property Items: TJvSimpleXMLElems read",
                   Property([](Call& c) { return Hand(c, &Elem(c).Items(), Kind::Elems); }))
      .AddProperty("property Properties: TJvSimpleXMLProps read",
                   Property([](Call& c) { return Hand(c, &Elem(c).Properties(), Kind::Props); }))
      .SetDestroy([](void* p) {
        auto* e = static_cast<TXmlElem*>(p);
        {
          // Testing and erasing in one step under the lock settles who frees the element. The
          // block closes before ForgetElement, which locks again. An element that joined a tree
          // keeps its live record and stays usable through the script's variable.
          std::lock_guard<std::mutex> guard(Reg().lock);
          // One that joined a tree is freed with its tree.
          if (!Reg().loose.erase(e)) return;
        }
        ForgetElement(*e);
        delete e;
      })
      .SetSize([](const void* p) {
        auto* e = static_cast<const TXmlElem*>(p);
        // A loose element reports its whole subtree. One that joined a tree reports 0, because its
        // bytes are counted with whatever holds it and would otherwise count twice.
        std::lock_guard<std::mutex> guard(Reg().lock);
        return Reg().loose.count(e) ? TreeBytes(*e) : 0;
      });
  // Adds no members of its own. The Add functions name it as their result, and its objects are
  // recorded as Kind::Elem like those of the base class.
  lib.AddClass("TJvSimpleXMLElemClassic", "TJvSimpleXMLElem");
}

// The options by their ordinals in TJvSimpleXMLOptions.
enum { sxoAutoCreate, sxoAutoIndent, sxoAutoEncodeValue, sxoAutoEncodeEntity };

void AddDocument(script::Library& lib) {
  lib.AddClass("TJvSimpleXML", "TComponent")
      .AddConstructor("constructor Create(AOwner: TComponent)",
                      [](Call& c) { c.Result = Hand(c, new TXmlDocument, Kind::Doc); })
      .AddMethod("procedure LoadFromFile(const FileName: string)",
                 [](Call& c) {
                   TXmlDocument& d = Doc(c);
                   // The second argument is false for reading and true in SaveToFile for writing.
                   // An empty path is a refusal. The resolved path is the one opened, while the
                   // error shows the name the script gave.
                   const std::string path = c.Engine.FileAccess(c.Args[0].s, false);
                   if (path.empty())
                     throw script::Error("Cannot open file \"" + c.Args[0].s + "\". Access denied", 0, 0,
                                         "EFOpenError");
                   // The file's bytes count towards the script's memory before
                   // they are read.
                   struct stat st;
                   std::string native;
                   // A file of 3000 bytes counts as 6000. When NativePath fails nothing is
                   // charged, and the read below meets the problem.
                   if (NativePath(path, native, st)) c.Engine.ChargeMemory(static_cast<size_t>(st.st_size) * 2);
                   // Read in full before the old tree is touched, so if the read raises, the
                   // document and the references into it are still good.
                   const std::string text = ReadFileBytes(path);
                   // Must come before the load, which may free the old nodes, and after the steps
                   // that can refuse the file.
                   ForgetDocument(d);
                   d.LoadFromString(text);
                 })
      .AddMethod("procedure LoadFromString(const Value: string)",
                 [](Call& c) {
                   TXmlDocument& d = Doc(c);
                   // The same order as for a file: charge, forget, then load.
                   Charge(c, c.Args[0].s);
                   ForgetDocument(d);
                   d.LoadFromString(c.Args[0].s);
                 })
      .AddMethod("procedure SaveToFile(FileName: string)",
                 [](Call& c) {
                   // Saving frees no nodes, so nothing is forgotten and references into the tree
                   // stay good.
                   TXmlDocument& d = Doc(c);
                   const std::string path = c.Engine.FileAccess(c.Args[0].s, true);
                   if (path.empty())
                     throw script::Error("Cannot create file \"" + c.Args[0].s + "\". Access denied", 0, 0,
                                         "EFCreateError");
                   d.SaveToFile(path);
                 })
      .AddMethod("function SaveToString: string", [](Call& c) { c.Result = Doc(c).SaveToString(); })
      .AddProperty("property Root: TJvSimpleXMLElem",
                   Property([](Call& c) { return Hand(c, Doc(c).Root(), Kind::Elem); },
                            [](Call& c, const Value& v) {
                              TXmlDocument& d = Doc(c);
                              // Adopt comes first because it can raise, and the old root is then
                              // still in place. Assigning a document's own root back to it raises,
                              // since that root is not loose. A new root keeps its records; the
                              // old one loses them before SetRoot replaces it.
                              std::unique_ptr<TXmlElem> root = Adopt(c, v, nullptr);
                              ForgetElement(*d.Root());
                              d.SetRoot(std::move(root));
                            }))
      .AddProperty("property Options: TJvSimpleXMLOptions", Property(
                                                                [](Call& c) {
                                                                  // The script gets a set built from the flags:
                                                                  // AutoCreate and AutoEncodeValue alone give the
                                                                  // ordinals 0 and 2. Changing that set does not reach
                                                                  // the document until it is assigned back.
                                                                  const xml::TXmlOptions& o = Doc(c).Options;
                                                                  std::vector<int> on;
                                                                  if (o.AutoCreate) on.push_back(sxoAutoCreate);
                                                                  if (o.AutoIndent) on.push_back(sxoAutoIndent);
                                                                  if (o.AutoEncodeValue)
                                                                    on.push_back(sxoAutoEncodeValue);
                                                                  if (o.AutoEncodeEntity)
                                                                    on.push_back(sxoAutoEncodeEntity);
                                                                  return Value::Set(on);
                                                                },
                                                                [](Call& c, const Value& v) {
                                                                  // The assigned set replaces all the options:
                                                                  // [sxoAutoIndent] turns AutoIndent on and the other
                                                                  // three off.
                                                                  xml::TXmlOptions& o = Doc(c).Options;
                                                                  o.AutoCreate = v.InSet(sxoAutoCreate);
                                                                  o.AutoIndent = v.InSet(sxoAutoIndent);
                                                                  o.AutoEncodeValue = v.InSet(sxoAutoEncodeValue);
                                                                  o.AutoEncodeEntity = v.InSet(sxoAutoEncodeEntity);
                                                                }))
      .SetDestroy([](void* p) {
        auto* d = static_cast<TXmlDocument*>(p);
        // Walks the prolog and the root, so it precedes the delete. It leaves the document's own
        // record, which is erased separately below.
        ForgetDocument(*d);
        {
          std::lock_guard<std::mutex> guard(Reg().lock);
          Reg().live.erase(d);
        }
        delete d;
      })
      .SetSize(
          [](const void* p) { return sizeof(TXmlDocument) + TreeBytes(*static_cast<const TXmlDocument*>(p)->Root()); });
}

std::shared_ptr<const script::Library> XmlLibrary() {
  auto lib = std::make_shared<script::Library>();
  // The names must stay in the order of the enum above, since options travel as ordinals;
  // reordering one alone would switch the wrong option.
  lib->AddType(
      "TJvSimpleXMLOptions = set of (sxoAutoCreate, sxoAutoIndent, "
      "sxoAutoEncodeValue, sxoAutoEncodeEntity)");
  // The classes refer to each other in both directions, as a list returns elements and an element
  // has lists, so no order would declare each one before its first mention.
  AddProps(*lib);
  AddProp(*lib);
  AddElems(*lib);
  AddElem(*lib);
  AddDocument(*lib);
  return lib;
}

}  // namespace

void RegisterXmlScriptClasses() {
  // A flag of its own, so that a direct call and the one made by RegisterWeatherScriptApi together
  // add the classes once.
  static std::once_flag once;
  std::call_once(once, [] { script::AddToGlobalUnit(XmlLibrary()); });
}
