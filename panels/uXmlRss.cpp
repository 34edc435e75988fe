#include "panels/uXmlRss.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "panels/uItem.h"
#include "panels/uPanelGlobals.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkStrings.h"
#include "wkUnits/wkjvXMLUtils.h"

namespace {

const char* const kBom = "\xEF\xBB\xBF";

bool HasText(const std::string& Text, const char* Sub) { return wkPos(Sub, Text) > 0; }

// The file's lines from the first one that is not empty, joined by CR LF;
// FirstLine gets that line.
std::string JoinLines(const std::string& Bytes, std::string& FirstLine) {
  std::string text;
  text.reserve(Bytes.size() + Bytes.size() / 16);
  const auto next = [&Bytes](char c, size_t from) { return std::min(Bytes.find(c, from), Bytes.size()); };
  size_t at = std::min(Bytes.find_first_not_of("\r\n"), Bytes.size());
  // The next CR and LF, each looked for again once passed.
  size_t cr = next('\r', at), lf = next('\n', at);
  while (at < Bytes.size()) {
    if (cr < at) cr = next('\r', at);
    if (lf < at) lf = next('\n', at);
    const size_t end = std::min(cr, lf);
    if (text.empty())
      FirstLine.assign(Bytes, at, end - at);
    else
      text += "\r\n";
    text.append(Bytes, at, end - at);
    at = end + (end == cr && lf == cr + 1 ? 2 : 1);
  }
  return text;
}

// A feed's text in GBK: UTF-8 unless its first line declares another
// encoding; text that is no UTF-8 stays as it was read.
std::string FeedText(std::string Text, const std::string& FirstLine) {
  if (HasText(FirstLine, "encoding") && !HasText(FirstLine, "utf-8")) return Text;
  if (Text.compare(0, 3, kBom) == 0) Text.erase(0, 3);
  return IsUtf8(Text) ? Utf8ToGbk(Text) : Text;
}

std::string WithLineBreaks(const std::string& Text) { return wkReplace(Text, "<br>", "\r\n"); }

// A child's text, or, when that is empty, its first node's (a CDATA
// section, say) with "<br>" as line breaks; Decode applies to the text only.
std::string FieldText(const xml::TXmlElem& Item, const std::string& Name, std::string (*Decode)(const std::string&)) {
  std::string text = ReadXmlString(&Item, Name, "");
  if (Decode) text = Decode(text);
  if (!text.empty()) return text;
  const xml::TXmlElem* child = Item.Items().ItemNamed(Name);
  return child && child->ChildsCount() > 0 ? WithLineBreaks(child->Items().Item(0)->Value()) : text;
}

std::string DescriptionEntities(const std::string& Text) {
  if (Text.find('&') == std::string::npos) return Text;
  return wkReplace(wkReplace(wkReplace(Text, "&lt;", "<"), "&gt;", ">"), "&nbsp;", " ");
}

bool Blank(const std::string& Text) {
  return std::all_of(Text.begin(), Text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// Raised from the transfer's progress to stop a feed that grows too large.
struct TTooLarge {};

// The running downloads; they are given up and waited for when it goes.
class TRssDownloads {
 public:
  ~TRssDownloads() { Stop(); }

  void Start(TRssDownload Params) {
    std::erase_if(running_, [](const std::unique_ptr<TGetRSSThread>& t) { return t->Finished(); });
    running_.push_back(std::make_unique<TGetRSSThread>(std::move(Params), stop_));
  }

  void Stop() {
    stop_ = true;
    running_.clear();
    stop_ = false;
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::unique_ptr<TGetRSSThread>> running_;
};

TRssDownloads& Downloads() {
  static TRssDownloads downloads;
  return downloads;
}

}  // namespace

TRssXml::TRssXml() {
  document_.Options.AutoEncodeValue = false;
  document_.Options.AutoEncodeEntity = false;
}

bool TRssXml::Load(const std::string& FileName) {
  fileName_ = FileName;
  loaded_ = false;
  itemCount_ = 0;
  document_.SetRoot(std::make_unique<xml::TXmlElem>());
  if (!FileExists(FileName)) return false;
  try {
    std::string firstLine;
    std::string text = JoinLines(ReadFileBytes(FileName), firstLine);
    if (text.empty()) return false;
    document_.LoadFromString(FeedText(std::move(text), firstLine));
    itemCount_ = CountItems();
    loaded_ = true;
  } catch (const std::exception&) {
    // Unreadable or not well-formed: the reader stays unloaded.
  }
  return loaded_;
}

void TRssXml::ForEachItem(const std::function<bool(const xml::TXmlElem& Item)>& Visit) const {
  const xml::TXmlElem* channel = document_.Root()->Items().ItemNamed("Channel");
  if (!channel) return;
  for (int i = 0; i < channel->ChildsCount(); ++i) {
    const xml::TXmlElem& item = *channel->Items().Item(i);
    if (item.Kind() == xml::TXmlNodeKind::Element && item.Name() == "item" && !Visit(item)) return;
  }
}

int TRssXml::CountItems() const {
  int count = 0;
  ForEachItem([&](const xml::TXmlElem&) { return ++count, true; });
  return count;
}

TRssRec TRssXml::GetItemByTitle(const std::string& Title) const {
  TRssRec found;
  ForEachItem([&](const xml::TXmlElem& item) {
    if (FieldText(item, "title", nullptr) == Title) ReadRssItem(&item, found);
    return true;
  });
  return found;
}

void ReadRssItem(const xml::TXmlElem* Elem, TRssRec& Rec) {
  if (!Elem) return;
  Rec.Title = FieldText(*Elem, "title", nullptr);
  Rec.Link = FieldText(*Elem, "link", nullptr);
  Rec.Description = FieldText(*Elem, "description", DescriptionEntities);
}

TGetRSSThread::TGetRSSThread(TRssDownload Params, const std::atomic<bool>& Stop)
    : params_(std::move(Params)), skinsPath_(g_SkinsPath), stop_(Stop), thread_([this] { Execute(); }) {}

TGetRSSThread::~TGetRSSThread() { thread_.join(); }

void TGetRSSThread::Execute() {
  try {
    Download();
  } catch (...) {
    // A failed download or save leaves the cache file and the panel as they were.
  }
  finished_ = true;
}

void TGetRSSThread::Download() {
  net::THttpRequest request = IDHTTPRequest(params_.Url);
  request.Cancel = &stop_;
  request.OnProgress = [](int64_t Received, int64_t Total) {
    if (Received > int64_t(MaxRssFeedBytes) || Total > int64_t(MaxRssFeedBytes)) throw TTooLarge();
  };
  const net::THttpResult result = net::HttpGet(request);
  if (!result.Ok || result.Body.size() > MaxRssFeedBytes || Blank(result.Body) || stop_) return;
  // Confined as it is written, so that no link made meanwhile leads it out.
  const std::string cacheFile = ConfinedFileName(skinsPath_, params_.FileName);
  if (cacheFile.empty()) return;
  TStringList lines;
  lines.SetText(result.Body);
  lines.SaveToFile(cacheFile);
  if (!stop_) QueueRefreshKindByName(params_.SkinName, ikRSS);
}

void StartRssDownload(TRssDownload Params) {
  try {
    Downloads().Start(std::move(Params));
  } catch (const std::system_error&) {
    // No thread to be had: the feed is not fetched this time.
  }
}

void StopRssDownloads() { Downloads().Stop(); }
