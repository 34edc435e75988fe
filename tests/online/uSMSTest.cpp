// The SMS send, the contact tree file and the downloads of contact groups
// and contacts, against the fake service's address book.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "online/DM.h"
#include "online/uSMS.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/xml/Reply.h"
#include "tests/TestSupport.h"
#include "tests/online/AddressBookFixture.h"

namespace {

const char* const kSendPath = "SMS/page/PluginSMSSend.jsp";
const char* const kTreePath = "SMS.pr.PluginContactTree.do";
const char* const kGroupsPath = "VELLORA.pr.PluginContactGroup.do";
const char* const kContactsPath = "VELLORA.pr.PluginContactOne.do";

TStringList Lines(const std::vector<std::string>& lines) {
  TStringList list;
  for (const std::string& line : lines) list.Add(line);
  return list;
}

std::vector<std::string> Strings(const TStringList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

class SMSTest : public testing::Test {
 protected:
  // The rows of a local table as "column=value" texts of the named columns.
  std::vector<std::string> Rows(const std::string& SQL, const std::vector<std::string>& Columns) {
    ConnectDatabase("ContactsList");
    db::TQuery query;
    RunQuery(query, SQL, false, "ContactsList");
    std::vector<std::string> rows;
    for (; !query.Eof(); query.Next()) {
      // The separating space goes in front of a column once the row has text, so a row never
      // starts with one: GROUPID=1 GROUPNAME=同事.
      std::string row;
      for (const std::string& column : Columns)
        row += (row.empty() ? "" : " ") + column + "=" + query.FieldByName(column).AsString();
      rows.push_back(row);
    }
    return rows;
  }
  std::vector<std::string> Groups() {
    return Rows("select * from ContactGroup order by GROUPID", {"GROUPID", "GROUPNAME", "GROUPCOUNT"});
  }
  std::vector<std::string> Contacts() {
    // The ids sort as text, so contact 12 comes before contact 7 in the expected rows.
    return Rows("select * from ContactsList order by GroupID, CONTACTID", {"GroupID", "CONTACTID", "DISPLAYNAME"});
  }

  TAddressBookFixture book;
};

TEST(IsMobileNumberTest, ElevenDigitsWithThreeFiveOrEightSecond) {
  // The first digit is not held to 1: 0 and 2 pass too, while the second has to be 3, 5 or 8.
  // Three rejected texts are exactly eleven characters long and fail on one that is no digit: the
  // letter, the space and the plus sign. Full-width digits do not count as digits either.
  const struct {
    const char* text;
    bool mobile;
  } cases[] = {
      {"13812345678", true},
      {"15812345678", true},
      {"18812345678", true},
      {"23812345678", true},
      {"03512345678", true},
      {"12812345678", false},
      {"14812345678", false},
      {"1381234567", false},
      {"138123456789", false},
      {"1381234567a", false},
      {"138 1234567", false},
      {"+8613812345", false},
      {"", false},
      {"１３８１２３４５６７８", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsMobileNumber(c.text), c.mobile) << c.text;
}

TEST_F(SMSTest, RecipientsAreSentLastFirstInOnePost) {
  TStringList sent, failed;
  // The numbers are joined from the last recipient to the first, each with a comma after it, the
  // final one included. The sent list follows the order of the numbers in the reply, so it comes
  // back reversed as well.
  SendSMS(Lines({"[张三]13812345678", "[李四]13912345678"}), "你好", "2001", "tester", sent, failed);
  const std::vector<fake::TLoggedRequest> requests = book.service.Requests(kSendPath);
  ASSERT_EQ(requests.size(), 1u);
  const fake::TLoggedRequest& request = requests[0];
  EXPECT_EQ(request.Method, "POST");
  // The parameters travel in the request target although the method is POST.
  EXPECT_TRUE(request.Body.empty());
  EXPECT_EQ(request.ContentType, "application/x-www-form-urlencoded");
  // With position 0, rfind matches at the start alone, so this is a starts-with test. It pins the
  // escaped commas and the order of the parameters, which the decoded values below would not show.
  EXPECT_EQ(
      request.Target.rfind("/SMS/page/PluginSMSSend.jsp?toMobileNumber=13912345678%2C13812345678%2C&smsContent=", 0),
      0u)
      << request.Target;
  EXPECT_EQ(request.Param("toMobileNumber"), "13912345678,13812345678,");
  EXPECT_EQ(request.Param("smsContent"), "你好");
  EXPECT_EQ(request.Param("userID"), "2001");
  EXPECT_EQ(request.Param("nickName"), "tester");
  EXPECT_EQ(Strings(sent), (std::vector<std::string>{"[李四]13912345678", "[张三]13812345678"}));
  EXPECT_EQ(failed.Count(), 0);
}

TEST_F(SMSTest, StoredLineBreaksLeaveTheTextAndRealOnesStay) {
  // The stored break is the six characters #$D#$A as text. It is cut out whole and leaves no
  // space, while real CR and LF characters pass. In the fourth case two such marks in a row go,
  // but #$D#A and a lone #$D are incomplete and stay. In the third nothing is left, and the empty
  // text is still posted.
  const struct {
    const char* text;
    const char* sent;
  } cases[] = {
      {"会议改到#$D#$A三点", "会议改到三点"},
      {"第一行\r\n第二行\n第三行", "第一行\r\n第二行\n第三行"},
      {"#$D#$A#$D#$A", ""},
      {"a#$D#$A#$D#$Ab #$D#A #$Dc", "ab #$D#A #$Dc"},
      {"周末聚餐 & 唱歌? 100%", "周末聚餐 & 唱歌? 100%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The log runs on across the cases; cleared, it holds just this case's post.
    book.service.ClearLog();
    TStringList sent, failed;
    SendSMS(Lines({"[张三]13812345678"}), c.text, "2001", "tester", sent, failed);
    const std::vector<fake::TLoggedRequest> requests = book.service.Requests(kSendPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Param("smsContent"), c.sent);
  }
}

TEST_F(SMSTest, TheReplysNumbersBecomeTheirEntriesAndTheCreditIsTakenOver) {
  TStringList sent, failed;
  // 王五's number is one the service fails to reach.
  SendSMS(Lines({"[张三]13812345678", "[王五]15800001111"}), "明天见", "2001", "tester", sent, failed);
  // The reply carries bare numbers; each is looked up among the recipients to give back the entry
  // with its name.
  EXPECT_EQ(Strings(sent), std::vector<std::string>{"[张三]13812345678"});
  EXPECT_EQ(Strings(failed), std::vector<std::string>{"[王五]15800001111"});
  // The credit comes from the reply, and the service's own table must hold the same figure.
  EXPECT_EQ(g_LeftCoinCount, "9");
  EXPECT_EQ(book.service.Select("select LeftCoinCount from Users where UserID = '2001'")[0].at("LeftCoinCount"), "9");

  // A number the reply names but no recipient has is added as it is.
  book.service.Answer(kSendPath,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><data><leftCoinCount>4</leftCoinCount>"
                      "<success><mobileNum>13800000000</mobileNum><mobileNum>13812345678</mobileNum></success>"
                      "<fail><mobileNum>15900000000</mobileNum></fail></data>");
  // Emptied so that the expected lists come from the second reply alone.
  sent.Clear();
  failed.Clear();
  SendSMS(Lines({"[张三]13812345678"}), "x", "2001", "tester", sent, failed);
  EXPECT_EQ(Strings(sent), (std::vector<std::string>{"13800000000", "[张三]13812345678"}));
  EXPECT_EQ(Strings(failed), std::vector<std::string>{"15900000000"});
  EXPECT_EQ(g_LeftCoinCount, "4");
}

TEST_F(SMSTest, AFailedOrForeignReplyAddsNothingAndKeepsTheCredit) {
  // The 500 status, the closed connection and the text that breaks off give no usable reply. The
  // error root is readable, but its mobileNum must not count. For user 9999 no fault is set: there
  // the service's own answer has to leave the lists and the credit alone.
  struct Case {
    const char* name;
    std::function<void(fake::TFakeService&)> fault;
    const char* userID;
  };
  const Case cases[] = {
      {"error status", [](fake::TFakeService& s) { s.FailWith(kSendPath, 500); }, "2001"},
      {"no answer", [](fake::TFakeService& s) { s.Close(kSendPath); }, "2001"},
      {"another root", [](fake::TFakeService& s) { s.Answer(kSendPath, "<error><mobileNum>1</mobileNum></error>"); },
       "2001"},
      {"no XML", [](fake::TFakeService& s) { s.Answer(kSendPath, "<data><success>"); }, "2001"},
      {"unknown user", [](fake::TFakeService&) {}, "9999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An answer set by the case before would otherwise still be served.
    book.service.ClearFaults();
    c.fault(book.service);
    // A known figure, so that a credit wrongly taken over would show.
    g_LeftCoinCount = "10";
    TStringList sent, failed;
    SendSMS(Lines({"[张三]13812345678"}), "x", c.userID, "tester", sent, failed);
    EXPECT_EQ(sent.Count(), 0);
    EXPECT_EQ(failed.Count(), 0);
    EXPECT_EQ(g_LeftCoinCount, "10");
  }
}

TEST_F(SMSTest, AContactTreeReplacesTheFileOnlyWithADataReply) {
  const std::string file = book.UserFolder() + "contact.xml";
  ASSERT_TRUE(DownloadContactTree()) << "the user's folder is made";
  ASSERT_EQ(book.service.Requests(kTreePath).size(), 1u);
  EXPECT_EQ(book.service.Requests(kTreePath)[0].Param("T_USER/USERID"), "2001");
  xml::TReply tree;
  ASSERT_TRUE(tree.Parse(ReadBytes(file), xml::TReplyCharset::Gbk));
  EXPECT_STREQ(tree.Root().name(), "data");
  EXPECT_STREQ(tree.Root().child("menuItem").attribute("name").value(), "同事");
  EXPECT_STREQ(tree.Root().child("menuItem").child("menuItem").child("menuItem").attribute("name").value(),
               "13812345678");

  // A refused reply has to leave these bytes untouched, so the download must judge the reply
  // before it replaces the file.
  const std::string good = ReadBytes(file);
  // The refused replies are another root, text that is no XML, a data root that is not closed and
  // an empty body.
  for (const char* reply : {"<exceptions/>", "not XML at all", "<data><menuItem name=\"x\">", ""}) {
    SCOPED_TRACE(reply);
    book.service.Answer(kTreePath, reply);
    EXPECT_FALSE(DownloadContactTree());
    EXPECT_EQ(ReadBytes(file), good);
  }
  book.service.FailWith(kTreePath, 503);
  EXPECT_FALSE(DownloadContactTree());
  EXPECT_EQ(ReadBytes(file), good);

  // A new tree replaces the old one whole.
  book.service.Answer(kTreePath, "<data><menuItem name=\"新组\"/></data>");
  EXPECT_TRUE(DownloadContactTree());
  EXPECT_EQ(ReadBytes(file), "<data><menuItem name=\"新组\"/></data>");

  // Without a user id nothing is asked.
  book.service.ClearLog();
  // The request is made for one user, so an empty id ends the call before anything is sent.
  g_UserID.clear();
  EXPECT_FALSE(DownloadContactTree());
  EXPECT_TRUE(book.service.Requests().empty());
}

TEST_F(SMSTest, GroupsAndContactsAreStoredFromTheirReplies) {
  // Kind 0 fetches the user's groups and is given no group id; kind 1 fetches the contacts of the
  // group named.
  DownloadContacts(0, "");
  ASSERT_EQ(book.service.Requests(kGroupsPath).size(), 1u);
  EXPECT_EQ(book.service.Requests(kGroupsPath)[0].Param("T_USER/USERID"), "2001");
  EXPECT_EQ(Groups(),
            (std::vector<std::string>{"GROUPID=1 GROUPNAME=同事 GROUPCOUNT=2", "GROUPID=2 GROUPNAME=朋友 GROUPCOUNT=2",
                                      "GROUPID=3 GROUPNAME=家人 GROUPCOUNT=0"}));

  DownloadContacts(1, "1");
  DownloadContacts(1, "2");
  const std::vector<fake::TLoggedRequest> requests = book.service.Requests(kContactsPath);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Param("T_USER/USERID"), "2001");
  EXPECT_EQ(requests[0].Param("T_GROUP_CONTACTS/GROUPID"), "1");
  // 张三 is one contact in two groups and needs a row for each, so a row is known by GroupID and
  // CONTACTID together.
  EXPECT_EQ(Contacts(), (std::vector<std::string>{
                            "GroupID=1 CONTACTID=12 DISPLAYNAME=张三", "GroupID=1 CONTACTID=123 DISPLAYNAME=李四",
                            "GroupID=2 CONTACTID=12 DISPLAYNAME=张三", "GroupID=2 CONTACTID=7 DISPLAYNAME=王五"}));
  // Every value reaches the column of its name.
  EXPECT_EQ(
      Rows("select * from ContactsList where GroupID='1' and CONTACTID='12'",
           {"JOBTITLE", "COMPANY",         "WORKSTREET",  "BUSINESSEMAIL",   "BUSINESSMOBILE", "WORKPHONE",   "BIZMSN",
            "BIZQQ",    "BUSINESSWEBPAGE", "NICKNAME",    "PERSONALEMAIL",   "PERSONMOBILE",   "HOMEPHONE",   "QQ",
            "MSN",      "BIRTHDAY",        "WorkZipCode", "PersonalWebPage", "PersonBlog",     "LastEditTime"}),
      std::vector<std::string>{
          "JOBTITLE=经理 COMPANY=远山贸易 WORKSTREET=北京市海淀区中关村大街1号 BUSINESSEMAIL=zhangsan@example.com "
          "BUSINESSMOBILE=13812345678 WORKPHONE=010-62345678 BIZMSN=zs@msn.example BIZQQ=10012 "
          "BUSINESSWEBPAGE=http://www.example.com/zhang NICKNAME=小张 PERSONALEMAIL=zhang.home@example.com "
          "PERSONMOBILE=13900000012 HOMEPHONE=010-88880012 QQ=20012 MSN=zhang@msn.example "
          "BIRTHDAY=1980-05-12 WorkZipCode=100080 PersonalWebPage=https://zhang.example.org "
          "PersonBlog=http://blog.example.com/zhang LastEditTime=2026-11-30 10:00:00"});

  // A group downloaded again replaces only its own rows.
  book.service.Exec("delete from GroupMembers where GroupID = '1' and CONTACTID = '123'");
  // 李四 has left group 1 at the service, so that row must go, while the row of contact 12 in group
  // 2 must survive.
  DownloadContacts(1, "1");
  EXPECT_EQ(Contacts(), (std::vector<std::string>{"GroupID=1 CONTACTID=12 DISPLAYNAME=张三",
                                                  "GroupID=2 CONTACTID=12 DISPLAYNAME=张三",
                                                  "GroupID=2 CONTACTID=7 DISPLAYNAME=王五"}));
  // Other kinds ask nothing.
  book.service.ClearLog();
  DownloadContacts(2, "1");
  EXPECT_TRUE(book.service.Requests().empty());
}

TEST_F(SMSTest, ValuesOfTheServiceAreStoredAsTheyAre) {
  // These values look like SQL: quotes, a statement of their own, a condition that is true for any
  // row and a parameter name. The inserts double the quotes, so the id is really 12' or '1'='1 and
  // the display name :GroupID' '. Pasted as text into the local statements they would change them,
  // so they have to be stored as plain data.
  book.service.Exec("insert into ContactGroups values ('2001', '4', 'O''Brien''s; drop table ContactGroup; --')");
  book.service.Exec("insert into GroupMembers values ('2001', '4', '12'' or ''1''=''1')");
  book.service.Exec(
      "insert into Contacts (UserID, CONTACTID, DISPLAYNAME) values ('2001', '12'' or ''1''=''1', "
      "':GroupID'' ''')");
  DownloadContacts(0, "");
  DownloadContacts(1, "4");
  // Id 4 sorts last, so the new group is the last row.
  EXPECT_EQ(Groups().back(), "GROUPID=4 GROUPNAME=O'Brien's; drop table ContactGroup; -- GROUPCOUNT=1");
  EXPECT_EQ(Contacts(), std::vector<std::string>{"GroupID=4 CONTACTID=12' or '1'='1 DISPLAYNAME=:GroupID' '"});
}

TEST_F(SMSTest, AReplyWithAnExceptionOrOfAnotherRootLeavesTheTables) {
  DownloadContacts(0, "");
  DownloadContacts(1, "1");
  const std::vector<std::string> groups = Groups(), contacts = Contacts();
  // Both tables must have rows first; on empty ones an unchanged result would prove little.
  ASSERT_EQ(groups.size(), 3u);
  ASSERT_EQ(contacts.size(), 2u);
  // Id 8 is in neither table, so a row taken from a refused reply would show. In the second reply
  // the exception follows a complete entity, so the whole reply has to be checked before a table
  // is touched. The rest have another root, break off, or are empty.
  const char* const replies[] = {
      "<list><Exception/></list>",
      "<list><entity><GROUPID>8</GROUPID><CONTACTID>8</CONTACTID></entity><Exception>late</Exception></list>",
      "<exceptions><entity><GROUPID>8</GROUPID></entity></exceptions>",
      "<list><entity><GROUPID>8</GROUPID>",
      "",
  };
  for (const char* reply : replies) {
    SCOPED_TRACE(reply);
    book.service.Answer(kGroupsPath, reply);
    book.service.Answer(kContactsPath, reply);
    DownloadContacts(0, "");
    DownloadContacts(1, "1");
    EXPECT_EQ(Groups(), groups);
    EXPECT_EQ(Contacts(), contacts);
  }
  // The canned replies have to go first, so that the status 500 is what the downloads meet.
  book.service.ClearFaults();
  book.service.FailWith(kGroupsPath, 500);
  book.service.FailWith(kContactsPath, 500);
  DownloadContacts(0, "");
  DownloadContacts(1, "1");
  EXPECT_EQ(Groups(), groups);
  EXPECT_EQ(Contacts(), contacts);
  // The service's own exception for a group it does not know.
  book.service.ClearFaults();
  DownloadContacts(1, "-100");
  EXPECT_EQ(Contacts(), contacts);
  // An empty list empties.
  book.service.Answer(kGroupsPath, "<list/>");
  // A list root without entities is a valid reply and means no groups, unlike the empty body
  // above.
  DownloadContacts(0, "");
  EXPECT_TRUE(Groups().empty());
}

}  // namespace
