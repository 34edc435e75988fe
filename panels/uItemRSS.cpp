#include "panels/uItemRSS.h"

#include <algorithm>
#include <optional>

#include "panels/uSkinFile.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Profile.h"
#include "platform/win/Shell.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

struct TEntity {
  const char* Name;
  char16_t Code;
};
// "&nbsp;" is a plain blank, as the rows and hints show it.
constexpr TEntity kEntities[] = {
    {"amp", u'&'},        {"lt", u'<'},          {"gt", u'>'},         {"quot", u'"'},        {"apos", u'\''},
    {"nbsp", u' '},       {"copy", u'\u00A9'},   {"reg", u'\u00AE'},   {"deg", u'\u00B0'},    {"middot", u'\u00B7'},
    {"laquo", u'\u00AB'}, {"raquo", u'\u00BB'},  {"times", u'\u00D7'}, {"divide", u'\u00F7'}, {"ndash", u'\u2013'},
    {"mdash", u'\u2014'}, {"lsquo", u'\u2018'},  {"rsquo", u'\u2019'}, {"ldquo", u'\u201C'},  {"rdquo", u'\u201D'},
    {"bull", u'\u2022'},  {"hellip", u'\u2026'}, {"trade", u'\u2122'}, {"yen", u'\u00A5'},    {"euro", u'\u20AC'},
};

// The longest reference looked at, without '&' and ';'.
constexpr size_t kMaxReference = 10;

// Code as GBK; nothing for a character GBK lacks.
std::optional<std::string> GbkCharacter(uint32_t Code) {
  if (Code == 0 || Code > 0xFFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return std::nullopt;
  if (Code < 0x80) return std::string(1, char(Code));
  std::string gbk = Utf16ToGbk(std::u16string(1, char16_t(Code)));
  return gbk.size() == 2 ? std::optional(gbk) : std::nullopt;
}

// The text of one reference (between '&' and ';').
std::optional<std::string> Reference(const std::string& Ref) {
  if (Ref.size() > 1 && Ref[0] == '#') {
    const bool hex = Ref[1] == 'x' || Ref[1] == 'X';
    const std::string digits = Ref.substr(hex ? 2 : 1);
    if (digits.empty()) return std::nullopt;
    uint32_t code = 0;
    for (char c : digits) {
      const int d = c >= '0' && c <= '9'          ? c - '0'
                    : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : -1;
      if (d < 0) return std::nullopt;
      code = code * (hex ? 16 : 10) + uint32_t(d);  // the reference's length keeps it within 32 bits
    }
    return GbkCharacter(code);
  }
  for (const TEntity& e : kEntities)
    if (Ref == e.Name) return GbkCharacter(e.Code);
  return std::nullopt;
}

bool IsWebAddress(const std::string& Link) {
  const std::string scheme = LowerCase(Link.substr(0, 8));
  return scheme.compare(0, 7, "http://") == 0 || scheme == "https://";
}

}  // namespace

std::string DecodeEntities(const std::string& Text) {
  if (Text.find('&') == std::string::npos) return Text;
  std::string out;
  size_t at = 0;
  while (at < Text.size()) {
    const size_t amp = Text.find('&', at);
    out.append(Text, at, amp == std::string::npos ? std::string::npos : amp - at);
    if (amp == std::string::npos) break;
    const size_t semi = Text.find(';', amp + 1);
    std::optional<std::string> decoded;
    if (semi != std::string::npos && semi - amp - 1 <= kMaxReference)
      decoded = Reference(Text.substr(amp + 1, semi - amp - 1));
    out += decoded ? *decoded : "&";
    at = decoded ? semi + 1 : amp + 1;
  }
  return out;
}

std::string RssShownTitle(const std::string& Title) {
  std::string text = Title;
  for (int tag = 0; tag < 2; ++tag) {
    const size_t open = text.find("&lt;");
    const size_t close = open == std::string::npos ? open : text.find("&gt;", open + 4);
    if (close == std::string::npos) break;
    text = text.substr(0, open) + text.substr(close + 4);
  }
  return DecodeEntities(text);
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
  return ListBoard.RowAt(RssArea, TListBoard::ItemPoint(*this, Pt), int(RssRows.size()));
}

void TItemRSS::GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) {
  TItem::GetHint(Pt, Key, Hint);
  Key = "RSS_";
  const int row = RowAt(Pt);
  if (row < 0) return;
  Key = "Rss_" + RssRows[size_t(row)].Title;
  Hint = DecodeEntities(RssRows[size_t(row)].Description);
}

void TItemRSS::DblClick(const TPoint& Pt) {
  TItem::DblClick(Pt);
  const int row = RowAt(Pt);
  if (row < 0 || Trim(RssRows[size_t(row)].Title).empty()) return;
  // A feed's link may hold references ("&amp;" in a query); only a web
  // address is opened, never a file or a program.
  const std::string link = Trim(DecodeEntities(RssRows[size_t(row)].Link));
  if (IsWebAddress(link)) win::ShellOpen(link);
}

void RequestRssDownload(const TItemRSS& Item) {
  if (Item.RssFile.empty()) return;
  StartRssDownload({win::TIniFile(Item.IniFile).ReadString("system", "RssLink", ""), Item.RssFile, Item.SkinName});
}
