#pragma once
// Fake media players (tests/FakeMprisPlayer.cpp) on the tests' private
// session bus: started here or by the controllers' launches, each told its
// bus name, first status and delay through the environment, each writing
// the methods it was sent into one log. All are ended with the object.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/vcl/Threads.h"
#include "platform/win/Players.h"
#include "tests/TestSupport.h"

class TFakePlayers {
 public:
  TFakePlayers() { Prepare("", "Stopped", 0); }
  ~TFakePlayers() {
    for (const std::string& bus : buses_) Quit(bus);
    for (auto& process : processes_) process->waitForFinished(5000);
  }

  // The program the controllers launch: its next start owns Bus, begins
  // in Status and appears after DelayMs.
  static std::string Program() { return FAKE_MPRIS_PLAYER; }
  void Prepare(const std::string& Bus, const std::string& Status, int DelayMs) {
    buses_.insert(Bus);
    qputenv("TANDREL_FAKE_PLAYER_BUS", Bus.c_str());
    qputenv("TANDREL_FAKE_PLAYER_STATUS", Status.c_str());
    qputenv("TANDREL_FAKE_PLAYER_DELAY_MS", std::to_string(DelayMs).c_str());
    qputenv("TANDREL_FAKE_PLAYER_LOG", log_.c_str());
  }
  // A player on Bus in Status, running once this returns true.
  bool Start(const std::string& Bus, const std::string& Status) {
    Prepare(Bus, Status, 0);
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QString::fromStdString(Program()));
    processes_.push_back(std::move(process));
    return vcl::WaitUntil([&] { return win::PlayerRunning(Bus); }, std::chrono::seconds(5));
  }
  // The methods sent so far, one a line ("Play\nNext\n"), once they are
  // Expected or after 5 s: a loaded player logs a call late.
  std::string Calls(const std::string& Expected) const {
    vcl::WaitUntil([&] { return ReadBytes(log_) == Expected; }, std::chrono::seconds(5));
    return ReadBytes(log_);
  }
  void ClearCalls() { WriteBytes(log_, ""); }
  // Ends the player of Bus and waits until its name is gone.
  static void Quit(const std::string& Bus) {
    if (Bus.empty() || !win::PlayerRunning(Bus)) return;
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(QString::fromStdString(Bus),
                                                                      QStringLiteral("/org/mpris/MediaPlayer2"),
                                                                      QStringLiteral("org.mpris.MediaPlayer2"),
                                                                      QStringLiteral("Quit")),
                                       QDBus::Block, 2000);
    vcl::WaitUntil([&] { return !win::PlayerRunning(Bus); }, std::chrono::seconds(5));
  }

 private:
  TempDir dir_;
  std::string log_ = dir_ / "calls.log";
  std::set<std::string> buses_;
  std::vector<std::unique_ptr<QProcess>> processes_;
};
