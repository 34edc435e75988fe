/*
 * Talks to the notification service by asynchronous D-Bus calls, so showing or closing a notice
 * does not wait for the service. The id that Notify hands to onShown is the one to pass to Close
 * or as a later replacesId, and OnClosed reports the same id.
 */
#include "platform/vcl/Notifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QVariantMap>

namespace vcl {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage Call(const QString& method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  call.setArguments(arguments);
  return call;
}

}  // namespace

// Qt matches this string-based connection by signature at run time, so the slot must keep its two
// unsigned parameters, the D-Bus type of both signal arguments.
TNotifications::TNotifications(QObject* owner) : QObject(owner) {
  QDBusConnection::sessionBus().connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                                        SLOT(NotificationClosed(unsigned, unsigned)));
}

// Unlike the other calls, these bus queries block until the bus answers.
bool TNotifications::Available() {
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  if (!bus) return false;
  if (bus->isServiceRegistered(kService)) return true;
  const QDBusReply<QStringList> startable = bus->activatableServiceNames();
  return startable.isValid() && startable.value().contains(kService);
}

void TNotifications::Notify(const QString& appName, const QString& summary, const QString& body, int timeoutMs,
                            unsigned replacesId, std::function<void(unsigned)> onShown) {
  // The service expects this order and these exact types: replacesId stays unsigned and timeoutMs
  // int, while the empty list and map stand for no actions and no hints.
  const QDBusMessage call = Call(QStringLiteral("Notify"),
                                 {appName, replacesId, QStringLiteral("dialog-information"), summary, body,
                                  QStringList(), QVariantMap(), timeoutMs});
  // The watcher is a child of this object, so destroying it before the answer arrives means
  // onShown is not called.
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, onShown = std::move(onShown)] {
    const QDBusPendingReply<unsigned> reply = *watcher;
    watcher->deleteLater();
    if (onShown) onShown(reply.isValid() ? reply.value() : 0);
  });
}

void TNotifications::Close(unsigned id) {
  QDBusConnection::sessionBus().asyncCall(Call(QStringLiteral("CloseNotification"), {id}));
}

void TNotifications::NotificationClosed(unsigned id, unsigned /*reason*/) {
  if (OnClosed) OnClosed(id);
}

}  // namespace vcl
