#pragma once
// A web service's reply read as an XML document.
//
// A reply is refused when it is no document: empty, not well-formed, no
// root element or more than one, text outside the root. A reply with a
// document type is refused too: nothing of a DTD is read, so no entity is
// declared or expanded. XML's five named references and numeric references
// are decoded; any other reference stays as written.
//
// Read, every name, value and attribute of the tree is GBK, whichever
// character set the reply came in.
#include <pugixml.hpp>
#include <string>

namespace xml {

// How a reply's bytes are to be read.
enum class TReplyCharset {
  Declared,  // as its XML declaration says (UTF-8 or GBK), UTF-8 when it says
             // nothing
  Gbk,       // as GBK, whatever it declares
};

class TReply {
 public:
  TReply() = default;
  TReply(const TReply&) = delete;
  TReply& operator=(const TReply&) = delete;

  // Replaces the tree with Body's; false, with the reason in Error() and an
  // empty tree, when the reply is refused.
  bool Parse(const std::string& Body, TReplyCharset Charset);
  const std::string& Error() const { return error_; }

  // The root element; an empty node (name "") when nothing was read.
  pugi::xml_node Root() const { return root_; }

 private:
  pugi::xml_document document_;
  pugi::xml_node root_;
  std::string error_;
};

}  // namespace xml
