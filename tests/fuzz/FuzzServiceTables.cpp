// The web service's replies that fill the local tables, the first byte
// choosing the reply: 0 the contact groups, 1 the contacts of one group, 2
// a channel's TV programmes. A refused reply leaves the table as it was; a
// stored one holds no more rows than it lists, and the contacts of the
// other groups stay.
#include <cstdlib>

#include "online/DM.h"
#include "online/uSMS.h"
#include "online/uTVGuide.h"
#include "platform/rtl/Exceptions.h"
#include "tests/fuzz/FuzzSupport.h"
#include "panels/uPanelGlobals.h"

namespace {

int Count(const std::string& Table, const std::string& Where = "") {
  db::TQuery query;
  ConnectDatabase(Table);
  RunQuery(query, "select count(*) as N from " + Table + Where, false, Table);
  return query.Eof() ? -1 : int(query.FieldByName("N").AsInteger());
}

void Exec(const std::string& Table, const std::string& SQL) {
  db::TQuery query;
  ConnectDatabase(Table);
  RunQuery(query, SQL, true, Table);
}

// The start tags of Name in the reply, counted loosely: an upper bound of
// the rows it lists.
size_t Mentions(const std::string& Body, const std::string& Name) {
  size_t n = 0;
  for (size_t at = Body.find("<" + Name); at != std::string::npos; at = Body.find("<" + Name, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const bool ready = [] {
    g_DataPath = fuzz::ScratchFolder();
    DataM = new TDataM;
    return true;
  }();
  (void)ready;
  const std::string reply = fuzz::Text(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      Exec("ContactGroup", "delete from ContactGroup");
      Exec("ContactGroup", "insert into ContactGroup (GROUPID, GROUPNAME, GROUPCOUNT) values ('kept', 'kept', 1)");
      if (StoreContactGroups(reply)) {
        if (size_t(Count("ContactGroup")) > Mentions(reply, "entity")) std::abort();
      } else if (Count("ContactGroup", " where GROUPID = 'kept'") != 1 || Count("ContactGroup") != 1) {
        std::abort();
      }
      break;
    }
    case 1: {
      Exec("ContactsList", "delete from ContactsList");
      Exec("ContactsList", "insert into ContactsList (GroupID, CONTACTID) values ('G1', 'kept'), ('G2', 'other')");
      const bool stored = StoreGroupContacts(reply, "G1");
      if (Count("ContactsList", " where GroupID = 'G2' and CONTACTID = 'other'") != 1) std::abort();
      if (stored ? size_t(Count("ContactsList", " where GroupID = 'G1'")) > Mentions(reply, "entity")
                 : Count("ContactsList") != 2)
        std::abort();
      break;
    }
    default: {
      Exec("TVProgram", "delete from TVProgram");
      bool stored = false;
      try {
        stored = StoreTVPrograms("CCTV-1", reply);
      } catch (const EConvertError&) {
        // No document, or a programme without a readable start.
      }
      const int rows = Count("TVProgram");
      if (stored ? size_t(rows) > Mentions(reply, "program") : rows != 0) std::abort();
      break;
    }
  }
  return 0;
}
