/*
 * Shows one month as a grid: a heading row, a column of week labels and six rows of day cells,
 * each with its day number, lunar day and entries. Everything follows calDate_: a setter changes
 * it and calls RebuildCells, which refills the texts, rereads the entries when their key has
 * changed and moves the current cell to the day. Entries stay as data per cell and become HTML
 * only for painting, hit tests and export. CellDocument lays a cell out on demand and keeps the
 * result, so a change of text, entries or font has to drop it. Clicks and cursor keys pass through
 * SelectCell, which may refuse them.
 */
#include "wkUnits/wk_Calendar.h"

#include <QAbstractTextDocumentLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextOption>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"
#include "platform/vcl/Skin.h"
#include "platform/win/Shell.h"
#include "platform/xml/SimpleXml.h"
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
// The grid's own colours come from the window skin: the background
// (clWindow), the plain text (clWindowText), the heading band (clBtnFace),
// the grid lines (cl3DLight) and the shown day's light highlight, behind
// text that keeps its colours (clMenuHighlight).

constexpr TColor kCommentMarkColor = 0x3050E0;

// The item names of the entry lines; a piece that begins with none of them
// continues the value before it.
constexpr std::array<std::string_view, 9> kItemNames{"Caption", "Icon", "StartYear", "Url",    "Enabled",
                                                     "Week",    "Day",  "Month",     "isLunar"};

// Views into the text the items were split from: the name, the value and
// the whole "name=value".
struct TItem {
  std::string_view name, value, whole;
};
using TItems = std::vector<TItem>;

bool SameAsciiText(std::string_view a, std::string_view b) {
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return fold(x) == fold(y); });
}

bool IsItemName(std::string_view name) {
  return std::any_of(kItemNames.begin(), kItemNames.end(),
                     [&](std::string_view known) { return SameAsciiText(name, known); });
}

// Splits "name=value" pieces and joins a piece without a known name to the value before it, so
// captions and addresses may hold the separator: "Caption=Tea,cake,Url=x" gives Caption "Tea,cake"
// and Url "x". The first piece becomes an item whatever its name is. An empty separator would
// match without moving on, so a comma replaces it.
void SplitItems(std::string_view text, std::string_view separator, TItems& items) {
  if (separator.empty()) separator = ",";
  items.clear();
  for (size_t pos = 0; pos <= text.size();) {
    size_t end = text.find(separator, pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(pos, end - pos);
    const size_t eq = std::min(piece.find('='), piece.size());
    if (items.empty() || IsItemName(piece.substr(0, eq))) {
      items.push_back({piece.substr(0, eq), piece.substr(std::min(eq + 1, piece.size())), piece});
    } else {  // the value goes on over the separator
      // Both views lie in the same text, so moving their end to the end of this piece takes in the
      // separator between them without a copy.
      TItem& last = items.back();
      const char* stop = piece.data() + piece.size();
      last.value = {last.value.data(), static_cast<size_t>(stop - last.value.data())};
      last.whole = {last.whole.data(), static_cast<size_t>(stop - last.whole.data())};
    }
    pos = end + separator.size();
  }
}

// The last item of that name.
std::optional<std::string_view> FindItem(const TItems& items, std::string_view name) {
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (SameAsciiText(it->name, name)) return it->value;
  return std::nullopt;
}

// An entry without an Enabled item counts as enabled; the value "0" alone switches it off.
bool IsEnabled(const TItems& items) { return FindItem(items, "Enabled").value_or("") != "0"; }

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// The key has no leading zeros: 8 March is "3.8", and a line written as "03.08" would not be
// found.
std::string DayKey(int month, int day) { return IntToStr(month) + "." + IntToStr(day); }

// Text in a FONT tag of the colour, wrapped in b and a for the flags 1 and 4;
// '' for a blank text. The plain text's colour, clWindowText, is left to the
// painting, which takes it from the window skin.
std::string FormatCellHtml(const std::string& text, TColor color, int flags) {
  if (Trim(text).empty()) return "";
  std::string inner = text;
  if (flags & 4) inner = "<a>" + inner + "</a>";
  if (flags & 1) inner = "<b>" + inner + "</b>";
  if (color == clWindowText) return "<FONT>" + inner + "</FONT>";
  return "<FONT color=\"" + ColorToHtmlStr(color) + "\">" + inner + "</FONT>";
}

// Only these three kinds of link are handed to the system; a click on another one has an effect
// only through OnAnchorClick.
bool OpensAsAddress(const std::string& anchor) {
  const std::string lower = LowerCase(anchor);
  return lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("mailto:");
}

// Paints a cell from its laid-out document, because the item's text is HTML and lacks the day's
// entries. The grid is its parent, so it is destroyed with the grid.
class TCalendarDelegate : public QStyledItemDelegate {
 public:
  explicit TCalendarDelegate(TwkCalendar* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    painter->save();
    painter->setClipRect(r);
    // Other cells get no fill, which lets the month picture that paintEvent draws first show
    // through.
    if (index.row() == 0) {
      painter->fillRect(r, SkinColorToQColor(clBtnFace));
    } else if (index == grid_->currentIndex() && index.column() > 0) {
      painter->fillRect(r, SkinColorToQColor(clMenuHighlight));
    }
    painter->translate(r.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, 0, r.width(), r.height());
    // Text without a colour of its own takes this one at each painting, so the kept documents stay
    // usable when the skin changes.
    context.palette.setColor(QPalette::Text, SkinColorToQColor(clWindowText));
    grid_->CellDocument(index.column(), index.row()).documentLayout()->draw(painter, context);
    if (grid_->HasComment(index.column(), index.row())) {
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
  // One list's line numbers under the text before the first "=", in ascending order, which the
  // merge in HolidayEntries relies on. The keys are views into the list's strings, so the list
  // must not change while the index is in use.
  struct TKeyed {
    const TStringList* list = nullptr;
    std::unordered_map<std::string_view, std::vector<int>> lines;

    void Build(const TStringList& source) {
      list = &source;
      for (int i = 0; i < source.Count(); ++i) {
        const std::string_view line = source[i];
        lines[line.substr(0, line.find('='))].push_back(i);
      }
    }
    const std::vector<int>& Of(std::string_view key) const {
      // Of returns a reference, so the empty result needs an object that outlives the call.
      static const std::vector<int> none;
      const auto it = lines.find(key);
      return it == lines.end() ? none : it->second;
    }
    // The text after the line's "=" ('' without one).
    std::string_view ValueOf(int line) const {
      const std::string_view text = (*list)[line];
      const size_t eq = text.find('=');
      return eq == std::string_view::npos ? std::string_view() : text.substr(eq + 1);
    }
  };

  explicit TEntryIndex(const TwkCalendar& grid) {
    lunar.Build(grid.Holiday_Lunar);
    terms.Build(grid.solarTerms_);
    solar.Build(grid.Holiday_Solar);
    dayBook.Build(grid.DayBook_List);
    task.Build(grid.Holiday_Task);
    // In the links' order, which is each day's order.
    for (const TCalendarLink& link : *grid.otherLinks_)
      if (const size_t day = DayIndex(link.Month, link.Day); day < other.size()) other[day].push_back(&link);
  }
  // 1.1 .. 12.31 as 0 .. 12 * 32 - 1, past that for no date.
  static size_t DayIndex(int month, int day) {
    // Each month takes 32 places: 8 March is 2 * 32 + 8 - 1 = 71. The value for no date is past
    // the array's size, so the callers' one bounds test covers it too.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 ? size_t(month - 1) * 32 + size_t(day) - 1 : SIZE_MAX;
  }

  TKeyed lunar, terms, solar, dayBook, task;
  std::array<std::vector<const TCalendarLink*>, 12 * 32> other;  // the links by DayIndex
};

TwkCalendar::TwkCalendar(QWidget* AOwner) : QTableWidget(kRows, kCols, AOwner), documents_(kCols * kRows) {
  resize(388, 177);
  setItemDelegate(new TCalendarDelegate(this));
  horizontalHeader()->hide();
  verticalHeader()->hide();
  // Without this the header's own minimum could override the small sizes that resizeEvent sets in
  // a narrow window.
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->setStretchLastSection(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setMouseTracking(true);
  TakeSkinColors();
  // With this object as the context, Qt drops the connection when the calendar is destroyed.
  connect(&vcl::Skin(), &vcl::TSkinData::Changed, this, [this] { TakeSkinColors(); });
  // Every cell needs its item: SetCellText and CellDocument use it without a test for null.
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

void TwkCalendar::TakeSkinColors() {
  setStyleSheet(QStringLiteral("QTableView { background-color: %1; gridline-color: %2; } "
                               "QToolTip { background-color: %3; color: black; }")
                    .arg(SkinColorToQColor(clWindow).name(), SkinColorToQColor(cl3DLight).name(),
                         ColorToQColor(clSkyBlue).name()));
}

bool TwkCalendar::IsLeapYear(int Year) const { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }

int TwkCalendar::DaysInMonthOf(int Year, int Month) const {
  static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12) return 0;
  return days[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
}

int TwkCalendar::DaysInCurrentMonth() const { return DaysInMonthOf(CalYear(), CalMonth()); }

// Index 1 is the year, 2 the month, 3 the day; any other index gives -1.
int TwkCalendar::GetCalPart(int Index) const {
  int parts[3];
  DecodeDate(calDate_, parts[0], parts[1], parts[2]);
  return Index >= 1 && Index <= 3 ? parts[Index - 1] : -1;
}

void TwkCalendar::SetCalDate(TDateTime Value) {
  calDate_ = Value;
  // The cells are rebuilt first, so an OnChange handler already finds the new month in them.
  RebuildCells();
  if (OnChange) OnChange();
}

// Changes the year, month or day alone, by the same Index as GetCalPart. A value that is out of
// range or already set is ignored without an event.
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
  // The handler gets the new year while calDate_ still holds the old one. It runs before the
  // rebuild, so list changes it makes are picked up there.
  if (Index == 1 && OnYearBeforeChange) OnYearBeforeChange(this, year);
  // The day is cut to the new month's length, or EncodeDate would get a date that does not exist:
  // 31 March moved to month 2 of 2023 becomes 28 February.
  calDate_ = EncodeDate(year, month, std::min(day, DaysInMonthOf(year, month)));
  useCurrentDate_ = false;
  RebuildCells();
  if (OnChange) OnChange();
}

// 0 starts the week on Sunday, 1 on Monday, up to 6 for Saturday.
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

// Does not rebuild the cells; the raised counter makes the next RebuildCells read the entries
// again. Until then the cells may point into the former vector, which shownLinks_ keeps alive, so
// the old one is replaced and not changed in place.
void TwkCalendar::SetOtherLinks(std::vector<TCalendarLink> Links) {
  otherLinks_ = std::make_shared<std::vector<TCalendarLink>>(std::move(Links));
  ++otherLinksChanges_;
}

// Hands back the link vector emptied but with its storage, so that a caller can fill it again
// without new allocations.
std::vector<TCalendarLink> TwkCalendar::TakeOtherLinks() {
  // Clearing the vector destroys the links, so cells that point into it must first let go of them
  // and of the documents made from them. The emptied key forces the next rebuild to read the
  // entries. When the cells show an older vector, they are not affected.
  if (shownLinks_ == otherLinks_) {  // the cells point at them
    for (TCellDocument& cell : documents_) {
      cell.day.links.clear();
      cell.doc.reset();
    }
    shownLinks_.reset();
    entriesKey_.clear();
  }
  std::vector<TCalendarLink> links = std::move(*otherLinks_);
  links.clear();
  SetOtherLinks({});
  return links;
}

void TwkCalendar::SetShowBackground(bool Value) {
  background_ = QImage();
  // 0 equals no month, so LoadBackground cannot take the picture for already loaded and reads the
  // file.
  backgroundMonth_ = 0;
  showBackground_ = Value;
  if (Value) LoadBackground();
  viewport()->update();
}

// Fills solarTerms_ with the year's 24 terms in the form of the holiday lines,
// "month.day=caption=name hh:mm", so that the same index and item splitting read them.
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
  // The month is noted even when the picture could not be loaded. The image is then null,
  // paintEvent draws nothing, and the file is not tried again at every rebuild.
  backgroundMonth_ = month;
  viewport()->update();
}

void TwkCalendar::RebuildCells() {
  // While this is set SelectCell ignores CalReadOnly, so a read-only calendar can still move its
  // current cell to the shown day. The old value comes back on every way out, exceptions included.
  const QScopedValueRollback<bool> rebuilding(rebuilding_, true);
  // The terms must be loaded before EntriesKey is taken, because their list's change count is part
  // of the key.
  if (CalYear() != solarTermsYear_) LoadSolarTerms(CalYear());
  int a = DayOfWeek(EncodeDate(CalYear(), CalMonth(), 1));
  // a is 1 when the 1st falls in the first day column, up to 6 for the sixth, and 0 for the
  // seventh. firstOffset_ is the day number of the top left day cell, from -5 to 1. With a Sunday
  // start and the 1st on a Wednesday, a is 4 and firstOffset_ is -2.
  a = (a - startOfWeek_ + 7) % 7;
  firstOffset_ = a == 0 ? -5 : 2 - a;
  TStringList weekNumbers;
  ReadIniSectionValues("CustomWeekNumbers", &weekNumbers);
  const std::vector<uint64_t> key = EntriesKey();
  // The cell texts are renewed every time, since today's mark and the custom week labels are not
  // in the key. The costly reading of the entry lists runs only when the key differs.
  const bool readEntries = key != entriesKey_;
  entriesKey_ = key;
  const std::optional<TEntryIndex> index =
      readEntries ? std::optional<TEntryIndex>(std::in_place, *this) : std::nullopt;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) {
      SetCellText(col, row, GetCellText(col, row, weekNumbers));
      if (!readEntries) continue;
      TDayEntries day;
      const int n = DayOfCell(col, row);
      if (ShowHolidy && row > 0 && col > 0 && n >= 1 && n <= DaysInCurrentMonth())
        HolidayEntries(*index, EncodeDate(CalYear(), CalMonth(), n), day);
      TCellDocument& cell = documents_[row * kCols + col];
      // A cell whose entries read the same keeps its layout. The entries are still replaced, since
      // the links in the old ones may point into a vector that is about to be released.
      if (!(cell.day == day)) cell.doc.reset();
      cell.day = std::move(day);
    }
  // This may free the former links, so it has to wait until no cell points at them; the comparison
  // above still reads them.
  if (readEntries) shownLinks_ = otherLinks_;
  viewport()->update();
  MoveFocusToDay();
  if (showBackground_) LoadBackground();
}

// Gathers what the entries of the cells depend on: the lists' change counts, the colours, the
// shown month and the options. A new input to HolidayEntries must be added here too, or the cells
// would keep stale entries after it changes.
std::vector<uint64_t> TwkCalendar::EntriesKey() const {
  std::vector<uint64_t> key;
  for (const TStringList* list :
       {&Holiday_Lunar, &solarTerms_, &Holiday_Solar, &DayBook_List, &Holiday_Task})
    key.push_back(list->ChangeCount());
  key.push_back(otherLinksChanges_);
  for (TColor color : {Color_Lunar, Color_Solar, Color_DayBook, Color_Other, Color_Task})
    key.push_back(static_cast<uint32_t>(color));
  key.insert(key.end(), {uint64_t(CalYear()), uint64_t(CalMonth()), uint64_t(firstOffset_ + 8), ShowHolidy,
                         ShowHolidayLunarTerm, uint64_t(Images.size()), std::hash<std::string>{}(HolidayInterval)});
  return key;
}

// Turns the day into its cell: with firstOffset_ -2, day 1 has offset 3 and lies in column 4 of
// row 1, day 12 has offset 14 and lies in column 1 of row 3. SelectCell runs OnSelectCell, so that
// handler is called on rebuilds as well as on clicks.
void TwkCalendar::MoveFocusToDay() {
  const int offset = CalDay() - firstOffset_;
  const int col = offset % 7 + 1, row = offset / 7 + 1;
  if (SelectCell(col, row)) selectionModel()->setCurrentIndex(model()->index(row, col), QItemSelectionModel::NoUpdate);
}

std::string TwkCalendar::GetCellText(int ACol, int ARow, const TStringList& WeekNumbers) const {
  if (ARow == 0) {
    if (ACol == 0) return FormatCellHtml("周次", clWindowText, 0);
    // With a Monday start, column 1 gives (1 + 1 + 6) % 7 = 1 and column 7 gives 14 % 7 = 0,
    // Sunday.
    const int weekday = (startOfWeek_ + ACol + 6) % 7;  // 0 Sunday
    const TColor color = weekday == 0 ? Color_Sunday : weekday == 6 ? Color_Saturday : clWindowText;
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
      // A line in the CustomWeekNumbers section named after the week number replaces it with its
      // own label.
      const int custom = WeekNumbers.IndexOfName(week);
      if (custom >= 0) week = WeekNumbers.ValueFromIndex(custom);
      return FormatCellHtml("[" + week + "]", clWindowText, 0);
    } catch (const Exception&) {
      return "";
    }
  }
  if (n < 1 || n > DaysInCurrentMonth()) return "";
  const TDateTime date = EncodeDate(CalYear(), CalMonth(), n);
  const int weekday = DayOfWeek(date);
  TColor color = weekday == 1 ? Color_Sunday : weekday == 7 ? Color_Saturday : clWindowText;
  int flags = 0;
  std::string lunar = LunarDayName(false, date);
  // The first day of a lunar month shows the month's name instead, and its day number is set in
  // bold.
  if (lunar == "初一") {
    lunar = LunarMonthName(date);
    flags = 1;
  }
  // Now is cut to midnight to match a date without a time. Today comes last because its colour and
  // flags override those of the weekend and of the lunar month's first day.
  if (date == static_cast<TDateTime>(Trunc(Now()))) {
    color = Color_Today;
    flags = 5;
  }
  return FormatCellHtml(IntToStr(n), color, flags) + FormatCellHtml(" " + lunar, clGray, 0);
}

// Walks the day's entries in display order, at most Count of them, as if the links were inserted
// into entries at linksAt. With three entries, linksAt 2 and two links, positions 0 and 1 are
// entries, 2 and 3 are links, and position 4 is entries[4 - 2], the third entry.
template <typename F>
void TwkCalendar::TDayEntries::ForEach(size_t Count, F Take) const {
  const size_t end = std::min(Count, Size());
  for (size_t i = 0; i < end; ++i)
    if (i < linksAt) {
      const TCellEntry& e = entries[i];
      Take(TEntryText{e.caption, e.url, e.icon, e.color, e.link});
    } else if (i < linksAt + links.size()) {
      const TCalendarLink& link = *links[i - linksAt];
      Take(TEntryText{link.Caption, link.Url, -1, linkColor, !link.Url.empty()});
    } else {
      const TCellEntry& e = entries[i - links.size()];
      Take(TEntryText{e.caption, e.url, e.icon, e.color, e.link});
    }
}

// Links are compared by caption and address, so a new link vector with the same content leaves the
// cell's document in place. The same address in memory saves the text comparison. The link colour
// counts only when there are links.
bool TwkCalendar::TDayEntries::operator==(const TDayEntries& Other) const {
  if (entries != Other.entries || linksAt != Other.linksAt || links.size() != Other.links.size() ||
      (!links.empty() && linkColor != Other.linkColor))
    return false;
  for (size_t i = 0; i < links.size(); ++i) {
    const TCalendarLink &a = *links[i], &b = *Other.links[i];
    if (&a != &b && (a.Caption != b.Caption || a.Url != b.Url)) return false;
  }
  return true;
}

// Collects a day's entries in the order they are shown: lunar holidays, solar terms, fixed days
// and weekday rules, day book, links, tasks. It reads the lists through Index, which must have
// been built from their present state.
void TwkCalendar::HolidayEntries(const TEntryIndex& Index, TDateTime D, TDayEntries& Day) const {
  std::vector<TCellEntry>& Entries = Day.entries;
  const int year = CalYear();
  const auto add = [&](const TItems& items, TColor color, bool link) {
    TCellEntry entry{std::string(FindItem(items, "Caption").value_or("")),
                     std::string(FindItem(items, "Url").value_or("")), -1, color, link};
    int startYear;
    // An entry that starts after the shown year is left out, and one that starts in it gets no
    // suffix. StartYear 1990 shown in 2024 adds a count of 34 years to the caption. A StartYear
    // that is not a number is ignored.
    if (const auto start = FindItem(items, "StartYear"); start && TryStrToInt(std::string(*start), startYear)) {
      if (startYear > year) return;
      if (startYear < year) entry.caption += "[" + IntToStr(int64_t(year) - startYear) + "周年]";
    }
    int icon;
    // An icon number outside Images leaves -1, which AppendEntryHtml takes as no picture.
    if (const auto iconText = FindItem(items, "Icon");
        iconText && TryStrToInt(std::string(*iconText), icon) && icon >= 0 && icon < Images.size())
      entry.icon = icon;
    entry.link = link && !entry.url.empty();
    Entries.push_back(std::move(entry));
  };
  // The lines of a list under the key, with their items (blank values skipped).
  TItems lineItems;
  // lineItems is reused for every line and holds views into the list, so take has to copy what it
  // keeps, as add does. Without testEnabled, used for the day book and the tasks, an Enabled item
  // has no effect.
  const auto each = [&](const TEntryIndex::TKeyed& keyed, const std::vector<int>& lines, bool testEnabled,
                        const auto& take) {
    for (int i : lines) {
      const std::string_view value = keyed.ValueOf(i);
      if (IsBlank(value)) continue;
      SplitItems(value, ",", lineItems);
      if (!testEnabled || IsEnabled(lineItems)) take(lineItems, i);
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
  // Both sets of line numbers ascend, so the merge gives the order of the list: a line "3" above a
  // line "3.8" comes first on 8 March.
  std::merge(fixed.begin(), fixed.end(), rules.begin(), rules.end(), std::back_inserter(solar));
  each(Index.solar, solar, true, [&](const TItems& entry, int line) {
    // A line under the month alone is a weekday rule, whose conditions may share one item: with
    // ";" as HolidayInterval, "Week=2;Day=1" is split into Week 2 and Day 1. The split uses the
    // whole item so that its name is kept. The entry is added from the unsplit items, so a caption
    // may contain the interval text.
    if (Index.solar.list->Names(line) != key) {
      TItems rule;
      TItems parts;
      for (const TItem& item : entry) {
        SplitItems(item.whole, HolidayInterval, parts);
        rule.insert(rule.end(), parts.begin(), parts.end());
      }
      // A missing Week or Day is passed as a null pointer, which keeps it apart from one that is
      // present but empty.
      const auto week = FindItem(rule, "Week"), day = FindItem(rule, "Day");
      const std::string weekText(week.value_or("")), dayText(day.value_or(""));
      if (!WeekdayRuleApplies(week ? &weekText : nullptr, day ? &dayText : nullptr, D)) return;
    }
    add(entry, Color_Solar, true);
  });
  each(Index.dayBook, Index.dayBook.Of(key), false, [&](const TItems& items, int) { add(items, Color_DayBook, true); });
  // The position is taken after the day book and before the tasks, which is what places the links
  // between them.
  Day.linksAt = Entries.size();
  Day.linkColor = Color_Other;
  if (const size_t day = TEntryIndex::DayIndex(m, d); day < Index.other.size()) Day.links = Index.other[day];
  each(Index.task, Index.task.Of(key), false, [&](const TItems& items, int) { add(items, Color_Task, true); });
}

// Starts with a line break, so each entry goes on a line below what is already there. Address and
// caption are escaped, so a "<" in a caption appears as text. The "idx:" address is answered by
// the images that CellDocument registers.
void TwkCalendar::AppendEntryHtml(std::string& Html, const TEntryText& Entry) {
  Html.append("<BR>");
  if (Entry.icon >= 0) Html.append("<IMG src=\"idx:").append(IntToStr(Entry.icon)).append("\">");
  if (Entry.link) {
    Html.append("<A href=\"");
    xml::AppendEscaped(Html, Entry.url, false);
    Html.append("\">");
  }
  Html.append("<FONT color=\"").append(ColorToHtmlStr(Entry.color)).append("\">");
  xml::AppendEscaped(Html, Entry.caption, false);
  Html.append("</FONT>");
  if (Entry.link) Html.append("</A>");
}

// Builds an index over all lists for this one call and does not look at ShowHolidy, so it gives
// the entries even when the cells hide them.
std::string TwkCalendar::GetHolidayText(bool Html, TDateTime D) const {
  TDayEntries day;
  HolidayEntries(TEntryIndex(*this), D, day);
  std::string text;
  day.ForEach(day.Size(), [&](const TEntryText& entry) {
    if (Html)
      AppendEntryHtml(text, entry);
    else
      text.append(entry.caption).append("\r\n");
  });
  return text;
}

void TwkCalendar::SetCellText(int ACol, int ARow, const std::string& Text) {
  QTableWidgetItem* cell = item(ARow, ACol);
  const QString text = ToQ(Text);
  // An unchanged text keeps the document, which spares the layout of most cells when little has
  // changed.
  if (cell->text() == text) return;
  cell->setText(text);
  documents_[ARow * kCols + ACol].doc.reset();
}

std::string TwkCalendar::Cells(int ACol, int ARow) const {
  const QTableWidgetItem* cell = item(ARow, ACol);
  if (!cell) return "";
  std::string html = FromQ(cell->text());
  const TDayEntries& day = documents_[ARow * kCols + ACol].day;
  day.ForEach(day.Size(), [&](const TEntryText& entry) { AppendEntryHtml(html, entry); });
  return html;
}

// True when the day's line and its entries need more height than the row has. With a font of 12
// pixels and a row of 40, two entries need 36 and fit, three need 48 and give the cell a comment.
bool TwkCalendar::HasComment(int ACol, int ARow) const {
  if (ACol < 0 || ACol >= kCols || ARow < 0 || ARow >= kRows) return false;
  const size_t entries = documents_[ARow * kCols + ACol].day.Size();
  return entries > 0 && rowHeight(ARow) < static_cast<int>(entries + 1) * FontPixelHeight(font());
}

std::string TwkCalendar::CellComment(int ACol, int ARow) const {
  if (!HasComment(ACol, ARow)) return "";
  std::string comment;
  const TDayEntries& day = documents_[ARow * kCols + ACol].day;
  day.ForEach(day.Size(), [&](const TEntryText& entry) { comment.append(entry.caption).append("\r\n"); });
  return comment;
}

// Returns the cell's document, made new when it was dropped or when the row now shows another
// number of lines. A row of 40 pixels with a 12 pixel font gives 3 + 1 = 4 lines: the day's own
// and up to three entries.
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
    std::string html = FromQ(item(ARow, ACol)->text());
    cell.day.ForEach(static_cast<size_t>(std::max(lines - 1, 0)),
                     [&](const TEntryText& entry) { AppendEntryHtml(html, entry); });
    doc.setHtml(ToQ(html));
  }
  const int width = columnWidth(ACol);
  // The width is set apart from the content, so a changed column width only wraps the text again
  // without parsing the HTML.
  if (cell.doc->textWidth() != width) cell.doc->setTextWidth(width);
  return *cell.doc;
}

// Subtracting the cell's corner matches the shift made in painting, so the position hits the link
// that is drawn there.
std::string TwkCalendar::AnchorAt(const QPoint& Pos) const {
  const QModelIndex index = indexAt(Pos);
  if (!index.isValid()) return "";
  const QRect r = visualRect(index);
  return FromQ(CellDocument(index.column(), index.row()).documentLayout()->anchorAt(Pos - r.topLeft()));
}

bool TwkCalendar::SelectCell(int ACol, int ARow) {
  // Read-only stops the user's moves but not those of a rebuild.
  if (CalReadOnly && !rebuilding_) return false;
  const int n = DayOfCell(ACol, ARow);
  if (ARow < 1 || ARow >= kRows || ACol < 1 || ACol >= kCols || n < 1 || n > DaysInCurrentMonth()) return false;
  const TDateTime old = calDate_;
  // The date is changed before the handler is asked, so that it sees the new day, and is put back
  // when it refuses. Only days of the shown month get this far, so no rebuild is needed; the
  // caller moves the current cell.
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
    // A system error while writing gives false; other exceptions go on to the caller.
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
  // A viewport 388 wide gives (388 - 30) / 7 = 51 per day column, and the stretched last one takes
  // the pixel left over. The rows share the height in the same way.
  const int colWidth = std::max(1, (area.width() - kWeekColumnWidth) / 7);
  for (int col = 1; col < kCols; ++col) setColumnWidth(col, colWidth);
  setRowHeight(0, kHeadingHeight);
  const int rowHeight = std::max(1, (area.height() - kHeadingHeight) / 6);
  for (int row = 1; row < kRows; ++row) setRowHeight(row, rowHeight);
}

void TwkCalendar::changeEvent(QEvent* event) {
  QTableWidget::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  // The documents were laid out with the old font as their default, so they are all made again.
  for (TCellDocument& cell : documents_) cell.doc.reset();
  viewport()->update();
}

bool TwkCalendar::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTableWidget::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  const std::string comment = index.isValid() ? CellComment(index.column(), index.row()) : "";
  if (comment.empty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), vcl::PlainHint(ToQ(comment)), viewport(), visualRect(index));
  // The event counts as handled even without a comment, so the base class shows no tooltip of its
  // own.
  return true;
}

void TwkCalendar::paintEvent(QPaintEvent* event) {
  if (showBackground_ && !background_.isNull()) {
    const QSize area = viewport()->size();
    const int left = area.width() > kBackgroundAreaWidth ? (area.width() - kBackgroundAreaWidth) / 2 : 0;
    const int top = area.height() > kBackgroundAreaHeight ? (area.height() - kBackgroundAreaHeight) / 2 : 0;
    // This painter ends with the block, before the base class opens its own on the same viewport.
    // The picture has to come first to lie behind the cells.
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
  // The link is only noted here; it is followed on release, and only when the pointer is still on
  // the same link.
  pressedAnchor_ = AnchorAt(event->position().toPoint());
  if (index != currentIndex() && SelectCell(index.column(), index.row()))
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void TwkCalendar::mouseReleaseEvent(QMouseEvent* event) {
  // The exchange clears the note on every path, so a release that does not count cannot affect a
  // later click.
  const std::string pressed = std::exchange(pressedAnchor_, std::string());
  if (event->button() != Qt::LeftButton || pressed.empty()) return;
  const QPoint pos = event->position().toPoint();
  if (AnchorAt(pos) != pressed) return;
  const QModelIndex index = indexAt(pos);
  bool autoHandle = true;
  if (OnAnchorClick) OnAnchorClick(index.column(), index.row(), pressed, autoHandle);
  // A handler that has dealt with the link sets autoHandle to false, and the address is then not
  // opened.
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
  // The constructor turned mouse tracking on, so this also runs with no button down and the cursor
  // changes on mere hovering.
  const bool onLink = !AnchorAt(event->position().toPoint()).empty();
  viewport()->setCursor(onLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QModelIndex TwkCalendar::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  const QModelIndex target = QTableWidget::moveCursor(cursorAction, modifiers);
  // Cursor keys follow the rules of a click: the heading, the week labels and cells outside the
  // month are refused, and the current cell then stays where it is.
  if (target.isValid() && target != currentIndex() && !SelectCell(target.column(), target.row())) return currentIndex();
  return target;
}
