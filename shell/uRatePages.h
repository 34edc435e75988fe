#pragma once
// The rate page's lists cut out of the finance portals' HTML pages: the
// stock rankings and the exchange rates of the first portal, the industry
// ranking of the second. The parsers read line lists and fill a plain list
// model; a row whose lines the page does not hold whole is left out.
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"

// The portals (scheme and host): the stock and rate lists, the industry
// ranking; and the host of the first portal's quote links. [system]
// FinancePortalURL, IndustryPortalURL, FinanceQuoteHost.
extern std::string g_FinancePortalURL, g_IndustryPortalURL, g_FinanceQuoteHost;

// A rate list: its column captions and its rows, each the caption cell then
// the sub-items.
struct TRateList {
  std::vector<std::string> Columns;
  std::vector<std::vector<std::string>> Rows;
};

// The addresses of a tab's pages (tabs 0, 1, 2 and 4; the second is '' when
// the tab has one list), and the industry ranking's.
std::string RateFirstURL(int Tab);
std::string RateSecondURL(int Tab);
std::string IndustryRankingURL();

// A page's text in GBK: as it came when its head names a Chinese character
// set, else read as UTF-8 when it is UTF-8, else as it came.
std::string RatePageText(const std::string& Body);

// The columns of a stock list page, of the Shanghai list (First) or the
// Shenzhen one; each header link's text without its first "&darr;" and its
// first "&uarr;".
void ParseRateHeader(const TStringList& Lines, TRateList& List, bool First);
// The stock rows: eleven cells from the eleven lines that start at each first
// quote link of a row.
void ParseRateRows(const TStringList& Lines, TRateList& List);
// The columns of the rate page: the two plain header cells before the first
// header link, then one per link.
void ParseForexHeader(const TStringList& Lines, TRateList& List);
// Twelve rows after each first header link, thirteen lines apart.
void ParseForexRows(const TStringList& Lines, TRateList& List);

// The header cells of a joined header text: every non-blank "<TD>" cell.
std::vector<std::string> ParseHtmlHeaderColumns(std::string Text);
// The six cells cut off the front of a joined row text (see the .cpp).
std::vector<std::string> ParseHtmlRowCells(std::string Text);
// The industry ranking: the header and thirty rows after each title line.
void FillListFromHtmlTable(const TStringList& Lines, TRateList& List);
