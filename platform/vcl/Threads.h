#pragma once
// Handing work to the GUI thread, as a worker thread's Synchronize and Queue.
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace vcl {

// True on the GUI thread, and on any thread before an application object
// was first made.
bool IsMainThread();
// What a worker's Synchronize raises when its step will not run: the
// application object is going or gone.
struct EWorkerStepDropped : std::runtime_error {
  EWorkerStepDropped() : std::runtime_error("The program is ending: the step was dropped") {}
};
// Runs step on the GUI thread and waits for it; on the GUI thread itself,
// and before any application object, runs it at once. A step never runs on
// a worker: one not run when the application object goes is dropped, and
// so is every later one (EWorkerStepDropped). An exception of the step is
// raised again in the caller.
void Synchronize(const std::function<void()>& step);
// Runs step on the GUI thread later, without waiting; what it raises ends it
// only, and is reported (Containment.h).
void Queue(std::function<void()> step);

// Asks done() every few milliseconds until it says true or limit has passed
// (a steady clock's time, not the program's); true when done. On the GUI
// thread the event loop runs meanwhile, so timers and other handlers go on
// (and may wait in turn); other threads just sleep. Holds no lock. With
// ExcludeUserInput, the GUI thread leaves the user's input (keys, mouse)
// queued until the wait is over, so no click can start another step.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit, bool ExcludeUserInput = false);

// A one-time word from any thread that something is done, which wakes the
// WaitFor waiting for it. Copies share one state.
class TDoneSignal {
 public:
  TDoneSignal();
  void Set() const;
  bool IsSet() const;

 private:
  friend bool WaitFor(const TDoneSignal& Signal, std::chrono::milliseconds limit, bool ExcludeUserInput);
  struct TState;
  std::shared_ptr<TState> state_;
};

// Waits until Signal is set or limit has passed (a steady clock's time), as
// WaitUntil does but woken by Set instead of asking: on the GUI thread the
// event loop runs meanwhile (ExcludeUserInput as there), other threads
// sleep. True when it was set.
bool WaitFor(const TDoneSignal& Signal, std::chrono::milliseconds limit, bool ExcludeUserInput = false);

}  // namespace vcl
