/*
 * Tests an XML reader and writer that keeps a document as a tree of elements and attributes which
 * callers look up, change and save. Text goes in through LoadFromString or LoadFromFile and comes
 * out through SaveToString or SaveToFile, and the central demand is that a file in the writer's
 * own layout returns byte for byte. The document's options are read at loading and at saving, so
 * tests set them before either. The reader is more lenient than the XML standard about names and
 * bare "&" or "<", but malformed structure raises EXmlError.
 */
#include "platform/xml/SimpleXml.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/rtl/Files.h"
#include "tests/TestSupport.h"

using namespace xml;

namespace {

// Each line followed by CR LF, as the writer ends its lines.
std::string Crlf(std::initializer_list<std::string> lines) {
  std::string r;
  for (const std::string& line : lines) r += line + "\r\n";
  return r;
}

// With both options off, references in element text are neither decoded on reading nor made on
// writing. The store's texts contain bare "&", which would otherwise be saved as "&amp;" and
// change the file. Attribute values are escaped all the same.
TXmlOptions EncodingOff() {
  TXmlOptions o;
  o.AutoEncodeValue = false;
  o.AutoEncodeEntity = false;
  return o;
}

// A store-like file: numeric element names, GBK texts (one with a line
// break, one with a bare "&"), an attribute, empty values, an element the
// store does not know with a GBK name and bytes that are no GBK.
const std::string kStore = Crlf({
    "<?xml version=\"1.0\" encoding=\"UNICODE\"?>",
    "<!-- Tandrel event data -->",
    "<Data ver=\"1.0\">",
    "  <ToDo_AutoID>2</ToDo_AutoID>",
    "  <Remind_AutoID>32767</Remind_AutoID>",
    "  <ToDo>",
    "    <1>",
    "      <Caption>买菜 & 做饭</Caption>",
    "      <Desc>第一行\r\n第二行</Desc>",
    "      <Priority>1</Priority>",
    "      <CreateDate>45000.4166666667</CreateDate>",
    "    </1>",
    "  </ToDo>",
    "  <Remind>",
    "    <32766>",
    "      <Caption>定时关机</Caption>",
    "      <Params/>",
    "      <WeekN>1,3,5</WeekN>",
    "    </32766>",
    "  </Remind>",
    "  <备注 kind=\"旧\">\xFF\x80保留</备注>",
    "  <note/>",
    "</Data>",
});

// Saving what was just loaded must not alter a byte. The lookups after it show that the tree was
// really understood and not merely copied through.
TEST(SimpleXmlTest, StoreFileRoundTripsByteForByte) {
  TXmlDocument doc;
  doc.Options = EncodingOff();
  doc.LoadFromString(kStore);
  EXPECT_EQ(doc.SaveToString(), kStore);

  // What stands before the root is kept apart from it: here the declaration, as an instruction
  // named "xml", and the comment.
  ASSERT_EQ(doc.Prolog().Count(), 2);
  EXPECT_EQ(doc.Prolog().Item(0)->Kind(), TXmlNodeKind::Instruction);
  EXPECT_EQ(doc.Prolog().Item(0)->Name(), "xml");
  EXPECT_EQ(doc.Prolog().Item(1)->Kind(), TXmlNodeKind::Comment);
  TXmlElem* root = doc.Root();
  EXPECT_EQ(root->Name(), "Data");
  EXPECT_EQ(root->Properties().Value("ver"), "1.0");
  EXPECT_EQ(root->SimpleXML(), &doc);
  // The XML standard allows no name that starts with a digit, but the store uses record numbers as
  // element names.
  TXmlElem* task = root->Items().ItemNamed("ToDo")->Items().ItemNamed("1");
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->Parent()->Name(), "ToDo");
  EXPECT_EQ(task->Items().Value("Caption"), "买菜 & 做饭");
  EXPECT_EQ(task->Items().Value("Desc"), "第一行\r\n第二行");
  EXPECT_EQ(task->Items().IntValue("Priority"), 1);
  TXmlElem* remind = root->Items().ItemNamed("Remind")->Items().ItemNamed("32766");
  ASSERT_NE(remind, nullptr);
  ASSERT_NE(remind->Items().ItemNamed("Params"), nullptr);
  // The element is there and empty, so its own "" is returned and not the fallback "none".
  EXPECT_EQ(remind->Items().Value("Params", "none"), "");
  // Bytes that are no valid GBK have to survive too, or saving would damage data written by
  // others.
  EXPECT_EQ(root->Items().Value("备注"), "\xFF\x80保留");
  EXPECT_EQ(root->Items().ItemNamed("备注")->Properties().Value("kind"), "旧");
}

TEST(SimpleXmlTest, WriterLaysOutAnyLayoutInTheStoreFormat) {
  TXmlDocument doc;
  doc.Options = EncodingOff();
  doc.LoadFromString(
      "<?xml version=\"1.0\" encoding=\"UNICODE\"?>\r\n<!-- notice -->\r\n<Data ver=\"1.0\">\r\n"
      "<ToDo_AutoID>1</ToDo_AutoID>\r\n    <Remind_AutoID>1</Remind_AutoID>\r\n<ToDo>\r\n</ToDo>\r\n"
      "<Remind>\r\n  </Remind>\r\n<note>\r\n</note>\r\n</Data>\r\n");
  TXmlElem* task = doc.Root()->Items().ItemNamed("todo")->Items().Add("1");
  // Stays "a<b" in the output because value encoding is off.
  task->Items().AddStr("Caption", "a<b");
  // An empty value is written as "<Desc/>" and not as a pair of tags.
  task->Items().AddStr("Desc", "");
  task->Items().AddInt("Priority", 1);
  doc.Root()->Items().ItemNamed("ToDo_AutoID")->SetIntValue(2);
  EXPECT_EQ(doc.SaveToString(), Crlf({
                                    "<?xml version=\"1.0\" encoding=\"UNICODE\"?>",
                                    "<!-- notice -->",
                                    "<Data ver=\"1.0\">",
                                    "  <ToDo_AutoID>2</ToDo_AutoID>",
                                    "  <Remind_AutoID>1</Remind_AutoID>",
                                    "  <ToDo>",
                                    "    <1>",
                                    "      <Caption>a<b</Caption>",
                                    "      <Desc/>",
                                    "      <Priority>1</Priority>",
                                    "    </1>",
                                    "  </ToDo>",
                                    "  <Remind/>",
                                    "  <note/>",
                                    "</Data>",
                                }));
}

// Lookup ignores letter case, and of several matches the first in document order wins, for
// elements and attributes alike.
TEST(SimpleXmlTest, NamesAreLookedUpWithoutCaseAndTheFirstCounts) {
  TXmlDocument doc;
  doc.LoadFromString(
      "<r a=\"1\" A=\"2\"><Item>x</Item><ITEM>y</ITEM><item>z</item><任务A>g</任务A><n>7</n><f>True</f></r>");
  TXmlElems& items = doc.Root()->Items();
  TXmlProps& props = doc.Root()->Properties();
  EXPECT_EQ(items.ItemNamed("item")->Value(), "x");
  EXPECT_EQ(items.ItemNamed("ITEM"), items.Item(0));
  EXPECT_EQ(items.Value("iTeM"), "x");
  // Letter case is also ignored for a Latin letter that follows Chinese characters.
  EXPECT_EQ(items.Value("任务a"), "g");
  EXPECT_EQ(props.Value("a"), "1");
  // Asking for "A" gives the attribute "a", since it comes first, even though one spelled exactly
  // "A" follows.
  EXPECT_EQ(props.ItemNamed("A"), props.Item(0));

  EXPECT_EQ(items.IntValue("N"), 7);
  // The value "x" is no number, so the fallback applies just as for a missing element; it is -1
  // unless the caller gives another.
  EXPECT_EQ(items.IntValue("item"), -1);
  EXPECT_EQ(items.IntValue("missing", 5), 5);
  EXPECT_TRUE(items.BoolValue("F", false));
  // Without a fallback of the caller's own, a missing element counts as true.
  EXPECT_TRUE(items.BoolValue("missing"));
  EXPECT_EQ(items.Value("missing", "d"), "d");
  EXPECT_EQ(props.IntValue("A"), 1);
  EXPECT_EQ(props.Value("missing", "d"), "d");
  EXPECT_EQ(items.ItemNamed("missing"), nullptr);

  // Removes the first match only. Of the six elements five remain, and the next lookup of "item"
  // reaches "<ITEM>".
  items.DeleteByName("item");
  props.DeleteByName("A");
  EXPECT_EQ(items.Value("item"), "y");
  EXPECT_EQ(items.Count(), 5);
  EXPECT_EQ(props.Value("a"), "2");
  EXPECT_EQ(props.Count(), 1);
}

// A program that knows only some of the elements must hand the others back untouched. New elements
// go to the end, and the comment and "<Extra>" stay between their neighbours.
TEST(SimpleXmlTest, ChangesLeaveUnknownNodesInTheirPlaces) {
  const std::string before = Crlf({
      "<Data>",
      "  <Known>1</Known>",
      "  <!-- kept -->",
      "  <Extra kind=\"x\">",
      "    <Deep>v</Deep>",
      "  </Extra>",
      "  <Known2>2</Known2>",
      "</Data>",
  });
  TXmlDocument doc;
  doc.LoadFromString(before);
  doc.Root()->Items().ItemNamed("Known")->SetValue("5");
  doc.Root()->Items().ItemNamed("Known2")->SetValue("6");
  doc.Root()->Items().AddStr("New", "n");
  EXPECT_EQ(doc.SaveToString(), Crlf({
                                    "<Data>",
                                    "  <Known>5</Known>",
                                    "  <!-- kept -->",
                                    "  <Extra kind=\"x\">",
                                    "    <Deep>v</Deep>",
                                    "  </Extra>",
                                    "  <Known2>6</Known2>",
                                    "  <New>n</New>",
                                    "</Data>",
                                }));
}

// The two options work separately: one governs the named references in element text, such as
// "&lt;", the other the numeric ones, such as "&#65;". Named references in attributes are decoded
// whatever the options say, numeric ones there only with the second option.
TEST(SimpleXmlTest, OptionsDecideWhichReferencesAreDecoded) {
  const std::string text =
      "<r a=\"&lt;&amp;&#65;\">&lt;b&gt; &amp; &quot;&apos; &#65;&#x4E2D;&#20013; &nbsp; &#x1F600; &#169; AT&T</r>";
  struct Case {
    bool value, entity;
    std::string text, attribute;
  };
  // Both "&#x4E2D;" and "&#20013;" are 中, in hexadecimal and decimal. What cannot be decoded stays
  // as written in each case: "&nbsp;" is not among XML's own names, and GBK has no code for
  // characters 1F600 and 169.
  const std::vector<Case> cases = {
      {true, true, "<b> & \"' A中中 &nbsp; &#x1F600; &#169; AT&T", "<&A"},
      {true, false, "<b> & \"' &#65;&#x4E2D;&#20013; &nbsp; &#x1F600; &#169; AT&T", "<&&#65;"},
      {false, true, "&lt;b&gt; &amp; &quot;&apos; A中中 &nbsp; &#x1F600; &#169; AT&T", "<&A"},
      {false, false, "&lt;b&gt; &amp; &quot;&apos; &#65;&#x4E2D;&#20013; &nbsp; &#x1F600; &#169; AT&T", "<&&#65;"},
  };
  for (const Case& c : cases) {
    // The trace reads as two digits, so "10" is value decoding on and entity decoding off.
    SCOPED_TRACE(std::to_string(c.value) + std::to_string(c.entity));
    TXmlDocument doc;
    doc.Options.AutoEncodeValue = c.value;
    doc.Options.AutoEncodeEntity = c.entity;
    doc.LoadFromString(text);
    EXPECT_EQ(doc.Root()->Value(), c.text);
    EXPECT_EQ(doc.Root()->Properties().Value("a"), c.attribute);
  }
}

// With the option on, five characters are replaced by their named references; with it off the
// value is written raw.
TEST(SimpleXmlTest, ValuesAreEscapedOnWritingOnlyWithValueEncoding) {
  for (bool encode : {true, false}) {
    SCOPED_TRACE(encode);
    TXmlDocument doc;
    doc.Options.AutoEncodeValue = encode;
    doc.Root()->SetName("r");
    doc.Root()->SetValue("a<b>&\"'c");
    EXPECT_EQ(doc.SaveToString(), encode ? "<r>a&lt;b&gt;&amp;&quot;&apos;c</r>\r\n" : "<r>a<b>&\"'c</r>\r\n");
  }
}

// With CharRefCR on, each carriage return becomes "&#13;" while the line feed stays as it is, so
// "\r\r\n" is written as "&#13;&#13;" and a line feed. The reader also keeps raw carriage returns,
// where a standard XML parser would turn them into line feeds; the third case depends on that.
TEST(SimpleXmlTest, CarriageReturnsAreWrittenAsReferencesWhenAskedAndReadBack) {
  struct Case {
    bool charRef, value;
    std::string text;
  };
  const std::vector<Case> cases = {
      {true, true, "<r>a&#13;b&#13;&#13;\n&amp;</r>\r\n"},
      {true, false, "<r>a&#13;b&#13;&#13;\n&</r>\r\n"},
      {false, true, "<r>a\rb\r\r\n&amp;</r>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.charRef) + std::to_string(c.value));
    TXmlDocument doc;
    doc.Options.CharRefCR = c.charRef;
    doc.Options.AutoEncodeValue = c.value;
    doc.Root()->SetName("r");
    doc.Root()->SetValue("a\rb\r\r\n&");
    const std::string text = doc.SaveToString();
    EXPECT_EQ(text, c.text);
    // Reading back is checked only for escaped text, because the second document reads with its
    // default options.
    if (!c.value) continue;
    TXmlDocument back;
    back.LoadFromString(text);
    EXPECT_EQ(back.Root()->Value(), "a\rb\r\r\n&");
  }
}

// An attribute value is bounded by quotes, so a raw one could end it early. The "&amp;" already in
// the value is escaped once more to "&amp;amp;"; otherwise it would read back as a mere "&".
TEST(SimpleXmlTest, AttributeValuesAreAlwaysEscapedAndReadBack) {
  const std::string value = "a\"b<c>&d'e &amp;";
  TXmlDocument doc;
  doc.Options = EncodingOff();
  doc.Root()->SetName("r");
  doc.Root()->Properties().Add("q", value);
  const std::string text = doc.SaveToString();
  EXPECT_EQ(text, "<r q=\"a&quot;b&lt;c&gt;&amp;d&apos;e &amp;amp;\"/>\r\n");
  // Loading into the same document replaces the old content.
  doc.LoadFromString(text);
  EXPECT_EQ(doc.Root()->Properties().Value("q"), value);
}

// A "<" that opens no tag is taken as text. In "1 < 2" a blank follows it, and in "a<b" the
// closing "</v>" begins before any ">" has ended the supposed tag. Saving writes the same bytes
// again.
TEST(SimpleXmlTest, RawAmpersandsAndLessThanSignsReadAsText) {
  for (const std::string text : {"AT&T", "a & b", "&unknown;", "&;", "&amp", "1 < 2", "a<b", "x <= y", "<3", "a<b c",
                                 "a</b", "</ b>", "5 > 3", "<<", "< & >", "a<!b"}) {
    SCOPED_TRACE(text);
    const std::string file = "<r>\r\n  <v>" + text + "</v>\r\n</r>\r\n";
    TXmlDocument doc;
    doc.Options = EncodingOff();
    doc.LoadFromString(file);
    EXPECT_EQ(doc.Root()->Items().Value("v"), text);
    // A second child would mean that part of the text had been read as a tag.
    EXPECT_EQ(doc.Root()->Items().Count(), 1);
    EXPECT_EQ(doc.SaveToString(), file);
  }
  // With the default options, references and bare signs may be mixed in one text; "&amp;" and "&"
  // both read as "&".
  TXmlDocument decoding;
  decoding.LoadFromString("<r>a &amp; b & c &lt; d < e</r>");
  EXPECT_EQ(decoding.Root()->Value(), "a & b & c < d < e");
}

// The bodies have no root, a root left open or closed by the wrong name, unfinished comments,
// CDATA, instructions or attributes, a second root, or text beside the root. The last two are
// cut-off store files; losing 3 bytes leaves "</Data" without its ">" and line end.
TEST(SimpleXmlTest, MalformedTextRaisesAndLeavesTheDocumentEmpty) {
  for (const std::string& text :
       {std::string(), std::string(" \r\n "), std::string("garbage"), std::string("<Data>"),
        std::string("<Data><ToDo></Data>"), std::string("<a></b>"), std::string("<a><!-- x</a>"),
        std::string("<a><![CDATA[x</a>"), std::string("<a><?pi x</a>"), std::string("<a/><b/>"),
        std::string("<a/>junk"), std::string("text<a/>"), std::string("<a b=\"1></a>"),
        std::string("<?xml version=\"1.0\"?>"), std::string("<!-- only a comment -->"),
        kStore.substr(0, kStore.size() / 2), kStore.substr(0, kStore.size() - 3)}) {
    SCOPED_TRACE(text);
    TXmlDocument doc;
    doc.Options = EncodingOff();
    // Loaded first, so that the empty document afterwards shows that the old tree was dropped and
    // nothing half read was kept.
    doc.LoadFromString(kStore);
    EXPECT_THROW(doc.LoadFromString(text), EXmlError);
    EXPECT_EQ(doc.Prolog().Count(), 0);
    EXPECT_EQ(doc.Root()->Name(), "");
    EXPECT_EQ(doc.Root()->ChildsCount(), 0);
    // An empty document saves as empty text and does not raise, unlike a nameless element that
    // stands alone.
    EXPECT_EQ(doc.SaveToString(), "");
  }
  // An element loaded by itself behaves a little differently on failure: it loses its children but
  // keeps its name.
  TXmlElem elem("keep");
  elem.Items().Add("child");
  EXPECT_THROW(elem.LoadFromString("<a><b></a>"), EXmlError);
  EXPECT_EQ(elem.Name(), "keep");
  EXPECT_EQ(elem.ChildsCount(), 0);
}

// Node kinds other than elements are kept with their content unchanged, including a document type
// with an entity inside. The writer puts CDATA on a line of its own, one level deeper than its
// parent.
TEST(SimpleXmlTest, CDataCommentsAndInstructionsAreKept) {
  const std::string feed = Crlf({
      "<?xml version=\"1.0\" encoding=\"gb2312\"?>",
      "<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\"?>",
      "<!DOCTYPE rss PUBLIC \"-//x//DTD RSS 0.91//EN\" \"http://x/rss.dtd\" [<!ENTITY e \"v\">]>",
      "<rss version=\"0.91\">",
      "  <channel>",
      "    <!-- first item -->",
      "    <item>",
      "      <title>",
      "        <![CDATA[头条<br>B & C]]>",
      "      </title>",
      "      <description>&lt;p&gt;</description>",
      "    </item>",
      "  </channel>",
      "</rss>",
  });
  TXmlDocument doc;
  doc.Options = EncodingOff();
  doc.LoadFromString(feed);
  EXPECT_EQ(doc.SaveToString(), feed);
  ASSERT_EQ(doc.Prolog().Count(), 3);
  EXPECT_EQ(doc.Prolog().Item(1)->Name(), "xml-stylesheet");
  EXPECT_EQ(doc.Prolog().Item(2)->Kind(), TXmlNodeKind::DocType);
  TXmlElem* channel = doc.Root()->Items().ItemNamed("Channel");
  // The comment counts as a child, so the channel has two children with a single element among
  // them.
  ASSERT_EQ(channel->ChildsCount(), 2);
  EXPECT_EQ(channel->Items().Item(0)->Kind(), TXmlNodeKind::Comment);
  EXPECT_EQ(channel->Items().Item(0)->Value(), " first item ");
  TXmlElem* title = channel->Items().ItemNamed("item")->Items().ItemNamed("title");
  // CDATA is a child node and not part of the parent's value, so a caller who wants the title has
  // to look at the children.
  EXPECT_EQ(title->Value(), "");
  ASSERT_EQ(title->ChildsCount(), 1);
  EXPECT_EQ(title->Items().Item(0)->Kind(), TXmlNodeKind::CData);
  EXPECT_EQ(title->Items().Item(0)->Value(), "头条<br>B & C");
  EXPECT_EQ(channel->Items().ItemNamed("item")->Items().Value("description"), "&lt;p&gt;");

  // The same tree written on one line reads to the same document.
  TXmlDocument inline_;
  inline_.Options = EncodingOff();
  // Single quotes around the version come out as double ones, and the comment after the root is
  // accepted but not kept, since the output equals the feed, which has none.
  inline_.LoadFromString(
      "<?xml version=\"1.0\" encoding=\"gb2312\"?><?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\"?>"
      "<!DOCTYPE rss PUBLIC \"-//x//DTD RSS 0.91//EN\" \"http://x/rss.dtd\" [<!ENTITY e \"v\">]>"
      "<rss version='0.91'><channel><!-- first item --><item><title><![CDATA[头条<br>B & C]]></title>"
      "<description>&lt;p&gt;</description></item></channel></rss><!-- after -->");
  EXPECT_EQ(inline_.SaveToString(), feed);
}

// Text on both sides of a child is joined into the one value that an element has, and saving puts
// it before the children. The position of the child within the text is therefore lost.
TEST(SimpleXmlTest, MixedContentKeepsItsTextBeforeTheChildren) {
  TXmlDocument doc;
  doc.LoadFromString("<p>Hello <b>x</b> world\r\n</p>");
  // The pieces are "Hello " and " world" with a line break. Joined, they have one blank between
  // the words and no line break at the end.
  EXPECT_EQ(doc.Root()->Value(), "Hello world");
  const std::string text = doc.SaveToString();
  EXPECT_EQ(text, "<p>Hello world\r\n  <b>x</b>\r\n</p>\r\n");
  doc.LoadFromString(text);
  // Once in the writer's layout, the text no longer changes on loading and saving again.
  EXPECT_EQ(doc.SaveToString(), text);
}

// Blanks alone are taken for layout. The elements still exist, so their value is "" and not the
// fallback "x". In an element without children, text with other characters keeps its blanks and
// its line break at the end.
TEST(SimpleXmlTest, BlankOnlyTextIsDroppedOtherTextKeptExactly) {
  TXmlDocument doc;
  doc.LoadFromString("<r><a> </a><b>\r\n</b><c>  two  words\r\n</c></r>");
  EXPECT_EQ(doc.Root()->Items().Value("a", "x"), "");
  EXPECT_EQ(doc.Root()->Items().Value("b", "x"), "");
  EXPECT_EQ(doc.Root()->Items().Value("c"), "  two  words\r\n");
}

// A refused name would end or split the tag when written, or turn it into another kind of node, as
// "!" and "?" do. The exception must leave the element as it was, with no half-added child or
// attribute.
TEST(SimpleXmlTest, NamesThatNoTagCanCarryAreRefused) {
  for (const std::string name : {"", "a b", "a\tb", "a<b", "a>b", "a/b", "a=b", "a\"b", "a'b", "!x", "?x"}) {
    SCOPED_TRACE(name);
    TXmlElem elem("r");
    EXPECT_THROW(elem.Items().Add(name), EXmlError);
    EXPECT_THROW(elem.SetName(name), EXmlError);
    EXPECT_THROW(elem.Properties().Add(name, "v"), EXmlError);
    EXPECT_EQ(elem.Name(), "r");
    EXPECT_EQ(elem.ChildsCount(), 0);
    EXPECT_EQ(elem.Properties().Count(), 0);
  }
  // Digits at the start and Chinese characters are allowed, and each name has to survive saving
  // and loading, both as an element and as an attribute.
  for (const std::string name : {"1", "32766", "任务", "ns:a", "a-b.c", "_x"}) {
    SCOPED_TRACE(name);
    TXmlElem elem(name);
    elem.Properties().Add(name, "v");
    TXmlElem back;
    back.LoadFromString(elem.SaveToString());
    EXPECT_EQ(back.Name(), name);
    EXPECT_EQ(back.Properties().Value(name), "v");
  }
}

// These values contain the very characters that end their node, so the rest would be read as
// something else. The check is made on saving and not when the value is set.
TEST(SimpleXmlTest, NodesThatWouldNotReadBackAreNotWritten) {
  TXmlElem nameless;
  EXPECT_THROW(nameless.SaveToString(), EXmlError);
  struct Case {
    TXmlNodeKind kind;
    std::string name, value;
  };
  for (const Case& c : std::vector<Case>{{TXmlNodeKind::Comment, "", "a --> b"},
                                         {TXmlNodeKind::CData, "", "a ]]> b"},
                                         {TXmlNodeKind::Instruction, "pi", "a ?> b"}}) {
    SCOPED_TRACE(c.value);
    TXmlDocument doc;
    doc.Root()->SetName("r");
    // Add takes ownership and returns a plain pointer to the node in the tree, through which the
    // value is set.
    doc.Root()->Items().Add(std::make_unique<TXmlElem>(c.name, c.kind))->SetValue(c.value);
    EXPECT_THROW(doc.SaveToString(), EXmlError);
    // Parts of the end marks do no harm by themselves. The final "-" makes a comment end in
    // "--->", of which the reader must give one "-" back to the value.
    doc.Root()->Items().Item(0)->SetValue("a -- ] ? b-");
    TXmlDocument back;
    back.LoadFromString(doc.SaveToString());
    EXPECT_EQ(back.Root()->Items().Item(0)->Value(), "a -- ] ? b-");
  }
}

// Goes through building and changing step by step; each part works on what the one before it left.
TEST(SimpleXmlTest, ElementsAndAttributesCanBeBuiltAndChanged) {
  TXmlDocument doc;
  TXmlElem* root = doc.Root();
  root->SetName("r");
  TXmlElems& items = root->Items();
  items.Add("b");
  items.AddFirst("a");
  items.Add(std::make_unique<TXmlElem>("C"))->Items().AddBool("flag", true);
  // The children are now the comment, "a", "b" and "C", in that order.
  items.AddFirst(std::make_unique<TXmlElem>("", TXmlNodeKind::Comment))->SetValue("c");
  ASSERT_EQ(items.Count(), 4);
  EXPECT_EQ(items.Item(1)->Name(), "a");
  EXPECT_EQ(items.Item(3)->Parent(), root);
  // The document is reached from a grandchild as well, also for a node that was made outside the
  // tree.
  EXPECT_EQ(items.Item(3)->Items().Item(0)->SimpleXML(), &doc);
  // An index outside the list gives null, and deleting there does nothing.
  EXPECT_EQ(items.Item(4), nullptr);
  EXPECT_EQ(items.Item(-1), nullptr);
  items.Delete(7);
  EXPECT_EQ(items.Count(), 4);

  // The order ignores letter case: by plain bytes "C" would come before "a". The comment has no
  // name and so comes first.
  items.Sort();
  EXPECT_EQ(items.Item(0)->Kind(), TXmlNodeKind::Comment);
  EXPECT_EQ(items.Item(1)->Name(), "a");
  EXPECT_EQ(items.Item(2)->Name(), "b");
  EXPECT_EQ(items.Item(3)->Name(), "C");
  items.Delete(0);

  TXmlElem* a = items.ItemNamed("a");
  a->SetIntValue(-12);
  EXPECT_EQ(a->IntValue(), -12);
  a->SetFloatValue(0.1);
  EXPECT_EQ(a->Value(), "0.1");
  EXPECT_DOUBLE_EQ(a->FloatValue(), 0.1);
  a->SetBoolValue(false);
  EXPECT_EQ(a->Value(), "False");
  EXPECT_FALSE(a->BoolValue());
  // No number can be read from "x", so the integer falls back to -1 and the floating-point value
  // to 0.
  a->SetValue("x");
  EXPECT_EQ(a->IntValue(), -1);
  EXPECT_EQ(a->FloatValue(), 0);

  TXmlProps& props = root->Properties();
  props.AddInt("n", 3);
  props.AddBool("on", true);
  TXmlProp* p = props.Add("s", "v");
  EXPECT_EQ(p->Parent(), &props);
  EXPECT_EQ(props.Parent(), root);
  EXPECT_EQ(p->SaveToString(), "s=\"v\"");
  EXPECT_EQ(p->FullName(), "s");
  // Renaming keeps the attribute's place and value; it is still the third when the document is
  // saved.
  p->SetName("t");
  // Large numbers are written with a capital E and no plus sign.
  p->SetFloatValue(1e20);
  EXPECT_EQ(p->Value(), "1E20");
  EXPECT_EQ(props.Item(0)->IntValue(), 3);
  EXPECT_TRUE(props.Item(1)->BoolValue());
  EXPECT_EQ(doc.SaveToString(), Crlf({
                                    "<r n=\"3\" on=\"True\" t=\"1E20\">",
                                    "  <a>x</a>",
                                    "  <b/>",
                                    "  <C>",
                                    "    <flag>True</flag>",
                                    "  </C>",
                                    "</r>",
                                }));
  props.Delete(0);
  EXPECT_EQ(props.Count(), 2);
  props.Clear();
  EXPECT_EQ(props.Count(), 0);

  // Clear takes the children away but leaves the name, so the element is saved as "<C/>".
  items.ItemNamed("C")->Clear();
  EXPECT_EQ(items.ItemNamed("C")->SaveToString(), "<C/>\r\n");
  // Loads over an element that is already in the tree: "b" becomes "d" in the same place, index 1,
  // with its new attribute and child. Blanks around the text are ignored.
  items.ItemNamed("b")->LoadFromString(" <d k=\"1\"><e>2</e></d> ");
  EXPECT_EQ(items.Item(1)->Name(), "d");
  EXPECT_EQ(items.Item(1)->SaveToString(), "<d k=\"1\">\r\n  <e>2</e>\r\n</d>\r\n");
  items.Clear();
  EXPECT_EQ(root->ChildsCount(), 0);
}

// With this option a lookup can change the tree. A name that is found, in any letter case, adds
// nothing; a missing one is appended as an empty element, so code that tests for null no longer
// learns whether it was there.
TEST(SimpleXmlTest, AutoCreateAppendsMissingElements) {
  TXmlDocument doc;
  doc.LoadFromString("<r><a>1</a></r>");
  EXPECT_EQ(doc.Root()->Items().ItemNamed("b"), nullptr);
  doc.Options.AutoCreate = true;
  EXPECT_EQ(doc.Root()->Items().ItemNamed("A")->Value(), "1");
  TXmlElem* b = doc.Root()->Items().ItemNamed("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(doc.Root()->Items().Item(1), b);
  EXPECT_EQ(b->Name(), "b");
}

// Nothing is put between the nodes and no line break at the end, so text on one line returns
// exactly.
TEST(SimpleXmlTest, WithoutAutoIndentNodesFollowEachOther) {
  const std::string text = "<?xml version=\"1.0\"?><!--c--><r a=\"1\"><b>x</b><c/><d><e/></d></r>";
  TXmlDocument doc;
  doc.Options.AutoIndent = false;
  doc.LoadFromString(text);
  EXPECT_EQ(doc.SaveToString(), text);
}

// Paths are matched without regard to letter case and with either slash, as the stored Windows
// paths need: "sub\\DATA.XML" finds "Sub/Data.xml".
TEST(SimpleXmlTest, FilesAreFoundThroughTheSystemsPathsAndWrittenWhole) {
  TempDir dir;
  ASSERT_TRUE(ForceDirectories(dir / "Sub"));
  TXmlDocument doc;
  doc.Options = EncodingOff();
  doc.LoadFromString(kStore);
  doc.SaveToFile(dir / "Sub/Data.xml");
  EXPECT_EQ(ReadBytes(dir / "Sub/Data.xml"), kStore);

  TXmlDocument back;
  back.Options = EncodingOff();
  back.LoadFromFile(dir / "sub\\DATA.XML");
  EXPECT_EQ(back.SaveToString(), kStore);

  // Trouble with the file itself raises EOSError, while EXmlError stands for trouble with the
  // content.
  EXPECT_THROW(doc.SaveToFile(dir / "Missing/Data.xml"), EOSError);
  EXPECT_FALSE(FileExists(dir / "Missing/Data.xml"));
  EXPECT_THROW(back.LoadFromFile(dir / "none.xml"), EOSError);
  // A file that cannot be opened leaves the loaded tree alone, in contrast to malformed text,
  // which empties it.
  EXPECT_EQ(back.SaveToString(), kStore);

  // A document that cannot be written leaves the old file whole.
  doc.Root()->Items().Add(std::make_unique<TXmlElem>());
  // The element just added has no name, so the document cannot be written, and the good file must
  // not be lost over it.
  EXPECT_THROW(doc.SaveToFile(dir / "Sub/Data.xml"), EXmlError);
  EXPECT_EQ(ReadBytes(dir / "Sub/Data.xml"), kStore);
}

// The reader sets a limit somewhere between these two depths and reports the excess as an ordinary
// EXmlError that callers can catch.
TEST(SimpleXmlTest, TreesTooDeepAreRefused) {
  auto nested = [](int depth) {
    std::string open, close;
    // The comma keeps both additions inside the loop, so there are as many closing tags as opening
    // ones.
    for (int i = 0; i < depth; ++i) open += "<a>", close += "</a>";
    return open + close;
  };
  TXmlDocument doc;
  doc.LoadFromString(nested(200));
  EXPECT_EQ(doc.Root()->Items().Item(0)->Name(), "a");
  EXPECT_THROW(doc.LoadFromString(nested(20000)), EXmlError);
}

}  // namespace
