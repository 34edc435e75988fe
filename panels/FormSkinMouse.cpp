// The panel's mouse: buttons pressed and hovered, item hints, double-clicks,
// dragging with snapping to the work area and docking into the side bar,
// and the items shown only while the panel is active.
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>
#include <cstdlib>
#include <exception>
#include <utility>

#include "panels/FormSkin.h"
#include "panels/FormSidebar.h"
#include "panels/uItemButton.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Text.h"

namespace {

// The section of the topmost button at Pt: the one standing later in the
// skin lies on top. '' when none.
std::string ButtonSectionAt(const std::vector<std::pair<std::string, TItem*>>& Buttons, const TPoint& Pt) {
  for (auto it = Buttons.rbegin(); it != Buttons.rend(); ++it)
    if (PtInBounds(it->second->Bounds, Pt)) return it->first;
  return "";
}

void HideFlatHint() {
  if (g_HintKey.empty()) return;
  if (g_PanelHooks.HideFlatHint) g_PanelHooks.HideFlatHint();
  g_HintKey.clear();
}

// Items shown only while their panel is active appear or go; true when any
// changed.
bool ShowActiveWindowItems(TFrmSkin& Panel, bool Show) {
  bool changed = false;
  for (const auto& [section, item] : Panel.Items) {
    if (item->ShowMode != "active window" || item->Hidden == !Show) continue;
    item->Hidden = !Show;
    item->Dirty = true;
    changed = true;
  }
  return changed;
}

}  // namespace

TPoint TFrmSkin::ToSkinPoint(int X, int Y) const {
  const int zoom = EffectiveZoom(ZoomSize);
  if (zoom == 100) return {X, Y};
  return {X * 100 / zoom, Y * 100 / zoom};
}

void TFrmSkin::ActivatePanel() {
  if (isActiveWindow()) return;
  activateWindow();
  FormActivate();
}

void TFrmSkin::FormMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
  const QPointer<TFrmSkin> self(this);
  ActivatePanel();
  try {
    if (g_PanelHooks.RaiseSideWindows) g_PanelHooks.RaiseSideWindows(this);
  } catch (const std::exception&) {
    // The side windows stay where they are.
  }
  pressedButton_.clear();
  if (Button == Qt::LeftButton && !Buttons.empty()) {
    const TPoint pt = ToSkinPoint(X, Y);
    const std::string section = ButtonSectionAt(Buttons, pt);
    if (ButtonCommand(pt, 1)) {
      if (!self) return;
      pressedButton_ = section;
      // A double-click on a button leaves the next press free to drag.
      DoubleClicked = false;
      return;
    }
  }
  if (MoveFormEnable && Button == Qt::LeftButton && !DoubleClicked) {
    Dragging = true;
    DockPending = false;
    DragOrigin = QPoint(X, Y);
    SetPanelAlpha(SelAlphaBlendValue);
  }
  DoubleClicked = false;
  // The in-place editing of the note and SMS panels joins here with their
  // items: a press saves the text of an open editor.
  RefreshSkin(false);
}

void TFrmSkin::FormMouseMove(Qt::KeyboardModifiers, int X, int Y) {
  if (!Dragging || SkipDragMove) {
    SkipDragMove = false;
    const TPoint pt = ToSkinPoint(X, Y);
    if (!Buttons.empty()) HoverButtons(pt);
    if (AutoShowHint && !Items.empty()) {
      std::string key, text;
      ItemHintAt(pt, key, text);
      // A panel embedded in the desktop shows its hints in the main
      // window's flat hint only.
      const QString tip = FormShowStyle == 1 ? QString() : ToQ(text);
      if (toolTip() != tip) setToolTip(tip);
      if (text.empty()) {
        QToolTip::hideText();
        HideFlatHint();
      } else if (key != g_HintKey) {
        g_HintKey = key;
        if (FormShowStyle == 1) {
          if (g_PanelHooks.ShowFlatHint) g_PanelHooks.ShowFlatHint(text);
        } else {
          // The tip of the item left shows the new text at the next pause.
          QToolTip::hideText();
        }
      }
    }
  } else {
    int left = X + x() - DragOrigin.x(), top = Y + y() - DragOrigin.y();
    SnapToWorkArea(left, top);
    if (QPoint(left, top) != pos()) move(left, top);
    if (TDockBar* bar = g_DockedPanels) {
      DockPending =
          (!Docked && bar->Bounds.Left < left + width() - 15) || (Docked && bar->Bounds.Left >= left + width());
      if (Docked && g_SidebarShown) ArrangeDockedPanels(*bar, this, DesktopRect());
    }
  }
  // The in-place editing of the note and SMS panels joins here with their
  // items: a move over the panel saves an open editor's text and shows it.
}

void TFrmSkin::FormMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
  const bool dragged = Dragging;
  if (Dragging) {
    Dragging = false;
    SetPanelAlpha(AlphaBlendValue);
    if (TDockBar* bar = g_DockedPanels) {
      const bool shown = g_SidebarShown;
      if (DockPending && shown) {
        if (Docked) {
          SetDocked(false);
          UndockPanel(*bar, this);
        } else {
          SetDocked(true);
          DockPanel(*bar, this);
          ArrangeDockedPanels(*bar, nullptr, DesktopRect());
        }
        DockPending = false;
      } else if (Docked && shown) {
        ArrangeDockedPanels(*bar, nullptr, DesktopRect());
      }
    }
    SavePanelPosition();
  }
  if (Buttons.empty()) return;
  // Only a click acts: the press went down on this very button and the
  // panel did not move between.
  const TPoint pt = ToSkinPoint(X, Y);
  const std::string pressed = std::exchange(pressedButton_, "");
  if (Button == Qt::LeftButton && !dragged && !pressed.empty() && ButtonSectionAt(Buttons, pt) == pressed) {
    const QPointer<TFrmSkin> self(this);
    ButtonCommand(pt, 2);
    if (!self) return;
  }
  unsetCursor();
}

void TFrmSkin::FormDblClick(int X, int Y) {
  const QPointer<TFrmSkin> self(this);
  try {
    DoubleClicked = true;
    ActivatePanel();
    const TPoint pt = ToSkinPoint(X, Y);
    for (size_t i = 0; self && i < Items.size(); ++i) {
      TItem* item = Items[i].second.get();
      if (PtInBounds(item->Bounds, pt)) item->DblClick(pt);
    }
    // The note and SMS panels open their editors here, with their items.
  } catch (const std::exception&) {
    // A failing item ends the double-click.
  }
}

void TFrmSkin::FormActivate() {
  if (ShowActiveWindowItems(*this, true)) RefreshSkin(false);
}

void TFrmSkin::FormDeactivate() {
  HideFlatHint();
  if (ShowActiveWindowItems(*this, false)) RefreshSkin(false);
}

void TFrmSkin::FormMouseLeave() {
  HideFlatHint();
  unsetCursor();
}

void TFrmSkin::FormMove() {
  if (g_PanelHooks.PanelMoved) g_PanelHooks.PanelMoved(this);
}

void TFrmSkin::SnapToWorkArea(int& Left, int& Top) const {
  if (!SnapToScreenEdges) return;
  const TRect area = DesktopRect();
  const int near = g_SnapDistance;
  if (std::abs(Top - area.Top) <= near)
    Top = area.Top;
  else if (std::abs(Top + height() - area.Bottom) <= near)
    Top = area.Bottom - height();
  if (std::abs(Left - area.Left) <= near)
    Left = area.Left;
  else if (std::abs(Left + width() - area.Right) <= near)
    Left = area.Right - width();
}

void TFrmSkin::HoverButtons(const TPoint& Pt) {
  bool dirty = false, hand = false;
  for (const auto& [section, item] : Buttons) {
    auto* button = dynamic_cast<TItemButton*>(item);
    if (!button) continue;
    const bool inside = PtInBounds(button->Bounds, Pt);
    hand = hand || inside;
    uint8_t state = button->State;
    if (inside && !button->Checked && state == 0) state = 2;
    if (!inside && !button->Checked && (state == 1 || state == 2)) state = 0;
    if (state == button->State) continue;
    button->State = state;
    if (button->NumOfComponents > 1) {
      button->Dirty = true;
      dirty = true;
    }
  }
  if (hand)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
  if (dirty) RefreshSkin(false);
}

void TFrmSkin::ItemHintAt(const TPoint& Pt, std::string& Key, std::string& Hint) const {
  Key.clear();
  Hint.clear();
  for (auto it = Items.rbegin(); it != Items.rend(); ++it) {
    TItem* item = it->second.get();
    if (!PtInBounds(item->Bounds, Pt)) continue;
    std::string key, text;
    item->GetHint(Pt, key, text);
    if (text.empty()) continue;
    Hint = text;
    if (!key.empty()) Key = it->first + ":" + key;
    return;
  }
}

void TFrmSkin::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FormMouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TFrmSkin::mouseMoveEvent(QMouseEvent* event) {
  // While the window moves, the point the server gives relative to it lags
  // behind the moves asked of it; the pointer's place on the screen does not.
  const QPoint p = Dragging ? event->globalPosition().toPoint() - pos() : event->position().toPoint();
  // A release that went elsewhere (a menu took the pointer) ends the drag.
  if (Dragging && !(event->buttons() & Qt::LeftButton)) {
    FormMouseUp(Qt::LeftButton, event->modifiers(), p.x(), p.y());
    return;
  }
  FormMouseMove(event->modifiers(), p.x(), p.y());
}

void TFrmSkin::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FormMouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

// The toolkit sends press, release, double-click, release: the double-click
// acts first, then the press, which then starts no drag.
void TFrmSkin::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPointer<TFrmSkin> self(this);
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton) FormDblClick(p.x(), p.y());
  if (self) FormMouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TFrmSkin::leaveEvent(QEvent* event) {
  FormMouseLeave();
  vcl::TLayeredWindow::leaveEvent(event);
}

void TFrmSkin::moveEvent(QMoveEvent* event) {
  vcl::TLayeredWindow::moveEvent(event);
  FormMove();
}

void TFrmSkin::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) {
    if (isActiveWindow())
      FormActivate();
    else
      FormDeactivate();
  }
  vcl::TLayeredWindow::changeEvent(event);
}
