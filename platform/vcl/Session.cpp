/*
 * Turns a termination signal into an ordinary call from the event loop: the signal handler only
 * writes a byte to a pipe, and a notifier on the pipe's read end empties it and runs the stored
 * handler, so signals that arrive close together can share one call.
 */
#include "platform/vcl/Session.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vcl {
namespace {

int g_pipe[2] = {-1, -1};
std::function<void()> g_handler;

void OnSignal(int) {
  // The interrupted code may be about to read errno, which write can change.
  const int savedErrno = errno;
  char c = 1;
  [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &c, 1);
  errno = savedErrno;
}

}  // namespace

void OnSessionEnd(std::function<void()> handler) {
  g_handler = std::move(handler);
  if (g_pipe[0] >= 0) return;
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char buf[16];
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    if (g_handler) g_handler();
  });
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
}

}  // namespace vcl
