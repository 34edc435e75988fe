#pragma once
// Feeds for the RSS item: the reader of a feed cache file, and the
// background download that fetches a feed into its cache file and then has
// the panel's RSS items refreshed on the GUI thread.
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

#include "platform/xml/SimpleXml.h"

// One feed item.
struct TRssRec {
  std::string Title, Link, Description;
};

// A feed cache file parsed: the root's "Channel" child (any case) and its
// "item" children (exactly that name). Entity references stay as written.
class TRssXml {
 public:
  TRssXml();

  // Reads FileName (GBK or UTF-8 by its declaration); false, with no items,
  // for a missing, empty or malformed file. Never raises.
  bool Load(const std::string& FileName);
  // The items of the document as it stands.
  int CountItems() const;
  // The last item whose title is Title exactly; empty when there is none.
  TRssRec GetItemByTitle(const std::string& Title) const;
  // Visit(item) for each item in document order until it returns false.
  void ForEachItem(const std::function<bool(const xml::TXmlElem& Item)>& Visit) const;

  const std::string& FileName() const { return fileName_; }
  int ItemCount() const { return itemCount_; }
  bool Loaded() const { return loaded_; }

 private:
  xml::TXmlDocument document_;
  std::string fileName_;
  int itemCount_ = 0;
  bool loaded_ = false;
};

// Rec's fields from an item's "title", "link" and "description" children;
// nothing when Elem is nullptr.
void ReadRssItem(const xml::TXmlElem* Elem, TRssRec& Rec);

// The largest feed body a download takes; a larger one is dropped.
constexpr size_t MaxRssFeedBytes = 8 * 1024 * 1024;

// What one download needs: the feed's address, the cache file (inside the
// skins folder) and the panel whose RSS items show it.
struct TRssDownload {
  std::string Url, FileName, SkinName;
};

// One download on a thread of its own: the feed is fetched (within the HTTP
// time limit, at most MaxRssFeedBytes); when it is not blank it replaces
// the cache file, which must lie inside the skins folder g_SkinsPath as it
// was at the start, and the panel's RSS items are refreshed on the GUI
// thread. Stop, raised by the owner, gives the download up.
class TGetRSSThread {
 public:
  TGetRSSThread(TRssDownload Params, const std::atomic<bool>& Stop);
  ~TGetRSSThread();  // waits for the thread
  TGetRSSThread(const TGetRSSThread&) = delete;
  TGetRSSThread& operator=(const TGetRSSThread&) = delete;

  bool Finished() const { return finished_; }

 private:
  void Execute();
  void Download();

  const TRssDownload params_;
  const std::string skinsPath_;
  const std::atomic<bool>& stop_;
  std::atomic<bool> finished_{false};
  std::thread thread_;  // last: it starts once the rest is set
};

// Starts the download of Params and returns at once. GUI thread.
void StartRssDownload(TRssDownload Params);
// Gives up every running download and waits until each has ended; no
// refresh is asked for after it returns. GUI thread; the program calls it
// before the panels go.
void StopRssDownloads();
