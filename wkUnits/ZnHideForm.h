#pragma once
// A form that snaps to the top, left or right edge of the screen while it is
// dragged near it and, docked there, slides out of view leaving a few pixels
// until the mouse comes back.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>

class QWidget;

enum TDockPos { dpNone, dpTop, dpLeft, dpRight };
using TDockEvent = std::function<void(TDockPos nDockPos)>;

class TZnHideForm : public QObject {
 public:
  // The form is the first window among Owner and its parents; without one
  // the component cannot be made (Exception "未找到主窗体").
  explicit TZnHideForm(QObject* Owner);
  ~TZnHideForm() override;

  TDockPos DockPos() const { return dockPos_; }
  bool AutoDock() const { return autoDock_; }
  // Switching it off undocks (dpNone).
  void SetAutoDock(bool Value);
  // Pixels left on screen when hidden, 1..50 (3); else Exception
  // "请填写1-50以内的数字" and the old value stays.
  int EdgeSpace() const { return edgeSpace_; }
  void SetEdgeSpace(int Value);
  // How near an edge the form snaps, 5..50 (10); else Exception
  // "请填写5-50以内的数字".
  int ValidSpace() const { return validSpace_; }
  void SetValidSpace(int Value);
  bool Hidden() const { return hidden_; }

  TDockEvent DockEvent;
  // When set, they hide and show the form in place of the slide.
  TDockEvent OnHideForm, OnShowForm;

  // A drag proposes R for the form's frame: near an edge it moves onto it;
  // the dock position follows.
  void SnapToEdge(QRect& R);
  // Docked and the pointer off the form: it slides out, EdgeSpace pixels
  // staying on screen.
  void HideDocked();
  void ShowDocked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MoveForm(const QPoint& TopLeft);

  QPointer<QWidget> form_;
  QRect last_;     // the form's frame as last seen moving
  QPoint placed_;  // where the component last put the form
  TDockPos dockPos_ = dpNone;
  bool autoDock_ = false;
  int edgeSpace_ = 3;
  int validSpace_ = 10;
  bool hidden_ = false;
};
