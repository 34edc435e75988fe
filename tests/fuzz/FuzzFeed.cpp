// A downloaded feed read from its cache file as the RSS item reads it: the
// items in order, their fields, the titles as shown and the hints. The
// item count the reader keeps is the number of items it visits, and the
// item found by a title carries that title.
#include <cstdlib>

#include "panels/uItemRSS.h"
#include "panels/uXmlRss.h"
#include "platform/xml/SimpleXml.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz::WriteScratchFile("feed.xml", data, size);
  TRssXml reader;
  const bool loaded = reader.Load(file);
  if (loaded != reader.Loaded()) std::abort();
  int visited = 0;
  std::string lastTitle;
  reader.ForEachItem([&](const xml::TXmlElem& Elem) {
    TRssRec rec;
    ReadRssItem(&Elem, rec);
    RssShownTitle(rec.Title);
    xml::DecodeReferences(rec.Description);
    xml::DecodeReferences(rec.Link);
    lastTitle = rec.Title;
    return ++visited < 1000;
  });
  if (!loaded && (visited != 0 || reader.ItemCount() != 0)) std::abort();
  if (visited < 1000 && (reader.ItemCount() != visited || reader.CountItems() != visited)) std::abort();
  if (visited > 0 && reader.GetItemByTitle(lastTitle).Title != lastTitle) std::abort();
  return 0;
}
