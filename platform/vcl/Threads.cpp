#include "platform/vcl/Threads.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/vcl/Containment.h"

namespace vcl {
namespace {

// The thread that made the application object; none before the first.
std::atomic<std::thread::id> g_guiThread;

// A worker's step handed to the GUI thread; the worker waits for its state.
struct TPendingStep {
  enum { Waiting, Running, Done, Dropped } State = Waiting;
  std::exception_ptr Error;
  std::condition_variable Changed;
};

std::mutex g_stepsLock;
std::vector<std::shared_ptr<TPendingStep>> g_pendingSteps;
bool g_stepsEnded = false;  // the application object is going or gone

// The application's end drops the steps it has not run, and every later one.
void EndWorkerSteps() {
  const std::lock_guard lock(g_stepsLock);
  g_stepsEnded = true;
  for (const auto& pending : g_pendingSteps)
    if (pending->State == TPendingStep::Waiting) {
      pending->State = TPendingStep::Dropped;
      pending->Changed.notify_all();
    }
}

}  // namespace
}  // namespace vcl

namespace {

// Each application object notes its thread and accepts workers' steps
// until it goes.
void VclApplicationStarted() {
  vcl::g_guiThread = std::this_thread::get_id();
  {
    const std::lock_guard lock(vcl::g_stepsLock);
    vcl::g_stepsEnded = false;
  }
  qAddPostRoutine(vcl::EndWorkerSteps);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(VclApplicationStarted)

namespace vcl {

bool IsMainThread() {
  if (QCoreApplication* app = QCoreApplication::instance()) return QThread::currentThread() == app->thread();
  const std::thread::id gui = g_guiThread;
  return gui == std::thread::id() || gui == std::this_thread::get_id();
}

void Synchronize(const std::function<void()>& step) {
  if (IsMainThread()) {
    step();
    return;
  }
  auto pending = std::make_shared<TPendingStep>();
  std::unique_lock lock(g_stepsLock);
  QCoreApplication* app = QCoreApplication::instance();
  if (g_stepsEnded || !app || QCoreApplication::closingDown()) throw EWorkerStepDropped();
  g_pendingSteps.push_back(pending);
  // The step is taken by reference: it runs only while this call waits.
  QMetaObject::invokeMethod(
      app,
      [pending, &step] {
        {
          const std::lock_guard running(g_stepsLock);
          if (pending->State != TPendingStep::Waiting) return;
          pending->State = TPendingStep::Running;
        }
        std::exception_ptr error;
        try {
          step();
        } catch (...) {
          error = std::current_exception();
        }
        const std::lock_guard done(g_stepsLock);
        pending->Error = error;
        pending->State = TPendingStep::Done;
        pending->Changed.notify_all();
      },
      Qt::QueuedConnection);
  pending->Changed.wait(lock, [&] { return pending->State == TPendingStep::Done || pending->State == TPendingStep::Dropped; });
  g_pendingSteps.erase(std::find(g_pendingSteps.begin(), g_pendingSteps.end(), pending));
  lock.unlock();
  if (pending->State == TPendingStep::Dropped) throw EWorkerStepDropped();
  // An exception of the step is raised again in the calling thread.
  if (pending->Error) std::rethrow_exception(pending->Error);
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

struct TDoneSignal::TState {
  std::mutex Lock;
  std::condition_variable Changed;
  bool Set = false;
  int GuiWaiters = 0;  // WaitFor calls on the GUI thread, inside its event loop
};

TDoneSignal::TDoneSignal() : state_(std::make_shared<TState>()) {}

void TDoneSignal::Set() const {
  const std::lock_guard lock(state_->Lock);
  if (state_->Set) return;
  state_->Set = true;
  state_->Changed.notify_all();
  // A waiter on the GUI thread sleeps in its event loop: an empty call wakes
  // it. It cannot leave (nor the application go) while the lock is held.
  if (state_->GuiWaiters > 0)
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

bool TDoneSignal::IsSet() const {
  const std::lock_guard lock(state_->Lock);
  return state_->Set;
}

bool WaitFor(const TDoneSignal& Signal, std::chrono::milliseconds limit, bool ExcludeUserInput) {
  using std::chrono::steady_clock;
  const auto deadline = steady_clock::now() + limit;
  TDoneSignal::TState& state = *Signal.state_;
  QCoreApplication* app = QCoreApplication::instance();
  std::unique_lock lock(state.Lock);
  if (!app || QThread::currentThread() != app->thread())
    return state.Changed.wait_until(lock, deadline, [&] { return state.Set; });

  ++state.GuiWaiters;
  lock.unlock();
  // The timer wakes the loop at the limit.
  QTimer alarm;
  alarm.setSingleShot(true);
  alarm.setTimerType(Qt::PreciseTimer);
  const QEventLoop::ProcessEventsFlags flags =
      QEventLoop::WaitForMoreEvents | (ExcludeUserInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
  bool set = false;
  for (;;) {
    lock.lock();
    set = state.Set;
    lock.unlock();
    const auto now = steady_clock::now();
    if (set || now >= deadline) break;
    if (!alarm.isActive())
      alarm.start(std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    QCoreApplication::processEvents(flags);
  }
  lock.lock();
  --state.GuiWaiters;
  return set;
}

}  // namespace vcl
