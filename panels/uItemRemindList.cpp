/*
 * Lists the reminders that fall on the item's day. FillRows asks the event database for each
 * reminder's occurrence and keeps the matches in RemindRows; Paint picks the rows to show and
 * records their positions in ShownRows. A row number from the board is therefore an index into
 * ShownRows, and has to go through it to reach a reminder. The mouse methods do this with
 * ShownRowAt, using the area of the last paint.
 */
#include "panels/uItemRemindList.h"

#include <algorithm>
#include <cmath>

#include "events/uRemindTime.h"
#include "events/uXml.h"
#include "panels/uEventRows.h"
#include "panels/uPanelGlobals.h"
#include "panels/uReplaceMacros.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkMsgLangRes.h"

TItemRemindList::TItemRemindList(const std::string& IniFile, int PanelWidth, int PanelHeight)
    : TItem(IniFile, PanelWidth, PanelHeight) {
  // The list owns the reminder object attached to each row.
  RemindRows.OwnsObjects = true;
}

void TItemRemindList::SetSection(const std::string& Section) {
  TItem::SetSection(Section);
  ListBoard.DropPictures();
}

void TItemRemindList::LoadFromSkin() {
  TItem::LoadFromSkin();
  ListBoard.LoadFromSkin(*this);
  const win::TIniFile ini(IniFile);
  MaxRows = ini.ReadInteger(Section, "MaxRows", 0);
  Title = ini.ReadString(Section, "Title", "");
  FillRows();
}

void TItemRemindList::FillRows() {
  const TDateTime day = std::trunc(ItemDate);
  // The rows depend on the database revision, the day and the hide setting. While all three are
  // unchanged the filled rows stay, which spares a walk through the whole database.
  const auto from = std::make_tuple(g_EventDB ? g_EventDB->Revision() : 0, day, HideFinishedTodoOrRemind);
  if (from == rowsFrom_) return;
  rowsFrom_ = from;
  std::vector<TRemindEntry> entries;
  const int count = g_EventDB ? g_EventDB->RemindCount() : 0;
  TRemindRec remind;
  for (int i = 0; i < count; ++i) {
    g_EventDB->GetRemindByIndex(i, remind);
    if (remind.isFinished && HideFinishedTodoOrRemind) continue;
    const TDateTime t = NextRemindTime(remind, true, day);
    // Only an occurrence within the day counts: for day 45000, a time of 45000.75 is kept and
    // 45001.0 is not.
    if (t < day || t >= day + 1) continue;
    remind.RemindTime = t;
    // The text is made after RemindTime has become the day's occurrence and before the record is
    // moved into the entry.
    std::string text = RemindRowText(remind, day);
    entries.push_back(MakeRemindEntry(std::move(remind), std::move(text)));
  }
  FillRemindRows(RemindRows, std::move(entries));
}

void TItemRemindList::Paint(gdiplus::TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  RemindArea = {};
  ShownRows.clear();
  TBoardExtent at;
  if (ShowRemindList) {
    // MaxRows limits the rows looked at, not those shown: with 5 and two finished reminders hidden
    // among the first five, three are drawn. Zero or less lists none.
    const int listed = std::clamp(MaxRows, 0, RemindRows.Count());
    for (int i = 0; i < listed; ++i)
      if (!(HideFinishedTodoOrRemind && RowRemind(RemindRows, i).isFinished)) ShownRows.push_back(i);
    RemindArea = ListBoard.DrawSection(
        Graphics, *this, ReplaceMacros(Title, ItemDate) + GetLangString("rsColon"), int(ShownRows.size()),
        [this](int i, bool& strikeOut) -> const std::string& {
          strikeOut = RowRemind(RemindRows, ShownRows[i]).isFinished;
          return RemindRows[ShownRows[i]];
        },
        at);
  }
  // The end piece is drawn even when the list is switched off, since this call also sets the
  // item's right and bottom bounds.
  ListBoard.DrawEnd(Graphics, *this, at);
}

bool TItemRemindList::OverRows(const TPoint& P) const { return ShowRemindList && TListBoard::InArea(RemindArea, P); }

int TItemRemindList::ShownRowAt(const TPoint& P) const {
  const int row = ListBoard.RowAt(RemindArea, P, int(ShownRows.size()));
  return row < 0 ? -1 : ShownRows[row];
}

void TItemRemindList::GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) {
  TItem::GetHint(Pt, Key, Hint);
  Key = "Event";
  const TPoint p = TListBoard::ItemPoint(*this, Pt);
  // Off the rows the key stays "Event"; within the area but on no row it is the bare "Remind_".
  if (!OverRows(p)) return;
  Key = "Remind_";
  if (const int row = ShownRowAt(p); row >= 0) {
    const TRemindRec& remind = RowRemind(RemindRows, row);
    Key += remind.ID;
    Hint = RemindHint(remind);
  }
}

void TItemRemindList::DblClick(const TPoint& Pt) {
  TItem::DblClick(Pt);
  const TPoint p = TListBoard::ItemPoint(*this, Pt);
  if (!OverRows(p)) return;
  if (const int row = ShownRowAt(p); row >= 0) EditRemindRow(RowRemind(RemindRows, row));
}
