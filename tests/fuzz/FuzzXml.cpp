// The tolerant XML reader over a damaged or hostile file, under the options
// the first byte picks: every node and attribute reads, a document read is
// always written, what is written reads back, and, where values are
// escaped, a second round trip writes the same text.
#include <cstdlib>

#include "platform/xml/SimpleXml.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void Walk(xml::TXmlElem& e) {
  e.IntValue();
  e.BoolValue();
  e.FloatValue();
  xml::DecodeReferences(e.Value());
  xml::TXmlProps& props = e.Properties();
  for (int i = 0; i < props.Count(); ++i) {
    const xml::TXmlProp* p = props.Item(i);
    if (!xml::IsXmlName(p->Name())) std::abort();
    p->IntValue();
    p->BoolValue();
    p->FloatValue();
    // The first of a name (case ignored) is the one found.
    const xml::TXmlProp* found = props.ItemNamed(p->Name());
    if (!found || found->Value() != props.Value(p->Name())) std::abort();
  }
  xml::TXmlElems& items = e.Items();
  for (int i = 0; i < items.Count(); ++i) {
    xml::TXmlElem* child = items.Item(i);
    if (child->Parent() != &e) std::abort();
    if (child->Kind() == xml::TXmlNodeKind::Element) {
      if (!xml::IsXmlName(child->Name())) std::abort();
      if (!items.ItemNamed(child->Name())) std::abort();
    }
    Walk(*child);
  }
}

// Reads text and writes it into written; false when it does not read.
bool Reread(const std::string& text, const xml::TXmlOptions& options, std::string& written) {
  xml::TXmlDocument doc;
  doc.Options = options;
  try {
    doc.LoadFromString(text);
  } catch (const xml::EXmlError&) {
    return false;
  }
  written = doc.SaveToString();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  xml::TXmlOptions options;
  options.AutoIndent = data[0] & 1;
  options.AutoEncodeValue = data[0] & 2;
  options.AutoEncodeEntity = data[0] & 4;
  options.CharRefCR = data[0] & 8;
  const std::string file = fuzz::WriteScratchFile("doc.xml", data + 1, size - 1);

  xml::TXmlDocument doc;
  doc.Options = options;
  try {
    doc.LoadFromFile(file);
  } catch (const xml::EXmlError&) {
    return 0;
  }
  for (int i = 0; i < doc.Prolog().Count(); ++i) Walk(*doc.Prolog().Item(i));
  Walk(*doc.Root());

  // Whatever was read can be written.
  std::string first;
  try {
    first = doc.SaveToString();
  } catch (const xml::EXmlError&) {
    std::abort();
  }
  // The root alone reads back as one element.
  xml::TXmlElem lone;
  try {
    lone.LoadFromString(doc.Root()->SaveToString());
  } catch (const xml::EXmlError&) {
    if (options.AutoEncodeValue) std::abort();
  }

  // Unescaped values may hold markup, and an unread "&#13;" stays as written.
  if (!options.AutoEncodeValue || (options.CharRefCR && !options.AutoEncodeEntity)) return 0;
  std::string second, third;
  if (!Reread(first, options, second)) std::abort();
  if (!Reread(second, options, third) || third != second) std::abort();
  return 0;
}
