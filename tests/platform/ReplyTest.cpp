/*
 * Feeds reply bodies to a parser object and checks the pugixml tree, the error text and the empty
 * root that come out. Parse takes the body and how to settle its character set; on success the
 * root holds the tree and the error is empty, on refusal the root is an empty node and the error
 * says something. The same object may parse again, so nothing of an earlier result may remain.
 * Names, attribute values and texts are compared as GBK bytes, whatever encoding the body came in.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/xml/Reply.h"

using xml::TReply;
using xml::TReplyCharset;

namespace {

// Literals here are GBK; u8 ones give a reply's UTF-8 bytes.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The declaration, the comment and the line breaks around the root are accepted. References are
// decoded in attributes and in text alike: "&lt;b&gt; &#x41;&#66;" reads as "<b> AB", hexadecimal
// 41 being A and decimal 66 being B.
TEST(ReplyTest, AWellFormedReplyGivesItsTree) {
  TReply reply;
  ASSERT_TRUE(
      reply.Parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- reply "
                  "-->\r\n<success>"
                  "<User UserCategory=\"2\"/><User UserID=\"17\"/><Note "
                  "t=\"a&amp;b\">&lt;b&gt; &#x41;&#66;"
                  "</Note></success>\r\n",
                  TReplyCharset::Declared))
      << reply.Error();
  EXPECT_EQ(reply.Error(), "");
  EXPECT_STREQ(reply.Root().name(), "success");
  // The path starts with "/", so it is searched from the document and must name the root element
  // too, although the call is made on the root.
  const pugi::xpath_node_set users = reply.Root().select_nodes("/success/User");
  // Asserted rather than expected, because the next lines index into the set.
  ASSERT_EQ(users.size(), 2u);
  EXPECT_STREQ(users[0].node().attribute("UserCategory").value(), "2");
  EXPECT_STREQ(users[1].node().attribute("UserID").value(), "17");
  EXPECT_STREQ(users[1].node().attribute("UserCategory").value(),
               "");  // missing reads as empty
  EXPECT_STREQ(reply.Root().child("Note").attribute("t").value(), "a&b");
  EXPECT_STREQ(reply.Root().child("Note").text().get(), "<b> AB");
}

// A document needs exactly one complete root element with nothing but comments, a declaration or
// blanks beside it. The bodies break that by having no element, an unfinished or wrongly closed
// one, two roots, text or CDATA next to the root, an entity declaration outside a document type,
// or an attribute value without quotes.
TEST(ReplyTest, WhatIsNoDocumentIsRefused) {
  for (const std::string& body :
       std::vector<std::string>{"", "   \r\n", "hello", "<?xml version=\"1.0\"?>", "<error", "<a><b></a>", "<a/><b/>",
                                "<a/>junk", "junk<a/>", "<a/><![CDATA[x]]>", "<!ENTITY x \"y\"><a/>", "<a x=1/>"}) {
    SCOPED_TRACE(body);
    // A new object for each body, so that the error and the empty root stem from this body alone.
    TReply reply;
    EXPECT_FALSE(reply.Parse(body, TReplyCharset::Declared));
    EXPECT_NE(reply.Error(), "");
    EXPECT_TRUE(reply.Root().empty());
  }
}

// One object is used three times: accepted, refused, accepted. A caller that overlooks the refusal
// must not find the first reply's tree still there.
TEST(ReplyTest, ARefusedReplyDropsTheTreeReadBefore) {
  TReply reply;
  ASSERT_TRUE(reply.Parse("<success/>", TReplyCharset::Declared));
  EXPECT_FALSE(reply.Parse("<success>", TReplyCharset::Declared));
  EXPECT_TRUE(reply.Root().empty());
  // An empty pugixml node gives "" for its name and not null, so callers may read it without a
  // check.
  EXPECT_STREQ(reply.Root().name(), "");
  ASSERT_TRUE(reply.Parse("<list/>", TReplyCharset::Declared));
  // Success also clears the error that the refused body left.
  EXPECT_EQ(reply.Error(), "");
  EXPECT_STREQ(reply.Root().name(), "list");
}

// A document type is refused as such, even the harmless third one that declares no entity. The
// message is checked for "document type" to show that this was the reason and not some other fault
// in the body.
TEST(ReplyTest, DocumentTypesAreRefusedAndNoEntityIsExpanded) {
  // Each level refers ten times to the one below, so &lol9; would stand for 10 to the 9th "lol",
  // about 3 GB of text, from a body of less than a kilobyte.
  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
  for (int level = 1; level <= 9; ++level) {
    laughs += "<!ENTITY lol" + std::to_string(level) + " \"";
    // Level 1 repeats "&lol;", which has no number, and level 2 repeats "&lol1;", hence the empty
    // string for the first level.
    for (int i = 0; i < 10; ++i) laughs += "&lol" + (level > 1 ? std::to_string(level - 1) : std::string()) + ";";
    laughs += "\">\n";
  }
  laughs += "]>\n<lolz>&lol9;</lolz>";
  for (const std::string& body : std::vector<std::string>{
           laughs, "<!DOCTYPE a SYSTEM \"file:///etc/hostname\"><a>&x;</a>", "<!DOCTYPE success><success/>"}) {
    SCOPED_TRACE(body);
    TReply reply;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(reply.Parse(body, TReplyCharset::Declared));
    // Expanding the nested entities could not be done within this time, so the limit shows that
    // the refusal comes first.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_NE(reply.Error().find("document type"), std::string::npos) << reply.Error();
    EXPECT_TRUE(reply.Root().empty());
  }
  // Without a declaration a reference names nothing and stays as written.
  TReply reply;
  ASSERT_TRUE(reply.Parse("<lolz>&lol9;</lolz>", TReplyCharset::Declared));
  EXPECT_STREQ(reply.Root().text().get(), "&lol9;");
}

// One small document in both encodings, with Chinese characters in the element name, the attribute
// name, the attribute value and the text. The reference &#20013; is the character 中 by its Unicode
// number and must come out as its GBK bytes too, next to text that was converted.
TEST(ReplyTest, GbkAndUtf8RepliesReadToTheSameGbkText) {
  const std::string gbk = "<城市 名=\"北京\">张三 &#20013;文</城市>";
  const std::string utf8 = Utf8(u8"<城市 名=\"北京\">张三 &#20013;文</城市>");
  // Guards the test itself: if both literals had the same bytes, the cases below would prove
  // nothing.
  ASSERT_NE(gbk, utf8);
  struct Case {
    std::string name, body;
    TReplyCharset charset;
  };
  // The declaration is recognised with single or double quotes, in either letter case, with blanks
  // around "=" and behind a byte order mark. Without one the body counts as UTF-8. Asking for Gbk
  // overrides the declaration, as the last case shows with GBK bytes that are declared to be
  // UTF-8.
  const std::vector<Case> cases = {
      {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + utf8, TReplyCharset::Declared},
      {"UTF-8 with a mark", "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?>" + utf8, TReplyCharset::Declared},
      {"nothing declared", utf8, TReplyCharset::Declared},
      {"GBK declared", "<?xml version=\"1.0\" encoding=\"GBK\"?>" + gbk, TReplyCharset::Declared},
      {"GB2312 declared", "<?xml version=\"1.0\" encoding = \"gb2312\" ?>" + gbk, TReplyCharset::Declared},
      {"read as GBK", gbk, TReplyCharset::Gbk},
      {"read as GBK whatever it declares", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + gbk, TReplyCharset::Gbk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TReply reply;
    ASSERT_TRUE(reply.Parse(c.body, c.charset)) << reply.Error();
    // Compared as std::string, byte by byte, with a GBK literal.
    EXPECT_EQ(std::string(reply.Root().name()), "城市");
    EXPECT_EQ(std::string(reply.Root().attribute("名").value()), "北京");
    EXPECT_EQ(std::string(reply.Root().text().get()), "张三 中文");
  }
}

// An unsupported encoding is an error and not a guess. The message gives the name in lower case,
// although the body writes it in capitals, so the search is for "iso-8859-5".
TEST(ReplyTest, ACharacterSetThatIsNotReadIsRefused) {
  TReply reply;
  EXPECT_FALSE(reply.Parse("<?xml version=\"1.0\" encoding=\"ISO-8859-5\"?><a>x</a>", TReplyCharset::Declared));
  EXPECT_NE(reply.Error().find("iso-8859-5"), std::string::npos) << reply.Error();
  EXPECT_TRUE(reply.Root().empty());
}

}  // namespace
