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
#include "panels/uEditMemo.h"
#include "panels/uEditSMS.h"
#include "panels/uItemButton.h"
#include "panels/uPanelGlobals.h"
#include "panels/uShortNote.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"
#include "platform/win/Profile.h"

std::string g_EditPanelSkinFile, g_SMSFieldUnderMouse, g_SMSFieldBeingEdited;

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

// The lower-cased [Item0] "Type" of a skin file, '' for none.
std::string EditType(const std::string& SkinFile) {
  if (SkinFile.empty()) return "";
  return LowerCase(Trim(win::TIniFile(SkinFile).ReadString("Item0", "Type", "")));
}

// The open panel of a skin file, nullptr when none shows it.
TFrmSkin* PanelOfSkinFile(const std::string& SkinFile) {
  if (!g_SkinsList) return nullptr;
  for (int i = 0; i < g_SkinsList->Count(); ++i)
    if (TFrmSkin* panel = g_SkinsList->GetItem(i); panel && panel->SkinFileName == SkinFile) return panel;
  return nullptr;
}

// The first four fields of a Rect key of [Item0].
TRectRec Item0Rect(const std::string& SkinFile, const std::string& Key, const std::string& Default) {
  TRectRec r = ParseRectRec(win::TIniFile(SkinFile).ReadString("Item0", Key, Default));
  r.Align = 0;
  return r;
}

bool StrictlyInside(const TRectRec& R, const TPoint& Pt) {
  return Pt.X > R.Left && Pt.X < int64_t(R.Left) + R.Width && Pt.Y > R.Top && Pt.Y < int64_t(R.Top) + R.Height;
}
bool InsideWithEdges(const TRectRec& R, const TPoint& Pt) {
  return Pt.X >= R.Left && Pt.X <= int64_t(R.Left) + R.Width && Pt.Y >= R.Top && Pt.Y <= int64_t(R.Top) + R.Height;
}

std::string SMSTextKey() { return g_SMSFieldBeingEdited == "two" ? "SMS1EditText" : "SMS0EditText"; }

// The open SMS editor's text goes to the box being edited of SkinFile; the
// editor closes.
void SaveSMSEditor(const std::string& SkinFile) {
  if (!FormEditSMS) return;
  g_NoteText = FormEditSMS->StoredText();
  CloseEditSMS(true);
  win::WritePrivateProfileString("Item0", SMSTextKey(), g_NoteText, SkinFile);
  if (TFrmSkin* panel = PanelOfSkinFile(SkinFile)) panel->RefreshSkin(true);
}

// The open note editor's text becomes the current note of SkinFile; the
// editor closes.
void SaveNoteEditor(const std::string& SkinFile) {
  if (!FormEditMemo) return;
  g_NoteText = FormEditMemo->StoredText();
  CloseEditMemo(true);
  SetNoteText(NoteSection(SkinFile), g_NoteText);
  if (TFrmSkin* panel = PanelOfSkinFile(SkinFile)) panel->RefreshSkin(true);
}

}  // namespace

void CloseEditorsOf(const std::string& SkinFile) {
  if (SkinFile.empty() || g_EditPanelSkinFile != SkinFile) return;
  CloseEditMemo(false);
  CloseEditSMS(false);
}

bool TFrmSkin::EditOnPress(const TPoint& Pt) {
  const std::string here = EditType(SkinFileName), there = EditType(g_EditPanelSkinFile);
  const bool elsewhere = !g_EditPanelSkinFile.empty() && g_EditPanelSkinFile != SkinFileName;
  if (here == "smsedit" || there == "smsedit") {
    const TRectRec box0 = Item0Rect(SkinFileName, "SMS0Rect", "0/0/0/0/0/0");
    const TRectRec box1 = Item0Rect(SkinFileName, "SMS1Rect", "0/0/0/0/0/0");
    g_SMSFieldUnderMouse.clear();
    SkipDragMove = true;
    if (StrictlyInside(box0, Pt)) g_SMSFieldUnderMouse = "one";
    if (StrictlyInside(box1, Pt)) g_SMSFieldUnderMouse = "two";
    if (FormEditSMS && !(InsideWithEdges(box0, Pt) && InsideWithEdges(box1, Pt))) {
      if (elsewhere) {
        if (there == "smsedit") SaveSMSEditor(g_EditPanelSkinFile);
        return true;
      }
      SaveSMSEditor(SkinFileName);
      SkipDragMove = true;
    }
  }
  if (here == "memoedit" || there == "memoedit") {
    GetNoteText(NoteSection(SkinFileName), g_NoteText);
    const win::TIniFile ini(SkinFileName);
    g_NoteFont = ini.ReadString("Item0", "Font", "Arial/11/clWindow/0/0/0/0/255/");
    g_NoteEditColor = ini.ReadString("Item0", "EditColor", "clwindow");
    // The other panel's text is saved to its own page before the store
    // switches to this panel.
    if (FormEditMemo && elsewhere) {
      if (there == "memoedit") SaveNoteEditor(g_EditPanelSkinFile);
      LoadNoteCount(SkinFileName);
      return true;
    }
    if (elsewhere) LoadNoteCount(SkinFileName);
    if (FormEditMemo) SaveNoteEditor(SkinFileName);
  }
  return false;
}

void TFrmSkin::EditOnMove() {
  const std::string here = EditType(SkinFileName);
  if (here == "smsedit") {
    if (g_EditPanelSkinFile != SkinFileName || !FormEditSMS) return;
    g_NoteText = FormEditSMS->StoredText();
    if (win::TIniFile(SkinFileName).ReadString("Item0", SMSTextKey(), "") == g_NoteText) return;
    WriteSkinString("Item0", SMSTextKey(), g_NoteText, "");
    RefreshSkin(false);
  } else if (here == "memoedit") {
    g_NoteEditColor = win::TIniFile(SkinFileName).ReadString("Item0", "EditColor", "clwindow");
    if (g_EditPanelSkinFile != SkinFileName || !FormEditMemo) return;
    g_NoteText = FormEditMemo->StoredText();
    std::string stored;
    GetNoteText(NoteSection(SkinFileName), stored);
    if (stored == g_NoteText) return;
    SetNoteText(NoteSection(SkinFileName), g_NoteText);
    RefreshSkin(false);
  }
}

void TFrmSkin::EditOnDblClick() {
  const std::string here = EditType(SkinFileName);
  const win::TIniFile ini(SkinFileName);
  const bool onTop = FormShowStyle == 2;
  if (here == "smsedit" && !g_SMSFieldUnderMouse.empty()) {
    g_SMSFieldBeingEdited = g_SMSFieldUnderMouse;
    const bool second = g_SMSFieldBeingEdited == "two";
    const std::string box = second ? "SMS1" : "SMS0";
    const TRectRec r = Item0Rect(SkinFileName, box + "Rect", "0/0/0/0/0/0");
    const std::string text = ini.ReadString("Item0", box + "EditText", "");
    const std::string font = ini.ReadString("Item0", box + "Font", "Arial/11/clWindow/0/0/0/0/255/");
    const std::string color = ini.ReadString("Item0", box + "EditColor", "clMoneyGreen");
    EditSMSInPlace(x() + r.Left, y() + r.Top, r.Width, r.Height, text, font, color, second, onTop);
    g_SMSFieldUnderMouse.clear();
  } else if (here == "memoedit") {
    g_NoteFont = ini.ReadString("Item0", "Font", "Arial/11/clWindow/0/0/0/0/255/");
    const TRectRec r = Item0Rect(SkinFileName, "Rect", "5/20/189/174");
    std::string text;
    GetNoteText(NoteSection(SkinFileName), text);
    EditMemoInPlace(x() + r.Left, y() + r.Top, r.Width, r.Height, text, onTop);
  }
}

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
  if (EditOnPress(ToSkinPoint(X, Y))) return;
  RefreshSkin(false);
  g_EditPanelSkinFile = SkinFileName;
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
      const QString tip = FormShowStyle == 1 ? QString() : vcl::PlainHint(ToQ(text));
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
  EditOnMove();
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
    g_EditPanelSkinFile = SkinFileName;
    DoubleClicked = true;
    ActivatePanel();
    const TPoint pt = ToSkinPoint(X, Y);
    for (size_t i = 0; self && i < Items.size(); ++i) {
      TItem* item = Items[i].second.get();
      if (PtInBounds(item->Bounds, pt)) item->DblClick(pt);
    }
    // The editors run modally: the panel may be gone when they return, and
    // nothing here touches it after them.
    if (self && !Items.empty()) EditOnDblClick();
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
