#pragma once
// What the main window's reminder, task and holiday pages show and do, as
// plain functions over the event store and the holiday lists: the rows'
// texts, sorting by a column, the event export file and the legacy import,
// the holiday check marks and the reserved reminder of the scheduled
// shutdown. The pages only fill their rows from these and call them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "events/uXml.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/RowListView.h"
#include "wkUnits/wkGraphics.h"

// --- Rows of the reminder and task lists ---

struct TEventRow {
  std::string ID;                  // the record's id, the row's data
  std::vector<std::string> Texts;  // one per column, the caption first
  int Image = -1;                  // picture of the list's images, -1 none
  std::optional<TColor> Colour;    // the text colour; none: the list's own
};

struct TSortMarks;

// The rows as a list shows them, with each column's sort keys, made at the
// first sort by the column and kept until other rows are set: a sort orders
// the shown rows by their keys' ranks and moves neither the rows nor their
// texts.
class TEventListRows : public vcl::TListRows {
 public:
  // The rows in the order set, shown in that order until a sort.
  void SetRows(std::vector<TEventRow> Rows);
  // The row shown at Row.
  const TEventRow& Row(int Row) const { return rows_[order_[size_t(Row)]]; }
  // Sorts stably by the first marked column from the left (a missing text
  // counts as empty), descending for the descending mark; no mark, no change.
  void Sort(const std::vector<int>& Marks, TSortMarks Kind);

  int RowCount() const override { return static_cast<int>(order_.size()); }
  std::string CellText(int Row, int Column) const override;
  int RowImage(int Row) const override { return this->Row(Row).Image; }
  std::optional<QColor> RowColour(int Row) const override;

 private:
  // Each row's place among the column's distinct keys, by rows_ index.
  struct TColumnRanks {
    std::vector<uint32_t> Ranks;
    uint32_t Count = 0;  // of distinct keys
  };
  // The column's ranks, made when there are none.
  const TColumnRanks& ColumnRanks(size_t Column);
  std::vector<TEventRow> rows_;
  std::vector<uint32_t> order_;        // the rows_ index of each shown row
  std::vector<TColumnRanks> columns_;
};

// "yyyy-mm-dd" for a time without time of day, else "yyyy-mm-dd hh:nn:ss".
std::string EventTimeText(TDateTime Time);
// Caption, remind time, lunar mark, start time; the image is RemindState.
TEventRow RemindRow(const TRemindRec& Remind);
// Every reminder of the store in store order but the scheduled shutdown.
std::vector<TEventRow> RemindRows(const TEventDB& DB);
// The number of reminders RemindRows lists.
int ListedRemindCount(const TEventDB& DB);
// Caption, priority, status and the three dates (the create date in both
// later columns when it lies after either of them); image 0 for a finished
// task; green, blue or red text for in progress, finished and suspended.
TEventRow TaskRow(const TTodoRec& Todo);
std::vector<TEventRow> TaskRows(const TEventDB& DB);

// --- Sorting by a column ---

// The header pictures that mark a sorted column.
struct TSortMarks {
  int Ascending, Descending;
};
inline constexpr TSortMarks RemindSortMarks{7, 6};
inline constexpr TSortMarks TaskSortMarks{2, 3};

// Marks holds each column's header picture (-1 none). A click on Column
// clears every other column's mark and gives Column the ascending mark, or
// the descending one when it shows the ascending mark already.
void ClickSortColumn(std::vector<int>& Marks, int Column, TSortMarks Kind);
// Appends the text with single-byte ASCII letters folded to lower case (the
// bytes of double-byte characters are left alone): rows sort by the byte
// order of their keys.
void AppendRowSortKey(std::string& Keys, const std::string& Text);

// --- The event export file ---

enum class TEventKind { Remind, Task };

// The fixed texts of a kind's export and import.
struct TEventFileTexts {
  const char* Header;        // line 1 of the file
  const char* FilePrefix;    // of the proposed file name
  const char* SaveTitle;     // the save dialog's title
  const char* NoSelection;   // export with no row selected
  const char* OpenTitle;     // the open dialog's title
  const char* NotValid;      // import of a file without the header
  const char* AllImported;   // %d: imported
  const char* SomeImported;  // %d: imported, %d: failed
  const char* NoneImported;
};
const TEventFileTexts& EventFileTexts(TEventKind Kind);
// The file type filter of both dialogs.
inline constexpr const char* EventFileFilter = "文本文件|*.TXT";
// "Remind_YYYYMMDD.TXT" or "Task_YYYYMMDD.TXT".
std::string EventExportFileName(TEventKind Kind, TDateTime Today);

// The header, then the text form of each record of IDs (ids the store does
// not hold are left out); written atomically. False when the file could not
// be written (an existing one is then left as it was).
bool ExportEvents(const TEventDB& DB, TEventKind Kind, const std::vector<std::string>& IDs,
                  const std::string& FileName);

struct TImportResult {
  bool Valid = false;  // the file was read and began with the header
  int Imported = 0, Failed = 0;
};
// Every line after the header that is not blank becomes a new record with a
// new id; a line that does not parse or is not stored counts as failed and
// the import goes on.
TImportResult ImportEvents(TEventDB& DB, TEventKind Kind, const std::string& FileName);
// Every line of a legacy schedule file that is not blank, through
// ScheduleToRemind into g_EventDB; Valid when the file was read and has a line.
TImportResult ImportLegacySchedule(const std::string& FileName);
// The message that reports an import; the page shows none for a legacy file
// that is not Valid.
std::string ImportMessage(TEventKind Kind, const TImportResult& Result);

// --- The holiday page ---

// A row of the holiday list, from one definition line.
struct THolidayRow {
  int Line = -1;  // the line's index in the holiday lists
  std::string Caption;
  bool Checked = true;  // unless Enabled=0
  int Image = -1;       // Icon, -1 when absent or not a number
  std::string DateText, StartYear, Lunar;
};

// The row of Line (Line index left -1): "M.D" keys as MonthDayText (Chinese
// numerals for lunar ones), month keys as the month name with the week
// ordinal and weekday, or the ordinal and the week word.
THolidayRow HolidayRowOfLine(const std::string& Line);
// Filter 0 all, 1 solar only, 2 lunar only; blank lines never pass.
bool HolidayPassesFilter(const std::string& Line, int Filter);
// The rows of the lines that pass the filter, in file order.
std::vector<THolidayRow> HolidayRows(const TStringList& Lines, int Filter);

// A row's check mark with its line.
struct THolidayMark {
  int Line;
  bool Checked;
};
// "Select All" (Invert false) and "Invert Select": with more than one row
// selected the selected rows, else every row, get the mark or the opposite
// of their mark. Selected holds one flag per row.
void MarkHolidayRows(std::vector<THolidayMark>& Rows, const std::vector<bool>& Selected, bool Invert);
// Removes the lines from both holiday lists, the last first, so the other
// indexes stay right; indexes outside the lists are skipped.
void DeleteHolidayLines(TStringList& Lines, TStringList& Enabled, std::vector<int> LineIndexes);
// Writes the marks into the definition lines (a cleared mark sets
// Enabled=0, a set one removes the Enabled item) and the enabled flags,
// saves Lines to FileName atomically and reloads the calendar's holiday
// lists from it. Marks of lines outside the lists are skipped. False when the
// file could not be written (the lists keep the marks).
bool SaveHolidayFlags(TStringList& Lines, TStringList& Enabled, const std::vector<THolidayMark>& Marks,
                      const std::string& FileName);

// --- The scheduled shutdown ---

// The reminder 32766 holding the shutdown action.
bool IsShutdownSchedule(const TRemindRec& Remind);
// The menu item's caption for the schedule: its next time before "自动关机"
// while that lies ahead of Now and the schedule is not cancelled (finished),
// else "自动关机" alone.
std::string ShutdownMenuCaption(const TRemindRec& Schedule, TDateTime Now);
// Makes sure the store holds the schedule: a reminder of another action
// under its id is moved to a new id first, a missing schedule is created
// finished. Returns the menu item's caption.
std::string EnsureAutoShutdownEvent(TEventDB& DB);
