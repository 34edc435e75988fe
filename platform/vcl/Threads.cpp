#include "platform/vcl/Threads.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <thread>

#include "platform/vcl/Containment.h"

namespace vcl {

bool IsMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QCoreApplication::closingDown() || QThread::currentThread() == app->thread();
}

void Synchronize(const std::function<void()>& step) {
  if (IsMainThread()) {
    step();
    return;
  }
  // An exception of the step is raised again in the calling thread.
  std::exception_ptr error;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        try {
          step();
        } catch (...) {
          error = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (error) std::rethrow_exception(error);
}

void Queue(std::function<void()> step) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    step();
    return;
  }
  QMetaObject::invokeMethod(
      app, [step = std::move(step)] { RunContained("posted call", step); }, Qt::QueuedConnection);
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit, bool ExcludeUserInput) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  QCoreApplication* app = QCoreApplication::instance();
  const bool guiThread = app && QThread::currentThread() == app->thread();
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (guiThread)
      QCoreApplication::processEvents(ExcludeUserInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace vcl
