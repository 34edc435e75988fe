// Serves the fake web service on 127.0.0.1 until it is stopped by a signal,
// so that a running program can be pointed at it (its registry's WEBURL).
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"
#include "tools/fakeservice/FakeService.h"

namespace {

const char kUsage[] =
    "Usage: fakeservice [--port N] STOREFOLDER [FIXTURE.sql ...]\n"
    "Serves the fake web service on 127.0.0.1 (port N, else a free one) with its store in STOREFOLDER,\n"
    "after running the fixtures; prints 127.0.0.1:PORT and serves until it gets SIGINT or SIGTERM.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  int arg = 1, port = 0;
  if (ParamCount() >= 2 && ParamStr(1) == "--port") {
    port = StrToIntDef(ParamStr(2), -1);
    if (port < 1 || port > 65535) return Usage();
    arg = 3;
  }
  if (arg > ParamCount()) return Usage();

  // The signals are taken by sigwait below, on this thread: every thread the
  // service starts inherits the blocked set.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  try {
    const std::string folder = IncludeTrailingPathDelimiter(ParamStr(arg));
    ForceDirectories(folder);
    fake::TFakeService service(folder);
    for (int i = arg + 1; i <= ParamCount(); ++i) service.LoadFixture(ParamStr(i));
    service.Start(port);
    std::printf("%s\n", service.Address().c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fakeservice: %s\n", GbkToUtf8(error.what()).c_str());
    return 1;
  }
  return 0;
}
