/*
 * Turns Pascal-like source text into a flat list of tokens and puts tokens back into words for
 * error messages. Tokenize runs a Lexer over the text once, left to right: Run skips blanks and
 * comments, notes the position, and lets Read pick the token from its first character, handing
 * numbers and strings to their own readers. The readers share one cursor and the offset where the
 * current line starts, from which the columns come. Input that cannot be read ends the run with an
 * Error at the place where the token or comment began.
 */
#include "platform/script/Lexer.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "platform/script/Script.h"

namespace script::detail {

namespace {

// Read looks words up here after upper-casing them, and Spelling searches the table backwards by
// kind, so a kind listed twice would get either of its spellings.
const std::unordered_map<std::string, Tok>& Keywords() {
  static const std::unordered_map<std::string, Tok> k{
      {"AND", Tok::And}, {"ARRAY", Tok::Array}, {"AS", Tok::As}, {"BEGIN", Tok::Begin},
      {"CASE", Tok::Case}, {"CONST", Tok::Const}, {"CONSTRUCTOR", Tok::Constructor},
      {"DIV", Tok::Div}, {"DO", Tok::Do}, {"DOWNTO", Tok::Downto}, {"ELSE", Tok::Else},
      {"END", Tok::EndKw}, {"EXCEPT", Tok::Except}, {"FINALLY", Tok::Finally}, {"FOR", Tok::For},
      {"FUNCTION", Tok::Function}, {"IF", Tok::If}, {"IN", Tok::In}, {"IS", Tok::Is},
      {"MOD", Tok::Mod}, {"NIL", Tok::Nil}, {"NOT", Tok::Not}, {"OF", Tok::Of}, {"OR", Tok::Or},
      {"OUT", Tok::Out}, {"PROCEDURE", Tok::Procedure}, {"PROGRAM", Tok::Program},
      {"PROPERTY", Tok::Property}, {"RAISE", Tok::Raise}, {"RECORD", Tok::Record},
      {"REPEAT", Tok::Repeat}, {"SET", Tok::Set}, {"SHL", Tok::Shl}, {"SHR", Tok::Shr},
      {"THEN", Tok::Then}, {"TO", Tok::To}, {"TRY", Tok::Try}, {"TYPE", Tok::Type},
      {"UNTIL", Tok::Until}, {"USES", Tok::Uses}, {"VAR", Tok::Var}, {"WHILE", Tok::While},
      {"WITH", Tok::With}, {"XOR", Tok::Xor}};
  return k;
}

// ASCII letters and the underscore alone start a word, so a byte of 0x80 or above outside strings
// and comments is reported as an illegal character.
bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Holds a reference to the text, not a copy, so the text must outlive the run; tokens own their
// strings and stay valid afterwards.
class Lexer {
 public:
  explicit Lexer(const std::string& text) : s_(text) {}

  std::vector<Token> Run() {
    std::vector<Token> out;
    for (;;) {
      SkipBlanksAndComments();
      Token t;
      t.line = line_;
      t.col = Col();
      // The list closes with a token whose kind is still the default End, even for empty text, so
      // a reader of the list finds at least one entry.
      if (p_ >= s_.size()) {
        out.push_back(t);
        return out;
      }
      Read(t);
      out.push_back(std::move(t));
    }
  }

 private:
  int Col() const { return static_cast<int>(p_ - lineStart_) + 1; }
  // Looks k bytes past the cursor and yields '\0' beyond the text, which matches no digit, letter
  // or symbol, so the readers may peek without a length test.
  char At(size_t k) const { return p_ + k < s_.size() ? s_[p_ + k] : '\0'; }
  void NewLine() {
    ++line_;
    lineStart_ = p_;
  }
  [[noreturn]] void Fail(const std::string& message, int line, int col) const { throw Error(message, line, col); }

  void SkipBlanksAndComments() {
    while (p_ < s_.size()) {
      char c = s_[p_];
      if (c == '\n') {
        ++p_;
        NewLine();
      } else if (static_cast<unsigned char>(c) <= ' ') {
        ++p_;
      } else if (c == '/' && At(1) == '/') {
        while (p_ < s_.size() && s_[p_] != '\n') ++p_;
      } else if (c == '{' || (c == '(' && At(1) == '*')) {
        int line = line_, col = Col();
        const bool brace = c == '{';
        // Stepping over both characters of '(*' keeps '(*)' from closing itself with its own star.
        p_ += brace ? 1 : 2;
        for (;;) {
          if (p_ >= s_.size()) Fail("Unterminated comment", line, col);
          if (brace ? s_[p_] == '}' : (s_[p_] == '*' && At(1) == ')')) {
            p_ += brace ? 1 : 2;
            break;
          }
          // A double-byte character's trail byte may read as '}'.
          if (static_cast<unsigned char>(s_[p_]) >= 0x80 && p_ + 1 < s_.size() && s_[p_ + 1] != '\n') {
            // Both bytes go at once. A newline is left out of the pair so that NewLine below still
            // counts it.
            p_ += 2;
            continue;
          }
          if (s_[p_++] == '\n') NewLine();
        }
      } else {
        return;
      }
    }
  }

  void Read(Token& t) {
    const char c = s_[p_];
    if (IsIdentStart(c)) {
      size_t b = p_;
      while (p_ < s_.size() && (IsIdentStart(s_[p_]) || IsDigit(s_[p_]))) ++p_;
      t.text = s_.substr(b, p_ - b);
      t.upper = Upper(t.text);
      auto k = Keywords().find(t.upper);
      t.kind = k == Keywords().end() ? Tok::Ident : k->second;
      return;
    }
    // A '$' with no hex digit after it is not a number; it falls through to the switch and is
    // reported as an illegal character.
    if (IsDigit(c) || (c == '$' && HexValue(At(1)) >= 0)) return Number(t);
    if (c == '\'' || c == '#') return String(t);
    ++p_;
    switch (c) {
      case '+': t.kind = Tok::Plus; return;
      case '-': t.kind = Tok::Minus; return;
      case '*': t.kind = Tok::Star; return;
      case '/': t.kind = Tok::Slash; return;
      case '=': t.kind = Tok::Equal; return;
      case '(': t.kind = Tok::LParen; return;
      case ')': t.kind = Tok::RParen; return;
      case '[': t.kind = Tok::LBracket; return;
      case ']': t.kind = Tok::RBracket; return;
      case ',': t.kind = Tok::Comma; return;
      case ';': t.kind = Tok::Semicolon; return;
      case '@': t.kind = Tok::At; return;
      case '^': t.kind = Tok::Caret; return;
      case '<':
        if (At(0) == '>') ++p_, t.kind = Tok::NotEqual;
        else if (At(0) == '=') ++p_, t.kind = Tok::LessEqual;
        else t.kind = Tok::Less;
        return;
      case '>':
        if (At(0) == '=') ++p_, t.kind = Tok::GreaterEqual;
        else t.kind = Tok::Greater;
        return;
      case ':':
        if (At(0) == '=') ++p_, t.kind = Tok::Assign;
        else t.kind = Tok::Colon;
        return;
      case '.':
        if (At(0) == '.') ++p_, t.kind = Tok::DotDot;
        else t.kind = Tok::Dot;
        return;
      default: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "Illegal character in input file: '%c' (#$%02X)",
                      static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F ? c : '?',
                      static_cast<unsigned char>(c));
        Fail(buf, t.line, t.col);
      }
    }
  }

  void Number(Token& t) {
    if (s_[p_] == '$') {
      ++p_;
      uint64_t v = 0;
      int digits = 0;
      // Hex digits fill the 64 bits as they stand, so $FFFFFFFFFFFFFFFF becomes -1. The digit
      // count, leading zeros included, catches what would have been shifted out.
      for (int d; (d = HexValue(At(0))) >= 0; ++p_, ++digits) v = v * 16 + static_cast<uint64_t>(d);
      if (digits > 16) Fail("Integer constant too large", t.line, t.col);
      t.kind = Tok::Int;
      t.ival = static_cast<int64_t>(v);
      return;
    }
    size_t b = p_;
    while (IsDigit(At(0))) ++p_;
    bool isFloat = false;
    // The dot counts only before a digit, so 1..5 reads as 1, '..' and 5 instead of a broken
    // fraction.
    if (At(0) == '.' && IsDigit(At(1))) {
      isFloat = true;
      ++p_;
      while (IsDigit(At(0))) ++p_;
    }
    // An exponent needs a digit, after an optional sign; otherwise the number ends here and the
    // 'e' begins the next word.
    if ((At(0) == 'e' || At(0) == 'E') &&
        (IsDigit(At(1)) || ((At(1) == '+' || At(1) == '-') && IsDigit(At(2))))) {
      isFloat = true;
      p_ += 2;
      while (IsDigit(At(0))) ++p_;
    }
    std::string text = s_.substr(b, p_ - b);
    if (isFloat) {
      t.kind = Tok::Float;
      t.fval = std::strtod(text.c_str(), nullptr);
      return;
    }
    uint64_t v = 0;
    for (char d : text) {
      // Tests before multiplying, so v cannot overflow. At the limit v is 922337203685477580: a
      // last digit 7 gives (max - 7) / 10, the same number, and passes; an 8 gives one less, and
      // the constant turns into a Float.
      if (v > (UINT64_C(0x7FFFFFFFFFFFFFFF) - static_cast<uint64_t>(d - '0')) / 10) {
        // Too large for Int64: the value is a real constant.
        t.kind = Tok::Float;
        t.fval = std::strtod(text.c_str(), nullptr);
        return;
      }
      v = v * 10 + static_cast<uint64_t>(d - '0');
    }
    t.kind = Tok::Int;
    t.ival = static_cast<int64_t>(v);
  }

  // Quoted parts and # characters that touch belong to one literal, so 'a'#13'b' gives three
  // bytes; a blank between them ends the token.
  void String(Token& t) {
    t.kind = Tok::Str;
    for (;;) {
      if (At(0) == '\'') {
        ++p_;
        for (;;) {
          if (p_ >= s_.size() || s_[p_] == '\n' || s_[p_] == '\r') Fail("Unterminated string", t.line, t.col);
          char c = s_[p_++];
          if (c == '\'') {
            // Two quotes in a row stand for one, so 'it''s' reads as it's; a single quote closes
            // this part.
            if (At(0) != '\'') break;
            ++p_;
          }
          t.text += c;
        }
      } else if (At(0) == '#') {
        ++p_;
        int64_t v = 0;
        int digits = 0;
        if (At(0) == '$') {
          ++p_;
          // Stopping at 0x10000 keeps v from overflowing on a long run of digits; the range test
          // below then refuses the value.
          for (int d; (d = HexValue(At(0))) >= 0 && v < 0x10000; ++p_, ++digits) v = v * 16 + d;
        } else {
          for (; IsDigit(At(0)) && v < 0x10000; ++p_, ++digits) v = v * 10 + (At(0) - '0');
        }
        if (digits == 0 || v > 255) Fail("Invalid character constant", t.line, t.col);
        t.text += static_cast<char>(v);
      } else {
        return;
      }
    }
  }

  const std::string& s_;
  size_t p_ = 0, lineStart_ = 0;
  int line_ = 1;
};

}  // namespace

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::vector<Token> Tokenize(const std::string& text) { return Lexer(text).Run(); }

std::string Spelling(Tok kind) {
  switch (kind) {
    case Tok::End: return "end of file";
    case Tok::Ident: return "identifier";
    case Tok::Int: case Tok::Float: return "number";
    case Tok::Str: return "string constant";
    case Tok::Plus: return "'+'";
    case Tok::Minus: return "'-'";
    case Tok::Star: return "'*'";
    case Tok::Slash: return "'/'";
    case Tok::Equal: return "'='";
    case Tok::NotEqual: return "'<>'";
    case Tok::Less: return "'<'";
    case Tok::LessEqual: return "'<='";
    case Tok::Greater: return "'>'";
    case Tok::GreaterEqual: return "'>='";
    case Tok::LParen: return "'('";
    case Tok::RParen: return "')'";
    case Tok::LBracket: return "'['";
    case Tok::RBracket: return "']'";
    case Tok::Comma: return "','";
    case Tok::Semicolon: return "';'";
    case Tok::Colon: return "':'";
    case Tok::Assign: return "':='";
    case Tok::Dot: return "'.'";
    case Tok::DotDot: return "'..'";
    case Tok::At: return "'@'";
    case Tok::Caret: return "'^'";
    default: break;
  }
  for (const auto& [name, k] : Keywords())
    if (k == kind) {
      std::string lower = name;
      // Setting bit 0x20 turns A to Z into lower case; it is enough here because the keyword names
      // hold nothing but letters.
      for (char& c : lower) c = static_cast<char>(c | 0x20);
      return "'" + lower + "'";
    }
  return "?";
}

std::string Describe(const Token& t) {
  if (t.kind == Tok::Ident) return "identifier '" + t.text + "'";
  if (t.kind == Tok::Int || t.kind == Tok::Float || t.kind == Tok::Str || t.kind == Tok::End) return Spelling(t.kind);
  return Spelling(t.kind);
}

}  // namespace script::detail
