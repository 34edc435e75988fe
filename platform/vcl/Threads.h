#pragma once
// Handing work to the GUI thread, as a worker thread's Synchronize and Queue.
#include <chrono>
#include <functional>

namespace vcl {

// True on the GUI thread, and on any thread while no application object
// exists (also while it is being destroyed).
bool IsMainThread();
// Runs step on the GUI thread and waits for it; on the GUI thread itself,
// and while no application object exists, runs it at once. An exception of
// the step is raised again in the caller.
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

}  // namespace vcl
