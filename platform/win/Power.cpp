/*
 * Turns Windows-style shutdown, logoff and standby requests into D-Bus calls to systemd-logind.
 * Requests go through the manager held in g_manager, by default the logind one, which
 * InstallLoginManager can swap. A power-off, restart or suspend without force first reads the list
 * of blocked actions and is refused if its own is there. Wake-up news comes the other way: a bus
 * signal reaches a QObject slot, which passes it to the handler set last.
 */
#include "platform/win/Power.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <atomic>

#include "platform/rtl/Text.h"

namespace win {
namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
constexpr int kCallTimeoutMs = 10000;

QDBusMessage CallManager(const QString& method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, method);
  call.setArguments(arguments);
  // Waits without running the event loop, up to ten seconds per call; an unforced request makes
  // two calls.
  return QDBusConnection::systemBus().call(call, QDBus::Block, kCallTimeoutMs);
}

bool Accepted(const QString& method, const QVariantList& arguments) {
  return CallManager(method, arguments).type() == QDBusMessage::ReplyMessage;
}

// Receives the manager's PrepareForSleep signal on the system bus.
class TSleepSignal : public QObject {
  Q_OBJECT
 public:
  TSleepSignal() {
    // Without a system bus this fails and the handler is never called.
    QDBusConnection::systemBus().connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                                         SLOT(PrepareForSleep(bool)));
  }
  std::function<void(bool)> Handler;

 private slots:
  void PrepareForSleep(bool sleeping) {
    // The connection outlasts its handler, so signals arriving after an empty handler was set are
    // dropped here.
    if (Handler) Handler(sleeping);
  }
};

class Logind : public TLoginManager {
 public:
  // "auto": the caller's session, or else its user's graphical one.
  bool TerminateSession() override { return Accepted(QStringLiteral("TerminateSession"), {QStringLiteral("auto")}); }
  bool PowerOff() override { return Accepted(QStringLiteral("PowerOff"), {false}); }
  bool Reboot() override { return Accepted(QStringLiteral("Reboot"), {false}); }
  bool Suspend() override { return Accepted(QStringLiteral("Suspend"), {false}); }
  std::string BlockInhibited() override {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call.setArguments({kManager, QStringLiteral("BlockInhibited")});
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return "";
    // Properties.Get wraps its result in a D-Bus variant, which has to be unwrapped before the
    // text can be read.
    return FromQ(reply.arguments().first().value<QDBusVariant>().variant().toString());
  }
  void WatchPrepareForSleep(std::function<void(bool)> handler) override {
    // Made on first use, when the application object exists; kept for the
    // whole run.
    if (!sleepSignal_) sleepSignal_ = new TSleepSignal;
    sleepSignal_->Handler = std::move(handler);
  }

 private:
  TSleepSignal* sleepSignal_ = nullptr;
};

Logind g_logind;
// Not owned: an installed manager must outlive its use here.
std::atomic<TLoginManager*> g_manager{&g_logind};

// Whether the manager's colon-separated list names what.
bool Blocks(const std::string& list, const std::string& what) {
  // The added colons make only whole entries match: "sleep" is found in ":shutdown:sleep:". An
  // empty list, also what a failed query gives, blocks nothing.
  return (":" + list + ":").find(":" + what + ":") != std::string::npos;
}

}  // namespace

void InstallLoginManager(TLoginManager* manager) { g_manager.store(manager ? manager : &g_logind); }

bool ExitWindowsEx(unsigned flags, unsigned /*reason*/) {
  TLoginManager& manager = *g_manager.load();
  // EWX_LOGOFF is 0 and cannot be tested as a bit, so a logoff is the absence of the other three;
  // EWX_FORCE alone also lands here.
  if (!(flags & (EWX_POWEROFF | EWX_SHUTDOWN | EWX_REBOOT))) return manager.TerminateSession();
  if (!(flags & EWX_FORCE) && Blocks(manager.BlockInhibited(), "shutdown")) return false;
  // Power-off wins when both are asked: flags 3 (shutdown and reboot) powers off, 6 (reboot and
  // force) restarts without reading the block list.
  return flags & (EWX_POWEROFF | EWX_SHUTDOWN) ? manager.PowerOff() : manager.Reboot();
}

bool SetSystemPowerState(bool suspend, bool force) {
  TLoginManager& manager = *g_manager.load();
  if (!suspend) return false;
  if (!force && Blocks(manager.BlockInhibited(), "sleep")) return false;
  return manager.Suspend();
}

void SetResumeHandler(std::function<void()> OnResume) {
  std::function<void(bool)> handler;
  // An empty OnResume must leave handler empty too: wrapped in the lambda it would count as set
  // and throw when called on waking.
  if (OnResume)
    handler = [OnResume = std::move(OnResume)](bool sleeping) {
      if (!sleeping) OnResume();
    };
  g_manager.load()->WatchPrepareForSleep(std::move(handler));
}

}  // namespace win

#include "Power.moc"
