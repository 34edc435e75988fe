// The holiday page: the definitions of the holiday file with their check
// marks, the filter, and the new, edit and delete actions. Each row keeps the
// index of its line, and every change is written to the file at once.
#include <QActionGroup>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "events/FormNewHoliday.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "shell/FormMain.h"
#include "shell/uEventPages.h"
#include "wkUnits/FlatImage.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

int RowLine(const QTreeWidgetItem* Item) { return Item->data(0, vcl::TListView::DataRole).toInt(); }

}  // namespace

// The actions come first because the tool bar, the filter menu and the popup menu share them.
// lvHolidaysSelectItem reads the list and sets two of the actions, so it can run only after both
// exist.
void TFrmMain::CreateHolidayPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);

  actHoliday_New = PageAction(this, "actHoliday_New", "&New");
  actHoliday_Edit = PageAction(this, "actHoliday_Edit", "&Edit");
  actHoliday_Del = PageAction(this, "actHoliday_Del", "&Delete");
  actFilter = PageAction(this, "actFilter", "&Filter");
  actSelectAll = PageAction(this, "actSelectAll", "Select &All");
  actInvertSelect = PageAction(this, "actInvertSelect", "&Invert Select");
  connect(actHoliday_New, &QAction::triggered, this, [this] { actHoliday_NewExecute(); });
  connect(actHoliday_Edit, &QAction::triggered, this, [this] { actHoliday_EditExecute(); });
  connect(actHoliday_Del, &QAction::triggered, this, [this] { actHoliday_DelExecute(); });
  connect(actSelectAll, &QAction::triggered, this, [this] { actSelectAllExecute(); });
  connect(actInvertSelect, &QAction::triggered, this, [this] { actInvertSelectExecute(); });

  pmFilter = new QMenu(page);
  pmFilter->setObjectName(QStringLiteral("pmFilter"));
  // A QActionGroup is exclusive by default: checking one filter unchecks the other two.
  auto* filters = new QActionGroup(pmFilter);
  const struct {
    QAction** Item;
    const char *Name, *Text;
  } items[] = {{&miAllHoliday, "miAllHoliday", "All Holidays"},
               {&miSolarHoliday, "miSolarHoliday", "Solar Holidays"},
               {&miLunarHoliday, "miLunarHoliday", "Lunar Holidays"}};
  // The position in the table is the filter number that actFilterExecute reads back: 0 all, 1
  // solar, 2 lunar. Reordering the rows would change what each entry filters.
  for (int tag = 0; tag < 3; ++tag) {
    QAction* item = PageAction(this, items[tag].Name, items[tag].Text);
    item->setCheckable(true);
    item->setData(tag);
    filters->addAction(item);
    pmFilter->addAction(item);
    *items[tag].Item = item;
    connect(item, &QAction::triggered, this, [this, item] { actFilterExecute(item); });
  }
  // setChecked emits toggled and not triggered, so no fill starts here, before lvHolidays exists.
  miAllHoliday->setChecked(true);
  actFilter->setMenu(pmFilter);

  auto* tools = new QToolBar(page);
  tools->setObjectName(QStringLiteral("tbHolidays"));
  tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tools->addActions({actHoliday_New, actHoliday_Edit, actHoliday_Del, actFilter});
  tools->addSeparator();
  tools->addActions({actSelectAll, actInvertSelect});
  // actFilter has no handler of its own, so a click on its button has to open the menu at once.
  if (auto* button = qobject_cast<QToolButton*>(tools->widgetForAction(actFilter)))
    button->setPopupMode(QToolButton::InstantPopup);
  layout->addWidget(tools);

  lvHolidays = new vcl::TListView(page);
  lvHolidays->setObjectName(QStringLiteral("lvHolidays"));
  lvHolidays->setRootIsDecorated(false);
  lvHolidays->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvHolidays->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvHolidays->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvHolidays->setHeaderLabels(
      {QStringLiteral("Caption"), QStringLiteral("Date"), QStringLiteral("Start Year"), QStringLiteral("Is Lunar")});
  const int widths[] = {200, 135, 80, 70};
  for (int i = 0; i < 4; ++i) lvHolidays->setColumnWidth(i, widths[i]);
  pmPop = new QMenu(page);
  pmPop->setObjectName(QStringLiteral("pmPop"));
  pmPop->addActions({actHoliday_New, actHoliday_Edit, actHoliday_Del});
  pmPop->addSeparator();
  pmPop->addActions({actSelectAll, actInvertSelect});
  AttachPopupMenu(lvHolidays, pmPop);
  connect(lvHolidays, &QTreeWidget::itemSelectionChanged, this, [this] { lvHolidaysSelectItem(); });
  connect(lvHolidays, &QTreeWidget::itemDoubleClicked, this, [this] { actHoliday_EditExecute(); });
  // itemChanged also comes when code sets a row's text, data or check mark. Without the
  // holidayFilling_ test, a half-filled table would be written to the file. Column 0 is the one
  // with the check box.
  connect(lvHolidays, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
    if (!holidayFilling_ && column == 0) SaveHolidayFlags();
  });
  layout->addWidget(lvHolidays, 1);
  // No selection signal has come yet, so this call gives Edit and Delete their first, disabled
  // state.
  lvHolidaysSelectItem();

  SetPageContent(4, page);
  // The hook does nothing once the window is gone.
  g_PageHooks.FillHolidayList = [self = QPointer<TFrmMain>(this)] {
    if (self) self->FillHolidayList();
  };
}

void TFrmMain::FillHolidayList() {
  // The pictures are loaded at the first fill; later fills find the list filled and skip this.
  if (ilHoliday.Count() == 0) LoadPngToImageList(g_ResPath + "TB_Holidays.png", &ilHoliday, clWhite);
  // Raised before the first item is made, since setCheckState below would otherwise trigger a save
  // for each row.
  holidayFilling_ = true;
  lvHolidays->setUpdatesEnabled(false);
  lvHolidays->clear();
  if (g_HolidayLines)
    for (const THolidayRow& row : HolidayRows(*g_HolidayLines, HolidayFilter)) {
      auto* item =
          new QTreeWidgetItem(lvHolidays, {ToQ(row.Caption), ToQ(row.DateText), ToQ(row.StartYear), ToQ(row.Lunar)});
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, row.Checked ? Qt::Checked : Qt::Unchecked);
      item->setData(0, vcl::TListView::DataRole, row.Line);
      // A row whose picture number is outside the list, such as -1, is shown without an icon.
      if (row.Image >= 0 && row.Image < ilHoliday.Count()) item->setIcon(0, ilHoliday.Icon(row.Image));
    }
  lvHolidays->setUpdatesEnabled(true);
  holidayFilling_ = false;
  lvHolidaysChange();
}

// Editing takes exactly one row, deleting takes one or more.
void TFrmMain::lvHolidaysSelectItem() {
  const qsizetype selected = lvHolidays->selectedItems().size();
  actHoliday_Edit->setEnabled(selected == 1);
  actHoliday_Del->setEnabled(selected >= 1);
}

// This counts the rows the filter lets through, which can be fewer than the lines in
// g_HolidayLines.
void TFrmMain::lvHolidaysChange() {
  SetStatusText(1, GetLangString("rsRecords") + GetLangString("rsColon"));
  SetStatusText(2, IntToStr(lvHolidays->topLevelItemCount()));
}

// setChecked does not emit triggered, so this cannot call itself again.
void TFrmMain::actFilterExecute(QAction* Item) {
  HolidayFilter = Item->data().toInt();
  Item->setChecked(true);
  FillHolidayList();
}

// The two lists run in parallel: entry i of g_HolidayEnabled belongs to line i of g_HolidayLines,
// so both grow together. The table is refilled before the save because SaveHolidayFlags collects
// its marks from the rows.
void TFrmMain::actHoliday_NewExecute() {
  if (!g_HolidayLines) return;
  std::string definition, captionEnabled;
  if (!NewHoliday(definition, captionEnabled, this)) return;
  g_HolidayLines->Add(definition);
  g_HolidayEnabled->Add(captionEnabled);
  FillHolidayList();
  SaveHolidayFlags();
}

void TFrmMain::actHoliday_EditExecute() {
  const QList<QTreeWidgetItem*> selected = lvHolidays->selectedItems();
  if (selected.isEmpty() || !g_HolidayLines) return;
  const QTreeWidgetItem* item = selected.front();
  const int line = RowLine(item);
  // The number must be valid in both lists, as both are written below.
  if (line < 0 || line >= g_HolidayLines->Count() || line >= g_HolidayEnabled->Count()) return;
  // The dialog works on a copy, so a cancelled or failed edit leaves the lists as they were.
  std::string definition = (*g_HolidayLines)[line], captionEnabled;
  try {
    if (!EditHoliday(definition, item->checkState(0) == Qt::Checked, captionEnabled, this)) return;
  } catch (const Exception&) {
    SkinMessageBox(GetLangString("rsInvalidHolidayLine"), GetLangString("rsWarning"), false);
    return;
  }
  g_HolidayLines->SetString(line, definition);
  g_HolidayEnabled->SetString(line, captionEnabled);
  FillHolidayList();
  SaveHolidayFlags();
}

void TFrmMain::actHoliday_DelExecute() {
  const QList<QTreeWidgetItem*> selected = lvHolidays->selectedItems();
  if (selected.isEmpty() || !g_HolidayLines) return;
  const char* question =
      selected.size() == 1 ? "rsWarningAreYouSureDeleteThisHoliday" : "rsWarningAreYouSureDeleteThisHolidays";
  // Any answer other than 1 leaves the holidays alone.
  if (SkinMessageBox(GetLangString(question), GetLangString("rsWarning"), true) != 1) return;
  std::vector<int> lines;
  for (const QTreeWidgetItem* item : selected) lines.push_back(RowLine(item));
  DeleteHolidayLines(*g_HolidayLines, *g_HolidayEnabled, lines);
  FillHolidayList();
  SaveHolidayFlags();
}

// Copies the rows' marks out, lets MarkHolidayRows change them and writes them back. Entry i of
// both vectors belongs to row i, so the marks must keep their order and number for the write-back
// to hit the right rows.
void TFrmMain::MarkHolidays(bool Invert) {
  std::vector<THolidayMark> marks;
  std::vector<bool> selected;
  for (int i = 0; i < lvHolidays->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = lvHolidays->topLevelItem(i);
    marks.push_back({RowLine(item), item->checkState(0) == Qt::Checked});
    selected.push_back(item->isSelected());
  }
  MarkHolidayRows(marks, selected, Invert);
  // With the flag up the loop causes no saves; the single call after it writes the file once.
  holidayFilling_ = true;
  for (int i = 0; i < lvHolidays->topLevelItemCount(); ++i)
    lvHolidays->topLevelItem(i)->setCheckState(0, marks[i].Checked ? Qt::Checked : Qt::Unchecked);
  holidayFilling_ = false;
  SaveHolidayFlags();
}

// Takes the check marks from the rows on show, so the table must match the two lists when this is
// called.
void TFrmMain::SaveHolidayFlags() {
  if (!g_HolidayLines || !g_HolidayEnabled) return;
  std::vector<THolidayMark> marks;
  for (int i = 0; i < lvHolidays->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = lvHolidays->topLevelItem(i);
    marks.push_back({RowLine(item), item->checkState(0) == Qt::Checked});
  }
  const std::string file = g_DataPath + "Holidays.dat";
  // The leading :: is needed because the member of the same name hides the free function. A failed
  // save is logged, and the change stays in memory.
  if (!::SaveHolidayFlags(*g_HolidayLines, *g_HolidayEnabled, marks, file))
    LogMessage("The holidays could not be saved to " + file, 2);
}
