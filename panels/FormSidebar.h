#pragma once
// The side bar: a strip along the right edge of the desktop into which
// panels dock. A layered tool window that never takes the focus, drawn from
// the pictures of Res/Sidebar/, with two buttons on its head: add a skin
// (the main window's skins page) and hide the side bar.
#include <functional>
#include <memory>

#include "panels/FormSkin.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/vcl/LayeredWindow.h"

class QEnterEvent;

// A hot area without a picture of its own: it tells the mouse entering,
// leaving, pressing, releasing and clicking, only while it is enabled.
class TImageEx : public QWidget {
 public:
  explicit TImageEx(QWidget* Parent);
  std::function<void()> OnMouseEnter, OnMouseLeave, OnMouseDown, OnMouseUp, OnClick;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class TFrmSidebar : public vcl::TLayeredWindow {
 public:
  TFrmSidebar();

  // Composes the side bar and pushes it to the window; false when there is
  // no background picture or the window could not take it.
  bool Paint();
  // Shows or hides the side bar (creating it first when there is none) and
  // every docked panel with it.
  static void SetSidebarVisible(bool Visible);

  // The two buttons; Tag 1 add, 0 hide.
  TImageEx *btnAdd, *btnHide;
  // The button the look concerns (its Tag, -1 none) and the look: 0
  // normal, 1 hover, 2 pressed.
  int StateTag = -1, StateLook = 0;
  // The docked panels, top to bottom, and the side bar's place.
  TDockBar DockBar;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SetLook(int Tag, int Look);
  void ButtonClick(int Tag);
  std::shared_ptr<const gdiplus::TGPBitmap> background_;
};

// The one side bar, created on first use and kept until the program ends.
// A panel leaves the docked list when it goes.
extern TFrmSidebar* g_Sidebar;
// The side bar is shown.
extern bool g_SidebarShown;
// The side bar's docked list while it exists, nullptr before.
extern TDockBar* g_DockedPanels;

// Creates the side bar once and shows it when [system] ifShowFrmSidebar is
// on, at the bottom of the windows, without activating it; the open panels
// saved docked go into it then.
void ShowSidebar();
// Frees the side bar at the program's end (the main window's destruction).
void FreeSidebar();
// The rectangle of all screens (Right and Bottom one past the last pixel).
TRect VirtualDesktopRect();
