/*
 * Runs the strip at the desktop's right edge that holds docked panels and two drawn buttons. The
 * TImageEx children only report the mouse; SetLook records which button has which look, and Paint
 * redraws the whole strip. ShowSidebar creates the bar and points g_DockedPanels at its DockBar,
 * which TakeDockedPanels needs. Showing or hiding the bar carries over to the panels in that list.
 */
#include "panels/FormSidebar.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <exception>

#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"
#include "wkUnits/wkGlobals.h"

TFrmSidebar* g_Sidebar = nullptr;
bool g_SidebarShown = false;
TDockBar* g_DockedPanels = nullptr;

namespace {

constexpr int kSidebarWidth = 142;
constexpr int kButtonWidth = 31, kButtonHeight = 22;

std::shared_ptr<const gdiplus::TGPBitmap> Picture(const std::string& Name) {
  return gdiplus::TGPBitmap::FromFile(g_AppPath + "Res/Sidebar/" + Name);
}

// The picture's row of Look (rows stacked: normal, hover, pressed) at Left, 11.
void DrawButton(gdiplus::TGPGraphics& Graphics, const std::string& Name, int Left, int Look) {
  const auto picture = Picture(Name);
  if (!picture) return;
  // Look 2, pressed, takes the source row that starts 2 * 22 = 44 pixels down the picture.
  Graphics.DrawImage(*picture, {float(Left), 11, kButtonWidth, kButtonHeight},
                     {0, float(Look * kButtonHeight), kButtonWidth, kButtonHeight});
}

TImageEx* Button(QWidget* Parent, const char* Name, const QRect& Bounds, const char* Hint) {
  auto* button = new TImageEx(Parent);
  button->setObjectName(QString::fromLatin1(Name));
  button->setGeometry(Bounds);
  button->setToolTip(vcl::PlainHint(ToQ(Hint)));
  return button;
}

// Docks the open panels saved docked that the side bar does not hold yet.
void TakeDockedPanels() {
  bool taken = false;
  for (int i = 0; g_SkinsList && i < g_SkinsList->Count(); ++i) {
    TFrmSkin* panel = g_SkinsList->GetItem(i);
    auto& list = g_DockedPanels->Panels;
    // Panels already in the list are passed over, so this can run at every show without docking
    // one twice.
    if (!panel || !panel->Docked || std::find(list.begin(), list.end(), panel) != list.end()) continue;
    panel->ZoomForSidebar();
    panel->RefreshSkin(true);
    DockPanel(*g_DockedPanels, panel);
    taken = true;
  }
  // Arranged once after the loop, not after each panel.
  if (taken) ArrangeDockedPanels(*g_DockedPanels, nullptr, DesktopRect());
}

}  // namespace

TImageEx::TImageEx(QWidget* Parent) : QWidget(Parent) {}

// Qt withholds presses and releases from a disabled widget but still delivers enter and leave, so
// these two handlers test isEnabled() themselves.
void TImageEx::enterEvent(QEnterEvent*) {
  if (isEnabled() && OnMouseEnter) OnMouseEnter();
}

void TImageEx::leaveEvent(QEvent*) {
  if (isEnabled() && OnMouseLeave) OnMouseLeave();
}

void TImageEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnMouseDown) OnMouseDown();
}

void TImageEx::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // OnMouseUp runs wherever the button is released, which ends the pressed look; a click also
  // needs the release inside the area, so dragging off cancels it.
  if (OnMouseUp) OnMouseUp();
  if (rect().contains(event->position().toPoint()) && OnClick) OnClick();
}

TFrmSidebar::TFrmSidebar() {
  setObjectName(QStringLiteral("FrmSidebar"));
  const TRect desktop = VirtualDesktopRect();
  // On a desktop whose right edge is 1920 the bar starts at 1778. Without a screen Bottom is 0,
  // and the height is kept at 1.
  setGeometry(desktop.Right - kSidebarWidth, 0, kSidebarWidth, std::max(desktop.Bottom, 1));
  // Set by hand because Qt holds back move and resize events until a hidden window is shown.
  DockBar.Bounds = TRect{x(), y(), x() + width(), y() + height()};
  background_ = Picture("default/Right Hover.png");
  btnAdd = Button(this, "btnAdd", {5, 11, 24, 22}, "添加皮肤");
  btnHide = Button(this, "btnHide", {38, 11, 31, 22}, "隐藏侧边栏");
  for (const auto& [button, tag] : {std::pair{btnAdd, 1}, std::pair{btnHide, 0}}) {
    const int t = tag;
    button->OnMouseEnter = [this, t] { SetLook(t, 1); };
    button->OnMouseLeave = [this, t] { SetLook(t, 0); };
    button->OnMouseDown = [this, t] { SetLook(t, 2); };
    button->OnMouseUp = [this, t] { SetLook(t, 1); };
    button->OnClick = [this, t] { ButtonClick(t); };
  }
}

void TFrmSidebar::SetLook(int Tag, int Look) {
  // One tag and one look serve both buttons: Paint draws the button that is not StateTag as
  // normal, so at most one is lit.
  StateTag = Tag;
  StateLook = Look;
  Paint();
}

void TFrmSidebar::ButtonClick(int Tag) {
  if (Tag == 0) {
    SetSidebarVisible(false);
    if (g_PanelHooks.SidebarHidden) g_PanelHooks.SidebarHidden();
  } else if (g_PanelHooks.ShowSkinsPage) {
    g_PanelHooks.ShowSkinsPage();
  }
}

bool TFrmSidebar::Paint() {
  if (!background_) return false;
  gdiplus::TGPBitmap layer(width(), height());
  {
    // The inner scope ends the graphics object before the layer's image is handed to the window.
    gdiplus::TGPGraphics graphics(layer);
    graphics.DrawImage(*background_, {0, 0, float(width()), float(height())},
                       {0, 0, float(background_->GetWidth()), float(background_->GetHeight())});
    if (const auto head = Picture("tb_bg1.png")) graphics.DrawImage(*head, {0, 0, 150, 62}, {0, 0, 150, 62});
    DrawButton(graphics, "tb_del.png", 38, StateTag == 0 ? StateLook : 0);
    DrawButton(graphics, "tb_add.png", 5, StateTag == 1 ? StateLook : 0);
  }
  UpdateLayered(layer.Image(), 255, pos());
  return true;
}

void TFrmSidebar::SetSidebarVisible(bool Visible) {
  if (!g_Sidebar) ShowSidebar();
  // Drawn before it maps: a bar hidden since the start was never drawn.
  if (Visible) g_Sidebar->Paint();
  g_Sidebar->setVisible(Visible);
  if (Visible) g_Sidebar->lower();
  g_SidebarShown = Visible;
  // Runs after g_SidebarShown is set and before the loop, so panels docked just now are shown
  // along with the others.
  if (Visible) TakeDockedPanels();
  for (TFrmSkin* panel : g_Sidebar->DockBar.Panels) {
    try {
      panel->setVisible(Visible);
    } catch (const std::exception&) {
      // One panel's failure leaves the others to show or hide.
    }
  }
}

// A click anywhere on the bar puts it back beneath the other windows and its visible panels above
// them.
void TFrmSidebar::mousePressEvent(QMouseEvent*) {
  lower();
  for (TFrmSkin* panel : DockBar.Panels)
    if (panel->isVisible()) panel->raise();
  Paint();
}

void TFrmSidebar::moveEvent(QMoveEvent* event) {
  vcl::TLayeredWindow::moveEvent(event);
  DockBar.Bounds = TRect{x(), y(), x() + width(), y() + height()};
}

void TFrmSidebar::resizeEvent(QResizeEvent* event) {
  vcl::TLayeredWindow::resizeEvent(event);
  DockBar.Bounds = TRect{x(), y(), x() + width(), y() + height()};
}

void ShowSidebar() {
  if (!g_Sidebar) {
    g_Sidebar = new TFrmSidebar;
    g_DockedPanels = &g_Sidebar->DockBar;
  }
  // A hidden bar is drawn when it is shown.
  if (ifShowFrmSidebar) {
    g_Sidebar->Paint();
    g_Sidebar->show();
  }
  g_SidebarShown = ifShowFrmSidebar;
  g_Sidebar->lower();
  if (g_SidebarShown) TakeDockedPanels();
}

void FreeSidebar() {
  // Cleared before the bar is deleted, because the list lives inside the bar and a panel's
  // destructor tests this pointer before it touches the list.
  g_DockedPanels = nullptr;
  g_SidebarShown = false;
  delete g_Sidebar;
  g_Sidebar = nullptr;
}

TRect VirtualDesktopRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect r = screen ? screen->virtualGeometry() : QRect();
  // QRect::right() is the last pixel, 1919 for a width of 1920 from 0, so the edge is computed
  // from the width.
  return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
