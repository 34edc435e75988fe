#pragma once
// The rows that the event and reminder boards make of the event store:
// reminder row texts, rows in alarm order, the hints of tasks and
// reminders, and the editors a double-click on a row opens.
#include <memory>
#include <string>
#include <vector>

#include "events/uRemindList.h"
#include "events/uXml.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"

// FormatDateTime of Value, '' for a value outside the calendar.
std::string DateTimeText(const std::string& Format, TDateTime Value);

// The row text of a reminder in a list that starts on the whole date Day,
// by its RemindTime r: on Day "[hh:mm] " (none without a time of day), on a
// later day "[m-d hh:mm] " (or "[m-d] "), then the caption.
std::string RemindRowText(const TRemindRec& Remind, TDateTime Day);

// A reminder row waiting for its place.
struct TRemindEntry {
  std::string Text;
  std::unique_ptr<TRemindType> Copy;
};
// A row for Remind.
TRemindEntry MakeRemindEntry(TRemindRec Remind, std::string Text);
// Rows, a list that owns its objects, becomes the entries (its rows before
// freed) in order of their copies' RemindTime, entries of equal times in the
// order given.
void FillRemindRows(TStringList& Rows, std::vector<TRemindEntry> Entries);
// The reminder copy of row Index of such rows.
const TRemindRec& RowRemind(const TStringList& Rows, int Index);

// The caption, and when there is a description, a line of dashes and it.
std::string RemindHint(const TRemindRec& Remind);
// The caption, and when there is a description, the planned date, a line of
// dashes and it.
std::string TodoHint(const TTodoRec& Todo);

// The task editor on the task ID, the reminder editor on a copy of Remind;
// when the editor saved, every event panel is refreshed.
void EditTaskRow(const std::string& ID);
void EditRemindRow(TRemindRec Remind);
