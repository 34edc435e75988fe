#pragma once
// A test's step run on the login dialog once ShowLoginDialog has opened it,
// inside the dialog's modal loop.
#include <QApplication>
#include <QTimer>
#include <functional>

#include "online/Login.h"

// The login dialog on the screen, or nullptr.
inline TLoginForm* OpenLoginForm() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TLoginForm*>(w); form && form->isVisible()) return form;
  return nullptr;
}

// Runs Step once, on the first login dialog that opens while the object lives.
class TLoginDialogStep {
 public:
  explicit TLoginDialogStep(std::function<void(TLoginForm*)> Step) {
    QObject::connect(&timer_, &QTimer::timeout, [this, Step = std::move(Step)] {
      if (TLoginForm* form = OpenLoginForm()) {
        timer_.stop();
        ++Runs;
        Step(form);
      }
    });
    timer_.start(5);
  }
  TLoginDialogStep(const TLoginDialogStep&) = delete;
  TLoginDialogStep& operator=(const TLoginDialogStep&) = delete;

  int Runs = 0;

 private:
  QTimer timer_;
};
