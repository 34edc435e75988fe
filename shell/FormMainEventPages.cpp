// The main window's reminder and task pages: their lists, sorting by a
// header, the new, edit and delete actions, the reminders' synchronisation
// with the account, and the File menu's export and import of reminders and
// tasks.
#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <iterator>
#include <tuple>

#include "events/FormNewRemind.h"
#include "events/FormNewTask.h"
#include "events/uEventHooks.h"
#include "events/uRemindList.h"
#include "online/Login.h"
#include "online/uRemindSync.h"
#include "panels/uItem.h"
#include "panels/uPanelGlobals.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/RowListView.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "wkUnits/FlatImage.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkGraphics.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

struct TColumn {
  const char* Caption;
  int Width;
};
// A column's place in this table is its index everywhere else: in the marks vector sized from the
// table and in the header clicks that sort by it.
constexpr TColumn RemindColumns[] = {
    {"Caption", 220}, {"Remind Time", 140}, {"is Lunar", 80}, {"Remind StartTime", 140}};
constexpr TColumn TaskColumns[] = {{"Caption", 220},    {"Priority", 80},  {"Status", 80},
                                   {"Create Date", 90}, {"Plan Date", 90}, {"Finally Date", 90}};
// The position is the state number, which also picks the image from ilStatus, so labels and images
// must keep the same order.
constexpr const char* LegendLabels[] = {"Default", "Finished", "Overdue", "Recurring"};

// Sets up a list that reads its rows through the Rows pointer, so Rows and Images must outlive it;
// the callers pass members of the window. N is deduced from the column table.
template <size_t N>
vcl::TRowListView* EventList(const char* Name, const TColumn (&Columns)[N], const TEventListRows* Rows,
                             const vcl::TImageList* Images, QMenu* Popup) {
  auto* list = new vcl::TRowListView;
  list->setObjectName(QString::fromLatin1(Name));
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setIconSize(QSize(Images->Width(), Images->Height()));
  QStringList captions;
  for (const TColumn& column : Columns) captions << QString::fromLatin1(column.Caption);
  list->SetColumns(captions);
  list->SetImages(Images);
  list->SetRows(Rows);
  // The widths can be set only after SetColumns, because the sections have to exist first.
  for (size_t i = 0; i < N; ++i) list->setColumnWidth(static_cast<int>(i), Columns[i].Width);
  list->header()->setSectionsClickable(true);
  // The header's own arrow stays off, since ShowRows displays the sort marks as column icons.
  list->header()->setSortIndicatorShown(false);
  AttachPopupMenu(list, Popup);
  return list;
}

// The ids of the selected rows, in list order.
std::vector<std::string> SelectedIDs(const vcl::TRowListView* List, const TEventListRows& Rows) {
  // Selected rows without an id are skipped, so the result can be shorter than the selection. The
  // edit actions compare both counts for that reason.
  std::vector<std::string> ids;
  for (int row : List->SelectedRows())
    if (const std::string& id = Rows.Row(row).ID; !id.empty()) ids.push_back(id);
  return ids;
}

// The rows shown again, the ids of Keep selected again; the header shows Marks.
void ShowRows(vcl::TRowListView* List, const TEventListRows& Rows, const vcl::TImageList& Images,
              const std::vector<int>& Marks, const std::vector<std::string>& Keep) {
  // The view is told about the new rows before anything is selected, because the indexes to select
  // refer to the new order.
  List->RowsChanged();
  std::vector<int> keep;
  // The kept ids are looked up in the new rows and turned into indexes. With an empty Keep the
  // loop ends at once and nothing is selected.
  for (int i = 0; !Keep.empty() && i < Rows.RowCount(); ++i)
    if (std::find(Keep.begin(), Keep.end(), Rows.Row(i).ID) != Keep.end()) keep.push_back(i);
  if (!keep.empty()) List->SelectRows(keep);
  // A mark of -1, or a column beyond the end of Marks, gets an empty icon, which also wipes the
  // mark of an earlier sort.
  for (int c = 0; c < List->ColumnCount(); ++c)
    List->SetColumnIcon(c, c < static_cast<int>(Marks.size()) && Marks[c] >= 0 ? Images.Icon(Marks[c]) : QIcon());
}

int SelectedCount(const vcl::TRowListView* List) { return static_cast<int>(List->SelectedRows().size()); }

void ShowPlainMessage(QWidget* Owner, const std::string& Text) {
  QMessageBox box(QMessageBox::Information, ToQ(GetLangString("rsAppName")), ToQ(Text), QMessageBox::Ok, Owner);
  box.setObjectName(QStringLiteral("PlainMessage"));
  box.exec();
}

}  // namespace

// Builds pages 2 and 3 in order of dependence: the actions first, then the menus and tool bars
// that show them, then the lists with their signals. The lists stay empty until FillRemindList and
// FillTaskList run, and the images come from LoadEventPageImages.
void TFrmMain::CreateEventPages() {
  actNew = PageAction(this, "actNew", "New Remind");
  actEdit = PageAction(this, "actEdit", "Edit Remind");
  actDel = PageAction(this, "actDel", "Delete Remind");
  actNewTask = PageAction(this, "actNewTask", "New Task");
  actEditTask = PageAction(this, "actEditTask", "Edit Task");
  actDelTask = PageAction(this, "actDelTask", "Delete Task");
  actSyncRemind = PageAction(this, "actSyncRemind", "SyncData");
  connect(actNew, &QAction::triggered, this, &TFrmMain::actNewExecute);
  connect(actEdit, &QAction::triggered, this, &TFrmMain::actEditExecute);
  connect(actDel, &QAction::triggered, this, &TFrmMain::actDelExecute);
  connect(actNewTask, &QAction::triggered, this, &TFrmMain::actNewTaskExecute);
  connect(actEditTask, &QAction::triggered, this, &TFrmMain::actEditTaskExecute);
  connect(actDelTask, &QAction::triggered, this, &TFrmMain::actDelTaskExecute);
  connect(actSyncRemind, &QAction::triggered, this, &TFrmMain::actSyncRemindExecute);

  PmOut_Remind = new QMenu(this);
  PmOut_Remind->setObjectName(QStringLiteral("PmOut_Remind"));
  PmOut_Remind->addActions({actNew, actEdit, actDel});
  PmOut_Task = new QMenu(this);
  PmOut_Task->setObjectName(QStringLiteral("PmOut_Task"));
  PmOut_Task->addActions({actNewTask, actEditTask, actDelTask});

  lvRemind = EventList("lvRemind", RemindColumns, &remindRows_, &ilStatus, PmOut_Remind);
  lvTask = EventList("lvTask", TaskColumns, &taskRows_, &il1, PmOut_Task);
  // The shown rows as a workbook, or a text file without a spreadsheet application.
  for (auto [menu, name, list] : {std::tuple{PmOut_Remind, "N30", lvRemind}, std::tuple{PmOut_Task, "d2", lvTask}}) {
    menu->addSeparator();
    QAction* item = PageAction(this, name, "Export Shown Records (Excel)");
    menu->addAction(item);
    // The list pointer is copied into the handler, which runs long after this loop has ended.
    connect(item, &QAction::triggered, this, [this, list = list] {
      try {
        ExportListView(list);
      } catch (const std::exception& e) {
        SkinMessageBox(e.what(), GetLangString("rsWarning"), false);
      }
    });
  }
  // Every column starts at -1, the value ShowRows displays as no mark.
  remindMarks_.assign(std::size(RemindColumns), -1);
  taskMarks_.assign(std::size(TaskColumns), -1);

  // The page: its actions on a tool bar over the list, the legend below.
  auto page = [](const char* Name, QList<QAction*> Actions, vcl::TRowListView* List) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* tools = new QToolBar(content);
    tools->setObjectName(QString::fromLatin1(Name));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addActions(Actions);
    layout->addWidget(tools);
    layout->addWidget(List, 1);
    return content;
  };
  QWidget* reminds = page("tbRemind", {actNew, actEdit, actDel}, lvRemind);
  if (auto* tools = reminds->findChild<QToolBar*>(QStringLiteral("tbRemind"))) {
    tools->addSeparator();
    tools->addAction(actSyncRemind);
    // The tool bar creates the button itself when the action is added, so it can be named only
    // afterwards.
    tools->widgetForAction(actSyncRemind)->setObjectName(QStringLiteral("JvTransparentButton21"));
  }
  pnlLegend = new QWidget(reminds);
  pnlLegend->setObjectName(QStringLiteral("pnlLegend"));
  auto* legend = new QHBoxLayout(pnlLegend);
  legend->setContentsMargins(2, 2, 2, 2);
  // The numbered object names matter: LoadEventPageImages finds the picture labels by them.
  for (int state = 0; state < 4; ++state) {
    auto* picture = new QLabel(pnlLegend);
    picture->setObjectName(QStringLiteral("imgLegend%1").arg(state));
    auto* label = new QLabel(QString::fromLatin1(LegendLabels[state]), pnlLegend);
    label->setObjectName(QStringLiteral("lblLegend%1").arg(state));
    legend->addWidget(picture);
    legend->addWidget(label);
    legend->addSpacing(12);
  }
  legend->addStretch(1);
  reminds->layout()->addWidget(pnlLegend);
  SetPageContent(2, reminds);
  SetPageContent(3, page("tbTask", {actNewTask, actEditTask, actDelTask}, lvTask));

  connect(lvRemind, &vcl::TRowListView::SelectionChanged, this, &TFrmMain::lvRemindChange);
  connect(lvTask, &vcl::TRowListView::SelectionChanged, this, &TFrmMain::lvTaskChange);
  connect(lvRemind->header(), &QHeaderView::sectionClicked, this, &TFrmMain::lvRemindColumnClick);
  connect(lvTask->header(), &QHeaderView::sectionClicked, this, &TFrmMain::lvTaskColumnClick);
  connect(lvRemind, &QAbstractItemView::doubleClicked, this, &TFrmMain::actEditExecute);
  connect(lvTask, &QAbstractItemView::doubleClicked, this, &TFrmMain::actEditTaskExecute);
  // Nothing is selected yet, so these two calls start the edit and delete actions off disabled.
  lvRemindChange();
  lvTaskChange();

  for (QAction* item : {N22, N21, N23, N24, N18}) item->setEnabled(true);
  connect(N22, &QAction::triggered, this, &TFrmMain::N22Click);
  connect(N21, &QAction::triggered, this, &TFrmMain::N21Click);
  connect(N23, &QAction::triggered, this, &TFrmMain::N23Click);
  connect(N24, &QAction::triggered, this, &TFrmMain::N24Click);
  connect(N18, &QAction::triggered, this, &TFrmMain::actInputRemindListsExecute);
  // The legacy import needs the account logged in.
  if (auto* file = findChild<QMenu*>(QStringLiteral("mmFile")))
    connect(file, &QMenu::aboutToShow, this, [this] { N18->setEnabled(g_IsLogin); });
  // Sets the state once for the time before the File menu is first opened; from then on each
  // opening updates it.
  N18->setEnabled(g_IsLogin);

  // The same two fill functions are published in several places so that other units can refresh
  // the lists. They capture this window and must not outlive it.
  g_FillRemindList = [this] { FillRemindList(); };
  g_PageHooks.FillRemindList = g_FillRemindList;
  g_EventHooks.FillTaskList = [this] { FillTaskList(); };
  g_PageHooks.FillTaskList = g_EventHooks.FillTaskList;
  // The destroyed signal comes from the QObject destructor, when the members of this class are
  // already gone, so the handler touches nothing but globals.
  connect(this, &QObject::destroyed, [] {
    g_FillRemindList = nullptr;
    g_EventHooks.FillTaskList = nullptr;
    g_PageHooks.FillRemindList = g_PageHooks.FillTaskList = nullptr;
  });

  // The stack counts from 0 and the pages from 1, hence the added 1 here and in the handler.
  shownPage_ = RzPManager->currentIndex() + 1;
  // The signal names only the new page, so shownPage_ remembers the one being left. Going from
  // page 2 to page 3 arrives with Index 2: TabSheet2Exit runs, and only then does shownPage_
  // become 3.
  connect(RzPManager, &QStackedWidget::currentChanged, this, [this](int Index) {
    if (shownPage_ == 2) TabSheet2Exit();
    if (shownPage_ == 3) TabSheet3Exit();
    shownPage_ = Index + 1;
  });
}

// Has to run after CreateEventPages, since it looks for the legend's labels inside pnlLegend.
// Legend picture i shows image i of ilStatus, the image list the reminder rows use as well.
void TFrmMain::LoadEventPageImages() {
  LoadCipheredPngToImageList(g_ResPath + "RLStatus.png", &ilStatus, clWindow);
  LoadPngToImageList(g_ResPath + "TaskMarks.png", &il1, clWindow);
  for (int state = 0; state < 4; ++state)
    if (auto* picture = pnlLegend->findChild<QLabel*>(QStringLiteral("imgLegend%1").arg(state)))
      picture->setPixmap(ilStatus.Pixmap(state));
}

// Reads all reminders again and sorts them by the marks in force, so a refill keeps the chosen
// order. Without a database the list becomes empty.
void TFrmMain::FillRemindList() {
  remindRows_.SetRows(g_EventDB ? RemindRows(*g_EventDB) : std::vector<TEventRow>{});
  remindRows_.Sort(remindMarks_, RemindSortMarks);
  // The empty last argument drops the selection, so the actions are brought up to date right
  // after.
  ShowRows(lvRemind, remindRows_, ilStatus, remindMarks_, {});
  lvRemindChange();
  SetStatusText(1, GetLangString("rsRecords") + GetLangString("rsColon"));
  SetStatusText(2, IntToStr(remindRows_.RowCount()));
  SetStatusText(3, "");
}

// The counterpart for tasks, with its own marks and images; it too drops the selection and keeps
// the sort order.
void TFrmMain::FillTaskList() {
  taskRows_.SetRows(g_EventDB ? TaskRows(*g_EventDB) : std::vector<TEventRow>{});
  taskRows_.Sort(taskMarks_, TaskSortMarks);
  ShowRows(lvTask, taskRows_, il1, taskMarks_, {});
  lvTaskChange();
  SetStatusText(1, GetLangString("rsRecords") + GetLangString("rsColon"));
  SetStatusText(2, IntToStr(taskRows_.RowCount()));
  SetStatusText(3, "");
}

// Editing takes exactly one row, deleting takes one or more.
void TFrmMain::lvRemindChange() {
  actEdit->setEnabled(SelectedCount(lvRemind) == 1);
  actDel->setEnabled(SelectedCount(lvRemind) >= 1);
}

void TFrmMain::lvTaskChange() {
  actEditTask->setEnabled(SelectedCount(lvTask) == 1);
  actDelTask->setEnabled(SelectedCount(lvTask) >= 1);
}

// The clicked column changes the marks, and the rows are then sorted again with the selection
// carried over by id.
void TFrmMain::lvRemindColumnClick(int Column) {
  ClickSortColumn(remindMarks_, Column, RemindSortMarks);
  // The ids have to be collected before the sort: the selected row numbers still refer to the old
  // order, and after it they would name other reminders.
  const std::vector<std::string> selected = SelectedIDs(lvRemind, remindRows_);
  remindRows_.Sort(remindMarks_, RemindSortMarks);
  ShowRows(lvRemind, remindRows_, ilStatus, remindMarks_, selected);
}

void TFrmMain::lvTaskColumnClick(int Column) {
  ClickSortColumn(taskMarks_, Column, TaskSortMarks);
  // As with the reminders, the ids are read while the row numbers still fit the rows.
  const std::vector<std::string> selected = SelectedIDs(lvTask, taskRows_);
  taskRows_.Sort(taskMarks_, TaskSortMarks);
  ShowRows(lvTask, taskRows_, il1, taskMarks_, selected);
}

void TFrmMain::actNewExecute() {
  bool listChanged = false;
  TRemindRec remind;
  try {
    NewRemind(listChanged, remind);
  } catch (const std::exception&) {
    return;  // cancelled
  }
  // An empty id means that the editor returned without a reminder, so there is nothing to show.
  if (remind.ID.empty()) return;
  // The flag leaves the costlier work for later: TabSheet2Exit rebuilds the reminder list and the
  // month marks when the page is left.
  remindsChanged_ = true;
  FillRemindList();
}

// A double click is connected straight to this method and gets here even while actEdit is
// disabled, so the selection is checked again.
void TFrmMain::actEditExecute() {
  const std::vector<std::string> ids = SelectedIDs(lvRemind, remindRows_);
  // Both counts are needed: two selected rows of which one has no id give a single id but a
  // selection of 2, and are refused.
  if (ids.size() != 1 || SelectedCount(lvRemind) != 1 || !g_EventDB) return;
  TRemindRec remind;
  g_EventDB->GetRemind(ids.front(), remind);
  bool listChanged = false;
  try {
    if (!EditRemind(remind, listChanged)) return;
  } catch (const std::exception&) {
    return;
  }
  remindsChanged_ = true;
  FillRemindList();
}

void TFrmMain::actDelExecute() {
  if (SelectedCount(lvRemind) < 1 || !g_EventDB) return;
  // The answer 1 confirms the deletion; any other one leaves everything as it is.
  if (SkinMessageBox(GetLangString("rsAreYouSureDelThisRemind"), GetLangString("rsWarning"), true) != 1) return;
  // SelectedIDs returns a vector of its own, so the loop does not depend on the rows. The list is
  // refilled once, after the last deletion.
  for (const std::string& id : SelectedIDs(lvRemind, remindRows_)) g_EventDB->DeleteRemind(id);
  remindsChanged_ = true;
  FillRemindList();
}

void TFrmMain::actSyncRemindExecute() {
  // The conditions are tested from left to right, so CheckVIP runs only after a successful
  // sign-in.
  if (!SignInToService(0, 0) || !CheckVIP()) return;
  TSyncCallbacks callbacks;
  callbacks.ShowGauge = [this](int Max) {
    InitProgressGauge(Max);
    ProgressBar->show();
    ProgressBar->raise();
    ProgressBar->repaint();
  };
  // Here repaint draws the gauge immediately, whereas update would wait for the event loop.
  callbacks.StepGauge = [this] {
    ProgressBar->setValue(ProgressBar->value() + 1);
    ProgressBar->repaint();
  };
  callbacks.HideGauge = [this] { ProgressBar->hide(); };
  // Gives the synchronisation a way to refresh the list on the page without knowing the window.
  callbacks.FillRemindList = [this] { FillRemindList(); };
  SyncReminders(g_UserID, callbacks);
  // Today's alarms and the month marks follow when the page is left.
  remindsChanged_ = true;
}

void TFrmMain::actNewTaskExecute() {
  // A cancelled editor returns false, and neither the flag nor the list is touched.
  if (!NewTask()) return;
  tasksChanged_ = true;
  FillTaskList();
}

void TFrmMain::actEditTaskExecute() {
  const std::vector<std::string> ids = SelectedIDs(lvTask, taskRows_);
  // The same double check as for reminders: exactly one selected row, and that row must have an
  // id.
  if (ids.size() != 1 || SelectedCount(lvTask) != 1 || !g_EventDB) return;
  TTodoRec todo;
  g_EventDB->GetTodo(ids.front(), todo);
  if (!EditTask(todo)) return;
  tasksChanged_ = true;
  FillTaskList();
}

void TFrmMain::actDelTaskExecute() {
  if (SelectedCount(lvTask) < 1 || !g_EventDB) return;
  if (SkinMessageBox(GetLangString("rsAreYouSureDelThisTask"), GetLangString("rsWarning"), true) != 1) return;
  // The deletions run over a copy of the selected ids, and the list is read again afterwards.
  for (const std::string& id : SelectedIDs(lvTask, taskRows_)) g_EventDB->DeleteTodo(id);
  tasksChanged_ = true;
  FillTaskList();
}

// Runs when page 2 is left. Changes made there are passed on to the reminder list and the month
// marks, and the rows are emptied, so the page needs FillRemindList before it shows anything
// again.
void TFrmMain::TabSheet2Exit() {
  if (remindsChanged_) {
    if (g_RemindList) g_RemindList->Rebuild(0);
    if (g_EventDB) g_EventDB->BuildMonthMarks(RemindDayList, g_CurDate);
  }
  remindRows_.SetRows({});
  // Must follow the emptying at once, because the view still counts on rows that are gone.
  lvRemind->RowsChanged();
  lvRemindChange();
}

void TFrmMain::TabSheet3Exit() {
  // The panels show tasks too, so a changed list refreshes their event items when page 3 is left.
  if (tasksChanged_ && g_SkinsList) g_SkinsList->RefreshKind(-1, ikEvent);
  taskRows_.SetRows({});
  lvTask->RowsChanged();
  // With the rows gone nothing is selected, and the edit and delete actions go disabled.
  lvTaskChange();
}

// FileName is both the suggested name and the result. After a cancelled dialog it is unchanged and
// the method returns false.
bool TFrmMain::ExecuteEventFileDialog(bool Save, const std::string& Title, const std::string& Filter,
                                      std::string& FileName) {
  // "Text files|*.TXT" becomes "Text files (*.TXT)".
  const size_t bar = Filter.find('|');
  // Without a bar the whole text is the label and the pattern is "*", so "Text files" becomes
  // "Text files (*)".
  const QString filter = ToQ(Filter.substr(0, bar)) + QStringLiteral(" (") +
                         ToQ(bar == std::string::npos ? "*" : Filter.substr(bar + 1)) + QStringLiteral(")");
  const QString chosen = Save ? QFileDialog::getSaveFileName(this, ToQ(Title), ToQ(FileName), filter)
                              : QFileDialog::getOpenFileName(this, ToQ(Title), ToQ(FileName), filter);
  if (chosen.isEmpty()) return false;
  FileName = FromQ(chosen);
  return true;
}

// Writes only the selected rows of the list for Kind. The ids are collected before the file dialog
// opens.
void TFrmMain::ExportEventFile(TEventKind Kind) {
  const TEventFileTexts& texts = EventFileTexts(Kind);
  const std::vector<std::string> ids =
      Kind == TEventKind::Remind ? SelectedIDs(lvRemind, remindRows_) : SelectedIDs(lvTask, taskRows_);
  // Leaving a page empties its rows, so an export started from another page also ends up here.
  // Switching to the right page after the message lets the user select something.
  if (ids.empty()) {
    ShowPlainMessage(this, texts.NoSelection);
    SelectPage(Kind == TEventKind::Remind ? 2 : 3);
    return;
  }
  // The dialog starts with a name made from the kind and today's date, which the user may change.
  std::string fileName = EventExportFileName(Kind, Date());
  if (!ExecuteEventFileDialog(true, texts.SaveTitle, EventFileFilter, fileName) || !g_EventDB) return;
  if (!ExportEvents(*g_EventDB, Kind, ids, fileName)) ShowPlainMessage(this, "导出记录失败！");
}

// Reads a file into the database, reports the result, then refills the matching list and switches
// to its page.
void TFrmMain::ImportEventFile(TEventKind Kind) {
  const TEventFileTexts& texts = EventFileTexts(Kind);
  std::string fileName;
  if (!ExecuteEventFileDialog(false, texts.OpenTitle, EventFileFilter, fileName) || !g_EventDB) return;
  const TImportResult result = ImportEvents(*g_EventDB, Kind, fileName);
  // A file that is not valid ends here after its message, with no flag set and no list refilled.
  if (!result.Valid) {
    ShowPlainMessage(this, texts.NotValid);
    return;
  }
  ShowPlainMessage(this, ImportMessage(Kind, result));
  if (Kind == TEventKind::Remind) {
    // The flag makes the alarms and month marks follow when the page is left, just as after an
    // edit by hand.
    remindsChanged_ = true;
    FillRemindList();
  } else {
    tasksChanged_ = true;
    FillTaskList();
  }
  SelectPage(Kind == TEventKind::Remind ? 2 : 3);
}

// The four File menu handlers differ only in direction and kind: N22 and N23 export, N21 and N24
// import.
void TFrmMain::N22Click() { ExportEventFile(TEventKind::Remind); }
void TFrmMain::N21Click() { ImportEventFile(TEventKind::Remind); }
void TFrmMain::N23Click() { ExportEventFile(TEventKind::Task); }
void TFrmMain::N24Click() { ImportEventFile(TEventKind::Task); }

void TFrmMain::actInputRemindListsExecute() {
  // The login is checked again here, since the menu entry is updated only when the menu opens.
  if (!g_IsLogin) return;
  std::string fileName;
  if (!ExecuteEventFileDialog(false, "打开旧版提醒记录文件", "文本文件|*.txt", fileName)) return;
  const TImportResult result = ImportLegacySchedule(fileName);
  // A file that cannot be read as the old format ends the import without a message.
  if (!result.Valid) return;
  remindsChanged_ = true;
  ShowPlainMessage(this, ImportMessage(TEventKind::Remind, result));
}
