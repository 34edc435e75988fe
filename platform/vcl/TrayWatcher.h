#pragma once
// Tells when the desktop's tray comes (back): a status-notifier watcher
// registers on the session bus, or an X11 tray manager takes the tray
// selection. What one restart of the desktop's panel reports at once (often
// both) is told once.
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace vcl {

class TTrayWatcher : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  TTrayWatcher(std::function<void()> onTrayCreated, QObject* owner = nullptr);
  ~TTrayWatcher() override;

  // Reports gathered within this many ms are told once, at its end.
  static constexpr int kGatherMs = 200;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void WatchTraySelection();
  std::function<void()> onTrayCreated_;
  QTimer gather_;
  uint32_t traySelection_ = 0;    // the atom _NET_SYSTEM_TRAY_S0, 0 without X11
  uint8_t selectionNotify_ = 0;   // the XFixes event code of a new selection owner
};

}  // namespace vcl
