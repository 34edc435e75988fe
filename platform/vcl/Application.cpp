/*
 * Holds the one application object, made on first use, and takes the pointer's position from a
 * replaceable hook or Qt.
 */
#include "platform/vcl/Application.h"

#include <QCursor>
#include <utility>

namespace vcl {

namespace {
std::function<QPoint()> g_CursorPos;
}

TApplication& Application() {
  static TApplication application;
  return application;
}

QPoint CursorPos() { return g_CursorPos ? g_CursorPos() : QCursor::pos(); }

void InstallCursorPos(std::function<QPoint()> Source) { g_CursorPos = std::move(Source); }

}  // namespace vcl
