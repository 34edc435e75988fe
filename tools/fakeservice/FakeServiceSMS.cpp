// The SMS and address-book routes: the SMS send, paid from the account's
// credit, and the address book of an account (groups, contacts filed in
// them, each contact's phone numbers) as the picker's tree and as the rows of
// the contacts page.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/fakeservice/FakeService.h"
#include "tools/fakeservice/FakeServiceRoutes.h"

namespace fake {

namespace {

// A contact's columns, as the service names them.
const char* const kContactColumns[] = {
    "CONTACTID", "DISPLAYNAME", "JOBTITLE",   "COMPANY",       "WORKSTREET",      "BUSINESSEMAIL",   "BUSINESSMOBILE",
    "WORKPHONE", "WORKFAX",     "BIZMSN",     "BIZQQ",         "BIZOTHERIM",      "BUSINESSWEBPAGE", "NAMESUFFIX",
    "NAMETITLE", "NICKNAME",    "HOMESTREET", "PERSONALEMAIL", "PERSONMOBILE",    "HOMEPHONE",       "QQ",
    "MSN",       "OTHERIM",     "BIRTHDAY",   "WORKZIPCODE",   "PERSONALWEBPAGE", "PERSONBLOG",      "LASTEDITTIME"};

// Only the text is escaped. Name goes into the tags as it stands, so it must be a valid XML name,
// and ready-made markup has to be joined on outside this function, as SendSMS does for its success
// and fail lists.
std::string Element(const std::string& Name, const std::string& Text) {
  return "<" + Name + ">" + XmlEscape(Text) + "</" + Name + ">";
}

// An empty result is how the handlers recognise an unknown account.
std::vector<TRow> UserOfID(TFakeService& Service, const std::string& UserID) {
  return Service.Select("select * from Users where UserID = :UserID", {{"UserID", UserID}});
}

// The numbers of "B,A,": each one, in order, the empty parts left out.
std::vector<std::string> Numbers(const std::string& List) {
  std::vector<std::string> numbers;
  for (size_t start = 0; start < List.size();) {
    // When no comma is left, find gives npos and min turns it into the list's size, so a last
    // number without a trailing comma is still taken. For "B,A," the parts are 0 to 1 and 2 to 3;
    // start then becomes 4, the size, and the loop ends.
    const size_t end = std::min(List.find(',', start), List.size());
    if (end > start) numbers.push_back(List.substr(start, end - start));
    start = end + 1;
  }
  return numbers;
}

// Each number costs one unit of credit; a number marked as failing, and
// every number once the credit is used up, fails.
TAnswer SendSMS(const TLoggedRequest& Request, TFakeService& Service) {
  const std::string userID = Request.Param("userID");
  const std::vector<TRow> user = UserOfID(Service, userID);
  if (user.empty()) return Utf8Xml("<data>" + Element("error", "unknown user") + "</data>");
  // Text that does not begin with a number reads as 0, which makes every number of the request
  // fail.
  long credit = std::strtol(user[0].at("LeftCoinCount").c_str(), nullptr, 10);
  std::string sent, failed;
  for (const std::string& number : Numbers(Request.Param("toMobileNumber"))) {
    // Credit is tested first, so once it is used up the store is no longer asked. The failing mark
    // is looked up by number alone: a mark on one user's contact makes that number fail for every
    // sender.
    const bool fails =
        credit <= 0 ||
        !Service.Select("select 1 from PhoneNumbers where Number = :Number and Fails = 1", {{"Number", number}})
             .empty();
    // A failed number costs nothing. With credit 1 and the numbers B, A, C, where B is marked as
    // failing, B fails and leaves 1, A is sent and leaves 0, and C fails for want of credit.
    if (!fails) --credit;
    (fails ? failed : sent) += Element("mobileNum", number);
    // Failed attempts are recorded too, with Sent 0, so a count of messages that went out has to
    // filter on Sent.
    Service.Exec(
        "insert into SentSMS (UserID, NickName, Number, Content, Sent) values (:UserID, :NickName, :Number, "
        ":Content, :Sent)",
        {{"UserID", userID},
         {"NickName", Request.Param("nickName")},
         {"Number", number},
         {"Content", Request.Param("smsContent")},
         {"Sent", int64_t{fails ? 0 : 1}}});
  }
  // The balance is kept in the local variable during the loop and stored once after it, so the
  // value stored is also the one the answer reports.
  Service.Exec("update Users set LeftCoinCount = :Credit where UserID = :UserID",
               {{"Credit", std::to_string(credit)}, {"UserID", userID}});
  return Utf8Xml("<data>" + Element("leftCoinCount", std::to_string(credit)) + "<success>" + sent + "</success><fail>" +
                 failed + "</fail></data>");
}

// Groups, their contacts and the contacts' numbers as nested menu items.
TAnswer ContactTree(const TLoggedRequest& Request, TFakeService& Service) {
  const std::string userID = Request.Param("T_USER/USERID");
  // An unknown user gets an error element, while a known user without groups gets an empty data
  // element.
  if (UserOfID(Service, userID).empty()) return GbkXml("<error/>");
  std::string xml = "<data>";
  for (const TRow& group :
       Service.Select("select * from ContactGroups where UserID = :UserID order by GroupID", {{"UserID", userID}})) {
    xml += "<menuItem name=\"" + XmlEscape(group.at("GroupName")) + "\">";
    // Contact ids are unique only within a user, so the join matches UserID as well as CONTACTID.
    // A contact filed in two groups appears under both, each time with all its numbers. Ids are
    // text and sort as text: "10" comes before "2".
    for (const TRow& contact : Service.Select(
             "select c.CONTACTID, c.DISPLAYNAME from Contacts c join GroupMembers m on m.UserID = c.UserID and "
             "m.CONTACTID = c.CONTACTID where m.UserID = :UserID and m.GroupID = :GroupID order by c.CONTACTID",
             {{"UserID", userID}, {"GroupID", group.at("GroupID")}})) {
      xml += "<menuItem name=\"" + XmlEscape(contact.at("DISPLAYNAME")) + "\">";
      // PhoneNumbers has no ordering column, so rowid supplies the order in which the numbers were
      // added.
      for (const TRow& number :
           Service.Select("select Number from PhoneNumbers where UserID = :UserID and CONTACTID = :ContactID "
                          "order by rowid",
                          {{"UserID", userID}, {"ContactID", contact.at("CONTACTID")}}))
        xml += "<menuItem name=\"" + XmlEscape(number.at("Number")) + "\"/>";
      xml += "</menuItem>";
    }
    xml += "</menuItem>";
  }
  return GbkXml(xml + "</data>");
}

// The answer of the two list handlers below when the user or the group is unknown. An empty but
// known one gives a list without entities instead.
const std::string kException = "<list><Exception/></list>";

// The count is a subquery per group rather than a join, so a group without members is still
// listed, with CNT 0. It counts the GroupMembers rows themselves, whereas GroupContacts lists only
// members that also have a row in Contacts.
TAnswer ContactGroups(const TLoggedRequest& Request, TFakeService& Service) {
  const std::string userID = Request.Param("T_USER/USERID");
  if (UserOfID(Service, userID).empty()) return GbkXml(kException);
  std::string xml = "<list>";
  for (const TRow& group : Service.Select(
           "select g.GroupID, g.GroupName, (select count(*) from GroupMembers m where m.UserID = g.UserID and "
           "m.GroupID = g.GroupID) as CNT from ContactGroups g where g.UserID = :UserID order by g.GroupID",
           {{"UserID", userID}}))
    xml += "<entity>" + Element("CNT", group.at("CNT")) + Element("GROUPID", group.at("GroupID")) +
           Element("GROUPNAME", group.at("GroupName")) + "</entity>";
  return GbkXml(xml + "</list>");
}

TAnswer GroupContacts(const TLoggedRequest& Request, TFakeService& Service) {
  // One parameter set serves both queries. The first tells an unknown group from an empty one, and
  // because it asks for user and group together, another user's group counts as unknown.
  const TParams group = {{"UserID", Request.Param("T_USER/USERID")},
                         {"GroupID", Request.Param("T_GROUP_CONTACTS/GROUPID")}};
  if (Service.Select("select 1 from ContactGroups where UserID = :UserID and GroupID = :GroupID", group).empty())
    return GbkXml(kException);
  std::string xml = "<list>";
  for (const TRow& contact :
       Service.Select("select c.* from Contacts c join GroupMembers m on m.UserID = c.UserID and m.CONTACTID = "
                      "c.CONTACTID where m.UserID = :UserID and m.GroupID = :GroupID order by c.CONTACTID",
                      group)) {
    xml += "<entity>";
    // Each array entry is both the column read and the element written, in array order. The lookup
    // with at throws if the table lacks the column.
    for (const char* column : kContactColumns) xml += Element(column, contact.at(column));
    xml += "</entity>";
  }
  return GbkXml(xml + "</list>");
}

}  // namespace

// The Contacts columns come from the same array that GroupContacts reads, so a name added there
// reaches both. An existing store keeps its old table, however, because of "if not exists", and
// would need the column added. CONTACTID must stay in the array, since the primary key names it.
// Users is not created here, though three of the four handlers read it.
void AddSMSRoutes(TFakeService& Service) {
  std::string contacts = "create table if not exists Contacts (UserID text";
  for (const char* column : kContactColumns) contacts += std::string(", ") + column + " text default ''";
  Service.Exec(contacts +
               ", primary key (UserID, CONTACTID));"
               "create table if not exists ContactGroups (UserID text, GroupID text, GroupName text, "
               "primary key (UserID, GroupID));"
               "create table if not exists GroupMembers (UserID text, GroupID text, CONTACTID text, "
               "primary key (UserID, GroupID, CONTACTID));"
               "create table if not exists PhoneNumbers (UserID text, CONTACTID text, Number text, "
               "Fails integer default 0);"
               "create table if not exists SentSMS (UserID text, NickName text, Number text, Content text, "
               "Sent integer)");
  Service.Route("SMS/page/PluginSMSSend.jsp", SendSMS);
  Service.Route("SMS.pr.PluginContactTree.do", ContactTree);
  Service.Route("VELLORA.pr.PluginContactGroup.do", ContactGroups);
  Service.Route("VELLORA.pr.PluginContactOne.do", GroupContacts);
}

}  // namespace fake
