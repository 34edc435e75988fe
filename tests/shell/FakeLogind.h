#pragma once
// The login manager played on the desktop tests' private system bus: its
// name and object answer every call and record its name, and it sends the
// signal of a sleep and a resume as the manager does.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>

namespace program_desktop {

class FakeLogind : public QDBusVirtualObject {
 public:
  FakeLogind() : bus_(QDBusConnection::connectToBus(QDBusConnection::SystemBus, QStringLiteral("fake-logind"))) {
    registered_ = bus_.registerService(QStringLiteral("org.freedesktop.login1")) &&
                  bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), this);
  }
  ~FakeLogind() override {
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    bus_.unregisterService(QStringLiteral("org.freedesktop.login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
  }
  bool Registered() const { return registered_; }
  bool Called(const QString& Member) const { return calls_.contains(Member); }
  const QStringList& Calls() const { return calls_; }

  // PrepareForSleep(true) before the machine sleeps, false after it woke.
  bool PrepareForSleep(bool Sleeping) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"));
    signal << Sleeping;
    return bus_.send(signal);
  }

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& Message, const QDBusConnection& Connection) override {
    if (Message.type() != QDBusMessage::MethodCallMessage) return false;
    calls_.append(Message.member());
    // A property (BlockInhibited) reads as no block.
    Connection.send(Message.member() == QStringLiteral("Get")
                        ? Message.createReply(QVariant::fromValue(QDBusVariant(QString())))
                        : Message.createReply());
    return true;
  }

 private:
  QDBusConnection bus_;
  bool registered_ = false;
  QStringList calls_;
};

}  // namespace program_desktop
