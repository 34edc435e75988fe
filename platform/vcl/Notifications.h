#pragma once
// The desktop's notification service (org.freedesktop.Notifications on the
// session bus), which shows the tray icon's balloons.
#include <QObject>
#include <QString>
#include <functional>

namespace vcl {

class TNotifications : public QObject {
  Q_OBJECT
 public:
  explicit TNotifications(QObject* owner = nullptr);

  // The service runs, or the bus can start it.
  static bool Available();
  // Shows an information notice for timeoutMs, in place of notice replacesId
  // when that is still shown (0: a new one). onShown gets the notice's id
  // once the service answers, 0 when it refused or did not answer.
  void Notify(const QString& appName, const QString& summary, const QString& body, int timeoutMs,
              unsigned replacesId, std::function<void(unsigned id)> onShown);
  void Close(unsigned id);

  // A notice went away (expired, dismissed or closed).
  std::function<void(unsigned id)> OnClosed;

 private slots:
  void NotificationClosed(unsigned id, unsigned reason);
};

}  // namespace vcl
