#pragma once
// The program's tool tips as a flat window: the text in a white area inside
// a one-pixel frame, and on the side toward the mouse pointer a coloured
// strip with a small arrow pointing at it; the window opens in the screen
// quarter away from the pointer.
#include <QFont>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "wkUnits/wkGraphics.h"

class TwkFlatHint;

// What the flat hint windows look like.
struct TFlatHintLook {
  TColor ColorBackground = clWhite;        // the text area
  TColor ColorBorder = clBlack;            // the frame
  TColor ColorArrowBackground = 0x53D2FF;  // the strip holding the arrow
  TColor ColorArrow = clBlack;             // the arrow's outline
  int MaxHintWidth = 200;                  // pixels
};

class TwkFlatHintWindow : public QWidget {
 public:
  explicit TwkFlatHintWindow(QWidget* Owner = nullptr);

  // Sizes the window for Hint, wrapped at the flat hint's MaxHintWidth, and
  // shows it beside the mouse pointer, in the quarter of the screen away from
  // it, without taking the focus.
  void ActivateHint(const std::string& Hint);
  // Takes the window down.
  void ReleaseHandle() { hide(); }

  const std::string& Hint() const { return hint_; }
  // The pointer's quarter of the screen when the hint opened: top-right 0,
  // top-left 1, bottom-right 2, bottom-left 3.
  int Quarter() const { return quarter_; }

  // The program's flat hint (the first one made), whose colours and width
  // every window takes; nullptr when there is none (the windows then take
  // TFlatHintLook's defaults).
  static TwkFlatHint* FindFlatHint();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string hint_;
  int quarter_ = 0;
};

class TwkFlatHint : public QObject, public TFlatHintLook {
 public:
  // Every tool tip of the program shows in a flat hint window from now on,
  // with the hint pauses 25 ms (from one hint to the next), 500 ms (before a
  // hint) and 5000 ms (a hint stays).
  explicit TwkFlatHint(QObject* Owner = nullptr);
  ~TwkFlatHint() override;

  QFont Font;  // kept; the windows draw with their own font
  // Called before a tool tip shows; it may change the text or keep the hint
  // from showing.
  std::function<void(std::string& HintStr, bool& CanShow)> OnShowHint;

  // The window the tool tips show in.
  TwkFlatHintWindow* HintWindow() const { return window_.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The hint of the widget under the pointer becomes Target's (none for
  // nullptr): the shown one goes, the new one shows after its pause.
  void SetTarget(QWidget* Target);
  void Reconsider(bool TipChanged);
  void ShowTarget();
  void CancelHint();

  std::unique_ptr<TwkFlatHintWindow> window_;
  QPointer<QWidget> under_;   // the innermost widget the pointer is in
  QPointer<QWidget> target_;  // the widget whose tip is pending or shown
  bool hintActive_ = false;   // a hint showed and the pointer stayed in the windows
  QTimer showTimer_, hideTimer_;
};
