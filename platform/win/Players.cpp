#include "platform/win/Players.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <chrono>

#include "platform/rtl/Text.h"
#include "platform/vcl/Threads.h"

namespace win {
namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
// As long as a hung player may hold the GUI thread.
constexpr int kCallTimeoutMs = 1000;

QString MethodName(TPlayerMethod method) {
  switch (method) {
    case TPlayerMethod::Play:
      return QStringLiteral("Play");
    case TPlayerMethod::Pause:
      return QStringLiteral("Pause");
    case TPlayerMethod::Stop:
      return QStringLiteral("Stop");
    case TPlayerMethod::Next:
      return QStringLiteral("Next");
    case TPlayerMethod::Previous:
      return QStringLiteral("Previous");
  }
  return {};
}

}  // namespace

bool PlayerRunning(const std::string& BusName) {
  const QString service = ToQ(BusName);
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  return !service.isEmpty() && bus && bus->isServiceRegistered(service).value();
}

bool PlayerCall(const std::string& BusName, TPlayerMethod Method) {
  const QString service = ToQ(BusName);
  if (service.isEmpty()) return false;
  const QDBusMessage call = QDBusMessage::createMethodCall(service, kPath, kPlayer, MethodName(Method));
  return QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

std::string PlayerStatus(const std::string& BusName) {
  const QString service = ToQ(BusName);
  if (service.isEmpty()) return "";
  QDBusMessage call = QDBusMessage::createMethodCall(service, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("Get"));
  call.setArguments({kPlayer, QStringLiteral("PlaybackStatus")});
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return "";
  return FromQ(reply.arguments().first().value<QDBusVariant>().variant().toString());
}

bool WaitForPlayer(const std::string& BusName, int WaitMs) {
  return vcl::WaitUntil([&] { return PlayerRunning(BusName); }, std::chrono::milliseconds(WaitMs), true);
}

}  // namespace win
