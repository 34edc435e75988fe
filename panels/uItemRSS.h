#pragma once
// The RSS item: the headlines of a feed cache file as rows of a list board,
// each row's description as its hint; a double-click opens the row's link.
// The cache file is read when the item loads its keys; RequestRssDownload
// fetches the feed into it.
#include <memory>
#include <string>
#include <vector>

#include "panels/uItem.h"
#include "panels/uListBoard.h"
#include "panels/uXmlRss.h"

class TItemRSS;
void RequestRssDownload(const TItemRSS& Item);

class TItemRSS : public TItem {
 public:
  using TItem::TItem;

  // Also drops the board's pictures.
  void SetSection(const std::string& Section) override;
  // The keys, then the cache file when it exists.
  void LoadFromSkin() override;
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  // Key "Rss_" + the row's title and its description as the hint; "RSS_"
  // elsewhere.
  void GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) override;
  // Opens the row's link when it is a web address.
  void DblClick(const TPoint& Pt) override;
  void RefreshFromNet() override { RequestRssDownload(*this); }

  TListBoard ListBoard;
  TRect RssArea;  // where the rows lie, relative to the item
  // The feed items drawn at the last paint, one per row, as read from the
  // feed, and the title texts shown in the rows.
  std::vector<TRssRec> RssRows;
  std::vector<std::string> ShownTitles;
  int MaxRows = 15;                 // at least one row is drawn when the feed has items
  std::string RssFile;              // the cache file
  std::unique_ptr<TRssXml> Reader;  // from the first load that finds the cache file
  std::string FeedTitle;

 private:
  // The row of RssRows under Pt of the panel, -1 for none.
  int RowAt(const TPoint& Pt) const;
};

// Starts the download of the item's feed ([system] RssLink of its skin)
// into its cache file; the panel's RSS items are refreshed when it is saved.
void RequestRssDownload(const TItemRSS& Item);

// A feed title as a row shows it: up to two escaped tags ("&lt;" up to the
// next "&gt;") taken out, then its character references decoded.
std::string RssShownTitle(const std::string& Title);
