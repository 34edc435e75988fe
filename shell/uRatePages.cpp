#include "shell/uRatePages.h"

#include <cctype>
#include <cstring>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "wkUnits/wkStrings.h"

// Settings, also set from other units' static initialisation: constant-
// initialised, so they exist before any of it runs.
constinit std::string g_FinancePortalURL, g_IndustryPortalURL, g_FinanceQuoteHost;

namespace {

struct TRatePagePaths {
  const char *First, *Second;
};
// Tab 3 is the industry ranking's.
constexpr TRatePagePaths kRatePaths[5] = {
    {"/list/stock.php?t=ha", "/list/stock.php?t=sa"},
    {"/list/stock.php?t=ha&f=chg_pct&o=asc", "/list/stock.php?t=sa&f=chg_pct&o=asc"},
    {"/list/stock.php?t=ha&f=amount&o=desc", "/list/stock.php?t=sa&f=amount&o=desc"},
    {nullptr, nullptr},
    {"/list/forex.php", nullptr}};

// A charset named after this many bytes of a page is not looked for.
constexpr size_t kCharsetScan = 4096;

// One cell of a row: the text of the row's line Line between Start and End.
struct TCell {
  int Line;
  const char *Start, *End;
};
constexpr const char* kBlank = "\"_blank\">";
constexpr const char* kLinkEnd = "</a></td>";
constexpr const char* kSpan = "\">";
constexpr const char* kSpanEnd = "</span></td>";
constexpr const char* kTd = "<td>";
constexpr const char* kTdEnd = "</td>";
constexpr int kRowCells = 11;
constexpr TCell kStockCells[kRowCells] = {{0, kBlank, kLinkEnd}, {1, kBlank, kLinkEnd}, {2, kSpan, kSpanEnd},
                                          {3, kSpan, kSpanEnd},  {4, kSpan, kSpanEnd},  {5, kTd, kTdEnd},
                                          {6, kTd, kTdEnd},      {7, kSpan, kSpanEnd},  {8, kTd, kTdEnd},
                                          {9, kSpan, kSpanEnd},  {10, kSpan, kSpanEnd}};
// A rate row's lines start two before its thirteenth-line anchor.
constexpr TCell kForexCells[kRowCells] = {{0, kTd, kTdEnd},     {1, kTd, kTdEnd},     {2, kSpan, kSpanEnd},
                                          {3, kTd, kTdEnd},     {4, kSpan, kSpanEnd}, {5, kSpan, kSpanEnd},
                                          {6, kSpan, kSpanEnd}, {7, kSpan, kSpanEnd}, {8, kSpan, kSpanEnd},
                                          {9, kSpan, kSpanEnd}, {10, kSpan, kSpanEnd}};
constexpr int kForexRows = 12, kForexRowStep = 13;
constexpr const char* kForexLink = "<th><a href=\"?f=";

constexpr const char* kIndustryTitle = "行业日涨幅排名及行业中表现最好股票";
// After the title line: the header's lines, then the rows' first lines,
// each row six lines long.
constexpr int kIndustryHeaderFirst = 5, kIndustryHeaderLast = 10, kIndustryRowFirst = 14, kIndustryRowStep = 11,
              kIndustryRowLines = 6, kIndustryRows = 30;
struct TMarkers {
  const char *Start, *End;
};
constexpr TMarkers kIndustryCells[] = {{"<TD>", "</TD>"}, {"target=_blank>", "</a></TD>"},
                                       {"<TD>", "</TD>"}, {"target=_blank>", "</a></TD>"},
                                       {"<TD>", "</TD>"}, {"<TD>", "</TD>"}};
// The cell whose text starts after a tag of its own.
constexpr size_t kTaggedIndustryCell = 4;

bool Holds(const std::string& Text, const std::string& Sub) { return Text.find(Sub) != std::string::npos; }

// False before the first line.
bool LineHolds(const TStringList& Lines, int i, const std::string& Sub) { return i >= 0 && Holds(Lines[i], Sub); }

std::string WithoutArrows(std::string Caption) {
  for (const char* arrow : {"&darr;", "&uarr;"})
    if (const size_t at = Caption.find(arrow); at != std::string::npos) Caption.erase(at, std::strlen(arrow));
  return Caption;
}

// The row whose lines start at Lines[First], which holds them all.
std::vector<std::string> RowCells(const TStringList& Lines, int First, const TCell (&Cells)[kRowCells]) {
  std::vector<std::string> row;
  for (const TCell& cell : Cells) row.push_back(StrBetween(Lines[First + cell.Line], cell.Start, cell.End));
  return row;
}

std::string QuoteLink() { return "<td><a href=\"http://" + g_FinanceQuoteHost + "/app/hq/stock/"; }

std::string JoinLines(const TStringList& Lines, int First, int Last) {
  std::string text;
  for (int i = First; i <= Last; ++i) text += Lines[i];
  return text;
}

// The lower-case name after the first "charset" of Head.
std::string CharsetName(const std::string& Head) {
  size_t at = Head.find("charset");
  if (at == std::string::npos) return "";
  at += 7;
  while (at < Head.size() && (Head[at] == '=' || Head[at] == ' ' || Head[at] == '"' || Head[at] == '\'')) ++at;
  std::string name;
  while (at < Head.size() && (std::isalnum(static_cast<unsigned char>(Head[at])) || Head[at] == '-' || Head[at] == '_'))
    name += Head[at++];
  return name;
}

}  // namespace

std::string RateFirstURL(int Tab) {
  return Tab >= 0 && Tab < 5 && kRatePaths[Tab].First ? g_FinancePortalURL + kRatePaths[Tab].First : "";
}

std::string RateSecondURL(int Tab) {
  return Tab >= 0 && Tab < 5 && kRatePaths[Tab].Second ? g_FinancePortalURL + kRatePaths[Tab].Second : "";
}

std::string IndustryRankingURL() { return g_IndustryPortalURL + "/data_stat/market_stat/hyrzf.php"; }

std::string RatePageText(const std::string& Body) {
  const std::string name = CharsetName(LowerCase(Body.substr(0, kCharsetScan)));
  if (name == "gb2312" || name == "gbk" || name == "gb18030") return Body;
  return IsUtf8(Body) ? Utf8ToGbk(Body) : Body;
}

void ParseRateHeader(const TStringList& Lines, TRateList& List, bool First) {
  List.Columns.clear();
  const std::string link = First ? "href=\"?t=ha&f=" : "href=\"?t=sa&f=";
  for (int i = 0; i < Lines.Count(); ++i)
    if (Holds(Lines[i], link)) List.Columns.push_back(WithoutArrows(StrBetween(Lines[i], "sc&p=1\">", "</a></th>")));
}

void ParseRateRows(const TStringList& Lines, TRateList& List) {
  List.Rows.clear();
  const std::string link = QuoteLink();
  // A row starts at the first of its two link cells.
  for (int i = 0; i + kRowCells <= Lines.Count(); ++i)
    if (Holds(Lines[i], link) && !LineHolds(Lines, i - 1, link)) List.Rows.push_back(RowCells(Lines, i, kStockCells));
}

void ParseForexHeader(const TStringList& Lines, TRateList& List) {
  List.Columns.clear();
  for (int i = 0; i < Lines.Count(); ++i) {
    if (!Holds(Lines[i], kForexLink)) continue;
    if (!LineHolds(Lines, i - 1, kForexLink)) {
      // The first link follows the two plain cells; without them the header ends.
      if (i < 2) return;
      List.Columns.push_back(StrBetween(Lines[i - 2], "<th>", "</th>"));
      List.Columns.push_back(StrBetween(Lines[i - 1], "<th>", "</th>"));
    }
    List.Columns.push_back(WithoutArrows(StrBetween(Lines[i], "asc\">", "</a></th>")));
  }
}

void ParseForexRows(const TStringList& Lines, TRateList& List) {
  List.Rows.clear();
  for (int i = 0; i < Lines.Count(); ++i) {
    if (!Holds(Lines[i], kForexLink) || LineHolds(Lines, i - 1, kForexLink)) continue;
    for (int j = 1; j <= kForexRows; ++j) {
      const int first = i + kForexRowStep * j - 2;
      if (first + kRowCells > Lines.Count()) break;
      List.Rows.push_back(RowCells(Lines, first, kForexCells));
    }
  }
}

std::vector<std::string> ParseHtmlHeaderColumns(std::string Text) {
  std::vector<std::string> columns;
  for (size_t start = Text.find("<TD>"); start != std::string::npos; start = Text.find("<TD>")) {
    const size_t end = Text.find("</TD>", start);
    if (end == std::string::npos) break;  // an open cell ends the header
    const std::string caption = Text.substr(start + 4, end - start - 4);
    if (!Trim(caption).empty()) columns.push_back(caption);
    Text.erase(0, end + 5);
  }
  return columns;
}

// Each cell is the trimmed text between its markers; the text is then cut
// after the first end marker and one more character (all of it when the end
// marker is missing).
std::vector<std::string> ParseHtmlRowCells(std::string Text) {
  std::vector<std::string> cells;
  for (const TMarkers& markers : kIndustryCells) {
    std::string cell = Trim(StrBetween(Text, markers.Start, markers.End));
    if (cells.size() == kTaggedIndustryCell)
      if (const size_t tag = cell.find('>'); tag != std::string::npos) cell.erase(0, tag + 1);
    cells.push_back(cell);
    const size_t end = Text.find(markers.End);
    Text.erase(0, end == std::string::npos ? std::string::npos : end + std::strlen(markers.End) + 1);
  }
  return cells;
}

void FillListFromHtmlTable(const TStringList& Lines, TRateList& List) {
  List.Rows.clear();
  for (int m = 0; m < Lines.Count(); ++m) {
    if (!Holds(Lines[m], kIndustryTitle) || m + kIndustryHeaderLast >= Lines.Count()) continue;
    List.Columns = ParseHtmlHeaderColumns(JoinLines(Lines, m + kIndustryHeaderFirst, m + kIndustryHeaderLast));
    for (int v = 0; v < kIndustryRows; ++v) {
      const int first = m + kIndustryRowFirst + kIndustryRowStep * v, last = first + kIndustryRowLines - 1;
      if (last >= Lines.Count()) break;
      const std::vector<std::string> cells = ParseHtmlRowCells(JoinLines(Lines, first, last));
      std::vector<std::string> row{cells[0]};
      for (size_t k = 1; k < cells.size(); ++k)
        if (!cells[k].empty()) row.push_back(cells[k]);
      List.Rows.push_back(row);
    }
  }
}
