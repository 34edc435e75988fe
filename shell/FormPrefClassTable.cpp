/*
 * Lets the user edit a weekly timetable held in an XML file. Loading turns the file into a
 * TClassTable, sets the memo and spins from it, sizes the grids through LayoutClassTable and only
 * then fills the cells; saving collects the same values in the same order and writes them into the
 * existing document. The three grids share one remembered cell, and a course picked from a grid's
 * pop-up menu is written there. In these grids column 0 is hidden, so period n sits in column n.
 * The menus are copies of the memo, refreshed when the page is shown or its button is pressed.
 */
#include "shell/FormPrefClassTable.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>
#include <tuple>

#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"
#include "platform/xml/SimpleXml.h"
#include "shell/PubLib.h"
#include "shell/uClassTable.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// Also enters into the fixed height of the grids, so rows and grid height change together.
constexpr int kRowHeight = 24;
constexpr int kDayColumnWidth = 36;
// Indexed by grid row, so row 0 is Monday. The same index selects the day in TClassTable::Days.
constexpr const char* kDayNames[ClassDays] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};

using vcl::Named;

QSpinBox* Spin(QWidget* Parent, const char* Name, int Max, int Value) {
  auto* spin = Named(new QSpinBox(Parent), Name);
  // The range comes before the value because a spin box clamps to its current range, which ends at
  // 99 by default; a larger value set first would be cut.
  spin->setRange(0, Max);
  spin->setValue(Value);
  return spin;
}

// A grid of 7 rows of one height, without headers or scroll bars.
QTableWidget* DayGrid(QWidget* Parent, const char* Name) {
  auto* grid = Named(new QTableWidget(ClassDays, 1, Parent), Name);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  // With the scroll bars off, all seven rows must fit exactly: 7 * 24 = 168 pixels plus the frame
  // on both sides, or 170 with a frame of 1.
  grid->setFixedHeight(ClassDays * kRowHeight + 2 * grid->frameWidth());
  return grid;
}

// A cell that was never written has no item; it reads as an empty text.
std::string CellText(const QTableWidget* Grid, int Row, int Col) {
  const QTableWidgetItem* item = Grid->item(Row, Col);
  return item ? FromQ(item->text()) : std::string();
}

// Cells beyond the grid's present size are ignored, so a remembered cell may outlast a shrunken
// layout. Only the upper bounds are tested, so callers must keep negative indexes out. New items
// belong to the grid.
void SetCell(QTableWidget* Grid, int Row, int Col, const QString& Text) {
  if (Row >= Grid->rowCount() || Col >= Grid->columnCount()) return;
  if (QTableWidgetItem* item = Grid->item(Row, Col))
    item->setText(Text);
  else
    Grid->setItem(Row, Col, new QTableWidgetItem(Text));
}

// Message is a key of the language table, not the text itself; the exception's own text follows on
// the next line.
void Report(const char* Message, const Exception& Error) {
  AppServices().MessageBox(GetLangString(Message) + "\r\n" + Error.Message, GetLangString("rsWarning"), false);
}

}  // namespace

// Members are initialised in the order the header declares them. The group boxes must stay
// declared before the controls that take them as parent. The spin values 4, 4, 2 and 48 shape the
// grids until a file is loaded.
TPrefClassTable::TPrefClassTable(QWidget* parent)
    : QWidget(parent),
      grpCourses(Named(new QGroupBox(QStringLiteral("Course names"), this), "grpCourses")),
      grpPeriods(Named(new QGroupBox(QStringLiteral("Periods"), this), "grpPeriods")),
      bsmo(Named(new QPlainTextEdit(grpCourses), "bsmo")),
      actAddClassMenu(Named(new QAction(QStringLiteral("Save course names"), this), "actAddClassMenu")),
      bsSkinButton1(Named(new QPushButton(grpCourses), "bsSkinButton1")),
      lblAM(Named(new QLabel(QStringLiteral("Morning"), grpPeriods), "lblAM")),
      lblPM(Named(new QLabel(QStringLiteral("Afternoon"), grpPeriods), "lblPM")),
      lblNM(Named(new QLabel(QStringLiteral("Evening"), grpPeriods), "lblNM")),
      lblWidth(Named(new QLabel(QStringLiteral("Width"), grpPeriods), "lblWidth")),
      lblAMUnit(Named(new QLabel(QStringLiteral("periods"), grpPeriods), "lblAMUnit")),
      lblPMUnit(Named(new QLabel(QStringLiteral("periods"), grpPeriods), "lblPMUnit")),
      lblNMUnit(Named(new QLabel(QStringLiteral("periods"), grpPeriods), "lblNMUnit")),
      se1(Spin(grpPeriods, "se1", MaxClassPeriods, 4)),
      se2(Spin(grpPeriods, "se2", MaxClassPeriods, 4)),
      se3(Spin(grpPeriods, "se3", MaxClassPeriods, 2)),
      se4(Spin(grpPeriods, "se4", MaxClassWidth, 48)),
      btn2(Named(new QPushButton(QStringLiteral("Lay Out Again"), grpPeriods), "btn2")),
      bsSkinButton2(Named(new QPushButton(QStringLiteral("Save Timetable"), this), "bsSkinButton2")),
      bsSkinPMClassTable(Named(new QMenu(this), "bsSkinPMClassTable")),
      bsSkinPMClassTable2(Named(new QMenu(this), "bsSkinPMClassTable2")),
      bsSkinPMClassTable3(Named(new QMenu(this), "bsSkinPMClassTable3")),
      LangFrm(new TwkFormLangRes(this)) {
  setObjectName(QStringLiteral("fraClassTable"));
  // The button shows the action's caption, which the language file gives.
  bsSkinButton1->setText(actAddClassMenu->text());
  // The caption is copied from the action on each change, so a translation of the button by itself
  // would compete with it.
  LangFrm->IgnoreControls.Add("bsSkinButton1");
  // The grids' texts are the timetable's, not the language's.
  for (const char* grid : {"bslv1", "bslv2", "bslv3", "bslv4"}) LangFrm->IgnoreControls.Add(grid);
  // The button only triggers the action, so both paths refill the menus in the same way.
  connect(actAddClassMenu, &QAction::triggered, this, [this] { actAddClassMenuExecute(); });
  connect(actAddClassMenu, &QAction::changed, this, [this] { bsSkinButton1->setText(actAddClassMenu->text()); });
  connect(bsSkinButton1, &QPushButton::clicked, actAddClassMenu, &QAction::trigger);
  bsmo->setTabChangesFocus(true);
  // Five lines show; the grids below keep their seven rows in sight.
  bsmo->setFixedHeight(5 * bsmo->fontMetrics().lineSpacing() + 2 * bsmo->frameWidth() + 8);
  auto* courses = new QVBoxLayout(grpCourses);
  courses->addWidget(bsmo, 1);
  courses->addWidget(bsSkinButton1, 0, Qt::AlignRight);

  auto* periods = new QGridLayout(grpPeriods);
  const std::array<std::array<QWidget*, 3>, 3> rows{
      {{lblAM, se1, lblAMUnit}, {lblPM, se2, lblPMUnit}, {lblNM, se3, lblNMUnit}}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) periods->addWidget(rows[size_t(r)][size_t(c)], r, c);
  periods->addWidget(lblWidth, 3, 0);
  periods->addWidget(se4, 3, 1);
  periods->addWidget(btn2, 4, 0, 1, 3);
  periods->setColumnStretch(2, 1);
  connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
  bsSkinButton2->hide();
  connect(bsSkinButton2, &QPushButton::clicked, this, [this] { SaveClassTable(g_ClassTableFile); });

  // The weekday names, then a panel with its caption and grid per part of the day.
  auto* table = Named(new QScrollArea(this), "sbClassTable");
  table->setWidgetResizable(true);
  table->setFrameShape(QFrame::NoFrame);
  // Made in the area's viewport, where setWidget would move it.
  auto* row = new QWidget(table->viewport());
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(2);
  auto* days = Named(new QWidget(row), "pnlDays");
  auto* daysLayout = new QVBoxLayout(days);
  daysLayout->setContentsMargins(0, 0, 0, 0);
  // This empty label takes the height of the captions above the other grids, so the weekday names
  // line up with their rows.
  daysLayout->addWidget(new QLabel(days));
  bslv1 = DayGrid(days, "bslv1");
  // The weekday grid only labels the rows: it cannot be edited, selected or focused, and so never
  // changes the remembered cell.
  bslv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  bslv1->setSelectionMode(QAbstractItemView::NoSelection);
  bslv1->setFocusPolicy(Qt::NoFocus);
  bslv1->setFixedWidth(kDayColumnWidth + 2 * bslv1->frameWidth());
  bslv1->setColumnWidth(0, kDayColumnWidth);
  daysLayout->addWidget(bslv1);
  daysLayout->addStretch(1);
  rowLayout->addWidget(days);
  pnlAM = Named(new QWidget(row), "pnlAM");
  pnlPM = Named(new QWidget(row), "pnlPM");
  pnlNM = Named(new QWidget(row), "pnlNM");
  lblAMGrid = Named(new QLabel(QStringLiteral("Morning"), pnlAM), "lblAMGrid");
  lblPMGrid = Named(new QLabel(QStringLiteral("Afternoon"), pnlPM), "lblPMGrid");
  lblNMGrid = Named(new QLabel(QStringLiteral("Evening"), pnlNM), "lblNMGrid");
  bslv2 = NewGrid("bslv2", pnlAM, lblAMGrid);
  bslv3 = NewGrid("bslv3", pnlPM, lblPMGrid);
  bslv4 = NewGrid("bslv4", pnlNM, lblNMGrid);
  for (QWidget* panel : {pnlAM, pnlPM, pnlNM}) rowLayout->addWidget(panel);
  rowLayout->addStretch(1);
  table->setWidget(row);

  const std::array<std::pair<QTableWidget*, QMenu*>, 3> menus{
      {{bslv2, bsSkinPMClassTable}, {bslv3, bsSkinPMClassTable2}, {bslv4, bsSkinPMClassTable3}}};
  for (const auto& [grid, menu] : menus) {
    // The position arrives in viewport coordinates and has to be mapped from there. A right press
    // on a cell has already been reported by cellPressed, so the menu acts on the cell under the
    // pointer.
    connect(grid, &QTableWidget::customContextMenuRequested, menu,
            [grid, menu](const QPoint& pos) { menu->popup(grid->viewport()->mapToGlobal(pos)); });
  }
  // Each menu is tied to its own grid, since the remembered cell does not tell which grid it came
  // from.
  connect(bsSkinPMClassTable, &QMenu::triggered, this, [this](QAction* a) { actAddClassNameExecute(a); });
  connect(bsSkinPMClassTable2, &QMenu::triggered, this, [this](QAction* a) { actAddClassName2Execute(a); });
  connect(bsSkinPMClassTable3, &QMenu::triggered, this, [this](QAction* a) { actAddClassName3Execute(a); });

  auto* top = new QHBoxLayout;
  top->addWidget(grpCourses, 1);
  top->addWidget(grpPeriods);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(table, 1);
  layout->addWidget(bsSkinButton2);
  // Needs the grids, panels and spins, so it comes after all of them are made.
  LayoutClassTable();

  // The dialog's language file; the page translates once it has it.
  if (const TwkMsgLangRes* messages = MessageTable()) {
    LangFrm->SetLangFileName(messages->LangFileName());
    LangFrm->SetActive(true);
    // The grids are on the ignore list, so their tooltips are translated one by one, under keys
    // such as "bslv2_Hint".
    for (QTableWidget* grid : {bslv2, bslv3, bslv4}) {
      QString hint = grid->toolTip();
      LangFrm->TranslateText(FromQ(grid->objectName()) + "_Hint", hint);
      grid->setToolTip(hint);
    }
  }
}

TPrefClassTable::~TPrefClassTable() = default;

QTableWidget* TPrefClassTable::NewGrid(const char* Name, QWidget* Panel, QLabel* Caption) {
  auto* layout = new QVBoxLayout(Panel);
  layout->setContentsMargins(0, 0, 0, 0);
  QTableWidget* grid = DayGrid(Panel, Name);
  grid->setToolTip(QStringLiteral("Right-click to choose a course"));
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // Hiding column 0 lets periods count from 1, the way the loops that load and save the cells do.
  grid->setColumnHidden(0, true);
  // Every press remembers its cell, also one that is current already.
  connect(grid, &QTableWidget::cellPressed, this, [this](int row, int col) { bslv2SelectCell(col, row); });
  // Covers moves by keyboard, which press no cell. Qt reports -1 when there is no current cell,
  // and that must not be remembered. Note the order: Qt gives row then column, bslv2SelectCell
  // takes column then row.
  connect(grid, &QTableWidget::currentCellChanged, this, [this](int row, int col) {
    if (row >= 0 && col >= 0) bslv2SelectCell(col, row);
  });
  layout->addWidget(Caption);
  layout->addWidget(grid);
  layout->addStretch(1);
  return grid;
}

void TPrefClassTable::LoadPage() { LoadClassTable(g_ClassTableFile); }

bool TPrefClassTable::SavePage() { return SaveClassTable(g_ClassTableFile); }

// The whole file is read into a local table before any control changes, so a file that cannot be
// read leaves the page as it was.
bool TPrefClassTable::LoadClassTable(const std::string& FileName) {
  TClassTable table;
  try {
    xml::TXmlDocument doc;
    PrepareClassTableDocument(doc);
    doc.LoadFromFile(FileName);
    table = ReadClassTable(doc);
  } catch (const Exception& e) {
    Report("rsClassTableLoadFailed", e);
    return false;
  }
  // The spins must be set before LayoutClassTable, which takes the column counts and width from
  // them and not from the table.
  se1->setValue(table.AMs);
  se2->setValue(table.PMs);
  se3->setValue(table.NMs);
  se4->setValue(table.SWidth);
  QStringList lines;
  for (const std::string& course : table.Courses) lines << ToQ(course);
  bsmo->setPlainText(lines.join(QLatin1Char('\n')));
  LayoutClassTable();
  const std::array<std::pair<QTableWidget*, int>, 3> parts{
      {{bslv2, table.AMs}, {bslv3, table.PMs}, {bslv4, table.NMs}}};
  // A day is one flat list, cut up by the running index. With 4, 4 and 2 periods, entries 0 to 3
  // go to the morning, 4 to 7 to the afternoon and 8 to 9 to the evening, so entry 4 lands in
  // column 1 of bslv3.
  for (int day = 0; day < ClassDays; ++day) {
    const std::vector<std::string>& periods = table.Days[size_t(day)];
    size_t at = 0;
    for (const auto& [grid, count] : parts)
      for (int c = 1; c <= count; ++c, ++at) {
        // A day that runs out of entries stops the load; day index 2 is reported as "Week3". The
        // spins, the memo and the cells filled so far keep their new content. Entries beyond the
        // expected number are ignored.
        if (at >= periods.size()) {
          Report("rsClassTableLoadFailed",
                 Exception("Week" + std::to_string(day + 1) + " lists fewer periods than the timetable has"));
          return false;
        }
        SetCell(grid, day, c, ToQ(periods[at]));
      }
  }
  return true;
}

TClassTable TPrefClassTable::PageTable() const {
  TClassTable table;
  for (const QString& line : CourseLines()) table.Courses.push_back(FromQ(line));
  table.AMs = se1->value();
  table.PMs = se2->value();
  table.NMs = se3->value();
  table.SWidth = se4->value();
  const std::array<std::pair<QTableWidget*, int>, 3> parts{
      {{bslv2, table.AMs}, {bslv3, table.PMs}, {bslv4, table.NMs}}};
  // Morning, afternoon and evening are appended in the order LoadClassTable reads them. Empty
  // cells go in as empty texts, so each day has exactly AMs + PMs + NMs entries and later periods
  // keep their place.
  for (int day = 0; day < ClassDays; ++day)
    for (const auto& [grid, count] : parts)
      for (int c = 1; c <= count; ++c) table.Days[size_t(day)].push_back(CellText(grid, day, c));
  return table;
}

bool TPrefClassTable::SaveClassTable(const std::string& FileName) {
  try {
    xml::TXmlDocument doc;
    PrepareClassTableDocument(doc);
    // Without its file the timetable starts from the shipped one, so what
    // the page shows is kept.
    doc.LoadFromFile(FileExists(FileName) ? FileName : g_ResPath + "ClassTable.xml");
    // Only the document in memory changes here. The file is touched by the save that follows, so
    // an error while loading or updating leaves it as it was.
    WriteClassTable(doc, PageTable());
    doc.SaveToFile(FileName);
  } catch (const Exception& e) {
    Report("rsClassTableSaveFailed", e);
    return false;
  }
  return true;
}

void TPrefClassTable::LayoutClassTable() {
  const int width = se4->value();
  const std::array<std::tuple<QTableWidget*, QWidget*, int>, 3> parts{
      {{bslv2, pnlAM, se1->value()}, {bslv3, pnlPM, se2->value()}, {bslv4, pnlNM, se3->value()}}};
  for (const auto& [grid, panel, periods] : parts) {
    // One column more than the periods, for the hidden column 0. Shrinking discards the cells cut
    // off: going from 4 periods to 2 and back leaves columns 3 and 4 empty.
    grid->setColumnCount(periods + 1);
    grid->setRowCount(ClassDays);
    grid->setColumnHidden(0, true);
    for (int c = 1; c <= periods; ++c) grid->setColumnWidth(c, width);
    // Panel and grid get the same width, the columns plus 5 pixels: 4 periods of 48 give 197. With
    // no periods only a strip of 5 pixels remains.
    panel->setFixedWidth(periods * width + 5);
    grid->setFixedWidth(periods * width + 5);
  }
  // The first call creates the weekday items and later ones only set their text again.
  for (int day = 0; day < ClassDays; ++day) SetCell(bslv1, day, 0, ToQ(kDayNames[day]));
}

void TPrefClassTable::bslv2SelectCell(int ACol, int ARow) {
  selectedCol_ = ACol;
  selectedRow_ = ARow;
}

// One empty line at the end is dropped, so "Art\nMusic\n" gives two courses and an empty memo
// gives none. Blank lines in between stay, and in the menus they become entries that blank a cell.
QStringList TPrefClassTable::CourseLines() const {
  QStringList lines = bsmo->toPlainText().split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

// Each menu is emptied first, so repeated calls do not pile up entries. Edits to the memo reach
// the menus only through this method.
void TPrefClassTable::actAddClassMenuExecute() {
  for (QMenu* menu : {bsSkinPMClassTable, bsSkinPMClassTable2, bsSkinPMClassTable3}) {
    menu->clear();
    for (const QString& line : CourseLines()) {
      // The caption as it stands: an "&" is no accelerator.
      QAction* entry = menu->addAction(QString(line).replace(QLatin1Char('&'), QLatin1String("&&")));
      // The data keeps the line unchanged while the caption has its "&" doubled: "R&D" is shown
      // through "R&&D" but written into the grid as "R&D".
      entry->setData(line);
    }
  }
}

// Reads the entry's data and not its text, which may hold doubled marks. Until a cell is selected
// the target is row 0 of the hidden column 0, which PageTable does not collect.
void TPrefClassTable::AddClassName(QTableWidget* Grid, const QAction* Entry) {
  SetCell(Grid, selectedRow_, selectedCol_, Entry->data().toString());
}

void TPrefClassTable::actAddClassNameExecute(QAction* Entry) { AddClassName(bslv2, Entry); }

void TPrefClassTable::actAddClassName2Execute(QAction* Entry) { AddClassName(bslv3, Entry); }

void TPrefClassTable::actAddClassName3Execute(QAction* Entry) { AddClassName(bslv4, Entry); }

// LoadClassTable changes the memo without refilling the menus, so doing it on each show brings in
// courses loaded while the page was hidden.
void TPrefClassTable::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  actAddClassMenuExecute();
}
