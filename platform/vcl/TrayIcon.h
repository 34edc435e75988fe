#pragma once
// The notification-area icon. Its state (enabled, visible) is kept even where
// the desktop has no tray or no picture has been given yet; the icon appears
// when all of these allow it.
#include <QIcon>
#include <QObject>

class QMenu;
class QSystemTrayIcon;

namespace vcl {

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
  // The menu the icon opens on a right click.
  void SetPopupMenu(QMenu* menu);
  // True when the icon is asked to be on the screen (a tray shows it).
  bool Shown() const;

 private:
  void Update();
  QSystemTrayIcon* icon_;
  bool enabled_ = true;
  bool visible_ = false;
};

}  // namespace vcl
