#pragma once
// The TV guide's dialog, one page shown at a time: the user's extra
// channels, and the search of the stored programmes with reminders made
// from the programmes found.
#include <QDialog>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/rtl/Classes.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeView;
class TTVProgramList;
class TwkFormLangRes;

// A stored programme, as the search lists it.
struct TTVProgramRow {
  std::string ChannelName, StartDate, StartTime, Programs, Weekn;
};

// The rows of TVProgram (through Query) whose title contains Text, in the
// table's order; every row when Text is empty. The text is searched for as
// it stands, character by character (a match never starts inside a
// double-byte character), never as a pattern. Raises on a failing database.
std::vector<TTVProgramRow> SearchTVPrograms(db::TQuery& Query, const std::string& Text);

class TFrmTVPreference : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmTVPreference(QWidget* parent = nullptr);
  ~TFrmTVPreference() override;

  // The page chosen by the caller: 0 the extra channels, 1 the search.
  int PageIndex = 0;

  QTabWidget* RzPageControl1;
  QWidget *TabNewChan, *TabSearchChan;
  QLineEdit* edtNew;
  QLabel* lblNewList;
  QListWidget* lstNewList;
  QAction *actAdd, *actDelete, *actAddRemind;
  QPushButton *btn1, *btn3;
  QLabel *lbl1, *lbl3;
  QLineEdit* edtProgram;
  QPushButton* btnProgram;
  QLabel* lblSearchHint;
  // The rows found, through a TTVProgramList: the channel, date, time,
  // title and day of the week after an empty first column.
  QTreeView* lvTV;
  QMenu* pmTVaddRemind;
  QPushButton *btnOK, *btnCancel;
  TwkFormLangRes* LangFrm;
  db::TQuery qryTV;

  void FormShow();
  void RzPageControl1Change();
  void actAddExecute();
  void actDeleteExecute();
  void btnProgramClick();
  void actAddRemindExecute();
  // Sorts the list by Column; the direction flips at every call, ascending
  // first.
  void lvTVColumnClick(int Column);
  void btnOKClick();

  // Every closing saves the extra channels (FormClose).
  void done(int Result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  // A click of lbl3 opens the maker's TV guide in the browser.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormClose();
  TStringList ListedChannels() const;

  TTVProgramList* programs_;
  TStringList builtIn_;
  std::string loadedText_;
  TStringList loaded_;
  bool ascending_ = true;
};

// Shows the dialog modally with Caption on page PageIndex (0 the extra
// channels, 1 the programme search); true once it was shown and closed.
// While it is open, it is raised instead and the result is false.
bool ShowTVPreferences(int PageIndex, const std::string& Caption);
