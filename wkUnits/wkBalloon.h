#pragma once
// Balloon tips: small always-on-top windows in the tool-tip colour, shaped
// as a rounded rectangle with a pointer at a control, holding a bold title,
// an icon and a text. Each closes after its time, on a click, or when all of
// them are closed.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <string>
#include <vector>

class QLabel;
class QTimer;
class QVariantAnimation;

enum TBalloonType { blnNone, blnInfo, blnError, blnWarning };
enum TBalloonHoriz { blnLeft, blnMiddle, blnRight };
enum TBalloonVert { blnTop, blnCenter, blnBottom };
// Where the pointer leaves the body: below it (0, 1) or above it (2, 3).
enum TBalloonPosition { blnArrowTopLeft, blnArrowTopRight, blnArrowBottomLeft, blnArrowBottomRight };
enum TBalloonAnimation {
  baNone,
  baBlend,
  baCenter,
  baSlideLeftToRight,
  baSlideRightToLeft,
  baSlideTopToBottom,
  baSlideBottomToTop,
  baWipeLeftToRight,
  baWipeRightToLeft,
  baWipeTopToBottom,
  baWipeBottomToTop
};

class TBalloon : public QWidget {
 public:
  explicit TBalloon(QWidget* Owner = nullptr);
  ~TBalloon() override;

  // The pointer's tip at a point of Control's frame chosen by Horizontal and
  // Vertical.
  void ShowForControl(QWidget* Control, TBalloonHoriz Horizontal, TBalloonVert Vertical, const std::string& Title,
                      const std::string& Text, TBalloonType BalloonType, int Duration, TBalloonAnimation AnimationType,
                      int AnimationSpeed);
  // Lays the balloon out for its pointer's tip at (X, Y) and shows it, with
  // its animation over AnimationSpeed ms; it closes after Duration ms (0:
  // only on a click or when all are closed).
  void ShowAt(int X, int Y, const std::string& Title, const std::string& Text, TBalloonType BalloonType, int Duration,
              TBalloonPosition Position, TBalloonAnimation AnimationType, int AnimationSpeed);
  // Takes the balloon down; it is freed once its events are done.
  void Release();

  TBalloonPosition Position() const { return position_; }
  // The window's shape: the body and the pointer.
  const QRegion& Shape() const { return shape_; }

  // The balloons shown and not yet released, oldest first.
  static const std::vector<TBalloon*>& OpenBalloons();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Animate(TBalloonAnimation AnimationType, int AnimationSpeed);
  void Reveal(TBalloonAnimation AnimationType, double Progress);

  QLabel* lblTitle_;
  QLabel* lblText_;
  QLabel* imgIcon_;
  QTimer* tmrClose_;
  QVariantAnimation* animation_ = nullptr;
  TBalloonPosition position_ = blnArrowTopLeft;
  QRegion shape_;
  QImage frame_;  // the shape's one-pixel outline
};

// The component a form holds to show balloons at a control.
class TwkBalloonControl : public QObject {
 public:
  // Balloons belong to Owner (a widget, or none).
  explicit TwkBalloonControl(QObject* Owner = nullptr);

  std::string Text, Title;
  int Duration = 0;  // ms; 0 keeps the balloon until it is closed
  TBalloonHoriz Horizontal = blnLeft;
  TBalloonVert Vertical = blnTop;
  TBalloonPosition Position = blnArrowTopLeft;  // kept; ShowBalloon derives its own
  QPointer<QWidget> Control;
  int PixelCoordinateX = 0, PixelCoordinateY = 0;  // kept
  TBalloonType BalloonType = blnNone;
  TBalloonAnimation AnimationType = baBlend;
  int AnimationSpeed = 300;  // ms

  // A new balloon at Control with the fields above.
  void ShowBalloon();
  // Closes every open balloon at once; how many there were.
  static int CloseAllBalloons();
  TBalloon* LastBalloon() const { return last_; }

 private:
  QPointer<TBalloon> last_;
};
