/*
 * Runs a modal dialog with two pages, one that edits the user's own TV channels and one that
 * searches the local programme table and makes reminders from the rows found. ShowTVPreferences
 * keeps it to one open dialog and picks the page, since the tab bar is hidden. The constructor
 * loads the channel file into the list widget, where all edits stay until the dialog ends. Then
 * done() writes the list back, whichever button was used, and raises g_TVChannelsChanged if the
 * text differs from what was loaded.
 */
#include "online/UTVPreference.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "online/DM.h"
#include "online/uTVGuide.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/FormControls.h"
#include "platform/win/Shell.h"
#include "wkUnits/FReplace.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"

namespace {

// The maker's TV guide, on its site.
constexpr const char* kMakerTVGuidePath = "/p_calendars?category=4";

// Turns null by itself when the dialog is destroyed, so nothing has to reset it after exec().
QPointer<TFrmTVPreference> g_OpenDialog;

using vcl::Button;
using vcl::Label;
using vcl::Named;

// A page's index follows from the order of these calls; RzPageControl1Change relies on the page of
// edtNew being index 0.
QWidget* Page(QTabWidget* Pages, const char* Name, const QString& Caption) {
  auto* page = Named(new QWidget(Pages), Name);
  Pages->addTab(page, Caption);
  return page;
}

QLineEdit* Edit(QWidget* Parent, const char* Name, const QRect& Geometry) {
  return Named(new QLineEdit(Parent), Name, Geometry);
}

std::string ChannelFile() { return g_DataPath + TVChannelFileName; }

}  // namespace

// Filters twice: the database narrows the rows by bytes, then MbcsPos decides on each one. An
// empty Text skips both tests and returns the whole table. Database errors are not caught here;
// btnProgramClick does that.
std::vector<TTVProgramRow> SearchTVPrograms(db::TQuery& Query, const std::string& Text) {
  ConnectDatabase("TVProgram");
  Query.DatabaseName = "TVProgram";
  // The caller reuses one query object, so the last result and its parameters have to go before
  // the new SQL is set.
  Query.Close();
  Query.ClearParams();
  Query.SQL = "select ChannelName, StartDate, StartTime, Programs, Weekn from TVProgram";
  // The table hands over only the titles that hold Text's bytes; which of
  // them hold it as characters is decided below.
  if (!Text.empty()) {
    // On blobs instr compares raw bytes and returns a position from 1, or 0 when nothing is found.
    // Text is bound as a parameter, so quotes in it do not become part of the SQL.
    Query.SQL += " where instr(cast(Programs as blob), cast(:Text as blob)) > 0";
    Query.ParamByName("Text").Value = Text;
  }
  Query.Open();
  std::vector<TTVProgramRow> rows;
  const int textLength = static_cast<int>(Text.size());
  for (Query.First(); !Query.Eof(); Query.Next()) {
    // The fields are read by position, so their order has to stay that of the select list and of
    // TTVProgramRow's members.
    TTVProgramRow row{Query.Fields(0).AsString(), Query.Fields(1).AsString(), Query.Fields(2).AsString(),
                      Query.Fields(3).AsString(), Query.Fields(4).AsString()};
    if (Text.empty() ||
        MbcsPos(row.Programs, Text, static_cast<int>(row.Programs.size()), textLength, 1) > 0)
      rows.push_back(std::move(row));
  }
  return rows;
}

// The rows found as the dialog's list shows them, each cell converted when
// the view asks for it.
class TTVProgramList : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Index is not checked and has to be from 0 to rowCount() - 1. The reference holds only until
  // the next SetRows or Sort.
  const TTVProgramRow& Row(int Index) const { return rows_[static_cast<size_t>(Index)]; }
  void SetRows(std::vector<TTVProgramRow> Rows) {
    // The reset makes the view drop its indexes and selection, which belong to the old rows.
    beginResetModel();
    rows_ = std::move(Rows);
    endResetModel();
  }
  // A stable sort by Column's cells (CompareListCells).
  void Sort(int Column, bool Ascending) {
    // The selection is kept by row number and would point at other programmes after the sort, so
    // the reset clears it here too.
    beginResetModel();
    std::stable_sort(rows_.begin(), rows_.end(), [Column, Ascending](const TTVProgramRow& a, const TTVProgramRow& b) {
      const int order = CompareListCells(Cell(a, Column), Cell(b, Column));
      // Descending tests for order > 0 rather than negating the ascending test: equal cells then
      // give false both ways, as std::stable_sort requires, and keep their order.
      return Ascending ? order < 0 : order > 0;
    });
    endResetModel();
  }

  int rowCount(const QModelIndex& Parent = {}) const override {
    // A valid parent is a cell, and cells of a flat table have no children.
    return Parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : kColumns; }
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (Role != Qt::DisplayRole || !Index.isValid()) return {};
    return ToQ(Cell(Row(Index.row()), Index.column()));
  }
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override {
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section < 0 || Section >= kColumns) return {};
    static const char* const captions[kColumns] = {"", "频道", "日期", "开始时间", "节目名称", "周几"};
    return ToQ(captions[Section]);
  }
  Qt::ItemFlags flags(const QModelIndex& Index) const override {
    return Index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
  }

 private:
  // The captions above and the widths set in the dialog's constructor have to match this number.
  static constexpr int kColumns = 6;
  static const std::string& Cell(const TTVProgramRow& Row, int Column) {
    // Returned by reference for the empty column 0, so it has to outlive the call.
    static const std::string none;
    switch (Column) {
      case 1: return Row.ChannelName;
      case 2: return Row.StartDate;
      case 3: return Row.StartTime;
      case 4: return Row.Programs;
      case 5: return Row.Weekn;
      default: return none;
    }
  }

  std::vector<TTVProgramRow> rows_;
};

// Builds the widgets, connects them, applies the language and loads the channels, in that order.
// The page is not chosen here, because PageIndex is set only after construction. Widgets, actions
// and the model have Qt parents that free them.
TFrmTVPreference::TFrmTVPreference(QWidget* parent)
    : QDialog(parent),
      RzPageControl1(Named(new QTabWidget(this), "RzPageControl1", {6, 6, 405, 270})),
      TabNewChan(Page(RzPageControl1, "TabNewChan", QStringLiteral("New Channel"))),
      TabSearchChan(Page(RzPageControl1, "TabSearchChan", QStringLiteral("Search Channel"))),
      edtNew(Edit(TabNewChan, "edtNew", {10, 10, 200, 24})),
      lblNewList(Label(TabNewChan, "lblNewList", QStringLiteral("New Channel List"), {10, 42, 200, 18})),
      lstNewList(Named(new QListWidget(TabNewChan), "lstNewList", {10, 62, 200, 196})),
      actAdd(Named(new QAction(QStringLiteral("Add"), this), "actAdd")),
      actDelete(Named(new QAction(QStringLiteral("Delete"), this), "actDelete")),
      actAddRemind(Named(new QAction(QStringLiteral("Add Remind"), this), "actAddRemind")),
      btn1(Button(TabNewChan, "btn1", QStringLiteral("Add"), {218, 9, 84, 26})),
      btn3(Button(TabNewChan, "btn3", QStringLiteral("Delete"), {308, 9, 84, 26})),
      lbl1(Label(TabNewChan, "lbl1",
                 QStringLiteral("The name of a new channel must be the name that the maker's site gives it."),
                 {218, 62, 174, 90})),
      lbl3(Label(TabNewChan, "lbl3", QStringLiteral("The channels on the maker's site"), {218, 160, 174, 40})),
      edtProgram(Edit(TabSearchChan, "edtProgram", {10, 10, 290, 24})),
      btnProgram(Button(TabSearchChan, "btnProgram", QStringLiteral("Search"), {308, 9, 84, 26})),
      lblSearchHint(Label(TabSearchChan, "lblSearchHint", QStringLiteral("Only Query your already Exist programs"),
                          {10, 40, 382, 18})),
      lvTV(Named(new QTreeView(TabSearchChan), "lvTV", {10, 62, 382, 196})),
      pmTVaddRemind(Named(new QMenu(this), "pmTVaddRemind")),
      btnOK(Button(this, "btnOK", QStringLiteral("OK"), {240, 286, 80, 26})),
      btnCancel(Button(this, "btnCancel", QStringLiteral("Cancel"), {326, 286, 80, 26})),
      LangFrm(new TwkFormLangRes(this)),
      programs_(new TTVProgramList(this)) {
  setObjectName(QStringLiteral("FrmTVPreference"));
  setWindowTitle(QStringLiteral("TV"));
  setFixedSize(417, 322);
  // The user cannot change pages; FormShow selects the one in PageIndex.
  RzPageControl1->tabBar()->hide();
  for (QLabel* hint : {lbl1, lbl3}) {
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  lbl3->setCursor(Qt::PointingHandCursor);
  lbl3->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
  // A plain label has no clicked signal, so eventFilter acts on the mouse release.
  lbl3->installEventFilter(this);

  connect(btn1, &QPushButton::clicked, actAdd, &QAction::trigger);
  connect(btn3, &QPushButton::clicked, actDelete, &QAction::trigger);
  connect(actAdd, &QAction::triggered, this, [this] { actAddExecute(); });
  connect(actDelete, &QAction::triggered, this, [this] { actDeleteExecute(); });
  connect(edtNew, &QLineEdit::returnPressed, this, [this] { actAddExecute(); });
  connect(edtProgram, &QLineEdit::returnPressed, this, [this] { btnProgramClick(); });
  connect(btnProgram, &QPushButton::clicked, this, [this] { btnProgramClick(); });
  connect(RzPageControl1, &QTabWidget::currentChanged, this, [this] { RzPageControl1Change(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Enter in the edits belongs to them, not to a default button.
  for (QPushButton* button : {btn1, btn3, btnProgram, btnOK, btnCancel}) button->setAutoDefault(false);

  // The model has to be set before the widths, since the header has no sections to size without
  // it.
  lvTV->setModel(programs_);
  lvTV->setRootIsDecorated(false);
  lvTV->setItemsExpandable(false);
  lvTV->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvTV->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Lets the empty column 0 shrink to the one pixel given below.
  lvTV->header()->setMinimumSectionSize(1);
  const int widths[] = {1, 66, 78, 64, 124, 44};
  for (int c = 0; c < 6; ++c) lvTV->setColumnWidth(c, widths[c]);
  lvTV->header()->setSectionsClickable(true);
  lvTV->header()->setSortIndicatorShown(false);
  connect(lvTV->header(), &QHeaderView::sectionClicked, this, [this](int column) { lvTVColumnClick(column); });
  pmTVaddRemind->addAction(actAddRemind);
  connect(actAddRemind, &QAction::triggered, this, [this] { actAddRemindExecute(); });
  lvTV->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position arrives in viewport coordinates, so the viewport does the mapping to the screen.
  connect(lvTV, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { pmTVaddRemind->popup(lvTV->viewport()->mapToGlobal(pos)); });

  // FormCreate: the language, the channel lists.
  LangFrm->IgnoreControls.Add("lvTV");  // its column captions are the system's own
  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
  edtNew->clear();
  // Built-in names only serve to refuse duplicates; they are neither listed nor saved.
  for (const char* channel : TVBuiltInChannels) builtIn_.Add(channel);
  try {
    // Without a file the list starts empty and loadedText_ stays empty, so the first channel added
    // already counts as a change.
    if (FileExists(ChannelFile())) {
      loaded_.LoadFromFile(ChannelFile());
      for (int i = 0; i < loaded_.Count(); ++i) lstNewList->addItem(ToQ(loaded_[i]));
      loadedText_ = loaded_.Text();
    }
  } catch (const std::exception&) {
  }
}

TFrmTVPreference::~TFrmTVPreference() = default;

// Runs at the show because ShowTVPreferences sets PageIndex between construction and exec().
void TFrmTVPreference::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

bool TFrmTVPreference::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbl3 && event->type() == QEvent::MouseButtonRelease) {
    win::ShellOpen(g_MakerSiteURL + kMakerTVGuidePath);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TFrmTVPreference::FormShow() {
  // setCurrentIndex signals only a real change, so when the page is already current the handler is
  // called directly to set the focus.
  if (RzPageControl1->currentIndex() == PageIndex) RzPageControl1Change();
  else RzPageControl1->setCurrentIndex(PageIndex);
}

void TFrmTVPreference::RzPageControl1Change() {
  (RzPageControl1->currentIndex() == 0 ? edtNew : edtProgram)->setFocus();
}

void TFrmTVPreference::actAddExecute() {
  const std::string name = Trim(FromQ(edtNew->text()));
  // ListedChannels() is read anew, so names added since the dialog opened are found too.
  if (loaded_.IndexOf(name) >= 0 || builtIn_.IndexOf(name) >= 0 || ListedChannels().IndexOf(name) >= 0) {
    AppServices().MessageBox(GetLangString("rsIsHaveThisChannel"), GetLangString("rsWarning"), false);
    return;
  }
  // An empty name that passes the test above is dropped without a message.
  if (!name.empty()) lstNewList->addItem(ToQ(name));
}

void TFrmTVPreference::actDeleteExecute() {
  // Deleting the item also takes it out of the list widget. The current item can be unselected,
  // hence the second test; the file changes only in FormClose.
  if (QListWidgetItem* item = lstNewList->currentItem(); item && item->isSelected()) delete item;
}

void TFrmTVPreference::btnProgramClick() {
  // Tests the text before trimming: blanks alone get past it, become an empty search text and so
  // list every programme.
  if (edtProgram->text().isEmpty()) return;
  try {
    // If the search throws, SetRows is not reached and the earlier rows stay.
    programs_->SetRows(SearchTVPrograms(qryTV, Trim(FromQ(edtProgram->text()))));
  } catch (const std::exception&) {
  }
}

// Adds one reminder for each selected row, in the order shown. View and model share their row
// numbers, because sorting reorders the model's own rows.
void TFrmTVPreference::actAddRemindExecute() {
  const QItemSelectionModel* chosen = lvTV->selectionModel();
  for (int i = 0; i < programs_->rowCount(); ++i) {
    // True only when the whole row is selected, which the view's SelectRows behaviour provides.
    if (!chosen->isRowSelected(i, QModelIndex())) continue;
    const TTVProgramRow& row = programs_->Row(i);
    AddTVReminder(row.Programs, row.ChannelName, row.StartDate, row.StartTime);
  }
}

// One flag serves all columns, so each click reverses the direction, even on a different column.
void TFrmTVPreference::lvTVColumnClick(int Column) {
  programs_->Sort(Column, ascending_);
  ascending_ = !ascending_;
}

void TFrmTVPreference::btnOKClick() { accept(); }

// Both accept() and reject() end here, so Cancel and Escape save the channel list as well as OK
// does.
void TFrmTVPreference::done(int Result) {
  FormClose();
  QDialog::done(Result);
}

TStringList TFrmTVPreference::ListedChannels() const {
  TStringList channels;
  for (int i = 0; i < lstNewList->count(); ++i) channels.Add(FromQ(lstNewList->item(i)->text()));
  return channels;
}

// Writes the file even when nothing changed. A failed write is swallowed and the flag is still set
// by comparing texts; the flag is only raised here, never cleared.
void TFrmTVPreference::FormClose() {
  const TStringList channels = ListedChannels();
  try {
    channels.SaveToFile(ChannelFile());
  } catch (const std::exception&) {
  }
  if (channels.Text() != loadedText_) g_TVChannelsChanged = true;
}

// Returns true after the dialog has closed. When one is already open it is raised instead,
// PageIndex and Caption are ignored and the result is false.
bool ShowTVPreferences(int PageIndex, const std::string& Caption) {
  if (g_OpenDialog) {
    g_OpenDialog->raise();
    g_OpenDialog->activateWindow();
    return false;
  }
  TFrmTVPreference dialog(QApplication::activeWindow());
  dialog.setWindowTitle(ToQ(Caption));
  dialog.PageIndex = PageIndex;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    dialog.move(screen->geometry().center() - dialog.rect().center());
  // Set before exec(), whose event loop can lead to another call of this function while the dialog
  // is open.
  g_OpenDialog = &dialog;
  dialog.exec();
  return true;
}
