#include "platform/win/Power.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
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
  return QDBusConnection::systemBus().call(call, QDBus::Block, kCallTimeoutMs);
}

bool Accepted(const QString& method, const QVariantList& arguments) {
  return CallManager(method, arguments).type() == QDBusMessage::ReplyMessage;
}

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
    return FromQ(reply.arguments().first().value<QDBusVariant>().variant().toString());
  }
};

Logind g_logind;
std::atomic<TLoginManager*> g_manager{&g_logind};

// Whether the manager's colon-separated list names what.
bool Blocks(const std::string& list, const std::string& what) {
  return (":" + list + ":").find(":" + what + ":") != std::string::npos;
}

}  // namespace

void InstallLoginManager(TLoginManager* manager) { g_manager.store(manager ? manager : &g_logind); }

bool ExitWindowsEx(unsigned flags, unsigned /*reason*/) {
  TLoginManager& manager = *g_manager.load();
  if (!(flags & (EWX_POWEROFF | EWX_SHUTDOWN | EWX_REBOOT))) return manager.TerminateSession();
  if (!(flags & EWX_FORCE) && Blocks(manager.BlockInhibited(), "shutdown")) return false;
  return flags & (EWX_POWEROFF | EWX_SHUTDOWN) ? manager.PowerOff() : manager.Reboot();
}

bool SetSystemPowerState(bool suspend, bool force) {
  TLoginManager& manager = *g_manager.load();
  if (!suspend) return false;
  if (!force && Blocks(manager.BlockInhibited(), "sleep")) return false;
  return manager.Suspend();
}

}  // namespace win
