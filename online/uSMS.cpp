/*
 * Sends SMS, and fetches the account's address book into a local file and two tables, through web
 * service requests whose XML replies are checked before anything is kept. A send joins the numbers
 * of all recipient entries into one request and maps the numbers in the reply back to their
 * entries. Groups and contacts pass from the reply through XML nodes into rows of statement
 * parameters, and a table is touched only after its whole reply has been read. The nodes point
 * into the parsed document, so that has to live until the rows are built.
 */
#include "online/uSMS.h"

#include <string_view>
#include <vector>

#include "online/DM.h"
#include "online/uWebService.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Reply.h"

namespace {

// The elements of a contact in the service's reply; each fills the column
// of the same name (column names are matched without regard to case).
constexpr const char* kContactFields[] = {
    "CONTACTID", "DISPLAYNAME", "JOBTITLE",   "COMPANY",       "WORKSTREET",      "BUSINESSEMAIL",   "BUSINESSMOBILE",
    "WORKPHONE", "WORKFAX",     "BIZMSN",     "BIZQQ",         "BIZOTHERIM",      "BUSINESSWEBPAGE", "NAMESUFFIX",
    "NAMETITLE", "NICKNAME",    "HOMESTREET", "PERSONALEMAIL", "PERSONMOBILE",    "HOMEPHONE",       "QQ",
    "MSN",       "OTHERIM",     "BIRTHDAY",   "WORKZIPCODE",   "PERSONALWEBPAGE", "PERSONBLOG",      "LASTEDITTIME"};

// How line breaks of settings texts are stored.
constexpr std::string_view kStoredLineBreak = "#$D#$A";

// Each search begins at the front again, so a marker that forms when an erase joins its two sides
// goes too: "#$D#$#$D#$AA" first becomes "#$D#$A" and then empty.
std::string WithoutStoredLineBreaks(std::string Text) {
  for (size_t at; (at = Text.find(kStoredLineBreak)) != std::string::npos;) Text.erase(at, kStoredLineBreak.size());
  return Text;
}

// The entities of a contact reply; false for a reply that is no "list" or
// that reports an exception.
bool ReadEntities(const std::string& Reply, xml::TReply& Document, std::vector<pugi::xml_node>& Entities) {
  if (!Document.Parse(Reply, xml::TReplyCharset::Gbk)) return false;
  const pugi::xml_node root = Document.Root();
  // Callers delete the old rows once this passes, so a reported exception must be caught here. A
  // list without entities passes as well and so empties the table or the group.
  if (std::string_view(root.name()) != "list" || root.child("Exception")) return false;
  for (pugi::xml_node entity : root.children("entity")) Entities.push_back(entity);
  return true;
}

// Runs Rows (each a statement with its values) as one transaction on the
// local tables, after Clear; a failing statement is left out.
void ReplaceRows(const std::string& DatabaseName, const std::string& Clear, const TQueryParams& ClearParams,
                 const std::string& Insert, const std::vector<TQueryParams>& Rows) {
  ConnectDatabase(DatabaseName);
  db::TQuery query;
  // The delete and the inserts belong to one transaction, so the old rows and the new ones change
  // places in a single commit.
  RunQuery(query, "begin transaction", true, DatabaseName);
  RunQuery(query, Clear, true, DatabaseName, ClearParams);
  for (const TQueryParams& row : Rows) RunQuery(query, Insert, true, DatabaseName, row);
  RunQuery(query, "commit", true, DatabaseName);
}

}  // namespace

std::string RecipientNumber(const std::string& Entry) {
  const size_t close = Entry.find(']');
  return close == std::string::npos ? Entry : Entry.substr(close + 1);
}

// The length test comes first and makes reading Text[1] valid. 13800000000 passes, 12800000000
// fails on its second digit, and a number with a country prefix such as +86 fails on its length.
bool IsMobileNumber(const std::string& Text) {
  if (Text.size() != 11) return false;
  for (char ch : Text)
    if (ch < '0' || ch > '9') return false;
  return Text[1] == '3' || Text[1] == '5' || Text[1] == '8';
}

std::string FindRecipientEntry(const TStringList& Recipients, const std::string& Number) {
  for (int i = 0; i < Recipients.Count(); ++i)
    if (RecipientNumber(Recipients[i]) == Number) return Recipients[i];
  return Number;
}

std::string ServiceSendSMS(const std::string& Numbers, const std::string& Text, const std::string& UserID,
                           const std::string& NickName) {
  return ServicePostQuery("SMS/page/PluginSMSSend.jsp?toMobileNumber=" + ServiceEscape(Numbers) +
                          "&smsContent=" + ServiceEscape(Text) + "&userID=" + ServiceEscape(UserID) +
                          "&nickName=" + ServiceEscape(NickName));
}

void SendSMS(const TStringList& Recipients, const std::string& Text, const std::string& UserID,
             const std::string& NickName, TStringList& Sent, TStringList& Failed) {
  std::string numbers;
  // Each number goes in front of those before it, so entries A, B, C give "C,B,A," with a comma at
  // the end.
  for (int i = 0; i < Recipients.Count(); ++i) numbers = RecipientNumber(Recipients[i]) + "," + numbers;
  xml::TReply reply;
  if (!reply.Parse(ServiceSendSMS(numbers, WithoutStoredLineBreaks(Text), UserID, NickName),
                   xml::TReplyCharset::Declared))
    return;
  const pugi::xml_node data = reply.Root();
  if (std::string_view(data.name()) != "data") return;
  if (const pugi::xml_node credit = data.child("leftCoinCount")) g_LeftCoinCount = credit.text().get();
  for (auto [list, name] : {std::pair{&Sent, "success"}, std::pair{&Failed, "fail"}})
    for (pugi::xml_node group : data.children(name))
      for (pugi::xml_node number : group.children("mobileNum"))
        list->Add(FindRecipientEntry(Recipients, number.text().get()));
}

bool DownloadContactTree() {
  if (g_UserID.empty()) return false;
  const std::string body = ServiceFetch("SMS.pr.PluginContactTree.do?T_USER/USERID=" + ServiceEscape(g_UserID));
  xml::TReply reply;
  // The parse only judges the reply. The file gets the body byte for byte, so whoever reads it has
  // to parse it as GBK again.
  if (!reply.Parse(body, xml::TReplyCharset::Gbk) || std::string_view(reply.Root().name()) != "data") return false;
  const std::string folder = UserDataPath();
  if (!ForceDirectories(folder)) return false;
  try {
    WriteFileAtomic(folder + "contact.xml", body);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void DownloadContacts(int Kind, const std::string& GroupID) {
  const std::string user = "?T_USER/USERID=" + ServiceEscape(g_UserID);
  if (Kind == 0)
    StoreContactGroups(ServiceFetch("VELLORA.pr.PluginContactGroup.do" + user));
  else if (Kind == 1)
    StoreGroupContacts(
        ServiceFetch("VELLORA.pr.PluginContactOne.do" + user + "&T_GROUP_CONTACTS/GROUPID=" + ServiceEscape(GroupID)),
        GroupID);
}

bool StoreContactGroups(const std::string& Reply) {
  xml::TReply document;
  std::vector<pugi::xml_node> entities;
  if (!ReadEntities(Reply, document, entities)) return false;
  std::vector<TQueryParams> rows;
  // A missing element reads as empty text, so a group without a name is stored with an empty one,
  // and a CNT that is no number counts as 0.
  for (pugi::xml_node entity : entities)
    rows.push_back({{"GROUPID", std::string(entity.child("GROUPID").text().get())},
                    {"GROUPNAME", std::string(entity.child("GROUPNAME").text().get())},
                    {"GROUPCOUNT", int64_t{StrToIntDef(Trim(entity.child("CNT").text().get()), 0)}}});
  ReplaceRows("ContactGroup", "delete from ContactGroup", {},
              "insert into ContactGroup (GROUPID, GROUPNAME, GROUPCOUNT) values (:GROUPID, :GROUPNAME, :GROUPCOUNT)",
              rows);
  return true;
}

bool StoreGroupContacts(const std::string& Reply, const std::string& GroupID) {
  xml::TReply document;
  std::vector<pugi::xml_node> entities;
  if (!ReadEntities(Reply, document, entities)) return false;
  // Builds the two halves of the insert, "GroupID, CONTACTID, ..." and ":GroupID, :CONTACTID,
  // ...", from the same table, so column and parameter names stay in step. Only these fixed names
  // enter the statement text; the values travel as parameters.
  std::string columns = "GroupID", values = ":GroupID";
  for (const char* field : kContactFields) {
    columns += std::string(", ") + field;
    values += std::string(", :") + field;
  }
  std::vector<TQueryParams> rows;
  for (pugi::xml_node entity : entities) {
    // The group is the one asked for, not one read from the reply, so the delete by GroupID finds
    // these rows next time.
    TQueryParams row{{"GroupID", GroupID}};
    for (const char* field : kContactFields) row.emplace_back(field, std::string(entity.child(field).text().get()));
    rows.push_back(std::move(row));
  }
  ReplaceRows("ContactsList", "delete from ContactsList where GroupID=:GroupID", {{"GroupID", GroupID}},
              "insert into ContactsList (" + columns + ") values (" + values + ")", rows);
  return true;
}
