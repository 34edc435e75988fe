#pragma once
// The options page of the class timetable: the course names, the number of
// morning, afternoon and evening periods, and a grid of each part of the day
// whose cells take a course from their pop-up menu.
#include <QStringList>
#include <QWidget>
#include <string>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TwkFormLangRes;
struct TClassTable;

class TPrefClassTable : public QWidget {
  Q_OBJECT
 public:
  explicit TPrefClassTable(QWidget* parent = nullptr);
  ~TPrefClassTable() override;

  // The page from g_ClassTableFile.
  void LoadPage();
  // The page into g_ClassTableFile; false (with the message shown) when it
  // could not be written.
  bool SavePage();

  // The page from the timetable file FileName; false (the error reported)
  // when the file could not be read whole.
  bool LoadClassTable(const std::string& FileName);
  // The page written into the timetable file FileName, whose other nodes
  // stay; a missing file starts from the shipped one. False (the error
  // reported, nothing written) when there is no timetable to update.
  bool SaveClassTable(const std::string& FileName);
  // The grids get the columns of the spins' periods and width, and 7 rows;
  // cells still covered keep their text.
  void LayoutClassTable();
  // The cell being selected in any grid is remembered.
  void bslv2SelectCell(int ACol, int ARow);
  // The three pop-up menus get one entry per line of the course memo.
  void actAddClassMenuExecute();
  // An entry of the first, second or third menu writes its caption into the
  // morning, afternoon or evening grid at the remembered cell.
  void actAddClassNameExecute(QAction* Entry);
  void actAddClassName2Execute(QAction* Entry);
  void actAddClassName3Execute(QAction* Entry);
  void btn2Click() { LayoutClassTable(); }

  QGroupBox *grpCourses, *grpPeriods;
  QPlainTextEdit* bsmo;
  QAction* actAddClassMenu;  // "保存课程名"
  QPushButton* bsSkinButton1;
  QLabel *lblAM, *lblPM, *lblNM, *lblWidth;
  QLabel *lblAMUnit, *lblPMUnit, *lblNMUnit;  // "节"
  QSpinBox *se1, *se2, *se3, *se4;
  QPushButton* btn2;           // "重新排课"
  QPushButton* bsSkinButton2;  // "保存课程表", never visible
  QTableWidget* bslv1;         // the weekday names
  QWidget *pnlAM, *pnlPM, *pnlNM;
  QLabel *lblAMGrid, *lblPMGrid, *lblNMGrid;
  QTableWidget *bslv2, *bslv3, *bslv4;  // morning, afternoon, evening
  QMenu *bsSkinPMClassTable, *bsSkinPMClassTable2, *bsSkinPMClassTable3;
  TwkFormLangRes* LangFrm;

 protected:
  // The page's on-show step: the menus follow the memo.
  void showEvent(QShowEvent* event) override;

 private:
  // Entry's caption into Grid at the remembered cell.
  void AddClassName(QTableWidget* Grid, const QAction* Entry);
  // The memo's lines (a line break at its end makes no empty line).
  QStringList CourseLines() const;
  // What the page shows, as the file keeps it.
  TClassTable PageTable() const;
  // The page's grid, the caption above it and its panel, in the row of grids.
  QTableWidget* NewGrid(const char* Name, QWidget* Panel, QLabel* Caption);
  int selectedCol_ = 0, selectedRow_ = 0;
};
