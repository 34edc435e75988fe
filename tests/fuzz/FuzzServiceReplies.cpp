// The web service's replies as the online account reads them, on a fixed
// clock, the first byte choosing the reader: 0 and 1 a reply in its declared
// character set or as GBK, 2 a timetable list, 3 the id of an added
// reminder, 4 the reminder list of a synchronisation (its lookups and each
// reminder). A refused reply leaves an empty tree and says why; a list read
// is a "list" without an Exception.
#include <cstdlib>
#include <string_view>

#include "events/ItemMgr.h"
#include "events/uXml.h"
#include "online/uRemindSync.h"
#include "online/uTravel.h"
#include "platform/rtl/DateTime.h"
#include "platform/xml/Reply.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Every node and attribute of the tree visited, as the readers do.
struct TVisitAll : pugi::xml_tree_walker {
  size_t Bytes = 0;
  bool for_each(pugi::xml_node& node) override {
    Bytes += std::string_view(node.value()).size();
    for (const pugi::xml_attribute& a : node.attributes()) Bytes += std::string_view(a.value()).size();
    return true;
  }
};

void ReadReply(const std::string& Body, xml::TReplyCharset Charset) {
  xml::TReply reply;
  if (!reply.Parse(Body, Charset)) {
    if (reply.Root() || reply.Error().empty()) std::abort();
    return;
  }
  if (!reply.Root() || *reply.Root().name() == '\0') std::abort();
  TVisitAll visit;
  reply.Root().traverse(visit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const TFakeClock clock(45432.585);
  InstallClock(&clock);
  const std::string body = fuzz::Text(data + 1, size - 1);
  switch (data[0] % 5) {
    case 0:
      ReadReply(body, xml::TReplyCharset::Declared);
      break;
    case 1:
      ReadReply(body, xml::TReplyCharset::Gbk);
      break;
    case 2: {
      xml::TReply reply;
      if (ReadServiceList(body, reply) &&
          (std::string_view(reply.Root().name()) != "list" || reply.Root().child("Exception")))
        std::abort();
      break;
    }
    case 3:
      ReadAddedReminderId(body);
      break;
    default: {
      static const TEventDB store(fuzz::ScratchFolder() + "no-events.xml");
      static const ItemManager log(1, fuzz::ScratchFolder());
      xml::TReply reply;
      if (!reply.Parse(body, xml::TReplyCharset::Gbk) || std::string_view(reply.Root().name()) != "success") break;
      CollectSyncIds(reply.Root(), store, log);
      for (pugi::xml_node remind : reply.Root().children("Remind")) {
        try {
          ReminderFromServer(remind);
        } catch (const ESyncValueError&) {
          // A value that does not read stops the run there.
        }
      }
      break;
    }
  }
  return 0;
}
