#include "wkUnits/wk_Calendar.h"

#include <QAbstractTextDocumentLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextOption>
#include <QUrl>
#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Shell.h"
#include "wkUnits/wkDateUtils.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkIni.h"
#include "wkUnits/wkLunar.h"

namespace {

constexpr int kCols = 8, kRows = 7;
constexpr int kHeadingHeight = 20, kWeekColumnWidth = 30;
// The month pictures are 417 x 235; they are centred in a 427 x 250 area.
constexpr int kBackgroundAreaWidth = 427, kBackgroundAreaHeight = 250;
constexpr TColor kSelectionColor = 0xE3E8EA;  // the palette's highlight, which the host may change
constexpr TColor kHeadingColor = 0xF4EFEA;
constexpr TColor kCommentMarkColor = 0x3050E0;
// The plain captions of a day cell's entries and their number of lines.
constexpr int kPlainRole = Qt::UserRole, kLinesRole = Qt::UserRole + 1;

// The item names of the entry lines; a piece that begins with none of them
// continues the value before it.
constexpr std::array<std::string_view, 9> kItemNames{"Caption", "Icon", "StartYear", "Url",    "Enabled",
                                                     "Week",    "Day",  "Month",     "isLunar"};

struct TItem {
  std::string name, value;
};
using TItems = std::vector<TItem>;

bool IsItemName(std::string_view piece) {
  const std::string name(piece.substr(0, piece.find('=')));
  return std::any_of(kItemNames.begin(), kItemNames.end(),
                     [&](std::string_view known) { return SameText(name, std::string(known)); });
}

TItems SplitItems(std::string_view text, std::string_view separator) {
  if (separator.empty()) separator = ",";
  TItems items;
  for (size_t pos = 0; pos <= text.size();) {
    size_t end = text.find(separator, pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(pos, end - pos);
    if (items.empty() || IsItemName(piece)) {
      const size_t eq = piece.find('=');
      items.push_back({std::string(piece.substr(0, eq)),
                       eq == std::string_view::npos ? std::string() : std::string(piece.substr(eq + 1))});
    } else {
      items.back().value.append(separator).append(piece);
    }
    pos = end + separator.size();
  }
  return items;
}

// The last item of that name; nullptr when there is none.
const std::string* FindItem(const TItems& items, const char* name) {
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (SameText(it->name, name)) return &it->value;
  return nullptr;
}

std::string ItemText(const TItems& items, const char* name) {
  const std::string* value = FindItem(items, name);
  return value ? *value : std::string();
}

bool IsEnabled(const TItems& items) {
  const std::string* value = FindItem(items, "Enabled");
  return !value || *value != "0";
}

// '&', '<', '>' and '"' lie below GBK's trail bytes, so the bytes can be
// replaced one by one.
std::string HtmlEscape(const std::string& text) {
  std::string r;
  r.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        r += "&amp;";
        break;
      case '<':
        r += "&lt;";
        break;
      case '>':
        r += "&gt;";
        break;
      case '"':
        r += "&quot;";
        break;
      default:
        r += c;
    }
  }
  return r;
}

std::string DayKey(int month, int day) { return IntToStr(month) + "." + IntToStr(day); }

// Text in a FONT tag of the colour, wrapped in b and a for the flags 1 and 4;
// '' for a blank text.
std::string FormatCellHtml(const std::string& text, TColor color, int flags) {
  if (Trim(text).empty()) return "";
  std::string inner = text;
  if (flags & 4) inner = "<a>" + inner + "</a>";
  if (flags & 1) inner = "<b>" + inner + "</b>";
  return "<FONT color=\"" + ColorToHtmlStr(color) + "\">" + inner + "</FONT>";
}

int CountOf(const std::string& text, std::string_view part) {
  int n = 0;
  for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + part.size())) ++n;
  return n;
}

bool OpensAsAddress(const std::string& anchor) {
  const std::string lower = LowerCase(anchor);
  return lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("mailto:");
}

class TCalendarDelegate : public QStyledItemDelegate {
 public:
  explicit TCalendarDelegate(TwkCalendar* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    painter->save();
    painter->setClipRect(r);
    if (index.row() == 0) {
      painter->fillRect(r, ColorToQColor(kHeadingColor));
    } else if (index == grid_->currentIndex() && index.column() > 0) {
      painter->fillRect(r, option.palette.brush(QPalette::Highlight));
    }
    painter->translate(r.topLeft());
    grid_->CellDocument(index.column(), index.row()).drawContents(painter, QRectF(0, 0, r.width(), r.height()));
    if (!index.data(Qt::ToolTipRole).toString().isEmpty()) {
      // The comment's marker: a small triangle in the top right corner.
      QPainterPath mark;
      mark.moveTo(r.width() - 7, 0);
      mark.lineTo(r.width(), 0);
      mark.lineTo(r.width(), 7);
      painter->fillPath(mark, ColorToQColor(kCommentMarkColor));
    }
    painter->restore();
  }

 private:
  TwkCalendar* grid_;
};

}  // namespace

// Each list's line numbers by key, so that a rebuild reads every line once.
struct TwkCalendar::TEntryIndex {
  struct TKeyed {
    const TStringList* list = nullptr;
    std::unordered_map<std::string, std::vector<int>> lines;

    void Build(const TStringList& source) {
      list = &source;
      for (int i = 0; i < source.Count(); ++i) lines[source.Names(i)].push_back(i);
    }
    const std::vector<int>& Of(const std::string& key) const {
      static const std::vector<int> none;
      const auto it = lines.find(key);
      return it == lines.end() ? none : it->second;
    }
  };

  explicit TEntryIndex(const TwkCalendar& grid) {
    lunar.Build(grid.Holiday_Lunar);
    terms.Build(grid.solarTerms_);
    solar.Build(grid.Holiday_Solar);
    dayBook.Build(grid.DayBook_List);
    other.Build(grid.Holiday_Other);
    task.Build(grid.Holiday_Task);
  }

  TKeyed lunar, terms, solar, dayBook, other, task;
};

TwkCalendar::TwkCalendar(QWidget* AOwner) : QTableWidget(kRows, kCols, AOwner), documents_(kCols * kRows) {
  resize(388, 177);
  setItemDelegate(new TCalendarDelegate(this));
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->setStretchLastSection(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setMouseTracking(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Highlight, ColorToQColor(kSelectionColor));
  colours.setColor(QPalette::HighlightedText, ColorToQColor(clGrayText));
  setPalette(colours);
  setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; } QToolTip { "
                               "background-color: %2; color: black; }")
                    .arg(ColorToQColor(clMoneyGreen).name(), ColorToQColor(clSkyBlue).name()));
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) {
      auto* cell = new QTableWidgetItem;
      cell->setFlags(Qt::ItemIsEnabled);
      setItem(row, col, cell);
    }
  setRowHeight(0, kHeadingHeight);
  setColumnWidth(0, 10);
  calDate_ = Now();
  RebuildCells();
}

TwkCalendar::~TwkCalendar() = default;

bool TwkCalendar::IsLeapYear(int Year) const { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }

int TwkCalendar::DaysInMonthOf(int Year, int Month) const {
  static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12) return 0;
  return days[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
}

int TwkCalendar::DaysInCurrentMonth() const { return DaysInMonthOf(CalYear(), CalMonth()); }

int TwkCalendar::GetCalPart(int Index) const {
  int parts[3];
  DecodeDate(calDate_, parts[0], parts[1], parts[2]);
  return Index >= 1 && Index <= 3 ? parts[Index - 1] : -1;
}

void TwkCalendar::SetCalDate(TDateTime Value) {
  calDate_ = Value;
  RebuildCells();
  if (OnChange) OnChange();
}

void TwkCalendar::SetCalPart(int Index, int Value) {
  if (Value < 1) return;
  int year = CalYear(), month = CalMonth(), day = CalDay();
  switch (Index) {
    case 1:
      if (Value == year || Value > 9999) return;
      year = Value;
      break;
    case 2:
      if (Value > 12 || Value == month) return;
      month = Value;
      break;
    case 3:
      if (Value > DaysInCurrentMonth() || Value == day) return;
      day = Value;
      break;
    default:
      return;
  }
  if (Index == 1 && OnYearBeforeChange) OnYearBeforeChange(this, year);
  calDate_ = EncodeDate(year, month, std::min(day, DaysInMonthOf(year, month)));
  useCurrentDate_ = false;
  RebuildCells();
  if (OnChange) OnChange();
}

void TwkCalendar::SetCalStartOfWeek(int Value) {
  if (Value == startOfWeek_ || Value < 0 || Value > 6) return;
  startOfWeek_ = Value;
  RebuildCells();
}

void TwkCalendar::SetCalUseCurrentDate(bool Value) {
  if (Value == useCurrentDate_) return;
  useCurrentDate_ = Value;
  if (!Value) return;
  calDate_ = Now();
  RebuildCells();
}

void TwkCalendar::SetShowBackground(bool Value) {
  background_ = QImage();
  backgroundMonth_ = 0;
  showBackground_ = Value;
  if (Value) LoadBackground();
  viewport()->update();
}

void TwkCalendar::LoadSolarTerms(int Year) {
  solarTerms_.Clear();
  for (int term = 1; term <= 24; ++term) {
    int year, month, day, hour, min, sec, msec;
    const TDateTime instant = SolarTermTime(Year, term, true);
    DecodeDate(instant, year, month, day);
    DecodeTime(instant, hour, min, sec, msec);
    solarTerms_.Add(Format("%d.%d=caption=%s %.2d:%.2d", {month, day, SolarTermName(term), hour, min}));
  }
  solarTermsYear_ = Year;
}

void TwkCalendar::LoadBackground() {
  const int month = CalMonth();
  if (month == backgroundMonth_) return;
  background_ = QImage(QString::fromStdString(NativePath(g_ResPath + "Calendar/" + IntToStr(month) + ".png")));
  backgroundMonth_ = month;
  viewport()->update();
}

void TwkCalendar::RebuildCells() {
  const QScopedValueRollback<bool> rebuilding(rebuilding_, true);
  if (CalYear() != solarTermsYear_) LoadSolarTerms(CalYear());
  int a = DayOfWeek(EncodeDate(CalYear(), CalMonth(), 1));
  a = (a - startOfWeek_ + 7) % 7;
  firstOffset_ = a == 0 ? -5 : 2 - a;
  TStringList weekNumbers;
  ReadIniSectionValues("CustomWeekNumbers", &weekNumbers);
  const TEntryIndex index(*this);
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) {
      std::string text = GetCellText(col, row, weekNumbers);
      QString plain;
      int lines = 0;
      const int n = DayOfCell(col, row);
      if (ShowHolidy && row > 0 && col > 0 && n >= 1 && n <= DaysInCurrentMonth()) {
        std::string html, captions;
        HolidayTexts(index, EncodeDate(CalYear(), CalMonth(), n), &html, &captions);
        text += html;
        if (!html.empty()) {
          plain = ToQ(captions);
          lines = CountOf(html, "<BR>") + 1;
        }
      }
      SetCellText(col, row, text);
      QTableWidgetItem* cell = item(row, col);
      cell->setData(kPlainRole, plain);
      cell->setData(kLinesRole, lines);
    }
  UpdateComments();
  MoveFocusToDay();
  if (showBackground_) LoadBackground();
}

void TwkCalendar::MoveFocusToDay() {
  const int offset = CalDay() - firstOffset_;
  const int col = offset % 7 + 1, row = offset / 7 + 1;
  if (SelectCell(col, row)) selectionModel()->setCurrentIndex(model()->index(row, col), QItemSelectionModel::NoUpdate);
}

void TwkCalendar::UpdateComments() {
  const int lineHeight = FontPixelHeight(font());
  for (int row = 1; row < kRows; ++row)
    for (int col = 1; col < kCols; ++col) {
      QTableWidgetItem* cell = item(row, col);
      const QString plain = cell->data(kPlainRole).toString();
      const bool cut = !plain.isEmpty() && rowHeight(row) < cell->data(kLinesRole).toInt() * lineHeight;
      const QString comment = cut ? plain : QString();
      if (cell->toolTip() != comment) cell->setToolTip(comment);
    }
}

std::string TwkCalendar::GetCellText(int ACol, int ARow, const TStringList& WeekNumbers) const {
  if (ARow == 0) {
    if (ACol == 0) return FormatCellHtml("周次", clBlack, 0);
    const int weekday = (startOfWeek_ + ACol + 6) % 7;  // 0 Sunday
    const TColor color = weekday == 0 ? Color_Sunday : weekday == 6 ? Color_Saturday : clBlack;
    return FormatCellHtml(FormatSettings.ShortDayNames[weekday], color, 0);
  }
  const int n = DayOfCell(ACol, ARow);
  if (ACol == 0) {
    // The ISO week of the row's first day plus 1 + the week's start: its
    // Monday for a Sunday start, its Wednesday for a Monday start.
    if (n + 1 > DaysInCurrentMonth()) return "";
    try {
      const TDateTime date = EncodeDate(CalYear(), CalMonth(), 1) + (n - 1) + 2 + startOfWeek_;
      std::string week = IntToStr(WeekOfTheYear(date));
      const int custom = WeekNumbers.IndexOfName(week);
      if (custom >= 0) week = WeekNumbers.ValueFromIndex(custom);
      return FormatCellHtml("[" + week + "]", clBlack, 0);
    } catch (const Exception&) {
      return "";
    }
  }
  if (n < 1 || n > DaysInCurrentMonth()) return "";
  const TDateTime date = EncodeDate(CalYear(), CalMonth(), n);
  const int weekday = DayOfWeek(date);
  TColor color = weekday == 1 ? Color_Sunday : weekday == 7 ? Color_Saturday : clBlack;
  int flags = 0;
  std::string lunar = LunarDayName(false, date);
  if (lunar == "初一") {
    lunar = LunarMonthName(date);
    flags = 1;
  }
  if (date == static_cast<TDateTime>(Trunc(Now()))) {
    color = Color_Today;
    flags = 5;
  }
  return FormatCellHtml(IntToStr(n), color, flags) + FormatCellHtml(" " + lunar, clGray, 0);
}

void TwkCalendar::HolidayTexts(const TEntryIndex& Index, TDateTime D, std::string* Html, std::string* Plain) const {
  const int year = CalYear();
  const auto add = [&](const TItems& items, TColor color, bool link) {
    std::string caption = ItemText(items, "Caption");
    int startYear;
    if (const std::string* start = FindItem(items, "StartYear"); start && TryStrToInt(*start, startYear)) {
      if (startYear > year) return;
      if (startYear < year) caption += "[" + IntToStr(int64_t(year) - startYear) + "周年]";
    }
    if (Plain) *Plain += caption + "\r\n";
    if (!Html) return;
    *Html += "<BR>";
    int icon;
    if (TryStrToInt(ItemText(items, "Icon"), icon) && icon >= 0 && icon < Images.size())
      *Html += "<IMG src=\"idx:" + IntToStr(icon) + "\">";
    const std::string url = ItemText(items, "Url");
    link = link && !url.empty();
    if (link) *Html += "<A href=\"" + HtmlEscape(url) + "\">";
    *Html += "<FONT color=\"" + ColorToHtmlStr(color) + "\">" + HtmlEscape(caption) + "</FONT>";
    if (link) *Html += "</A>";
  };
  // The lines of a list under the key, with their items (blank values skipped).
  const auto each = [&](const TEntryIndex::TKeyed& keyed, const std::vector<int>& lines, bool testEnabled,
                        const std::function<void(const TItems&, int)>& take) {
    for (int i : lines) {
      const std::string value = keyed.list->ValueFromIndex(i);
      if (Trim(value).empty()) continue;
      const TItems items = SplitItems(value, ",");
      if (!testEnabled || IsEnabled(items)) take(items, i);
    }
  };

  int y, m, d;
  DecodeDate(D, y, m, d);
  const std::string key = DayKey(m, d);
  uint16_t lunarYear, lunarMonth, lunarDay;
  DecodeLunarDate(D, lunarYear, lunarMonth, lunarDay);
  each(Index.lunar, Index.lunar.Of(DayKey(lunarMonth, lunarDay)), true,
       [&](const TItems& items, int) { add(items, Color_Lunar, true); });
  if (ShowHolidayLunarTerm)
    each(Index.terms, Index.terms.Of(key), true, [&](const TItems& items, int) { add(items, Color_Lunar, false); });
  // Fixed days and weekday rules of the month, in line order.
  const std::vector<int>&fixed = Index.solar.Of(key), &rules = Index.solar.Of(IntToStr(m));
  std::vector<int> solar;
  std::merge(fixed.begin(), fixed.end(), rules.begin(), rules.end(), std::back_inserter(solar));
  each(Index.solar, solar, true, [&](const TItems& items, int line) {
    if (Index.solar.list->Names(line) != key) {
      TItems rule;
      for (const TItem& item : items) {
        const TItems parts = SplitItems(item.name + "=" + item.value, HolidayInterval);
        rule.insert(rule.end(), parts.begin(), parts.end());
      }
      if (!WeekdayRuleApplies(FindItem(rule, "Week"), FindItem(rule, "Day"), D)) return;
    }
    add(items, Color_Solar, true);
  });
  each(Index.dayBook, Index.dayBook.Of(key), false, [&](const TItems& items, int) { add(items, Color_DayBook, true); });
  each(Index.other, Index.other.Of(key), false, [&](const TItems& items, int) { add(items, Color_Other, true); });
  each(Index.task, Index.task.Of(key), false, [&](const TItems& items, int) { add(items, Color_Task, true); });
}

std::string TwkCalendar::GetHolidayText(bool Html, TDateTime D) const {
  std::string text;
  HolidayTexts(TEntryIndex(*this), D, Html ? &text : nullptr, Html ? nullptr : &text);
  return text;
}

void TwkCalendar::SetCellText(int ACol, int ARow, const std::string& Text) {
  QTableWidgetItem* cell = item(ARow, ACol);
  const QString text = ToQ(Text);
  if (cell->text() == text) return;
  cell->setText(text);
  documents_[ARow * kCols + ACol].doc.reset();
}

std::string TwkCalendar::Cells(int ACol, int ARow) const {
  const QTableWidgetItem* cell = item(ARow, ACol);
  return cell ? FromQ(cell->text()) : "";
}

std::string TwkCalendar::CellComment(int ACol, int ARow) const {
  const QTableWidgetItem* cell = item(ARow, ACol);
  return cell ? FromQ(cell->toolTip()) : "";
}

QTextDocument& TwkCalendar::CellDocument(int ACol, int ARow) const {
  TCellDocument& cell = documents_[ARow * kCols + ACol];
  // Only the lines that the row can show are laid out; the comment has the rest.
  const int lines = rowHeight(ARow) / FontPixelHeight(font()) + 1;
  if (!cell.doc || cell.lines != lines) {
    cell.doc = std::make_unique<QTextDocument>();
    cell.lines = lines;
    QTextDocument& doc = *cell.doc;
    doc.setDocumentMargin(2);
    doc.setDefaultFont(font());
    if (ARow == 0 || ACol == 0) {
      QTextOption option = doc.defaultTextOption();
      option.setAlignment(Qt::AlignHCenter);
      doc.setDefaultTextOption(option);
    }
    for (int i = 0; i < Images.size(); ++i)
      doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("idx:%1").arg(i)), Images[i]);
    QString html = item(ARow, ACol)->text();
    qsizetype cut = -1;
    for (int n = 0; n < lines; ++n)
      if ((cut = html.indexOf(QLatin1String("<BR>"), cut + 1)) < 0) break;
    if (cut >= 0) html.truncate(cut);
    doc.setHtml(html);
  }
  const int width = columnWidth(ACol);
  if (cell.doc->textWidth() != width) cell.doc->setTextWidth(width);
  return *cell.doc;
}

std::string TwkCalendar::AnchorAt(const QPoint& Pos) const {
  const QModelIndex index = indexAt(Pos);
  if (!index.isValid()) return "";
  const QRect r = visualRect(index);
  return FromQ(CellDocument(index.column(), index.row()).documentLayout()->anchorAt(Pos - r.topLeft()));
}

bool TwkCalendar::SelectCell(int ACol, int ARow) {
  if (CalReadOnly && !rebuilding_) return false;
  const int n = DayOfCell(ACol, ARow);
  if (ARow < 1 || ARow >= kRows || ACol < 1 || ACol >= kCols || n < 1 || n > DaysInCurrentMonth()) return false;
  const TDateTime old = calDate_;
  calDate_ = EncodeDate(CalYear(), CalMonth(), n);
  bool canSelect = true;
  if (OnSelectCell) OnSelectCell(ACol, ARow, canSelect);
  if (!canSelect) calDate_ = old;
  return canSelect;
}

bool TwkCalendar::SaveToHTML(const std::string& FileName) const {
  std::string html =
      "<html>\r\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=gbk\"></head>\r\n<body>\r\n"
      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n";
  for (int row = 0; row < kRows; ++row) {
    const char* tag = row == 0 ? "th" : "td";
    html += "<tr>";
    for (int col = 0; col < kCols; ++col) html += Format("<%s>%s</%s>", {tag, Cells(col, row), tag});
    html += "</tr>\r\n";
  }
  html += "</table>\r\n</body>\r\n</html>\r\n";
  try {
    WriteFileAtomic(FileName, html);
    return true;
  } catch (const EOSError&) {
    return false;
  }
}

void TwkCalendar::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  const QSize area = viewport()->size();
  setColumnWidth(0, kWeekColumnWidth);
  const int colWidth = std::max(1, (area.width() - kWeekColumnWidth) / 7);
  for (int col = 1; col < kCols; ++col) setColumnWidth(col, colWidth);
  setRowHeight(0, kHeadingHeight);
  const int rowHeight = std::max(1, (area.height() - kHeadingHeight) / 6);
  for (int row = 1; row < kRows; ++row) setRowHeight(row, rowHeight);
  UpdateComments();
}

void TwkCalendar::changeEvent(QEvent* event) {
  QTableWidget::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  for (TCellDocument& cell : documents_) cell.doc.reset();
  UpdateComments();
}

void TwkCalendar::paintEvent(QPaintEvent* event) {
  if (showBackground_ && !background_.isNull()) {
    const QSize area = viewport()->size();
    const int left = area.width() > kBackgroundAreaWidth ? (area.width() - kBackgroundAreaWidth) / 2 : 0;
    const int top = area.height() > kBackgroundAreaHeight ? (area.height() - kBackgroundAreaHeight) / 2 : 0;
    QPainter painter(viewport());
    painter.drawImage(left, top, background_);
  }
  QTableWidget::paintEvent(event);
}

void TwkCalendar::mousePressEvent(QMouseEvent* event) {
  pressedAnchor_.clear();
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) return;
  pressedAnchor_ = AnchorAt(event->position().toPoint());
  if (index != currentIndex() && SelectCell(index.column(), index.row()))
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void TwkCalendar::mouseReleaseEvent(QMouseEvent* event) {
  const std::string pressed = std::exchange(pressedAnchor_, std::string());
  if (event->button() != Qt::LeftButton || pressed.empty()) return;
  const QPoint pos = event->position().toPoint();
  if (AnchorAt(pos) != pressed) return;
  const QModelIndex index = indexAt(pos);
  bool autoHandle = true;
  if (OnAnchorClick) OnAnchorClick(index.column(), index.row(), pressed, autoHandle);
  if (autoHandle && OpensAsAddress(pressed)) win::ShellOpen(pressed);
}

void TwkCalendar::mouseDoubleClickEvent(QMouseEvent* event) {
  // A link's double click is its click alone.
  if (event->button() != Qt::LeftButton || !AnchorAt(event->position().toPoint()).empty()) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  const int n = DayOfCell(index.column(), index.row());
  if (index.isValid() && index.row() > 0 && index.column() > 0 && n >= 1 && n <= DaysInCurrentMonth() && OnDblClickCell)
    OnDblClickCell(index.column(), index.row());
}

void TwkCalendar::mouseMoveEvent(QMouseEvent* event) {
  const bool onLink = !AnchorAt(event->position().toPoint()).empty();
  viewport()->setCursor(onLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QModelIndex TwkCalendar::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  const QModelIndex target = QTableWidget::moveCursor(cursorAction, modifiers);
  if (target.isValid() && target != currentIndex() && !SelectCell(target.column(), target.row())) return currentIndex();
  return target;
}
