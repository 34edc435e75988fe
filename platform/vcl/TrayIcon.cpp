#include "platform/vcl/TrayIcon.h"

#include <QSystemTrayIcon>

namespace vcl {

TTrayIcon::TTrayIcon(QObject* owner) : QObject(owner), icon_(new QSystemTrayIcon(this)) {}

TTrayIcon::~TTrayIcon() = default;

void TTrayIcon::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Update();
}

void TTrayIcon::SetVisible(bool visible) {
  visible_ = visible;
  Update();
}

void TTrayIcon::SetIcon(const QIcon& icon) {
  icon_->setIcon(icon);
  Update();
}

void TTrayIcon::SetPopupMenu(QMenu* menu) { icon_->setContextMenu(menu); }

bool TTrayIcon::Shown() const { return icon_->isVisible(); }

void TTrayIcon::Update() {
  // Shown as soon as a tray exists, also when it comes after the program.
  icon_->setVisible(enabled_ && visible_ && !icon_->icon().isNull());
}

}  // namespace vcl
