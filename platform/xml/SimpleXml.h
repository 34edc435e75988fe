#pragma once
// A small XML document: a prolog, one root element and its tree, read
// tolerantly and written in a fixed layout.
//
// Reading: element names may be any run of bytes a tag can carry (numbers
// such as <32766> included); bytes are kept as they are (GBK); a text that
// holds a bare "&" or a "<" that starts no tag reads as text. Text made of
// blanks only is dropped. An element with child nodes takes its text runs,
// trimmed and joined by a blank, as its value (written before the
// children). Comments, CDATA sections and processing instructions are kept
// as nodes in their places; comments after the root are dropped. Anything
// that is no document (no root, an unclosed element, a wrong end tag, text
// outside the root) raises EXmlError.
//
// Writing: each prolog item on its own line, then the root and its
// descendants one node per line, indented by two spaces per level; an
// element with children as start tag, children, end tag; one without as
// <name>value</name>, or <name/> when its value is empty; lines end in
// CR LF. Without AutoIndent the nodes follow each other with nothing
// between. Attribute values are always quoted and escaped, whatever the
// options, so no value can break the document.
//
// Names are looked up without regard to case; the first match counts.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace xml {

// A text that is no document, a name that no tag can carry, or a comment,
// section or instruction whose text would end it early.
class EXmlError : public Exception {
 public:
  using Exception::Exception;
};

struct TXmlOptions {
  bool AutoIndent = true;
  // "<", ">", "&", '"' and "'" escaped on writing, the five named
  // references decoded on reading.
  bool AutoEncodeValue = true;
  // Numeric references (&#20013; &#x4E2D;) decoded on reading when the
  // character exists in GBK. Off: every reference stays as written.
  bool AutoEncodeEntity = true;
  // ItemNamed appends an element of the name when there is none.
  bool AutoCreate = false;
  // A CR in an element's value written as "&#13;", so that readers which
  // fold line ends keep it (read back as CR with AutoEncodeEntity).
  bool CharRefCR = false;
};

enum class TXmlNodeKind {
  Element,
  Comment,      // Value is the text between <!-- and -->
  CData,        // Value is the section's text
  Instruction,  // <?Name Value?>, the declaration included
  DocType       // <!DOCTYPE Value>, kept as read
};

class TXmlDocument;
class TXmlElem;
class TXmlProps;

// True for a name that a tag can carry and that reads back as itself.
bool IsXmlName(const std::string& name);

class TXmlProp {
 public:
  TXmlProp(TXmlProps* parent, std::string name, std::string value);

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);  // raises EXmlError for a bad name
  std::string FullName() const { return name_; }
  const std::string& Value() const { return value_; }
  void SetValue(const std::string& value);
  TXmlProps* Parent() const { return parent_; }

  int IntValue() const;  // -1 when the value is no integer
  void SetIntValue(int value);
  bool BoolValue() const;  // "True"/"False" or an integer; else false
  void SetBoolValue(bool value);
  double FloatValue() const;  // 0 when the value is no number
  void SetFloatValue(double value);

  // name="value", escaped.
  std::string SaveToString() const;

 private:
  TXmlProps* parent_;
  std::string name_;
  std::string value_;
};

// The attributes of an element, in document order.
class TXmlProps {
 public:
  explicit TXmlProps(TXmlElem* parent) : parent_(parent) {}
  TXmlProps(const TXmlProps&) = delete;
  TXmlProps& operator=(const TXmlProps&) = delete;

  TXmlElem* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TXmlProp* Item(int index) const;  // nullptr out of range
  TXmlProp* ItemNamed(const std::string& name) const;

  TXmlProp* Add(const std::string& name, const std::string& value);  // raises EXmlError for a bad name
  TXmlProp* AddInt(const std::string& name, int value);
  TXmlProp* AddBool(const std::string& name, bool value);
  void Clear();
  void Delete(int index);                      // nothing out of range
  void DeleteByName(const std::string& name);  // the first of that name

  // The named attribute's value, or def when there is none.
  std::string Value(const std::string& name, const std::string& def = "") const;
  int IntValue(const std::string& name, int def = -1) const;
  bool BoolValue(const std::string& name, bool def = true) const;

 private:
  TXmlElem* parent_;
  std::vector<std::unique_ptr<TXmlProp>> items_;
};

// The child nodes of an element (or the prolog of a document), in document
// order; it owns them.
class TXmlElems {
 public:
  explicit TXmlElems(TXmlElem* parent) : parent_(parent) {}
  TXmlElems(const TXmlElems&) = delete;
  TXmlElems& operator=(const TXmlElems&) = delete;

  TXmlElem* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TXmlElem* Item(int index) const;  // nullptr out of range
  // The first element of that name; with the document's AutoCreate a new
  // one is appended when there is none, else nullptr.
  TXmlElem* ItemNamed(const std::string& name);
  // The first element of that name, or nullptr; nothing is appended.
  const TXmlElem* ItemNamed(const std::string& name) const;

  // New elements are appended; names are checked (EXmlError).
  TXmlElem* Add(const std::string& name);
  TXmlElem* AddStr(const std::string& name, const std::string& value);
  TXmlElem* AddInt(const std::string& name, int value);
  TXmlElem* AddBool(const std::string& name, bool value);
  TXmlElem* Add(std::unique_ptr<TXmlElem> node);
  TXmlElem* AddFirst(const std::string& name);
  TXmlElem* AddFirst(std::unique_ptr<TXmlElem> node);
  void Clear();
  void Delete(int index);                      // nothing out of range
  void DeleteByName(const std::string& name);  // the first element of that name
  // Orders the nodes by name without regard to case; equal names keep their order.
  void Sort();

  // The named element's value, or def when there is none.
  std::string Value(const std::string& name, const std::string& def = "") const;
  int IntValue(const std::string& name, int def = -1) const;
  bool BoolValue(const std::string& name, bool def = true) const;

 private:
  TXmlElem* Find(const std::string& name) const;
  TXmlElem* Insert(size_t at, std::unique_ptr<TXmlElem> node);

  TXmlElem* parent_;
  std::vector<std::unique_ptr<TXmlElem>> items_;
};

// One node: an element with its attributes and child nodes, or a comment,
// CDATA section, instruction or document type (see TXmlNodeKind).
class TXmlElem {
 public:
  // An empty name is allowed until the element is written.
  explicit TXmlElem(const std::string& name = "", TXmlNodeKind kind = TXmlNodeKind::Element);
  TXmlElem(const TXmlElem&) = delete;
  TXmlElem& operator=(const TXmlElem&) = delete;

  TXmlNodeKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);  // raises EXmlError for a bad name
  const std::string& Value() const { return value_; }
  void SetValue(const std::string& value);
  TXmlElem* Parent() const { return parent_; }
  // The document the element's tree belongs to, or nullptr.
  TXmlDocument* SimpleXML() const;

  TXmlElems& Items() { return items_; }
  const TXmlElems& Items() const { return items_; }
  TXmlProps& Properties() { return props_; }
  const TXmlProps& Properties() const { return props_; }
  int ChildsCount() const { return items_.Count(); }

  int IntValue() const;  // -1 when the value is no integer
  void SetIntValue(int value);
  bool BoolValue() const;  // "True"/"False" or an integer; else false
  void SetBoolValue(bool value);
  double FloatValue() const;  // 0 when the value is no number
  void SetFloatValue(double value);

  // Removes the value, the attributes and the child nodes; the name stays.
  void Clear();
  // Replaces the name, value, attributes and children with the one element
  // of text, read with the document's options; on EXmlError the element is
  // left cleared.
  void LoadFromString(const std::string& text);
  // The element and its descendants in the writer's layout, indented as at
  // Depth in a document (the root's is 0).
  std::string SaveToString(int Depth = 0) const;
  // A number that changes with every change of the node, its attributes or
  // its descendants; no two nodes of the run that were ever at one address
  // share one.
  uint64_t Stamp() const { return stamp_; }

 private:
  friend class TXmlElems;
  friend class TXmlProps;
  friend class TXmlProp;
  friend class TXmlDocument;

  // A new stamp for the node and its ancestors.
  void Touch();

  TXmlNodeKind kind_;
  uint64_t stamp_;
  std::string name_;
  std::string value_;
  TXmlElem* parent_ = nullptr;
  TXmlDocument* document_ = nullptr;  // set on the root only
  TXmlProps props_{this};
  TXmlElems items_{this};
};

class TXmlDocument {
 public:
  TXmlDocument();
  TXmlDocument(const TXmlDocument&) = delete;
  TXmlDocument& operator=(const TXmlDocument&) = delete;

  // Comments, instructions and the document type before the root.
  TXmlElems& Prolog() { return prolog_; }
  const TXmlElems& Prolog() const { return prolog_; }
  // Never nullptr; a document without a root has a nameless one, which is
  // not written.
  TXmlElem* Root() const { return root_.get(); }
  void SetRoot(std::unique_ptr<TXmlElem> root);

  // Replace the whole document; on EXmlError it is left empty.
  void LoadFromString(const std::string& text);
  // As LoadFromString; EOSError when the file cannot be read (the document
  // then stays as it was).
  void LoadFromFile(const std::string& fileName);
  std::string SaveToString() const;
  // The text of SaveToString in order: runs of text (Node nullptr), and in
  // place of each node at Depth (the root's is 0) the node itself, whose
  // text is its SaveToString(Depth). Raises EXmlError as SaveToString does
  // (for the nodes at Depth, their SaveToString).
  void SaveInParts(int Depth, const std::function<void(std::string_view Text, const TXmlElem* Node)>& Part) const;
  // Atomically; raises EOSError (the old file then stays) or EXmlError.
  void SaveToFile(const std::string& fileName) const;

  TXmlOptions Options;

 private:
  TXmlElems prolog_{nullptr};
  std::unique_ptr<TXmlElem> root_;
};

// Appends Text with "&", "<", ">", '"' and, unless told not to, "'" as
// references (they lie below GBK's trail bytes, so bytes are replaced one by
// one).
void AppendEscaped(std::string& Out, std::string_view Text, bool Apostrophe = true);

// Text with its references decoded for display: XML's five names, the common
// HTML ones ("&nbsp;" as a blank) and numeric references of characters GBK
// has; anything else stays as written.
std::string DecodeReferences(const std::string& Text);

}  // namespace xml
