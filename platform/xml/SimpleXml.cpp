/*
 * Reads, edits and writes small XML trees whose text is held as bytes. Loading runs Parser over
 * the text, which fills TXmlElem nodes through the same setters that callers use; saving walks the
 * nodes with Writer, either into one string or in parts. Parents own their children, and the
 * topmost element alone leads to the document and its options. Changes made through the setters
 * and lists renew the stamps of the element and its ancestors. Malformed input and unwritable
 * content raise EXmlError.
 */
#include "platform/xml/SimpleXml.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace xml {

namespace {

// Deeper trees are refused: reading and freeing them recurses.
constexpr int MaxDepth = 1000;

// Stamps are unique in the run: each thread hands out a block of its own.
uint64_t NextStamp() {
  // The shared counter is touched once per 65536 stamps: the first thread to ask gets 1 to 65536,
  // the next block starts at 65537. Stamps from different threads therefore tell nothing about
  // order, only that they differ.
  constexpr uint64_t kBlock = 1 << 16;
  static std::atomic<uint64_t> blocks{1};
  thread_local uint64_t next = 0, end = 0;
  if (next == end) {
    next = blocks.fetch_add(kBlock, std::memory_order_relaxed);
    end = next + kBlock;
  }
  return next++;
}

// Control characters count as blanks too. The cast keeps bytes from 0x80 up, which are negative
// where char is signed, from being taken for blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Bytes from 0x80 up are accepted, so GBK names pass. The refused marks lie below 0x40, where no
// second byte of a GBK character falls, so a scan by bytes cannot cut a character in two.
bool IsNameByte(char c) {
  switch (c) {
    case '<': case '>': case '/': case '=': case '"': case '\'':
      return false;
    default:
      return !IsBlank(c);
  }
}

bool IsBlankText(const std::string& s) { return std::all_of(s.begin(), s.end(), IsBlank); }

std::string BoolText(bool value) { return value ? "True" : "False"; }

// "True", "False" (any case) or an integer, non-zero meaning true.
bool TextToBool(const std::string& s, bool def) {
  if (SameText(s, "True")) return true;
  if (SameText(s, "False")) return false;
  int64_t v;
  // "0" gives false and "2" gives true; text that is no integer, the empty text included, gives
  // def.
  return TryStrToInt64(s, v) ? v != 0 : def;
}

std::string Encode(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  AppendEscaped(r, s);
  return r;
}

// The common HTML names beyond XML's own; "&nbsp;" is a plain blank.
constexpr std::pair<const char*, char16_t> kHtmlNames[] = {
    {"nbsp", u' '},       {"copy", u'\u00A9'},   {"reg", u'\u00AE'},   {"deg", u'\u00B0'},    {"middot", u'\u00B7'},
    {"laquo", u'\u00AB'}, {"raquo", u'\u00BB'},  {"times", u'\u00D7'}, {"divide", u'\u00F7'}, {"ndash", u'\u2013'},
    {"mdash", u'\u2014'}, {"lsquo", u'\u2018'},  {"rsquo", u'\u2019'}, {"ldquo", u'\u201C'},  {"rdquo", u'\u201D'},
    {"bull", u'\u2022'},  {"hellip", u'\u2026'}, {"trade", u'\u2122'}, {"yen", u'\u00A5'},    {"euro", u'\u20AC'},
};

// Code as GBK; nothing for a character GBK lacks.
std::optional<std::string> GbkCharacter(uint32_t code) {
  // The code must fit one UTF-16 unit and be a character by itself, which rules out zero,
  // surrogates and anything above 0xFFFF.
  if (code == 0 || code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  std::string gbk = Utf16ToGbk(std::u16string(1, static_cast<char16_t>(code)));
  if (gbk.empty() || gbk.size() > 2) return std::nullopt;
  return gbk;
}

// The text of one reference (without '&' and ';'), when the options decode it.
std::optional<std::string> DecodeReference(const std::string& ref, bool named, bool numeric, bool html = false) {
  if (named) {
    static const std::pair<const char*, const char*> names[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
    for (const auto& [name, text] : names)
      if (ref == name) return text;
  }
  if (html)
    for (const auto& [name, code] : kHtmlNames)
      if (ref == name) return GbkCharacter(code);
  if (!numeric || ref.size() < 2 || ref[0] != '#') return std::nullopt;
  const bool hex = ref[1] == 'x' || ref[1] == 'X';
  const std::string digits = ref.substr(hex ? 2 : 1);
  // Eight digits are the most that cannot overflow 32 bits in either base: FFFFFFFF just fits, and
  // 99999999 is well inside.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t code = 0;
  for (char c : digits) {
    int d = c >= '0' && c <= '9' ? c - '0' : -1;
    // Setting bit 0x20 lowers the letter: 'B' (0x42) becomes 'b' (0x62), which gives 1 + 10 = 11.
    if (hex && d < 0 && std::strchr("abcdefABCDEF", c)) d = (c | 0x20) - 'a' + 10;
    if (d < 0) return std::nullopt;
    code = code * (hex ? 16 : 10) + static_cast<uint32_t>(d);
  }
  // Only characters that GBK has; the others stay as written.
  return GbkCharacter(code);
}

// Anything that is no reference the options decode stays as written.
std::string Decode(const std::string& s, bool named, bool numeric, bool html = false) {
  // With both switches off the text comes back unchanged, even when html is set.
  if ((!named && !numeric) || s.find('&') == std::string::npos) return s;
  // The distance from '&' to ';', so at most 11 characters lie between them. The longest numeric
  // form accepted, "#x" with eight digits, needs 10.
  constexpr size_t MaxReference = 12;
  std::string r;
  size_t i = 0;
  while (i < s.size()) {
    size_t amp = s.find('&', i);
    if (amp == std::string::npos) amp = s.size();
    r.append(s, i, amp - i);
    if (amp == s.size()) break;
    size_t semi = s.find(';', amp + 1);
    std::optional<std::string> text;
    if (semi != std::string::npos && semi - amp <= MaxReference)
      text = DecodeReference(s.substr(amp + 1, semi - amp - 1), named, numeric, html);
    if (text) {
      // The decoded text is not scanned again, so "&amp;lt;" becomes "&lt;" and not "<".
      r += *text;
      i = semi + 1;
    } else {
      // Only the '&' is passed over, since a reference may start right after it: in "&&lt;" the
      // first try sees "&lt" and fails, the second sees "lt", and the result is "&<".
      r += '&';
      i = amp + 1;
    }
  }
  return r;
}

// What TryStartTag reads and Build turns into an element. The attribute values are still
// undecoded, because a tag is first read whole and may yet turn out to be text.
struct StartTag {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // as read
  bool empty = false;                                           // ended in "/>"
};

// Reads a document or one element from text, the options deciding what is
// decoded. Markup that fails to be a tag inside an element is text.
class Parser {
 public:
  Parser(const std::string& text, const TXmlOptions& options) : s_(text), options_(options) {}

  void ParseDocument(TXmlElems& prolog, TXmlElem& root) {
    bool haveRoot = false;
    for (;;) {
      SkipBlanks();
      if (pos_ >= s_.size()) break;
      if (auto node = TryCommentOrInstruction()) {
        // Comments and instructions after the root are read, so that errors in them show, but they
        // are not kept.
        if (!haveRoot) prolog.Add(std::move(node));
        continue;
      }
      if (!haveRoot && LookingAtNoCase("<!DOCTYPE")) {
        prolog.Add(ParseDocType());
        continue;
      }
      if (haveRoot) Fail("text after the root element");
      ParseElement(root);
      haveRoot = true;
    }
    if (!haveRoot) Fail("no root element");
  }

  // The text's one element, blanks around it allowed.
  void ParseLoneElement(TXmlElem& elem) {
    SkipBlanks();
    ParseElement(elem);
    SkipBlanks();
    if (pos_ < s_.size()) Fail("text after the element");
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EXmlError("Invalid XML at byte " + std::to_string(pos_) + ": " + what);
  }

  // pos_ may equal the text's size but must not pass it, as compare would then throw
  // std::out_of_range.
  bool LookingAt(const char* text) const { return s_.compare(pos_, std::strlen(text), text) == 0; }
  bool LookingAtNoCase(const char* text) const { return SameText(s_.substr(pos_, std::strlen(text)), text); }

  void SkipBlanks() {
    while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
  }
  size_t SkipBlanksFrom(size_t p) const {
    while (p < s_.size() && IsBlank(s_[p])) ++p;
    return p;
  }
  size_t NameEnd(size_t p) const {
    while (p < s_.size() && IsNameByte(s_[p])) ++p;
    return p;
  }

  // The text up to `end`, which must follow; pos_ moves past it.
  std::string Until(const char* end, const char* what) {
    size_t e = s_.find(end, pos_);
    if (e == std::string::npos) Fail(std::string("unterminated ") + what);
    std::string text = s_.substr(pos_, e - pos_);
    pos_ = e + std::strlen(end);
    return text;
  }

  // Returns null, with pos_ unmoved, when neither kind starts here. Once the opening mark is seen
  // there is no way back to plain text: a missing end or name raises an error.
  std::unique_ptr<TXmlElem> TryCommentOrInstruction() {
    if (LookingAt("<!--")) {
      pos_ += 4;
      auto node = std::make_unique<TXmlElem>("", TXmlNodeKind::Comment);
      node->SetValue(Until("-->", "comment"));
      return node;
    }
    if (!LookingAt("<?")) return nullptr;
    pos_ += 2;
    const std::string text = Until("?>", "processing instruction");
    size_t nameEnd = 0;
    while (nameEnd < text.size() && !IsBlank(text[nameEnd])) ++nameEnd;
    if (!IsXmlName(text.substr(0, nameEnd))) Fail("processing instruction without a name");
    // The XML declaration takes this path too: its node is named "xml" and its value is the rest,
    // such as version="1.0".
    auto node = std::make_unique<TXmlElem>(text.substr(0, nameEnd), TXmlNodeKind::Instruction);
    while (nameEnd < text.size() && IsBlank(text[nameEnd])) ++nameEnd;
    node->SetValue(text.substr(nameEnd));
    return node;
  }

  // Finds the '>' that ends the document type, passing over those inside quotes or an internal
  // subset in brackets. The subset is kept as text and its entities are not declared.
  std::unique_ptr<TXmlElem> ParseDocType() {
    pos_ += std::strlen("<!DOCTYPE");
    const size_t start = pos_;
    int brackets = 0;
    char quote = 0;
    for (; pos_ < s_.size(); ++pos_) {
      const char c = s_[pos_];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        --brackets;
      } else if (c == '>' && brackets <= 0) {
        auto node = std::make_unique<TXmlElem>("", TXmlNodeKind::DocType);
        // The value leaves out the '>' while pos_ moves past it. The blank after DOCTYPE stays in
        // the value, and Writer relies on that when it adds none of its own.
        node->SetValue(s_.substr(start, pos_++ - start));
        return node;
      }
    }
    Fail("unterminated document type");
  }

  // A start tag at pos_, or nothing (pos_ unchanged) when the text there is none.
  std::optional<StartTag> TryStartTag() {
    // The scan runs on local positions, and pos_ moves only once the whole tag has been read. That
    // lets ParseContent fall back to treating the '<' as text.
    size_t p = pos_ + 1, e = NameEnd(p);
    StartTag tag;
    tag.name = s_.substr(p, e - p);
    if (!IsXmlName(tag.name)) return std::nullopt;
    for (p = e;;) {
      const size_t q = SkipBlanksFrom(p);
      if (q >= s_.size()) return std::nullopt;
      // A '/' counts only directly before '>'. Anywhere else it gives an empty attribute name
      // below, and the text is no tag.
      if (s_[q] == '>' || s_.compare(q, 2, "/>") == 0) {
        tag.empty = s_[q] == '/';
        pos_ = q + (tag.empty ? 2 : 1);
        return tag;
      }
      e = NameEnd(q);
      std::string name = s_.substr(q, e - q);
      size_t eq = SkipBlanksFrom(e);
      if (!IsXmlName(name) || eq >= s_.size() || s_[eq] != '=') return std::nullopt;
      size_t open = SkipBlanksFrom(eq + 1);
      if (open >= s_.size() || (s_[open] != '"' && s_[open] != '\'')) return std::nullopt;
      // The value runs to the same kind of quote, so it may hold the other kind as well as '<' and
      // '>'.
      size_t close = s_.find(s_[open], open + 1);
      if (close == std::string::npos) return std::nullopt;
      tag.attributes.emplace_back(std::move(name), s_.substr(open + 1, close - open - 1));
      p = close + 1;
    }
  }

  // The name of an end tag at pos_, or nothing (pos_ unchanged).
  std::optional<std::string> TryEndTag() {
    // The caller has already seen "</" at pos_, hence the 2.
    size_t p = pos_ + 2, e = NameEnd(p);
    std::string name = s_.substr(p, e - p);
    size_t gt = SkipBlanksFrom(e);
    if (!IsXmlName(name) || gt >= s_.size() || s_[gt] != '>') return std::nullopt;
    pos_ = gt + 1;
    return name;
  }

  // The element at pos_ (the root, or the one element of a text).
  void ParseElement(TXmlElem& elem) {
    std::optional<StartTag> tag;
    // At the end of the text s_[pos_] is the string's terminating zero, so an empty text ends in
    // "no element".
    if (s_[pos_] == '<') tag = TryStartTag();
    if (!tag) Fail("no element");
    Build(elem, *tag, 1);
  }

  void Build(TXmlElem& elem, const StartTag& tag, int depth) {
    if (depth > MaxDepth) Fail("elements nested too deeply");
    elem.SetName(tag.name);
    // XML's five names are decoded in attributes whatever the options, matching
    // TXmlProp::SaveToString, which always escapes. Only numeric references depend on
    // AutoEncodeEntity.
    for (const auto& [name, value] : tag.attributes)
      elem.Properties().Add(name, Decode(value, true, options_.AutoEncodeEntity));
    if (!tag.empty) ParseContent(elem, depth);
  }

  void ParseContent(TXmlElem& elem, int depth) {
    // Each run is a stretch of text between child nodes, and the blank ones are dropped. Where the
    // runs stood among the children is not kept; Writer puts the joined value before the first
    // child.
    std::vector<std::string> runs;
    std::string run;
    auto endRun = [&] {
      // Clearing after the move matters, as a moved-from string has no defined content.
      if (!IsBlankText(run)) runs.push_back(std::move(run));
      run.clear();
    };
    for (;;) {
      size_t lt = s_.find('<', pos_);
      if (lt == std::string::npos) {
        pos_ = s_.size();
        Fail("element <" + elem.Name() + "> is not closed");
      }
      run.append(s_, pos_, lt - pos_);
      pos_ = lt;
      if (LookingAt("</")) {
        const size_t at = pos_;
        if (std::optional<std::string> name = TryEndTag()) {
          // End tags match without regard to case, so "Item" may be closed by "ITEM".
          if (!SameText(*name, elem.Name())) {
            // Steps back so that the reported byte is that of the end tag and not the one after
            // it.
            pos_ = at;
            Fail("</" + *name + "> does not close <" + elem.Name() + ">");
          }
          endRun();
          break;
        }
      } else if (LookingAt("<![CDATA[")) {
        endRun();
        pos_ += 9;
        // CDATA becomes a child node and is not decoded. An element holding nothing else therefore
        // has an empty value and one child.
        elem.Items().Add(std::make_unique<TXmlElem>("", TXmlNodeKind::CData))->SetValue(Until("]]>", "CDATA section"));
        continue;
      } else if (auto node = TryCommentOrInstruction()) {
        endRun();
        elem.Items().Add(std::move(node));
        continue;
      } else if (std::optional<StartTag> tag = TryStartTag()) {
        endRun();
        // The child joins the tree before it is filled, and comes back here through ParseContent
        // one level deeper, where Build applies the depth limit.
        Build(*elem.Items().Add(std::make_unique<TXmlElem>()), *tag, depth + 1);
        continue;
      }
      run += '<';  // starts no tag: text
      ++pos_;
    }
    std::string value;
    // An element without children keeps its text with the blanks around it. With children, the
    // runs are trimmed and joined by one blank: " x ", a child and " y " give "x y".
    if (elem.Items().Count() == 0) {
      if (!runs.empty()) value = runs.front();
    } else {
      for (const std::string& r : runs) value += (value.empty() ? "" : " ") + Trim(r);
    }
    // Decoding comes last, so blanks written as numeric references survive both the blank test and
    // the trimming.
    elem.SetValue(Decode(value, options_.AutoEncodeValue, options_.AutoEncodeEntity));
  }

  // Both are references, so the text and the options must outlive the parser.
  const std::string& s_;
  const TXmlOptions& options_;
  size_t pos_ = 0;
};

// Appends nodes to out, depth first. When a cut depth is set, nodes at that level are handed to
// part_ unwritten, and the text gathered before them goes out first, so the parts arrive in
// document order.
class Writer {
 public:
  using TPart = std::function<void(std::string_view, const TXmlElem*)>;
  // With cutDepth -1 a walk from level 0 never meets the cut, and part may stay null.
  explicit Writer(const TXmlOptions& options, int cutDepth = -1, const TPart* part = nullptr)
      : options_(options), cutDepth_(cutDepth), part_(part) {}

  void Node(const TXmlElem& e, int level) {
    if (level == cutDepth_) {
      Flush();
      (*part_)({}, &e);
      return;
    }
    const std::string& v = e.Value();
    switch (e.Kind()) {
      case TXmlNodeKind::Comment:
        // Refused because Parser ends a comment at the first "-->", so the rest would read back as
        // something else. The CDATA and instruction checks serve the same end.
        Check(v.find("-->") == std::string::npos, "comment holding \"-->\"");
        Line(level, "<!--" + v + "-->");
        break;
      case TXmlNodeKind::CData:
        Check(v.find("]]>") == std::string::npos, "CDATA section holding \"]]>\"");
        Line(level, "<![CDATA[" + v + "]]>");
        break;
      case TXmlNodeKind::Instruction:
        Check(IsXmlName(e.Name()) && v.find("?>") == std::string::npos, "malformed processing instruction");
        Line(level, "<?" + e.Name() + (v.empty() ? "" : " " + v) + "?>");
        break;
      case TXmlNodeKind::DocType:
        Line(level, "<!DOCTYPE" + v + ">");
        break;
      case TXmlNodeKind::Element: {
        Check(IsXmlName(e.Name()), "element without a valid name");
        std::string tag = "<" + e.Name();
        for (int i = 0; i < e.Properties().Count(); ++i) tag += " " + e.Properties().Item(i)->SaveToString();
        const std::string end = "</" + e.Name() + ">";
        if (e.Items().Count() == 0) {
          // An element without children stays on one line, since Parser would keep an added line
          // break or indent as part of its value.
          Line(level, v.empty() ? tag + "/>" : tag + ">" + Text(v) + end);
        } else {
          Line(level, tag + ">" + Text(v));
          for (int i = 0; i < e.Items().Count(); ++i) Node(*e.Items().Item(i), level + 1);
          Line(level, end);
        }
        break;
      }
    }
  }

  // The text so far as a part of its own.
  void Flush() {
    // The view points into out, which is cleared next, so a receiver must copy the text if it
    // needs it after the call.
    if (part_ && !out.empty()) (*part_)(out, nullptr);
    out.clear();
  }

  std::string out;

 private:
  static void Check(bool ok, const char* what) {
    if (!ok) throw EXmlError(std::string("Cannot write XML: ") + what);
  }
  std::string Text(const std::string& v) const {
    // Without AutoEncodeValue the value goes out as it stands, and any markup in it becomes part
    // of the output.
    std::string text = options_.AutoEncodeValue ? Encode(v) : v;
    // Runs after the escaping, which would otherwise turn "&#13;" into "&amp;#13;". The
    // replacement holds no carriage return, so searching on from the same place ends.
    if (options_.CharRefCR)
      for (size_t p = text.find('\r'); p != std::string::npos; p = text.find('\r', p)) text.replace(p, 1, "&#13;");
    return text;
  }
  void Line(int level, const std::string& text) {
    if (options_.AutoIndent) out.append(static_cast<size_t>(level) * 2, ' ');
    out += text;
    if (options_.AutoIndent) out += "\r\n";
  }

  const TXmlOptions& options_;
  const int cutDepth_;
  const TPart* part_;
};

void CheckName(const std::string& name) {
  if (!IsXmlName(name)) throw EXmlError("Invalid XML name \"" + name + "\"");
}

// A named element: unlike the constructor, an empty name is refused.
std::unique_ptr<TXmlElem> NewElement(const std::string& name) {
  CheckName(name);
  return std::make_unique<TXmlElem>(name);
}

// An element outside any document, such as one just built, is read and written with the default
// options.
const TXmlOptions& OptionsOf(const TXmlElem* elem) {
  static const TXmlOptions defaults;
  TXmlDocument* doc = elem ? elem->SimpleXML() : nullptr;
  return doc ? doc->Options : defaults;
}

}  // namespace

// A leading '!' or '?' is refused so that comments, document types and instructions are not taken
// for tags. Otherwise the rule is looser than XML's: a name may start with a digit.
bool IsXmlName(const std::string& name) {
  return !name.empty() && name[0] != '!' && name[0] != '?' && std::all_of(name.begin(), name.end(), IsNameByte);
}

// TXmlProp

TXmlProp::TXmlProp(TXmlProps* parent, std::string name, std::string value)
    : parent_(parent), name_(std::move(name)), value_(std::move(value)) {
  CheckName(name_);
}

void TXmlProp::SetName(const std::string& name) {
  // Checked before the assignment, so a refused name leaves the old one in place.
  CheckName(name);
  name_ = name;
  if (parent_ && parent_->Parent()) parent_->Parent()->Touch();
}

void TXmlProp::SetValue(const std::string& value) {
  value_ = value;
  if (parent_ && parent_->Parent()) parent_->Parent()->Touch();
}

int TXmlProp::IntValue() const { return StrToIntDef(value_, -1); }
void TXmlProp::SetIntValue(int value) { SetValue(IntToStr(value)); }
bool TXmlProp::BoolValue() const { return TextToBool(value_, false); }
void TXmlProp::SetBoolValue(bool value) { SetValue(BoolText(value)); }
double TXmlProp::FloatValue() const { return StrToFloatDef(value_, 0); }
void TXmlProp::SetFloatValue(double value) { SetValue(FloatToStr(value)); }
// Attribute values are escaped whatever the document's options, because a bare quote would end the
// value early.
std::string TXmlProp::SaveToString() const { return name_ + "=\"" + Encode(value_) + "\""; }

// TXmlProps

TXmlProp* TXmlProps::Item(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

TXmlProp* TXmlProps::ItemNamed(const std::string& name) const {
  for (const auto& p : items_)
    if (SameText(p->Name(), name)) return p.get();
  return nullptr;
}

// A name already present is not replaced: both attributes stay, and ItemNamed finds the first. A
// bad name throws in the constructor, before the list has grown.
TXmlProp* TXmlProps::Add(const std::string& name, const std::string& value) {
  TXmlProp* prop = items_.emplace_back(std::make_unique<TXmlProp>(this, name, value)).get();
  if (parent_) parent_->Touch();
  return prop;
}

TXmlProp* TXmlProps::AddInt(const std::string& name, int value) { return Add(name, IntToStr(value)); }
TXmlProp* TXmlProps::AddBool(const std::string& name, bool value) { return Add(name, BoolText(value)); }

void TXmlProps::Clear() {
  items_.clear();
  if (parent_) parent_->Touch();
}

// An index out of range removes nothing, yet the parent's stamp is renewed all the same.
void TXmlProps::Delete(int index) {
  if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
  if (parent_) parent_->Touch();
}

void TXmlProps::DeleteByName(const std::string& name) {
  auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return SameText(p->Name(), name); });
  if (it != items_.end()) items_.erase(it);
  if (parent_) parent_->Touch();
}

std::string TXmlProps::Value(const std::string& name, const std::string& def) const {
  TXmlProp* p = ItemNamed(name);
  return p ? p->Value() : def;
}

int TXmlProps::IntValue(const std::string& name, int def) const {
  TXmlProp* p = ItemNamed(name);
  // def serves two cases, an attribute that is missing and one whose text is no integer.
  return p ? StrToIntDef(p->Value(), def) : def;
}

bool TXmlProps::BoolValue(const std::string& name, bool def) const {
  TXmlProp* p = ItemNamed(name);
  return p ? TextToBool(p->Value(), def) : def;
}

// TXmlElems

TXmlElem* TXmlElems::Item(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

TXmlElem* TXmlElems::Find(const std::string& name) const {
  // Records are read a field at a time, so this runs often: a name of
  // another length, or whose first byte differs by more than a letter's
  // case, is passed over at once, and one written the same is taken at once.
  for (const auto& e : items_) {
    const std::string& n = e->Name();
    // Upper and lower case letters differ in bit 0x20 alone: 'A' ^ 'a' is 0x20, which the mask
    // clears. name[0] is read only after the sizes have proved equal and not zero.
    if (n.size() != name.size() || (!n.empty() && ((n[0] ^ name[0]) & ~0x20) != 0)) continue;
    if (e->Kind() == TXmlNodeKind::Element && (n == name || SameText(n, name))) return e.get();
  }
  return nullptr;
}

TXmlElem* TXmlElems::ItemNamed(const std::string& name) {
  TXmlElem* e = Find(name);
  // With AutoCreate a mere lookup adds the missing element and renews stamps. The const overload
  // below does not, and neither does a list without a parent element.
  if (!e && OptionsOf(parent_).AutoCreate && parent_) e = Add(name);
  return e;
}

const TXmlElem* TXmlElems::ItemNamed(const std::string& name) const { return Find(name); }

// Takes ownership; a null node is ignored. The nodes live on the heap, so pointers handed out
// earlier stay valid when the vector grows or shifts, until their own node is removed.
TXmlElem* TXmlElems::Insert(size_t at, std::unique_ptr<TXmlElem> node) {
  if (!node) return nullptr;
  node->parent_ = parent_;
  // Only the topmost element carries the document, so a node placed in a list must not keep one.
  node->document_ = nullptr;
  TXmlElem* added = items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(node))->get();
  if (parent_) parent_->Touch();
  return added;
}

TXmlElem* TXmlElems::Add(std::unique_ptr<TXmlElem> node) { return Insert(items_.size(), std::move(node)); }
TXmlElem* TXmlElems::AddFirst(std::unique_ptr<TXmlElem> node) { return Insert(0, std::move(node)); }
TXmlElem* TXmlElems::Add(const std::string& name) { return Add(NewElement(name)); }
TXmlElem* TXmlElems::AddFirst(const std::string& name) { return AddFirst(NewElement(name)); }

TXmlElem* TXmlElems::AddStr(const std::string& name, const std::string& value) {
  TXmlElem* e = Add(name);
  e->SetValue(value);
  return e;
}

TXmlElem* TXmlElems::AddInt(const std::string& name, int value) { return AddStr(name, IntToStr(value)); }
TXmlElem* TXmlElems::AddBool(const std::string& name, bool value) { return AddStr(name, BoolText(value)); }

void TXmlElems::Clear() {
  items_.clear();
  if (parent_) parent_->Touch();
}

void TXmlElems::Delete(int index) {
  if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
  if (parent_) parent_->Touch();
}

void TXmlElems::DeleteByName(const std::string& name) {
  // Removes the first match only. Find passes over comments and other kinds, so the item is then
  // located by its address.
  if (TXmlElem* e = Find(name))
    items_.erase(std::find_if(items_.begin(), items_.end(), [e](const auto& item) { return item.get() == e; }));
  if (parent_) parent_->Touch();
}

void TXmlElems::Sort() {
  // The sort is stable, so nodes whose names compare equal, such as records of one name, keep
  // their order.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const auto& a, const auto& b) { return CompareText(a->Name(), b->Name()) < 0; });
  if (parent_) parent_->Touch();
}

std::string TXmlElems::Value(const std::string& name, const std::string& def) const {
  TXmlElem* e = Find(name);
  return e ? e->Value() : def;
}

int TXmlElems::IntValue(const std::string& name, int def) const {
  TXmlElem* e = Find(name);
  return e ? StrToIntDef(e->Value(), def) : def;
}

bool TXmlElems::BoolValue(const std::string& name, bool def) const {
  TXmlElem* e = Find(name);
  return e ? TextToBool(e->Value(), def) : def;
}

// TXmlElem

TXmlElem::TXmlElem(const std::string& name, TXmlNodeKind kind) : kind_(kind), stamp_(NextStamp()) {
  if (!name.empty()) SetName(name);
}

// Gives this element and its ancestors one new stamp; siblings keep theirs. An unchanged stamp on
// an element thus means that no change was reported at it or below it, and a holder can skip that
// subtree.
void TXmlElem::Touch() {
  const uint64_t stamp = NextStamp();
  for (TXmlElem* e = this; e; e = e->parent_) e->stamp_ = stamp;
}

void TXmlElem::SetName(const std::string& name) {
  CheckName(name);
  name_ = name;
  Touch();
}

void TXmlElem::SetValue(const std::string& value) {
  value_ = value;
  Touch();
}

TXmlDocument* TXmlElem::SimpleXML() const {
  // Climbs on each call instead of storing the document in every node, so moving a subtree needs
  // no update below its top.
  const TXmlElem* e = this;
  while (e->parent_) e = e->parent_;
  return e->document_;
}

int TXmlElem::IntValue() const { return StrToIntDef(value_, -1); }
void TXmlElem::SetIntValue(int value) { SetValue(IntToStr(value)); }
bool TXmlElem::BoolValue() const { return TextToBool(value_, false); }
void TXmlElem::SetBoolValue(bool value) { SetValue(BoolText(value)); }
double TXmlElem::FloatValue() const { return StrToFloatDef(value_, 0); }
void TXmlElem::SetFloatValue(double value) { SetValue(FloatToStr(value)); }

// Keeps the name, on which LoadFromString relies when it restores an element.
void TXmlElem::Clear() {
  value_.clear();
  props_.Clear();
  items_.Clear();
}

// Replaces name, attributes and content with those of the one element in text. After an error the
// element keeps its old name but is empty, as its former content was dropped before parsing.
void TXmlElem::LoadFromString(const std::string& text) {
  const std::string name = name_;
  Clear();
  try {
    Parser(text, OptionsOf(this)).ParseLoneElement(*this);
  } catch (const EXmlError&) {
    Clear();
    // Assigned directly, because SetName would refuse the empty name of an element that never had
    // one.
    name_ = name;
    throw;
  }
}

std::string TXmlElem::SaveToString(int Depth) const {
  Writer w(OptionsOf(this));
  // Depth is only the indent level that the element starts at; the whole subtree is written.
  w.Node(*this, Depth);
  return w.out;
}

// TXmlDocument

TXmlDocument::TXmlDocument() { SetRoot(nullptr); }

// Null stands for a fresh nameless element, so root_ is not null once the constructor has run. The
// former root is destroyed here, and pointers into its tree end with it.
void TXmlDocument::SetRoot(std::unique_ptr<TXmlElem> root) {
  root_ = root ? std::move(root) : std::make_unique<TXmlElem>();
  root_->parent_ = nullptr;
  root_->document_ = this;
}

void TXmlDocument::LoadFromString(const std::string& text) {
  prolog_.Clear();
  SetRoot(nullptr);
  try {
    Parser(text, Options).ParseDocument(prolog_, *root_);
  } catch (const EXmlError&) {
    // Drops whatever was read before the error, so a failed load leaves an empty document and not
    // half of one.
    prolog_.Clear();
    SetRoot(nullptr);
    throw;
  }
}

// The file is read before the old tree is dropped, so an exception while reading leaves the
// document as it was.
void TXmlDocument::LoadFromFile(const std::string& fileName) { LoadFromString(ReadFileBytes(fileName)); }

namespace {

void WriteDocument(Writer& w, const TXmlElems& prolog, const TXmlElem& root) {
  for (int i = 0; i < prolog.Count(); ++i) w.Node(*prolog.Item(i), 0);
  // A root left untouched is skipped, so an empty document saves as "". A nameless root that holds
  // anything does go to Writer, which refuses it.
  if (!root.Name().empty() || root.ChildsCount() > 0 || root.Properties().Count() > 0 || !root.Value().empty())
    w.Node(root, 0);
}

}  // namespace

std::string TXmlDocument::SaveToString() const {
  Writer w(Options);
  WriteDocument(w, prolog_, *root_);
  return w.out;
}

// Nodes at level Depth reach Part as pointers, the text around them as strings. With Depth 1 and
// two children, Part gets the text up to the first child, the two nodes, then the closing text; no
// empty text is sent between the nodes.
void TXmlDocument::SaveInParts(int Depth,
                               const std::function<void(std::string_view Text, const TXmlElem* Node)>& Part) const {
  Writer w(Options, Depth, &Part);
  WriteDocument(w, prolog_, *root_);
  w.Flush();
}

// The text is complete before the file is touched, so content that cannot be written as XML leaves
// the old file alone.
void TXmlDocument::SaveToFile(const std::string& fileName) const { WriteFileAtomic(fileName, SaveToString()); }

// Also takes the HTML names, which loading a document leaves as written.
std::string DecodeReferences(const std::string& Text) { return Decode(Text, true, true, true); }

void AppendEscaped(std::string& Out, std::string_view Text, bool Apostrophe) {
  // Going byte by byte is sound for GBK: the five escaped marks lie below 0x40 and are never the
  // second half of a character.
  for (char c : Text) {
    switch (c) {
      case '&':
        Out += "&amp;";
        break;
      case '<':
        Out += "&lt;";
        break;
      case '>':
        Out += "&gt;";
        break;
      case '"':
        Out += "&quot;";
        break;
      case '\'':
        Out += Apostrophe ? "&apos;" : "'";
        break;
      default:
        Out += c;
    }
  }
}

}  // namespace xml
