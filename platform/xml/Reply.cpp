/*
 * Turns a reply's bytes into a GBK tree in three steps: settle the character set, parse as UTF-8
 * with pugixml, then rewrite the accepted tree in place. The parse goes through UTF-8 because
 * pugixml has no GBK decoder. A reason left in error_ along the way decides the outcome: the tree
 * is emptied and Parse returns false.
 */
#include "platform/xml/Reply.h"

#include <algorithm>
#include <string_view>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace xml {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The encoding named by the XML declaration at the start of text, "" when
// it names none.
std::string DeclaredEncoding(std::string_view text) {
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  if (text.substr(0, 5) != "<?xml") return "";
  // Without a closing "?>" find gives npos, and the rest of the text is searched. The name comes
  // back in the case it was written in; Parse lowers it before comparing.
  const std::string_view declaration = text.substr(0, text.find("?>"));
  size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return "";
  at = declaration.find_first_not_of(" \t\r\n", at + 8);
  if (at == std::string_view::npos || declaration[at] != '=') return "";
  at = declaration.find_first_not_of(" \t\r\n", at + 1);
  if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\'')) return "";
  const size_t end = declaration.find(declaration[at], at + 1);
  if (end == std::string_view::npos) return "";
  return std::string(declaration.substr(at + 1, end - at - 1));
}

bool IsAscii(const char* text) {
  for (; *text; ++text)
    if (static_cast<unsigned char>(*text) >= 0x80) return false;
  return true;
}

// ASCII bytes are the same in both character sets, so plain names and numbers skip the conversion.
std::string ToGbk(const char* utf8) { return IsAscii(utf8) ? std::string(utf8) : Utf8ToGbk(utf8); }

// Every name and value below node, read as UTF-8, rewritten as GBK.
void TreeToGbk(pugi::xml_node top) {
  pugi::xml_node node = top;
  while (node) {
    if (*node.name()) node.set_name(ToGbk(node.name()).c_str());
    if (*node.value()) node.set_value(ToGbk(node.value()).c_str());
    for (pugi::xml_attribute attribute : node.attributes()) {
      attribute.set_name(ToGbk(attribute.name()).c_str());
      attribute.set_value(ToGbk(attribute.value()).c_str());
    }
    // Depth first without recursion: a deep reply cannot exhaust the stack.
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != top && !node.next_sibling()) node = node.parent();
    // The climb stops at top, so the siblings of top are not visited and the walk ends once the
    // nodes below it are done.
    if (node == top) break;
    node = node.next_sibling();
  }
}

}  // namespace

bool TReply::Parse(const std::string& Body, TReplyCharset Charset) {
  document_.reset();
  root_ = pugi::xml_node();
  error_.clear();

  bool gbk = Charset == TReplyCharset::Gbk;
  // Under Gbk the declaration is not looked at, so a reply cannot be refused for naming another
  // character set.
  if (!gbk) {
    const std::string encoding = LowerCase(DeclaredEncoding(Body));
    if (encoding == "gbk" || encoding == "gb2312" || encoding == "gb18030") {
      gbk = true;
    } else if (!encoding.empty() && encoding != "utf-8" && encoding != "us-ascii") {
      error_ = "the reply's character set " + encoding + " is not read";
      return false;
    }
  }
  const std::string utf8 = gbk ? GbkToUtf8(Body) : Body;

  // As a fragment, so that text outside the root stays in the tree and is seen.
  const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype | pugi::parse_fragment;
  // The encoding is given outright, so pugixml does not guess it from the first bytes.
  // parse_default drops blank-only text, so line breaks around the root do not count as text
  // outside it.
  const pugi::xml_parse_result parsed = document_.load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8);
  if (!parsed) {
    error_ = std::string("the reply is no XML: ") + parsed.description() + " at byte " + std::to_string(parsed.offset);
  } else {
    int roots = 0;
    for (pugi::xml_node node : document_.children()) {
      switch (node.type()) {
        case pugi::node_element:
          ++roots;
          root_ = node;
          break;
        case pugi::node_doctype:
          error_ = "the reply has a document type";
          break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
          error_ = "the reply has text outside its root element";
          break;
        default:  // the declaration, comments, instructions
          break;
      }
    }
    if (error_.empty() && roots != 1)
      error_ = roots == 0 ? "the reply has no root element" : "the reply has more than one root element";
  }
  if (!error_.empty()) {
    document_.reset();
    root_ = pugi::xml_node();
    return false;
  }
  // Names and values change inside the existing nodes, so root_ still refers to the root
  // afterwards.
  TreeToGbk(document_);
  return true;
}

}  // namespace xml
