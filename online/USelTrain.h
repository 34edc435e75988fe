#pragma once
// The stops of one train, with the travel time between the user's stations
// and the weather of a chosen stop.
#include <QStringList>
#include <QWidget>
#include <array>
#include <string>

#include "online/UShowTrainWeather.h"

class QLabel;
class QStatusBar;
class QTreeWidgetItem;
class TwkFormLangRes;
namespace vcl {
class TListView;
class TTimer;
}  // namespace vcl

// The caption of a train's window.
std::string TrainWindowCaption(const std::string& TrainName);

// Groups becomes a list that shows only its header, of Captions: headings
// over groups of List's columns, scrolled with List.
void MakeHeaderGroups(vcl::TListView* Groups, const QStringList& Captions, const vcl::TListView* List);
// Column of List made wide enough for its caption when it is narrower.
void FitColumnToCaption(vcl::TListView* List, int Column);
// Column 0 of Groups as wide as List's, column g as List's columns after
// Ends[g - 1] up to Ends[g] together.
void AlignHeaderGroups(vcl::TListView* Groups, const vcl::TListView* List, const std::array<int, 4>& Ends);

class TFrmSelTrain : public QWidget {
  Q_OBJECT
 public:
  // QueryKind: the train query's kind (0 station to station, 1 by train
  // number, 2 by station). Freed when closed.
  TFrmSelTrain(const std::string& TNID, const std::string& TrainName, const std::string& FromStation,
               const std::string& ToStation, int QueryKind);

  void FormCreate();
  // The day captions, the stops, the headers; errors are swallowed.
  void FormShow();
  // The stops of the train in place of the list's, the section between the
  // stations and the status texts; nothing changes for a failed request.
  void LoadStops();
  // lvCaptions' columns over the groups of stop columns.
  void AlignCaptions();
  // The colour of row Row: blue inside the section (every row without one),
  // red outside.
  QColor RowColour(int Row) const;
  void lvTrainSelectItem(QTreeWidgetItem* Item);
  void Timer_TrainWeatherTimer();
  void tmrCloseWaitTimer();

  const std::string TNID, TrainName, FromStation, ToStation;
  const int QueryKind;
  // The section's first and last rows; both -1 for the whole journey.
  int From = -1, To = -1;
  std::string Station;  // chosen last
  TDayCaptions DayCaptions;

  vcl::TListView *lvCaptions, *lvTrain;
  QStatusBar* statTrain;
  std::array<QLabel*, 3> StatusPanels;
  vcl::TTimer *Timer_TrainWeather, *tmrCloseWait;
  TwkFormLangRes* LangFrm;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  bool shown_ = false;
};

// Opens a window of the train's stops, shown without waiting; several may
// be open.
void ShowTrainDetail(const std::string& TNID, const std::string& TrainName, const std::string& FromStation,
                     const std::string& ToStation, int QueryKind);
// Raises every open window of the train; false when there is none.
bool BringTrainFormToTop(const std::string& TrainName);
