#include "platform/vcl/Threads.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>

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
  QMetaObject::invokeMethod(app, std::move(step), Qt::QueuedConnection);
}

}  // namespace vcl
