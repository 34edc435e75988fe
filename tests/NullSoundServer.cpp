/*
 * Runs pulseaudio as a child process with a null sink, and takes it as started once its socket
 * exists. Without the program, or when it fails to start, the constructor returns early and
 * Started() stays false.
 */
#include "tests/NullSoundServer.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <chrono>
#include <thread>

TNullSoundServer::TNullSoundServer() {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
  if (program.isEmpty()) return;
  const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse/native");
  server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // "-n" skips the default script, so the modules to load are named here; without daemonizing, the
  // server stays the process that server_ controls.
  server_.start(program, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                          QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error"),
                          QStringLiteral("-L"), QStringLiteral("module-null-sink"), QStringLiteral("-L"),
                          QStringLiteral("module-native-protocol-unix")});
  if (!server_.waitForStarted(5000)) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The socket appears some time after the process starts, hence the polling.
  while (!QFileInfo::exists(socket) && server_.state() == QProcess::Running &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  started_ = QFileInfo::exists(socket) && server_.state() == QProcess::Running;
}

TNullSoundServer::~TNullSoundServer() {
  if (server_.state() == QProcess::NotRunning) return;
  server_.terminate();
  if (!server_.waitForFinished(5000)) server_.kill();
  // Waits for the killed process too, before server_ is destroyed.
  server_.waitForFinished(5000);
}
