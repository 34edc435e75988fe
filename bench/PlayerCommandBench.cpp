// One panel media command reaching a running outside player: the fake
// player of the tests on a message bus of the bench's own.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QString>
#include <chrono>
#include <cstdlib>

#include "bench/BenchMain.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Players.h"
#include "wkUnits/wkMedia_Winamp.h"

namespace {

const char* const kBus = "org.mpris.MediaPlayer2.bench_player";
QProcess* g_bus = nullptr;
QProcess* g_player = nullptr;

void StartBusAndPlayer() {
  g_bus = new QProcess;
  g_bus->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                               QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
  if (!g_bus->waitForReadyRead(5000)) std::abort();
  const QByteArray address = g_bus->readLine().trimmed();
  setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
  qputenv("TANDREL_FAKE_PLAYER_BUS", kBus);
  g_player = new QProcess;
  g_player->setProcessChannelMode(QProcess::ForwardedChannels);
  g_player->start(QStringLiteral(FAKE_MPRIS_PLAYER));
  g_WinampPlayer.BusName = kBus;
  if (!vcl::WaitUntil([] { return win::PlayerRunning(kBus); }, std::chrono::seconds(5))) std::abort();
}

void StopBusAndPlayer() {
  for (QProcess* process : {g_player, g_bus}) {
    process->terminate();
    process->waitForFinished(5000);
    delete process;
  }
}

const TBenchSetup setup{StartBusAndPlayer, StopBusAndPlayer};

// "<!MediaPlayer_Next>" as the Winamp controller sends it: the look for the
// player's bus name, then the call and its answer.
void BM_NextToARunningPlayer(benchmark::State& state) {
  for (auto _ : state) {
    if (!WinampSend(win::TPlayerMethod::Next)) state.SkipWithError("the player did not answer");
  }
}
BENCHMARK(BM_NextToARunningPlayer)->Unit(benchmark::kMicrosecond);

// Play/pause: the status asked first, then the call.
void BM_PlayPauseToARunningPlayer(benchmark::State& state) {
  for (auto _ : state) WinampPlayPause();
}
BENCHMARK(BM_PlayPauseToARunningPlayer)->Unit(benchmark::kMicrosecond);

}  // namespace
