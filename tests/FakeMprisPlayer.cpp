// A media player for the tests of the player controllers: on the session
// bus it owns the name in TANDREL_FAKE_PLAYER_BUS (after
// TANDREL_FAKE_PLAYER_DELAY_MS), answers the MPRIS player methods and the
// PlaybackStatus property (first TANDREL_FAKE_PLAYER_STATUS, "Stopped"
// when unset) and appends each method it is sent, one a line, to the file
// TANDREL_FAKE_PLAYER_LOG (when set). It ends at the MPRIS Quit or after a minute.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTimer>

namespace {

const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

class TFakePlayer : public QDBusVirtualObject {
 public:
  TFakePlayer(QString logFile, QString status) : log_(std::move(logFile)), status_(std::move(status)) {}

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString member = message.member();
    if (message.interface() == QStringLiteral("org.freedesktop.DBus.Properties") && member == QStringLiteral("Get")) {
      const QVariantList args = message.arguments();
      if (args.size() == 2 && args[0].toString() == kPlayer && args[1].toString() == QStringLiteral("PlaybackStatus"))
        return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(status_))));
      return connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such property")));
    }
    if (message.interface() == QStringLiteral("org.mpris.MediaPlayer2") && member == QStringLiteral("Quit")) {
      connection.send(message.createReply());
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
      return true;
    }
    if (message.interface() != kPlayer) return false;
    if (member == QStringLiteral("Play")) {
      status_ = QStringLiteral("Playing");
    } else if (member == QStringLiteral("Pause")) {
      if (status_ == QStringLiteral("Playing")) status_ = QStringLiteral("Paused");
    } else if (member == QStringLiteral("PlayPause")) {
      status_ = status_ == QStringLiteral("Playing") ? QStringLiteral("Paused") : QStringLiteral("Playing");
    } else if (member == QStringLiteral("Stop")) {
      status_ = QStringLiteral("Stopped");
    } else if (member != QStringLiteral("Next") && member != QStringLiteral("Previous")) {
      return connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
    }
    QFile log(log_);
    if (!log_.isEmpty() && log.open(QIODevice::Append)) log.write((member + u'\n').toUtf8());
    return connection.send(message.createReply());
  }

 private:
  QString log_, status_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString bus = qEnvironmentVariable("TANDREL_FAKE_PLAYER_BUS");
  const QString status = qEnvironmentVariable("TANDREL_FAKE_PLAYER_STATUS", QStringLiteral("Stopped"));
  TFakePlayer player(qEnvironmentVariable("TANDREL_FAKE_PLAYER_LOG"), status);
  QDBusConnection session = QDBusConnection::sessionBus();
  if (bus.isEmpty() || !session.isConnected() ||
      !session.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), &player))
    return 1;
  QTimer::singleShot(qEnvironmentVariableIntValue("TANDREL_FAKE_PLAYER_DELAY_MS"), [&] {
    if (!session.registerService(bus)) app.exit(1);
  });
  QTimer::singleShot(60000, &app, &QCoreApplication::quit);
  return app.exec();
}
