// A worker that hands a step to the GUI thread after the application object
// has gone, as a plug-in still running at the program's exit does. Prints
// "dropped" when the step is refused, "ran on the worker" when it ran there.
#include <QCoreApplication>
#include <cstdio>
#include <thread>

#include "platform/vcl/Threads.h"

int main(int argc, char** argv) {
  delete new QCoreApplication(argc, argv);
  const char* outcome = "returned without running";
  std::thread([&] {
    try {
      vcl::Synchronize([&] { outcome = "ran on the worker"; });
    } catch (const vcl::EWorkerStepDropped&) {
      outcome = "dropped";
    }
  }).join();
  std::puts(outcome);
  return 0;
}
