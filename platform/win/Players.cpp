/*
 * Controls media players on the session bus through the MPRIS interface, and starts a player and
 * waits for it to appear there. Commands and status queries block the caller until a reply, an
 * error or the time limit. Waiting for a launched player does not block: a timer polls the bus
 * from the event loop, and a shared set of bus names keeps one player from being launched twice
 * during the wait.
 */
#include "platform/win/Players.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTimer>
#include <chrono>
#include <set>

#include "platform/rtl/Text.h"
#include "platform/win/Shell.h"

namespace win {
namespace {

// MPRIS fixes this path and interface for every player; only the bus name tells players apart.
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
// As long as a hung player may hold the GUI thread.
constexpr int kCallTimeoutMs = 1000;
// How often an awaited player is looked for.
constexpr int kAwaitPollMs = 100;

// The bus names of the launched players awaited now.
std::set<std::string>& Awaited() {
  static std::set<std::string> buses;
  return buses;
}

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
  // The interface is null without a bus connection, and a failed query yields false. True means
  // the name is registered, not that the player responds.
  return !service.isEmpty() && bus && bus->isServiceRegistered(service).value();
}

bool PlayerCall(const std::string& BusName, TPlayerMethod Method) {
  const QString service = ToQ(BusName);
  if (service.isEmpty()) return false;
  const QDBusMessage call = QDBusMessage::createMethodCall(service, kPath, kPlayer, MethodName(Method));
  // A timeout or a refusal comes back as an error message, so only a real reply counts as success.
  return QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

std::string PlayerStatus(const std::string& BusName) {
  const QString service = ToQ(BusName);
  if (service.isEmpty()) return "";
  QDBusMessage call = QDBusMessage::createMethodCall(service, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("Get"));
  // Get takes the interface name first, then the property.
  call.setArguments({kPlayer, QStringLiteral("PlaybackStatus")});
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return "";
  // Get returns its value inside a D-Bus variant, which has to be unwrapped before the text can be
  // read.
  return FromQ(reply.arguments().first().value<QDBusVariant>().variant().toString());
}

// True means only that the program was started. Appeared runs later from the event loop, at most
// once, and not at all if the time runs out.
bool LaunchPlayer(const std::string& BusName, const std::string& Program, int WaitMs,
                  std::function<void()> Appeared) {
  if (AwaitingPlayer(BusName) || !StartProgram(Program)) return false;
  Awaited().insert(BusName);
  // A steady clock, so changing the system time neither shortens nor stretches the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
  auto* poll = new QTimer(QCoreApplication::instance());
  // Captured by copy, because the arguments are references that may be gone when the timer fires.
  QObject::connect(poll, &QTimer::timeout, [=] {
    // The bus is asked before the deadline is checked, so a player found on the last tick still
    // counts. With WaitMs 250 the ticks near 100 and 200 go on waiting and the one near 300 is the
    // last.
    const bool appeared = PlayerRunning(BusName);
    if (!appeared && std::chrono::steady_clock::now() < deadline) return;
    poll->stop();
    // Deferred, since this code runs inside the timer's own signal and its captures are still
    // needed below.
    poll->deleteLater();
    // Removed before the callback, so that Appeared may launch the same player again.
    Awaited().erase(BusName);
    if (appeared && Appeared) Appeared();
  });
  poll->start(kAwaitPollMs);
  return true;
}

bool AwaitingPlayer(const std::string& BusName) { return Awaited().count(BusName) > 0; }

}  // namespace win
