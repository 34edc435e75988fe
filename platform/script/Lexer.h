#pragma once
// Tokens of the Pascal syntax. Identifiers and keywords ignore case; string
// literals keep their bytes (GBK) and join quoted parts and #nn characters.
#include <cstdint>
#include <string>
#include <vector>

namespace script::detail {

enum class Tok : uint8_t {
  End, Ident, Int, Float, Str,
  // symbols
  Plus, Minus, Star, Slash, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
  LParen, RParen, LBracket, RBracket, Comma, Semicolon, Colon, Assign, Dot, DotDot, At, Caret,
  // keywords
  And, Array, As, Begin, Case, Const, Constructor, Div, Do, Downto, Else, EndKw, Except, Finally,
  For, Function, If, In, Is, Mod, Nil, Not, Of, Or, Out, Procedure, Program, Property, Raise,
  Record, Repeat, Set, Shl, Shr, Then, To, Try, Type, Until, Uses, Var, While, With, Xor,
};

struct Token {
  Tok kind = Tok::End;
  int line = 1, col = 1;
  std::string text;   // identifier as written, or the string literal's bytes
  std::string upper;  // identifier in upper case
  int64_t ival = 0;
  double fval = 0;
};

// Splits the text; throws script::Error for a character or literal it cannot read.
std::vector<Token> Tokenize(const std::string& text);
// How a token reads in a message: "';'", "identifier 'x'", "end of file".
std::string Describe(const Token& token);
std::string Spelling(Tok kind);
std::string Upper(std::string s);

}  // namespace script::detail
