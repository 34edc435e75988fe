// The rate page's parsers over fixture pages of the two portals (GBK, as the
// portals serve them), their header captions, the fixed line offsets of the
// rate table, pages cut short anywhere, and the pages' character sets.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Text.h"
#include "shell/uRatePages.h"
#include "tests/TestSupport.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

// The parsers work on whole lines and their fixed offsets, so a page has to be split before it
// reaches them.
TStringList Lines(const std::string& Text) {
  TStringList lines;
  lines.SetText(Text);
  return lines;
}

// Returns the file's bytes as they are; a caller that needs the character set settled passes them
// through RatePageText.
std::string Fixture(const std::string& Name) { return ReadBytes(TestDataFile("rates/" + Name)); }

// The four pages with the parsers that read them.
struct TPageKind {
  const char* File;
  // Fills the list with both columns and rows, so the tests can run the four page kinds through
  // one call.
  std::function<void(const TStringList&, TRateList&)> Parse;
};
// The tests pick pages by index, so this order matters: 0 and 1 are the two stock pages, 2 the
// forex page, 3 the industry page.
const TPageKind kPages[] = {{"stock-sh.html",
                             [](const TStringList& L, TRateList& R) {
                               // The flag chooses the exchange whose header links count: true
                               // takes the links with t=ha, and false finds no column on this
                               // page.
                               ParseRateHeader(L, R, true);
                               ParseRateRows(L, R);
                             }},
                            {"stock-sz.html",
                             [](const TStringList& L, TRateList& R) {
                               ParseRateHeader(L, R, false);
                               ParseRateRows(L, R);
                             }},
                            {"forex.html",
                             [](const TStringList& L, TRateList& R) {
                               ParseForexHeader(L, R);
                               ParseForexRows(L, R);
                             }},
                            {"industry.html", FillListFromHtmlTable}};

// The text goes through RatePageText before it is split, so GBK and UTF-8 copies of a page reach
// the parser as the same GBK lines. Each call starts with an empty list.
TRateList Parsed(const TPageKind& Kind, const std::string& Text) {
  TRateList list;
  Kind.Parse(Lines(RatePageText(Text)), list);
  return list;
}

TEST(RatePagesTest, TheStockPagesGiveTheirLinkedColumnsAndEveryRow) {
  const std::vector<std::string> columns{"代码", "名称", "最新价", "涨跌额",     "涨跌幅", "昨收",
                                         "今开", "最高", "最低",   "成交量(手)", "成交额"};
  TRateList sh = Parsed(kPages[0], Fixture("stock-sh.html"));
  EXPECT_EQ(sh.Columns, columns);
  // An assertion, not an expectation: the lines below index the rows and must not run when some
  // are absent.
  ASSERT_EQ(sh.Rows.size(), 5u);
  EXPECT_EQ(sh.Rows[0], (std::vector<std::string>{"600519", "贵州茅台", "1688.00", "+35.20", "+2.13%", "1652.80",
                                                  "1655.00", "1699.99", "1650.10", "32156", "54.12亿"}));
  EXPECT_EQ(sh.Rows[4][1], "中国中免");
  TRateList sz = Parsed(kPages[1], Fixture("stock-sz.html"));
  EXPECT_EQ(sz.Columns, columns);
  ASSERT_EQ(sz.Rows.size(), 3u);
  EXPECT_EQ(sz.Rows[2], (std::vector<std::string>{"000333", "美的集团", "63.20", "+1.12", "+1.80%", "62.08", "62.10",
                                                  "63.50", "61.90", "210987", "13.29亿"}));
  // Each exchange's header links are its own; another quote host links no row.
  TRateList other;
  ParseRateHeader(Lines(Fixture("stock-sh.html")), other, false);
  EXPECT_TRUE(other.Columns.empty());
  const std::string savedHost = g_FinanceQuoteHost;
  // The host is a program-wide setting that tells the parser which links mark a stock row. It is
  // put back right after the call, before any check, so later tests see the old value.
  g_FinanceQuoteHost = "quote.other.example";
  ParseRateRows(Lines(Fixture("stock-sh.html")), other);
  g_FinanceQuoteHost = savedHost;
  EXPECT_TRUE(other.Rows.empty());
}

TEST(RatePagesTest, HeaderLinksLoseTheirFirstDownAndUpArrows) {
  const struct {
    const char *text, *caption;
  } cases[] = {{"涨跌幅&darr;", "涨跌幅"},
               {"涨跌幅&darr;&uarr;", "涨跌幅"},
               {"&uarr;涨跌幅&darr;", "涨跌幅"},
               {"涨跌幅&darr;&darr;", "涨跌幅&darr;"},
               {"涨跌幅", "涨跌幅"},
               {"", ""}};
  // One down arrow and one up arrow are removed wherever they stand, and no more: of two down
  // arrows the second stays in the caption. An empty link still makes a column, with an empty
  // caption.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TRateList stock, forex;
    ParseRateHeader(Lines(std::string("<th><a href=\"?t=ha&f=chg&o=desc&p=1\">") + c.text + "</a></th>"), stock, true);
    EXPECT_EQ(stock.Columns, std::vector<std::string>{c.caption});
    // The forex header takes its first two captions from the two lines just before the first link,
    // hence the plain cells A and B on lines of their own.
    ParseForexHeader(Lines(std::string("<th>A</th>\n<th>B</th>\n<th><a href=\"?f=x&o=asc\">") + c.text +
                           "</a></th>\n<th><a href=\"?f=y&o=asc\">" + c.text + "</a></th>"),
                     forex);
    EXPECT_EQ(forex.Columns, (std::vector<std::string>{"A", "B", c.caption, c.caption}));
  }
  // A first link without its two plain cells before it ends the header.
  TRateList early;
  // Only one line stands before the link here, so the first caption has nowhere to come from and
  // no column is added, not even the link's own.
  ParseForexHeader(Lines("<th>B</th>\n<th><a href=\"?f=x&o=asc\">X</a></th>"), early);
  EXPECT_TRUE(early.Columns.empty());
}

TEST(RatePagesTest, TheRatePageGivesItsColumnsAndTwelveRows) {
  TRateList forex = Parsed(kPages[2], Fixture("forex.html"));
  EXPECT_EQ(forex.Columns, (std::vector<std::string>{"代码", "名称", "最新价", "时间", "涨跌", "涨跌幅", "开盘", "最高",
                                                     "最低", "买入价", "卖出价"}));
  // The number of rows is fixed at twelve; the next test shows that further lines on the page add
  // none.
  ASSERT_EQ(forex.Rows.size(), 12u);
  EXPECT_EQ(forex.Rows[0], (std::vector<std::string>{"USDCNY", "美元人民币", "7.1862", "10:32:05", "+0.0021", "+0.03%",
                                                     "7.1841", "7.1900", "7.1820", "7.1860", "7.1864"}));
  EXPECT_EQ(forex.Rows[11][1], "天然气");
}

TEST(RatePagesTest, AFirstHeaderLinkAtLine100TakesItsRowsFromLines111To264) {
  // Every line names itself in both cell forms.
  std::vector<std::string> page;
  // With the line's own number in every cell, a wrong offset shows up as a wrong number in the
  // result. The 300 lines would have room for a thirteenth row at 267 to 277, which must not be
  // taken.
  for (int i = 0; i < 300; ++i)
    page.push_back("<td>" + std::to_string(i) + "</td><b class=\"c\">" + std::to_string(i) + "</span></td>");
  page[98] = "<th>code</th>";
  page[99] = "<th>name</th>";
  // Nine links, at 100 to 108, and the two plain cells before them make the eleven columns.
  for (int i = 100; i < 109; ++i)
    page[i] = "<th><a href=\"?f=" + std::to_string(i) + "&o=asc\">c" + std::to_string(i) + "</a></th>";
  std::string text;
  for (const std::string& line : page) text += line + "\r\n";
  TRateList forex;
  ParseForexHeader(Lines(text), forex);
  ParseForexRows(Lines(text), forex);
  ASSERT_EQ(forex.Columns.size(), 11u);
  EXPECT_EQ(forex.Columns[0], "code");
  EXPECT_EQ(forex.Columns[2], "c100");
  ASSERT_EQ(forex.Rows.size(), 12u);
  for (int j = 1; j <= 12; ++j) {
    std::vector<std::string> expected;
    for (int line = 100 + 13 * j - 2; line <= 100 + 13 * j + 8; ++line) expected.push_back(std::to_string(line));
    EXPECT_EQ(forex.Rows[j - 1], expected) << j;
  }
  EXPECT_EQ(forex.Rows.front().front(), "111");
  EXPECT_EQ(forex.Rows.back().back(), "264");
}

TEST(RatePagesTest, TheIndustryTableGivesItsNamedColumnsAndThirtyRows) {
  TRateList industry = Parsed(kPages[3], Fixture("industry.html"));
  EXPECT_EQ(industry.Columns,
            (std::vector<std::string>{"排名", "行业名称", "公司家数", "领涨股票", "平均涨幅", "领涨股价"}));
  // Thirty rows of six cells; as on the stock pages, the assertion guards the indexing below.
  ASSERT_EQ(industry.Rows.size(), 30u);
  EXPECT_EQ(industry.Rows[0], (std::vector<std::string>{"1", "酿酒行业", "23", "贵州茅台", "+5.10%", "11.50"}));
  EXPECT_EQ(industry.Rows[29], (std::vector<std::string>{"30", "水务燃气", "110", "深圳燃气", "+0.17%", "55.00"}));
}

TEST(RatePagesTest, IndustryCellsAndHeadersAreCutByTheirMarkers) {
  const struct {
    const char* row;
    std::vector<std::string> cells;
  } rows[] = {
      {"<TR><TD> 1 </TD> <TD><a href=x target=_blank> 银行 </a></TD> <TD>5</TD> <TD><a target=_blank>招商</a></TD> "
       "<TD><img src=u.gif>+1%</TD> <TD>9</TD>",
       {"1", "银行", "5", "招商", "+1%", "9"}},
      // A figure without a tag of its own is kept whole; a missing cell is empty.
      {"<TD>2</TD> <TD><a target=_blank>A</a></TD> <TD></TD> <TD><a target=_blank>B</a></TD> <TD>3%</TD> <TD>7</TD>",
       {"2", "A", "", "B", "3%", "7"}},
      // The text ends early: the cells after the cut are empty.
      {"<TD>3</TD> <TD><a target=_blank>A", {"3", "A", "", "", "", ""}},
      {"", {"", "", "", "", "", ""}}};
  // Each row gives six cells, even an empty text, so a cell keeps its column when others are
  // missing. Blanks around a cell are trimmed, and the tags before a name or a percentage are cut
  // off.
  for (const auto& r : rows) EXPECT_EQ(ParseHtmlRowCells(r.row), r.cells) << r.row;
  const struct {
    const char* header;
    std::vector<std::string> columns;
  } headers[] = {{"<TR><TD>A</TD> <TD> </TD><TD>B</TD></TR>", {"A", "B"}},
                 {"<TD>A</TD><TD>open cell", {"A"}},
                 {"</TD><TD>A</TD>", {"A"}},
                 {"no cells", {}}};
  // A header cell counts only when it is closed and not blank. Unlike a row's missing cell, a
  // blank header cell is left out, so A and B become neighbours.
  for (const auto& h : headers) EXPECT_EQ(ParseHtmlHeaderColumns(h.header), h.columns) << h.header;
}

TEST(RatePagesTest, ARowIsTakenOnlyWhenThePageHoldsAllItsLines) {
  // The page's first N lines: the rows whose lines all lie within.
  const struct {
    // The index into kPages, the number of lines kept, and the counts of columns and rows expected
    // from them.
    size_t page, lines, columns, rows;
  } cases[] = {{0, 36, 11, 0}, {0, 37, 11, 1}, {0, 49, 11, 1}, {0, 50, 11, 2},   {0, 89, 11, 5},   {2, 12, 0, 0},
               {2, 14, 3, 0},  {2, 34, 11, 0}, {2, 35, 11, 1}, {2, 177, 11, 11}, {2, 178, 11, 12}, {3, 21, 0, 0},
               {3, 22, 6, 0},  {3, 30, 6, 0},  {3, 31, 6, 1},  {3, 349, 6, 29},  {3, 350, 6, 30}};
  // The cases sit on both sides of a row's last line. On the stock page the first row needs 37
  // lines and each further one 13, so the fifth needs 37 + 4 * 13 = 89. On the forex page the
  // first needs 35 and the twelfth 35 + 11 * 13 = 178, and 177 lines give eleven. On the industry
  // page the rows are 11 lines apart: 31 + 29 * 11 = 350.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(kPages[c.page].File) + " " + std::to_string(c.lines));
    // The fixture's bytes go in without RatePageText, as only the counts are compared.
    const TStringList all = Lines(Fixture(kPages[c.page].File));
    TStringList first;
    for (int i = 0; i < static_cast<int>(c.lines) && i < all.Count(); ++i) first.Add(all[i]);
    TRateList list;
    kPages[c.page].Parse(first, list);
    EXPECT_EQ(list.Columns.size(), c.columns);
    EXPECT_EQ(list.Rows.size(), c.rows);
  }
}

TEST(RatePagesTest, EveryPrefixOfEveryPageParsesWithinItsBytes) {
  for (const TPageKind& kind : kPages) {
    SCOPED_TRACE(kind.File);
    const std::string page = Fixture(kind.File);
    const TRateList whole = Parsed(kind, page);
    // The cut moves one byte at a time, so it also falls inside tags and between the two bytes of
    // a GBK character. Size 0 is the empty page and the last size the whole one.
    for (size_t size = 0; size <= page.size(); ++size) {
      const TRateList part = Parsed(kind, page.substr(0, size));
      ASSERT_LE(part.Rows.size(), whole.Rows.size()) << size;
      // Only the last row may end in a line that was cut.
      for (size_t r = 0; r + 1 < part.Rows.size(); ++r) ASSERT_EQ(part.Rows[r], whole.Rows[r]) << size;
    }
  }
}

TEST(RatePagesTest, APageIsReadInTheCharacterSetItNames) {
  const std::string gbk = Fixture("stock-sh.html");
  const std::string utf8 = GbkToUtf8(gbk);
  // The text to replace must be present: if find fails, replace throws std::out_of_range and the
  // test fails, so a changed fixture can't turn a case into an unaltered page unnoticed.
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Converting the bytes leaves the page's charset name at gb2312, so both UTF-8 cases have to
  // change or remove it. The unnamed pages have only their bytes to tell the character set by.
  const struct {
    const char* what;
    std::string page;
  } cases[] = {{"GBK, named", gbk},
               {"GBK, unnamed", replaced(gbk, "charset=gb2312", "")},
               {"GBK named GBK in quotes", replaced(gbk, "charset=gb2312", "charset=\"GBK\"")},
               {"UTF-8, named", replaced(utf8, "charset=gb2312", "charset=utf-8")},
               {"UTF-8, unnamed", replaced(utf8, "charset=gb2312", "")}};
  const TRateList expected = Parsed(kPages[0], gbk);
  // Without this, two empty results would compare equal and the cases below would prove nothing.
  ASSERT_EQ(expected.Rows.size(), 5u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TRateList list = Parsed(kPages[0], c.page);
    EXPECT_EQ(list.Columns, expected.Columns);
    EXPECT_EQ(list.Rows, expected.Rows);
  }
  // A page named GBK stays as it came, even when its bytes read as UTF-8.
  EXPECT_EQ(RatePageText("<meta charset=gbk>" + GbkToUtf8("沪市")), "<meta charset=gbk>" + GbkToUtf8("沪市"));
}

TEST(RatePagesTest, TheTabsAddressTheirPortalsPages) {
  // Both addresses are program-wide. The checks below are expectations, which don't leave the test
  // when they fail, so the lines at the end still restore them.
  const std::string savedFinance = g_FinancePortalURL, savedIndustry = g_IndustryPortalURL;
  g_FinancePortalURL = "http://f.example";
  g_IndustryPortalURL = "http://i.example:8080";
  // Tabs 0 to 2 have two pages, the same query with t=ha and then t=sa; tab 4 has only a first
  // page. Any other number here, -1 included, gives empty addresses.
  const struct {
    int tab;
    const char *first, *second;
  } cases[] = {{0, "http://f.example/list/stock.php?t=ha", "http://f.example/list/stock.php?t=sa"},
               {1, "http://f.example/list/stock.php?t=ha&f=chg_pct&o=asc",
                "http://f.example/list/stock.php?t=sa&f=chg_pct&o=asc"},
               {2, "http://f.example/list/stock.php?t=ha&f=amount&o=desc",
                "http://f.example/list/stock.php?t=sa&f=amount&o=desc"},
               {3, "", ""},
               {4, "http://f.example/list/forex.php", ""},
               {5, "", ""},
               {-1, "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(RateFirstURL(c.tab), c.first) << c.tab;
    EXPECT_EQ(RateSecondURL(c.tab), c.second) << c.tab;
  }
  // The path is added straight after the port, so the portal's address is set without a slash at
  // its end.
  EXPECT_EQ(IndustryRankingURL(), "http://i.example:8080/data_stat/market_stat/hyrzf.php");
  g_FinancePortalURL = savedFinance;
  g_IndustryPortalURL = savedIndustry;
}

}  // namespace
