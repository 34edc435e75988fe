#pragma once
// The window manager's own "show desktop" (_NET_SHOWING_DESKTOP): every
// window steps aside for the desktop, and comes back.

namespace vcl {

// True when a window manager that offers it runs on the program's X server.
bool ShowDesktopSupported();
// True while the window manager shows the desktop.
bool ShowingDesktop();
// Asks the window manager to show the desktop (On), or to bring the windows
// back.
void SetShowingDesktop(bool On);

}  // namespace vcl
