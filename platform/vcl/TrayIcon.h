#pragma once
// The notification-area icon. Its state (enabled, visible) is kept even where
// the desktop has no tray or no picture has been given yet; the icon appears
// when all of these allow it.
#include <QIcon>
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

class QMenu;
class QSystemTrayIcon;

namespace vcl {

class TNotifications;

class TTrayIcon : public QObject {
  Q_OBJECT
 public:
  explicit TTrayIcon(QObject* owner = nullptr);
  ~TTrayIcon() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void SetIcon(const QIcon& icon);
  QIcon Icon() const;
  // The menu the icon opens on a right click.
  void SetPopupMenu(QMenu* menu);
  // True when the icon is asked to be on the screen (a tray shows it).
  bool Shown() const;

  // The picture from the tray image list (a calendar page in a few colours);
  // an index out of range takes picture 0. With SetDayText it makes the icon.
  void SetIconIndex(int Index);
  int IconIndex() const { return iconIndex_; }
  static int IconCount();
  // Picture Index of the image list, without the day text.
  static QIcon Picture(int Index);
  // Text drawn over the picture's page (the day of the month).
  void SetDayText(const std::string& Text);
  // The tooltip.
  void SetHint(const std::string& Hint);

  // An information balloon for Seconds: Title cut to 63 characters, Text to
  // 255. Through the desktop's notification service, else the tray's own
  // message. A new balloon takes the place of a shown one.
  void ShowBalloonHint(const std::string& Title, const std::string& Text, int Seconds);
  void HideBalloonHint();
  bool BalloonShown() const { return balloonShown_; }

  // A click on the icon: Qt::LeftButton for the primary click,
  // Qt::MiddleButton for the middle one (the right one opens the menu).
  std::function<void(Qt::MouseButton)> OnMouseDown;
  std::function<void()> OnDblClick, OnBalloonHintShow, OnBalloonHintHide;
  // The desktop's tray appeared again (its panel restarted); the icon is
  // already placed on it again.
  std::function<void()> OnTrayCreated;

  // A tray exists on this desktop now.
  static bool TrayAvailable();

 private:
  void Update();
  void ComposeIcon();
  void BalloonShownNow(unsigned id);
  void BalloonGone();
  void TrayCreated();
  QSystemTrayIcon* icon_;
  TNotifications* notifications_;
  bool enabled_ = true;
  bool visible_ = false;
  int iconIndex_ = 0;
  QString dayText_;
  // The balloon: its notice id with the notification service (0 for the
  // tray's own message, whose end a timer tells), and a notice asked for
  // but not yet answered.
  bool balloonShown_ = false;
  unsigned balloonId_ = 0;
  int balloonRequest_ = 0;
  QTimer balloonTimer_;
};

}  // namespace vcl
