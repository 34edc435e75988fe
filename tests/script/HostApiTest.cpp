// The host API: functions, constants, types, variables, classes, objects and
// events registered from C++, and calls in both directions.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/script/Script.h"
#include "platform/script/StdLib.h"

namespace {

using script::Call;
using script::CallKind;
using script::Value;

// Output and errors come back in one string, so a single comparison covers both. A run error is
// appended to what was printed before it; a compile error comes back alone because nothing has
// run.
std::string RunScript(script::Engine& e, const std::string& text) {
  std::string out;
  e.SetOutput([&](const std::string& s) { out += s; });
  if (!e.Compile(text)) return "compile error " + e.LastError().Position() + ": " + e.LastError().Message;
  if (!e.Execute()) return out + "run error " + e.LastError().Position() + ": " + e.LastError().Message;
  return out;
}

// One dispatch for the whole library, by upper-case name, as a host writes it.
std::shared_ptr<script::Library> WeatherLibrary(std::vector<std::string>& calls) {
  // This one handler serves the functions declared below without a handler of their own. It keeps
  // a reference to calls, so the vector must outlive the library's use.
  auto lib = std::make_shared<script::Library>([&calls](Call& c) {
    calls.push_back(c.Name);
    if (c.Name == "WKPOS") {
      const std::string sub = c.Args[0].AsString(), s = c.Args[1].AsString();
      // The handler reads Args[2] and Args[3] without checking the count: the engine fills in
      // omitted arguments from the defaults in the declaration.
      const bool cs = c.Args[3].AsBoolean();
      // Without case sensitivity both strings are upper-cased, so 'b' in 'ABCabc' is found at 2,
      // or at 5 when the search starts at 3. With case sensitivity 'b' matches at 5 even from 1.
      c.Result = Pos(cs ? sub : UpperCase(sub), cs ? s : UpperCase(s), static_cast<int>(c.Args[2].AsInteger()));
    } else if (c.Name == "DESCTOWEATHERTYPESTR") {
      // A var parameter is returned by assigning to its slot in Args; the engine copies it back to
      // the script's variable.
      c.Args[1] = c.Args[0].AsString() + "-day";
      c.Args[2] = c.Args[0].AsString() + "-night";
    } else if (c.Name == "STRTOSTRINGS") {
      auto* list = c.Args[1].As<TStringList>();
      // Clears what an earlier call left. The test fills the same list twice and expects just x
      // and y the second time.
      list->SetDelimitedText("");
      std::string s = c.Args[0].AsString(), sep = c.Args[2].AsString();
      // Each turn adds the text before the next separator and cuts both off the front. 'a;b;c'
      // yields a and b here, and the remaining c is added after the loop, so an input without a
      // separator still gives one item.
      for (size_t p; (p = s.find(sep)) != std::string::npos; s.erase(0, p + sep.size())) list->Add(s.substr(0, p));
      list->Add(s);
    } else if (c.Name == "STRTOCOLOR") {
      // An empty string selects the default colour; text that is not a number gives -1 instead of
      // an exception.
      c.Result = c.Args[0].AsString().empty() ? c.Args[1].AsInteger() : StrToIntDef(c.Args[0].AsString(), -1);
    }
  });
  // Declarations are Pascal text, and a later one can use a type named earlier, as clWindowText
  // uses TColor. Its value 0x80000008 is 2147483656, which does not fit a signed 32-bit Integer
  // and reads as 2147483656 - 4294967296 = -2147483640 in the script.
  lib->AddConst("DEF_NULLVALUE", "Integer", -9999)
      .AddConst("g_AppPath", "String", "/opt/app/")
      .AddType("TColor = Integer")
      .AddConst("clWindowText", "TColor", int64_t{0x80000008})
      .AddType("TTimeBtnState = (tbFocusRect, tbAllowTimer)")
      .AddType("TJvSimpleXMLOptions = set of (sxoAutoCreate, sxoAutoIndent)")
      .AddFunction("function wkPos(SubStr,s:string; Index:Integer=1; CaseSensitive:Boolean=False):integer")
      .AddFunction("procedure DescToWeatherTypeStr(value:string; var Day:string; var Night:string)")
      .AddFunction("procedure StrToStrings(s:string; aLst:TStrings; Sep:string=';')")
      .AddFunction("function StrToColor(value: string; aDefColor: TColor = clWindowText): TColor");
  return lib;
}

TEST(HostApiTest, FunctionsByDeclarationWithDefaultsAndVarParameters) {
  script::RegisterStandardLibrary();
  std::vector<std::string> calls;
  script::Engine e;
  e.AddLibrary(WeatherLibrary(calls));
  EXPECT_EQ(RunScript(e, R"(
var d, n: string; L: TStringList; o: TJvSimpleXMLOptions; st: TTimeBtnState;
begin
  WriteLn(wkPos('b', 'ABCabc'), ' ', wkPos('b', 'ABCabc', 3), ' ', wkPos('b', 'ABCabc', 1, True));
  DescToWeatherTypeStr('rain', d, n);
  WriteLn(d, ' ', n);
  L := TStringList.Create;
  StrToStrings('a;b;c', L);
  WriteLn(L.Count, ' ', L[2]);
  StrToStrings('x,y', L, ',');
  WriteLn(L.CommaText);
  L.Free;
  WriteLn(DEF_NULLVALUE, ' ', g_AppPath, ' ', StrToColor(''), ' ', StrToColor('12'));
  o := [sxoAutoIndent];
  st := tbAllowTimer;
  WriteLn(sxoAutoIndent in o, ' ', sxoAutoCreate in o, ' ', Ord(st));
end.)"),
            "2 5 5\nrain-day rain-night\n3 c\nx,y\n-9999 /opt/app/ -2147483640 12\nTRUE FALSE 1\n");
  // The script wrote wkPos; the handler receives the name in upper case, which is why its
  // comparisons use that form.
  EXPECT_EQ(calls.front(), "WKPOS");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "STRTOSTRINGS"), 2);
}

TEST(HostApiTest, ABrokenHostDeclarationIsReportedWhenAScriptUsesIt) {
  auto lib = std::make_shared<script::Library>([](Call&) {});
  lib->AddFunction("function Broken(a: TNoSuchType): Integer");
  // A declaration that cannot be parsed at all is rejected at once. An unknown type name, as in
  // Broken above, is accepted here and looked up when a script first uses the function, so a
  // script that ignores Broken still compiles.
  EXPECT_THROW(lib->AddFunction("function"), std::invalid_argument);
  script::Engine e;
  e.AddLibrary(lib);
  EXPECT_TRUE(e.Compile("begin end."));
  EXPECT_FALSE(e.Compile("begin Broken(1); end."));
  EXPECT_EQ(e.LastError().Message, "In the declaration of 'BROKEN': Undeclared identifier: 'TNoSuchType'");
  EXPECT_THROW(lib->AddFunction("function Late: Integer"), std::logic_error);  // frozen once seen
}

TEST(HostApiTest, VariablesAreSharedWithTheHostAndKeepTheirValues) {
  script::RegisterStandardLibrary();
  script::Engine e;
  // These variables exist before any script is compiled, and the script uses them without
  // declaring them. The host reads them back by name in any letter case.
  e.AddVariable("SkinName", "String", "clock");
  e.AddVariable("Counter", "Integer", 5);
  ASSERT_TRUE(e.Compile(R"(
var Calls: Integer;
function Bump(by: Integer): string;
begin
  Counter := Counter + by;
  Inc(Calls);
  Result := SkinName + ':' + IntToStr(Counter);
end;
procedure Fill(var s: string; n: Integer = 3);
begin
  s := s + IntToStr(n);
end;
begin
  SkinName := SkinName + '!';
end.)"));
  ASSERT_TRUE(e.Execute());
  EXPECT_EQ(e.GetVariable("skinname").AsString(), "clock!");
  Value args[] = {Value(2)};
  // Execute has already run the main block once, so SkinName ends in '!'. Counter goes from 5 to 5
  // + 2 = 7.
  EXPECT_EQ(e.CallFunction("BUMP", args).AsString(), "clock!:7");
  // The text "40" is converted to the variable's declared type, so the next Bump computes 40 + 2 =
  // 42 as a number.
  e.SetVariable("Counter", Value("40"));
  EXPECT_EQ(e.CallFunction("bump", args).AsString(), "clock!:42");
  // Globals keep their values between CallFunction calls, and the main block does not run again:
  // the two Bump calls leave Calls at 2.
  EXPECT_EQ(e.GetVariable("Calls").AsInteger(), 2);
  Value fill[] = {Value("n=")};
  // One argument is enough, because the declared default 3 fills in n.
  e.CallFunction("Fill", fill);
  EXPECT_EQ(fill[0].AsString(), "n=3");  // a var parameter comes back in the arguments
  EXPECT_TRUE(e.FunctionExists("bUmP"));
  EXPECT_FALSE(e.FunctionExists("SkinOnClose"));
  // Calling a name the script does not define throws, so a host with optional handlers has to ask
  // FunctionExists first.
  EXPECT_THROW(e.CallFunction("SkinOnClose"), script::Error);
}

// A small object model: a node with a name, children and an event.
struct Node {
  // A node owns its children and deletes them with itself, so freeing the root releases the whole
  // tree. parent is a plain back pointer that owns nothing.
  std::string name;
  std::vector<Node*> children;
  Node* parent = nullptr;
  script::Event onChange;
  // Counts live nodes so that tests can see both leaks, when it stays above zero, and double
  // deletion, when it drops below.
  static inline int alive = 0;
  Node() { ++alive; }
  ~Node() {
    --alive;
    for (Node* c : children) delete c;
  }
};

// The definition is also handed out through nodeClass, because a host needs it to register its own
// Node with AddObject.
std::shared_ptr<script::Library> NodeLibrary(const script::ClassDef** nodeClass) {
  auto lib = std::make_shared<script::Library>();
  // Objects handed to a script name their class when the declared type is wider.
  auto self = std::make_shared<const script::ClassDef*>();
  // The handler captures a shared slot rather than the definition itself, which does not exist
  // until AddClass returns. The slot is filled at the end of this function, before any script can
  // call the handler.
  script::ClassDef& node = lib->AddClass("TNode", "TObject", [self](Call& c) {
    auto* n = static_cast<Node*>(c.Self);
    // The constructor is recognised by its kind and the other members by name. There is no object
    // yet at this point, so n is not used in this branch.
    if (c.Kind == CallKind::Constructor) {
      auto* made = new Node;
      made->name = c.Args[0].AsString();
      c.Result = Value::Object(made);
    } else if (c.Name == "ADD") {
      auto* child = new Node;
      child->name = c.Args[0].AsString();
      child->parent = n;
      n->children.push_back(child);
      c.Result = Value::Object(child);
    } else if (c.Name == "NAME") {
      // Reading and writing a property arrive under the same name, and Kind tells them apart.
      if (c.Kind == CallKind::GetProperty) {
        c.Result = n->name;
      } else {
        // The name is stored before the event fires, so a handler that reads Sender's name sees
        // the new one.
        n->name = c.Args[0].AsString();
        // The handler's parameter is declared as TObject, so the value carries the node's class;
        // the script's cast back to TNode relies on it.
        Value sender[] = {Value::Object(n, *self)};
        // An event tests false when it was not set or when its engine is gone, so the setter works
        // with or without a handler.
        if (n->onChange) n->onChange(sender);
      }
    } else if (c.Name == "ITEMS") {
      const int64_t i = c.Args[0].AsInteger();
      // Script indexes are signed, so the range is checked before the cast to size_t. The
      // exception reaches the script as an Exception with this message: index 7 on a node with two
      // children reports "No item 7".
      if (i < 0 || i >= static_cast<int64_t>(n->children.size())) throw Exception("No item " + std::to_string(i));
      c.Result = Value::Object(n->children[static_cast<size_t>(i)]);
    } else if (c.Name == "COUNT") {
      c.Result = static_cast<int64_t>(n->children.size());
    } else if (c.Name == "PARENT") {
      // A root has no parent, and its null pointer shows up in the script as nil.
      c.Result = Value::Object(n->parent);
    } else if (c.Name == "ONCHANGE") {
      // For a property write the assigned value is the last argument, after any index values.
      n->onChange = c.Args.back().AsEvent();
    }
  });
  // The words after the type decide the access: read alone makes assignment a compile error, and
  // default allows Root[1] for Root.Items[1]. The destroy function is what Free and the engine's
  // own cleanup use to delete a node.
  node.AddConstructor("constructor Create(const AName: string)")
      .AddMethod("function Add(const AName: string): TNode")
      .AddProperty("property Name: string")
      .AddProperty("property Items[Index: Integer]: TNode read; default")
      .AddProperty("property Count: Integer read")
      .AddProperty("property Parent: TNode read")
      .AddProperty("property OnChange: TNotifyEvent write")
      .SetDestroy([](void* p) { delete static_cast<Node*>(p); });
  // TLeaf adds no members; it gives the tests a descendant for which "is" and "as" must fail on a
  // plain TNode.
  lib->AddClass("TLeaf", "TNode");
  *self = *nodeClass = &node;
  return lib;
}

TEST(HostApiTest, ClassesWithMethodsPropertiesDefaultIndexAndEvents) {
  script::RegisterStandardLibrary();
  const script::ClassDef* nodeClass = nullptr;
  script::Engine e;
  e.AddLibrary(NodeLibrary(&nodeClass));
  // The handler is assigned once by name and once with @, and both forms work. The two renames
  // make Changes 2, and Last ends as 'top' because Root is renamed after Kid.
  EXPECT_EQ(RunScript(e, R"(
var Root, Kid: TNode; Changes: Integer; Last: string;
procedure Changed(Sender: TObject);
begin
  Inc(Changes);
  Last := (Sender as TNode).Name;
end;
begin
  Root := TNode.Create('root');
  Root.Add('a');
  Kid := Root.Add('b');
  Kid.Add('b1');
  WriteLn(Root.Count, ' ', Root[1].Name, ' ', Root.Items[0].Name, ' ', Root[1][0].Name);
  WriteLn(Kid.Parent.Name, ' ', Kid.Parent = Root, ' ', Root.Parent = nil, ' ', Assigned(Root.Parent));
  WriteLn(Kid is TNode, ' ', Kid is TLeaf, ' ', Kid.ClassName);
  Kid.OnChange := Changed;
  Root.OnChange := @Changed;
  Kid.Name := 'renamed';
  Root.Name := 'top';
  WriteLn(Changes, ' ', Last, ' ', Root[1].Name);
  with Root do WriteLn(Name, ' ', Count);
  try
    WriteLn(Root[7].Name);
  except
    on E: Exception do WriteLn(E.Message);
  end;
  try
    WriteLn((Kid as TLeaf).Name);
  except
    on E: EInvalidCast do WriteLn(E.Message);
  end;
  Root.Free;
end.)"),
            "2 b a b1\nroot TRUE TRUE FALSE\nTRUE FALSE TNode\n2 top renamed\ntop 2\nNo item 7\nInvalid class typecast\n");
  // The engine is still alive here, so Root.Free alone removed all four nodes: the root, a, b and
  // b1.
  EXPECT_EQ(Node::alive, 0);
}

TEST(HostApiTest, ObjectsTheScriptLeavesAreFreedWithTheEngine) {
  const script::ClassDef* nodeClass = nullptr;
  {
    script::Engine e;
    e.AddLibrary(NodeLibrary(&nodeClass));
    ASSERT_TRUE(e.Compile("var a, b: TNode; begin a := TNode.Create('a'); b := TNode.Create('b'); b.Free; "
                          "a := TNode.Create('c'); end."));
    ASSERT_TRUE(e.Execute());
    // Three nodes were made and b was freed. Overwriting the variable a does not destroy the first
    // node, so 'a' and 'c' both remain until the engine goes.
    EXPECT_EQ(Node::alive, 2);
  }
  EXPECT_EQ(Node::alive, 0);
}

TEST(HostApiTest, ObjectsMadeByAnInheritedConstructorAreFreedByItsClass) {
  script::RegisterStandardLibrary();
  script::Engine e;
  // The script frees p and x itself and leaves o for the engine, so both ways of releasing an
  // object made by an inherited Create are used.
  ASSERT_TRUE(e.Compile(R"(
var p: TPersistent; x: EConvertError; o: TObject;
begin
  p := TPersistent.Create;
  x := EConvertError.Create('made');
  o := TObject.Create;
  p.Free;
  x.Free;
end.)"));
  EXPECT_TRUE(e.Execute()) << e.LastError().Message;
  // TStrings adds members that an inherited constructor's object would not have.
  EXPECT_FALSE(e.Compile("var o: TStrings; begin o := TStrings.Create; o.Add('x'); end."));
  EXPECT_EQ(e.LastError().Message, "Cannot create an instance of 'TStrings': it has no constructor of its own");
}

TEST(HostApiTest, AHostObjectUnderANameAndEventsAfterTheEngineIsGone) {
  const script::ClassDef* nodeClass = nullptr;
  auto lib = NodeLibrary(&nodeClass);
  // The node is declared outside the engine's scope, so it survives the engine and still holds the
  // event that the script assigned.
  Node panel;
  panel.name = "panel";
  {
    script::Engine e;
    e.AddLibrary(lib);
    // The host keeps ownership of an object added this way. NodeLibrary must have run first, since
    // it fills in nodeClass.
    e.AddObject("self", &panel, *nodeClass);
    ASSERT_TRUE(e.Compile(R"(
var Seen: string;
procedure Changed(Sender: TObject); begin Seen := Seen + TNode(Sender).Name + ';'; end;
begin
  self.OnChange := Changed;
  self.Name := 'first';
  self.Free;
end.)"));
    ASSERT_TRUE(e.Execute()) << e.LastError().Message;
    EXPECT_EQ(e.GetVariable("Seen").AsString(), "first;");
    EXPECT_EQ(panel.name, "first");  // Free leaves the host's own object alone
    // A handler of an earlier compile is not called into the new one.
    ASSERT_TRUE(e.Compile("var Seen: string; begin end."));
    Value sender[] = {Value::Object(&panel)};
    // The node still holds the event from the first script; calling it returns an empty value
    // instead of running code or throwing.
    EXPECT_TRUE(panel.onChange(sender).IsEmpty());
  }
  panel.name = "later";
  Value sender[] = {Value::Object(&panel)};
  EXPECT_TRUE(panel.onChange(sender).IsEmpty());  // its engine is gone: nothing happens
  // The event can be tested before a call, as the Name setter does.
  EXPECT_FALSE(static_cast<bool>(panel.onChange));
}

TEST(HostApiTest, CallsNestFromScriptToHostToScript) {
  script::RegisterStandardLibrary();
  script::Engine e;
  auto lib = std::make_shared<script::Library>();
  lib->AddFunction("function HostTwice(const S: string): string", [](Call& c) {
    Value inner[] = {c.Args[0]};
    // The host function calls back into the engine that is in the middle of calling it. Each
    // Decorate call returns '<x>' and increments Depth, so Outer, which reads Depth afterwards,
    // returns '<x><x>2'.
    c.Result = c.Engine.CallFunction("Decorate", inner).AsString() + c.Engine.CallFunction("Decorate", inner).AsString();
  });
  // Nothing is caught here: the script exception from Boom passes through this C++ frame and
  // arrives in Guarded with its class and message intact.
  lib->AddFunction("function HostFail: Integer", [](Call& c) { c.Result = c.Engine.CallFunction("Boom"); });
  e.AddLibrary(lib);
  ASSERT_TRUE(e.Compile(R"(
var Depth: Integer;
function Decorate(const S: string): string; begin Inc(Depth); Result := '<' + S + '>'; end;
function Boom: Integer; begin raise EConvertError.Create('inner failure'); end;
function Outer(const S: string): string; begin Result := HostTwice(S) + IntToStr(Depth); end;
function Guarded: string;
begin
  try
    HostFail;
  except
    on E: Exception do Result := E.ClassName + ' ' + E.Message;
  end;
end;
begin end.)"));
  ASSERT_TRUE(e.Execute());
  Value args[] = {Value("x")};
  EXPECT_EQ(e.CallFunction("Outer", args).AsString(), "<x><x>2");
  EXPECT_EQ(e.CallFunction("Guarded").AsString(), "EConvertError inner failure");
}

TEST(HostApiTest, HostExceptionsBecomeScriptExceptionsOfTheirClass) {
  script::RegisterStandardLibrary();
  script::Engine e;
  // Both errors start in library code written in C++, and each is caught by the script's handler
  // for the class of the same name. The list is empty, so index 3 is out of bounds.
  EXPECT_EQ(RunScript(e, R"(
var L: TStringList;
begin
  L := TStringList.Create;
  try
    L.Delete(3);
  except
    on E: EStringListError do WriteLn('list: ', E.Message);
  end;
  try
    StrToInt('x');
  except
    on E: EConvertError do WriteLn('convert');
  end;
  L.Free;
end.)"),
            "list: List index out of bounds (3)\nconvert\n");
}

TEST(HostApiTest, TheGlobalUnitIsSharedByEnginesOnManyThreads) {
  script::RegisterStandardLibrary();
  auto lib = std::make_shared<script::Library>();
  lib->AddFunction("function Square(n: Integer): Integer",
                   [](Call& c) { c.Result = c.Args[0].AsInteger() * c.Args[0].AsInteger(); });
  // The engines below do not call AddLibrary; they find Square through the global unit, which is
  // filled before the threads start.
  script::AddToGlobalUnit(lib);
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&good, t] {
      // Every thread has an engine of its own and shares just the library.
      script::Engine e;
      // The list counts from 0, so L[199] holds Square(200) = 40000. Adding the thread number
      // gives each engine a different result, so a value mixed up between engines would be
      // noticed.
      if (!e.Compile("var s: Integer; L: TStringList; i: Integer;\nbegin\n  L := TStringList.Create;\n"
                     "  for i := 1 to 200 do L.Add(IntToStr(Square(i)));\n"
                     "  s := StrToInt(L[199]) + " + std::to_string(t) + ";\n  L.Free;\nend."))
        return;
      // A failed compile or run leaves the counter short, and the main thread reports it after the
      // join.
      if (e.Execute() && e.GetVariable("s").AsInteger() == 40000 + t) ++good;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(good, 4);
}

TEST(HostApiTest, ReadOnlyPropertiesAndUnknownMembersAreCompileErrors) {
  const script::ClassDef* nodeClass = nullptr;
  script::Engine e;
  e.AddLibrary(NodeLibrary(&nodeClass));
  EXPECT_FALSE(e.Compile("var n: TNode; begin n := TNode.Create('x');\n  n.Count := 3; end."));
  EXPECT_EQ(e.LastError().Message, "Cannot assign to a read-only property");
  EXPECT_EQ(e.LastError().Line, 2);
  EXPECT_FALSE(e.Compile("var n: TNode; begin n.Nothing; end."));
  EXPECT_EQ(e.LastError().Message, "Undeclared identifier: 'Nothing'");
}

TEST(HostApiTest, SetsPassBetweenHostAndScript) {
  // Set elements are the ordinals of the enumeration, so {1} is pkB.
  Value held = Value::Set({1});
  auto lib = std::make_shared<script::Library>();
  lib->AddType("TPicks = set of (pkA, pkB, pkC)")
      .AddFunction("function Held: TPicks", [&held](Call& c) { c.Result = held; })
      .AddFunction("procedure Hold(Picks: TPicks)", [&held](Call& c) { held = c.Args[0]; });
  script::Engine e;
  e.AddLibrary(lib);
  // Held returns the host's set, which contains pkB but not pkA. Hold then replaces it with pkA
  // and pkC, ordinals 0 and 2.
  EXPECT_EQ(RunScript(e, "begin WriteLn(pkA in Held, ' ', pkB in Held); Hold([pkA, pkC]); end."), "FALSE TRUE\n");
  EXPECT_TRUE(held.InSet(0));
  EXPECT_FALSE(held.InSet(1));
  EXPECT_TRUE(held.InSet(2));
  // An ordinal outside the set range, or a value that is not a set, answers false without
  // throwing.
  EXPECT_FALSE(held.InSet(-1));
  EXPECT_FALSE(Value(3).InSet(0));
  // Out-of-range elements are dropped and do not wrap round: 256 taken modulo 256 would have
  // turned up as 0.
  EXPECT_FALSE(Value::Set({-1, 256}).InSet(0));
}

}  // namespace
