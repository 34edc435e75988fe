#pragma once
// The month grid: a heading row of weekday names, a column of week numbers
// and six rows of day cells. A day cell is rich text: the day number, the
// lunar day (the lunar month's name on its first day) and the day's
// holidays, solar terms, reminders and tasks, each in its colour and most as
// links. The month's picture (g_ResPath + "Calendar/<month>.png") can lie
// behind the cells.
//
// Entry lists hold "Key=Items" lines: Key "M.D" of the solar date (of the
// lunar month and day in Holiday_Lunar), or "M" for a weekday rule in
// Holiday_Solar; Items are Name=Value entries joined by ',' and found by
// name without regard to case (Caption, Icon, StartYear, Url, Enabled, Week,
// Day). A ',' that does not begin another such item belongs to the value
// before it, so a caption or address may hold commas; of two items of one
// name the last counts. The reminders' links come as made (SetOtherLinks),
// not as lines to read.
#include <QList>
#include <QPixmap>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "wkUnits/wkGraphics.h"

class QTextDocument;

// A link entry of a day: Caption shown, Url its address ('' for no link).
struct TCalendarLink {
  int Month = 0, Day = 0;
  std::string Caption, Url;
};

class TwkCalendar : public QTableWidget {
 public:
  explicit TwkCalendar(QWidget* AOwner = nullptr);
  ~TwkCalendar() override;

  virtual int DaysInMonthOf(int Year, int Month) const;
  virtual int DaysInCurrentMonth() const;
  virtual bool IsLeapYear(int Year) const;
  // Fills all 56 cells from the shown date and the entry lists, moves the
  // focused cell to the shown day and loads the month's picture.
  virtual void RebuildCells();

  // The shown date. Setting it rebuilds and fires OnChange; a new year
  // brings that year's solar terms. CalUseCurrentDate stays as it is.
  TDateTime CalDate() const { return calDate_; }
  void SetCalDate(TDateTime Value);
  // Year (1), month (2) or day (3) of CalDate; -1 for another index.
  int GetCalPart(int Index) const;
  // Ignores a value below 1, the current one, a month above 12 or a day past
  // the month; a new year fires OnYearBeforeChange first. The day is clamped
  // to the new month, CalUseCurrentDate turns off, then rebuild and OnChange.
  void SetCalPart(int Index, int Value);
  int CalYear() const { return GetCalPart(1); }
  int CalMonth() const { return GetCalPart(2); }
  int CalDay() const { return GetCalPart(3); }
  void SetCalYear(int Value) { SetCalPart(1, Value); }
  void SetCalMonth(int Value) { SetCalPart(2, Value); }
  void SetCalDay(int Value) { SetCalPart(3, Value); }

  // Weekday of the first day column: 0 Sunday, 1 Monday .. 6 Saturday.
  int CalStartOfWeek() const { return startOfWeek_; }
  void SetCalStartOfWeek(int Value);
  // True: the grid shows today (turning it on shows today without OnChange).
  bool CalUseCurrentDate() const { return useCurrentDate_; }
  void SetCalUseCurrentDate(bool Value);
  bool ShowBackground() const { return showBackground_; }
  void SetShowBackground(bool Value);

  // The user cannot select cells; the host still moves the shown day.
  bool CalReadOnly = false;
  bool ShowHolidy = true;            // the entries below the day numbers
  bool ShowHolidayLunarTerm = true;  // solar terms among them
  TColor Color_Today = clFuchsia;
  TColor Color_Saturday = clGreen;
  TColor Color_Sunday = clRed;
  TColor Color_Lunar = clGreen;  // lunar holidays and solar terms
  TColor Color_Solar = clBlue;   // solar holidays and weekday rules
  TColor Color_Other = 0xCC6600;
  static constexpr TColor Color_Task = 0xFC6FFF;
  static constexpr TColor Color_DayBook = clTeal;
  // Separator of the Week and Day items of a weekday rule.
  std::string HolidayInterval = ",";
  // The entry lists; they take effect at the next rebuild.
  TStringList Holiday_Solar, Holiday_Lunar, Holiday_Task, DayBook_List;
  // The reminders' links (Color_Other), on their days after the day book's
  // entries, in this order; they take effect at the next rebuild.
  const std::vector<TCalendarLink>& OtherLinks() const { return *otherLinks_; }
  void SetOtherLinks(std::vector<TCalendarLink> Links);
  // An empty list with the room of the links handed over before, for the
  // next ones; the cells show no link until the next rebuild.
  std::vector<TCalendarLink> TakeOtherLinks();
  // The pictures that Icon items name by index; an index without one shows
  // no picture. The grid has none of its own.
  QList<QPixmap> Images;

  // "M.D=caption=Name hh:mm" of the 24 solar terms (立春 first) of CalDate's
  // year.
  const TStringList& SolarTerms() const { return solarTerms_; }

  std::function<void(TwkCalendar* Sender, int aYear)> OnYearBeforeChange;
  std::function<void()> OnChange;
  // After a day cell became the shown day (CalDate is already that day);
  // CanSelect false keeps the old one.
  std::function<void(int ACol, int ARow, bool& CanSelect)> OnSelectCell;
  std::function<void(int ACol, int ARow)> OnDblClickCell;
  // A link of a cell was clicked; with AutoHandle left true the grid opens
  // an http, https or mailto address with the desktop's opener.
  std::function<void(int ACol, int ARow, const std::string& Anchor, bool& AutoHandle)> OnAnchorClick;

  // The cell's rich text and its comment: the captions of its entries when
  // they do not all fit its row, else ''.
  std::string Cells(int ACol, int ARow) const;
  std::string CellComment(int ACol, int ARow) const;
  bool HasComment(int ACol, int ARow) const;
  // The day number of a cell of the day rows (below 1 and past the month's
  // length outside it).
  int DayOfCell(int ACol, int ARow) const { return ACol + firstOffset_ + 7 * ARow - 8; }
  // The link under a point of the viewport ('' for none).
  std::string AnchorAt(const QPoint& Pos) const;
  // The day cell's rule of selection: refused while read-only (unless the
  // grid moves it itself), for the heading row, the week column and cells
  // outside the month; else CalDate becomes that day and OnSelectCell may
  // still refuse, which puts the old date back.
  virtual bool SelectCell(int ACol, int ARow);
  // The day's entries: Html the cell's lines ("<BR>" before each), else
  // their captions, each followed by CR LF.
  std::string GetHolidayText(bool Html, TDateTime D) const;
  // An HTML table of the cells' texts (GBK); false when it cannot be written.
  bool SaveToHTML(const std::string& FileName) const;

  // The rendered document of a cell, laid out at the cell's width.
  QTextDocument& CellDocument(int ACol, int ARow) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

 private:
  struct TEntryIndex;
  // One entry of a day cell: a line of its own below the day.
  struct TCellEntry {
    std::string caption, url;
    int icon = -1;
    TColor color = 0;
    bool link = false;
    bool operator==(const TCellEntry&) const = default;
  };
  // An entry's texts wherever they are held.
  struct TEntryText {
    const std::string &caption, &url;
    int icon;
    TColor color;
    bool link;
  };
  // A day's entries in order. The reminders' links are not copied: they
  // come at linksAt among the others, pointing into the links shown.
  struct TDayEntries {
    std::vector<TCellEntry> entries;
    size_t linksAt = 0;
    std::vector<const TCalendarLink*> links;
    TColor linkColor = 0;
    size_t Size() const { return entries.size() + links.size(); }
    // Take(TEntryText) for each of the first Count entries.
    template <typename F>
    void ForEach(size_t Count, F Take) const;
    bool operator==(const TDayEntries& Other) const;
  };
  std::string GetCellText(int ACol, int ARow, const TStringList& WeekNumbers) const;
  // Appends the day's entries.
  void HolidayEntries(const TEntryIndex& Index, TDateTime D, TDayEntries& Day) const;
  static void AppendEntryHtml(std::string& Html, const TEntryText& Entry);
  void SetCellText(int ACol, int ARow, const std::string& Text);
  void LoadSolarTerms(int Year);
  void LoadBackground();
  void MoveFocusToDay();
  // The window skin's background and grid-line colours, by a style sheet.
  void TakeSkinColors();

  TDateTime calDate_ = 0;
  int firstOffset_ = 0;
  int startOfWeek_ = 0;
  bool useCurrentDate_ = true;
  bool showBackground_ = true;
  bool rebuilding_ = false;
  TStringList solarTerms_;
  std::shared_ptr<std::vector<TCalendarLink>> otherLinks_ = std::make_shared<std::vector<TCalendarLink>>();
  // The links that the cells' entries point at, kept while they do.
  std::shared_ptr<std::vector<TCalendarLink>> shownLinks_;
  uint64_t otherLinksChanges_ = 0;
  int solarTermsYear_ = 0;
  QImage background_;
  int backgroundMonth_ = 0;
  std::string pressedAnchor_;
  // A cell's entries, and its document, laid out when first painted.
  struct TCellDocument {
    TDayEntries day;
    std::unique_ptr<QTextDocument> doc;
    int lines = 0;  // of the cell's text in it
  };
  mutable std::vector<TCellDocument> documents_;
  // What the day cells' entries were read from (lists' change counts, the
  // month, the options): they are read again only when it changes.
  std::vector<uint64_t> entriesKey_;
  std::vector<uint64_t> EntriesKey() const;
};
