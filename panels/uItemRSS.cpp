/*
 * Shows a feed file as rows of a list board. Loading parses the file into Reader; each paint
 * copies the first items from it into RssRows and ShownTitles and has the board draw them. The
 * mouse methods look up a point in what that paint left behind, so hints and links belong to the
 * rows on screen. The two vectors are filled together and share one index, which is also the
 * board's row number.
 */
#include "panels/uItemRSS.h"

#include <algorithm>

#include "panels/uSkinFile.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "platform/win/Shell.h"
#include "platform/xml/SimpleXml.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

bool IsWebAddress(const std::string& Link) {
  const std::string scheme = LowerCase(Link.substr(0, 8));
  return scheme.compare(0, 7, "http://") == 0 || scheme == "https://";
}

}  // namespace

std::string RssShownTitle(const std::string& Title) {
  std::string text = Title;
  // "&lt;b&gt;News&lt;/b&gt;" becomes "News&lt;/b&gt;" in the first pass and "News" in the second.
  // The cut must come before the decoding, because it searches for the escaped brackets.
  for (int tag = 0; tag < 2; ++tag) {
    const size_t open = text.find("&lt;");
    const size_t close = open == std::string::npos ? open : text.find("&gt;", open + 4);
    if (close == std::string::npos) break;
    text = text.substr(0, open) + text.substr(close + 4);
  }
  return xml::DecodeReferences(text);
}

void TItemRSS::SetSection(const std::string& Section) {
  TItem::SetSection(Section);
  ListBoard.DropPictures();
}

void TItemRSS::LoadFromSkin() {
  TItem::LoadFromSkin();
  ListBoard.LoadFromSkin(*this);
  const win::TIniFile ini(IniFile);
  MaxRows = ini.ReadInteger(Section, "MaxRows", 15);
  FeedTitle = ini.ReadString("system", "RSSTitle", "RSS");
  // With ClassTable "1" the feed is a file that RssLink names; otherwise it lies beside the skin's
  // ini file with the extension .xml.
  RssFile = ini.ReadString("system", "ClassTable", "0") == "1"
                ? ResolveSkinFile(SkinPath, ini.ReadString("system", "RssLink", ""))
                : ChangeFileExt(IniFile, ".xml");
  if (RssFile.empty() || !FileExists(RssFile)) return;
  if (!Reader) Reader = std::make_unique<TRssXml>();
  Reader->Load(RssFile);
}

void TItemRSS::Paint(gdiplus::TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  RssRows.clear();
  ShownTitles.clear();
  if (Reader && Reader->Loaded()) {
    // A MaxRows of 0 or less counts as 1; cast to size_t as it is, -1 would become a huge limit.
    const size_t most = size_t(std::max(MaxRows, 1));
    Reader->ForEachItem([&](const xml::TXmlElem& Elem) {
      TRssRec rec;
      ReadRssItem(&Elem, rec);
      ShownTitles.push_back(RssShownTitle(rec.Title));
      RssRows.push_back(std::move(rec));
      return RssRows.size() < most;
    });
  }
  TBoardExtent at;
  RssArea = ListBoard.DrawSection(
      Graphics, *this, FeedTitle + GetLangString("rsColon"), int(RssRows.size()),
      [this](int i, bool&) -> const std::string& { return ShownTitles[size_t(i)]; }, at);
  ListBoard.DrawEnd(Graphics, *this, at);
}

int TItemRSS::RowAt(const TPoint& Pt) const {
  // RssArea is relative to the item, so the panel point is converted first.
  return ListBoard.RowAt(RssArea, TListBoard::ItemPoint(*this, Pt), int(RssRows.size()));
}

void TItemRSS::GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) {
  TItem::GetHint(Pt, Key, Hint);
  Key = "RSS_";
  const int row = RowAt(Pt);
  if (row < 0) return;
  Key = "Rss_" + RssRows[size_t(row)].Title;
  Hint = xml::DecodeReferences(RssRows[size_t(row)].Description);
}

void TItemRSS::DblClick(const TPoint& Pt) {
  TItem::DblClick(Pt);
  const int row = RowAt(Pt);
  if (row < 0 || Trim(RssRows[size_t(row)].Title).empty()) return;
  // A feed's link may hold references ("&amp;" in a query); only a web
  // address is opened, never a file or a program.
  const std::string link = Trim(xml::DecodeReferences(RssRows[size_t(row)].Link));
  if (IsWebAddress(link)) win::ShellOpen(link);
}

void RequestRssDownload(const TItemRSS& Item) {
  if (Item.RssFile.empty()) return;
  StartRssDownload({win::TIniFile(Item.IniFile).ReadString("system", "RssLink", ""), Item.RssFile, Item.SkinName});
}
