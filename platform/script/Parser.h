#pragma once
// The parser: reads tokens and builds the resolved, typed tree in one pass.
// Names are declared before use; those the script does not declare come from
// the engine's environment (its variables, libraries and the global unit).
#include "platform/script/Evaluator.h"

namespace script::detail {

enum class Builtin : uint8_t {
  Inc, Dec, Ord, Chr, Succ, Pred, Length, High, Low, SetLength, Abs, Assigned, Odd, Exit, Break, Continue,
  Include, Exclude, Random, Randomize, Round, Trunc, Write, WriteLn
};

struct Symbol {
  enum Kind : uint8_t { None, Var, Const, Type, Routine, Host, Builtin } kind = None;
  TypeP type = nullptr;
  Value value;              // constants
  int depth = 0, idx = 0;   // variables: declaring routine's depth (0: global) and slot
  bool byRef = false;       // var parameter
  bool isConst = false;     // const parameter
  detail::Routine* routine = nullptr;
  HostFunc* host = nullptr;
  detail::Builtin builtin = detail::Builtin::Inc;
};

// What the engine offers beyond the script's own names.
class Env {
 public:
  virtual ~Env() = default;
  virtual bool Find(const std::string& upper, Symbol& out) = 0;
  // Fills a host class's members when the script first uses them.
  virtual void Resolve(ClassRT* cls) = 0;
  virtual bool HasOutput() const = 0;
};

class Parser {
 public:
  Parser(Program& program, Env& env, std::vector<Token> tokens);
  ~Parser();

  // Declares a host variable or object as a global before the script's names.
  void DeclareGlobal(const std::string& name, TypeP type, Value initial);
  // The whole script; throws script::Error.
  void ParseProgram();
  // A host declaration: "function F(a: Integer = 1): string", "constructor ...".
  struct Header {
    std::string name;
    Signature sig;
    bool isFunction = false, isConstructor = false;
  };
  Header ParseHeader();
  // "property Name[Index: Integer]: Type read write; default"
  struct PropertyHeader {
    std::string name;
    std::vector<Param> index;
    TypeP type = nullptr;
    bool read = true, write = true, isDefault = false;
  };
  PropertyHeader ParsePropertyHeader();
  // "Name = type" of a host type; declares enum members as constants into out.
  TypeP ParseTypeDecl(std::string& name, std::vector<std::pair<std::string, Symbol>>& members);
  // A type given as text ("Integer", "TStrings").
  TypeP ParseTypeText();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace script::detail
