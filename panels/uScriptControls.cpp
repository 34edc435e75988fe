/*
 * Lets scripts read, change, create and free Qt widgets and dialogs under VCL-style class names. A
 * library, built once on first use, ties the declared classes to dispatch functions that branch on
 * the upper-case member name and act on the widget behind the call. An object must be registered
 * in one shared table before a script can use it; its address is looked up there before it is
 * touched, and the entry goes when Qt destroys it. Qt signals travel back through that table to
 * the stored script handlers. An engine's handlers and lists must be released when it goes, as
 * widgets may outlive it. The tables have no locks, so use belongs on the GUI thread.
 */
#include "panels/uScriptControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"

using script::Call;
using script::CallKind;
using script::ClassDef;
using script::Value;

namespace {

// What the library keeps of every object it handed to a script, until the
// object is destroyed.
struct TEntry {
  // Set by the first registration; registering the object again with another class does not change
  // it.
  const ClassDef* Class = nullptr;
  bool Visible = true;  // as the script set it
  bool Made = false;    // made by a script: shown once it has a Parent
  int64_t Tag = 0;
  // One assigned handler: Proc is what reading the property gives back, Run is what gets called,
  // and Engine tells whose handlers to drop when an engine is released.
  struct THandler {
    Value Proc;
    script::Event Run;
    const script::Engine* Engine;
  };
  // Keyed by the upper-case property name, such as "ONCLICK"; the name used when firing must match
  // the one used when storing.
  std::map<std::string, THandler> Events;
  // Null until a script first reads Items.
  std::shared_ptr<TStringList> Items;  // a combo box's lines
  QString Caption;                     // a tab sheet's caption
};

// Being in this map is the test for a live object: a script's pointer is compared as an address
// and not followed until it is found here. References to entries survive the adding of others, but
// not the end of their own object.
std::unordered_map<const QObject*, TEntry>& Live() {
  static std::unordered_map<const QObject*, TEntry> live;
  return live;
}

// The lists each engine's script reached, kept until the engine goes.
std::unordered_map<const script::Engine*, std::vector<std::shared_ptr<TStringList>>>& ReachedLists() {
  // The shares held here keep a list valid for a script that still has its pointer after the combo
  // box is gone.
  static std::unordered_map<const script::Engine*, std::vector<std::shared_ptr<TStringList>>> lists;
  return lists;
}

// A page that a script makes for a page control.
class TScriptTabSheet : public QWidget {
 public:
  using QWidget::QWidget;
};

// The page control that shows w as a page; nullptr for none.
QTabWidget* PageControlOf(QWidget* w) {
  // QTabWidget keeps its pages in an inner stacked widget, so the page control is the page's
  // grandparent, not its parent.
  auto* tabs = w->parentWidget() ? qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()) : nullptr;
  // Having such a grandparent is not enough: other inner widgets could have it too, so the tab
  // widget must also know w as a page.
  return tabs && tabs->indexOf(w) >= 0 ? tabs : nullptr;
}

// An image: a picture drawn into a control.
class TScriptImage : public QLabel {
 public:
  using QLabel::QLabel;
};

// A script's colour dialog.
class TScriptColorDialog : public QObject {
 public:
  // May hold a system colour until the user accepts a choice; afterwards it holds the colour read
  // back from the HTML text.
  TColor Color = clBlack;
  // The colour travels as HTML text, since the chooser deals in strings. A system colour is
  // resolved to RGB first because that text has no form for it. Cancel leaves Color as it was.
  bool Execute() {
    std::string value = ColorToHtmlStr(ColorToRGB(Color));
    if (!ChooseInScriptDialog("color", "", "", value)) return false;
    Color = StrToColor(value, Color);
    return true;
  }
};

// Empty until a chooser is installed; while empty, ChooseInScriptDialog shows Qt's own dialogs.
TScriptDialogChooser& Chooser() {
  static TScriptDialogChooser chooser;
  return chooser;
}

// Filled by AddControlClass while the library is built. Keys keep the case of the declaration, so
// a lookup must spell "TLabel" exactly so.
std::unordered_map<std::string, const ClassDef*>& ClassesByName() {
  static std::unordered_map<std::string, const ClassDef*> classes;
  return classes;
}

// The library's class for an object the host made.
const ClassDef& ClassFor(QObject* o) {
  // The order of these tests matters. A page control comes first because it may itself sit on a
  // page of another one, and pages come before the plain controls because a widget of another
  // kind, say a group box, can be a page too.
  if (qobject_cast<QTabWidget*>(o)) return ScriptControlClass("TPageControl");
  if (auto* page = qobject_cast<QWidget*>(o); page && (dynamic_cast<TScriptTabSheet*>(o) || PageControlOf(page)))
    return ScriptControlClass("TTabSheet");
  // TScriptImage derives from QLabel, so asked after the label test it would come out as TLabel.
  if (dynamic_cast<TScriptImage*>(o)) return ScriptControlClass("TImage");
  if (qobject_cast<QLabel*>(o)) return ScriptControlClass("TLabel");
  if (qobject_cast<QSpinBox*>(o)) return ScriptControlClass("TSpinEdit");
  if (qobject_cast<QLineEdit*>(o)) return ScriptControlClass("TEdit");
  if (qobject_cast<QCheckBox*>(o)) return ScriptControlClass("TCheckBox");
  if (qobject_cast<QRadioButton*>(o)) return ScriptControlClass("TRadioButton");
  if (qobject_cast<QPushButton*>(o)) return ScriptControlClass("TButton");
  if (qobject_cast<QComboBox*>(o)) return ScriptControlClass("TComboBox");
  if (qobject_cast<QGroupBox*>(o)) return ScriptControlClass("TGroupBox");
  auto* w = qobject_cast<QWidget*>(o);
  // Reached by widgets of no kind listed above: without a parent or with a window flag they count
  // as forms, otherwise as plain window controls.
  if (w && w->isWindow()) return ScriptControlClass("TForm");
  return ScriptControlClass(w ? "TWinControl" : "TComponent");
}

// Runs once per object, from Register, or one click would fire its handler several times. The
// signals are connected whether or not a script has set a handler; FireScriptEvent finds that out
// at the time.
void ConnectEvents(QObject* o) {
  // The signals differ in what sets them off. clicked and the combo box's activated come from the
  // user, so a script setting Checked or ItemIndex gets no event. textChanged, valueChanged and
  // currentChanged also follow changes made by code, so a handler that sets the same property
  // again can be entered anew.
  if (auto* b = qobject_cast<QAbstractButton*>(o))
    QObject::connect(b, &QAbstractButton::clicked, b, [b] { FireScriptEvent(b, "ONCLICK"); });
  else if (auto* e = qobject_cast<QLineEdit*>(o))
    QObject::connect(e, &QLineEdit::textChanged, e, [e] { FireScriptEvent(e, "ONCHANGE"); });
  else if (auto* s = qobject_cast<QSpinBox*>(o))
    QObject::connect(s, &QSpinBox::valueChanged, s, [s] { FireScriptEvent(s, "ONCHANGE"); });
  else if (auto* cb = qobject_cast<QComboBox*>(o))
    QObject::connect(cb, &QComboBox::activated, cb, [cb] { FireScriptEvent(cb, "ONCHANGE"); });
  else if (auto* t = qobject_cast<QTabWidget*>(o))
    QObject::connect(t, &QTabWidget::currentChanged, t, [t] { FireScriptEvent(t, "ONCHANGE"); });
}

// Can be called repeatedly for the same object: just the first call records the class and connects
// signals, later ones return the existing entry.
TEntry& Register(QObject* o, const ClassDef& cls) {
  auto [it, added] = Live().try_emplace(o);
  if (added) {
    it->second.Class = &cls;
    // The object is already being torn down when this runs, so its address serves as a key and
    // nothing more.
    QObject::connect(o, &QObject::destroyed, [o] { Live().erase(o); });
    ConnectEvents(o);
  }
  return it->second;
}

// Raises for nil as well as for a freed object, since neither address is in the table. Don't keep
// the reference across anything that may destroy the object.
TEntry& EntryOf(const Call& c) {
  auto it = Live().find(static_cast<const QObject*>(c.Self));
  if (it == Live().end()) throw Exception("Access violation: the object is nil or freed");
  return it->second;
}

QWidget* WidgetOf(const Call& c) { return ScriptObjectAs<QWidget>(c); }

// The widget an argument names; nullptr for nil, raises for a freed one.
QWidget* WidgetArg(const Value& v) {
  QObject* o = ScriptObjectArg(v);
  auto* w = qobject_cast<QWidget*>(o);
  // Nil passes as nullptr, but a live object that is no widget, such as a dialog, is refused.
  if (o && !w) throw Exception("Invalid class typecast");
  return w;
}

// False for a property being set and for a method call alike, so the branches test the member's
// name first.
bool Getting(const Call& c) { return c.Kind == CallKind::GetProperty; }
// The assigned value stands last in the arguments. Ask for it just when setting, as back() on an
// empty list is undefined.
const Value& NewValue(const Call& c) { return c.Args.back(); }
// Clamped to half the int range so that a position plus a size still fits an int: 5000000000
// becomes 1073741823, and twice that is 2147483646.
int Int(const Value& v) { return static_cast<int>(std::clamp<int64_t>(v.AsInteger(), INT32_MIN / 2, INT32_MAX / 2)); }

// A label, button or group box answers with its own text even when it is a page. A page's caption
// is read from its tab, a sheet's off any page control from its entry; a control without a caption
// gives an empty string.
QString CaptionOf(QWidget* w, const TEntry& e) {
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  if (QTabWidget* tabs = PageControlOf(w)) return tabs->tabText(tabs->indexOf(w));
  if (dynamic_cast<TScriptTabSheet*>(w)) return e.Caption;
  return w->isWindow() ? w->windowTitle() : QString();
}

// Tests in the same order as CaptionOf, so that what is set is what is read back. A control
// without a caption ignores the text.
void SetCaption(QWidget* w, TEntry& e, const QString& text) {
  if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(text);
    // The label does not resize itself when it is outside a layout, and a longer text would be cut
    // off.
    l->adjustSize();
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(text);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(text);
  } else if (QTabWidget* tabs = PageControlOf(w)) {
    // Kept in the entry as well as on the tab, because removeTab discards the tab's text and
    // PutOnPageControl needs it for the next tab.
    e.Caption = text;
    tabs->setTabText(tabs->indexOf(w), text);
  } else if (dynamic_cast<TScriptTabSheet*>(w)) {
    e.Caption = text;
  } else if (w->isWindow()) {
    w->setWindowTitle(text);
  }
}

// A tab sheet becomes the last page of Tabs.
void PutOnPageControl(QWidget* Sheet, const TEntry& e, QTabWidget* Tabs) {
  // Leaving the old tab first also covers a sheet already on Tabs, which then moves to the end:
  // putting A of A, B, C there again gives B, C, A. removeTab does not delete the page.
  if (QTabWidget* old = PageControlOf(Sheet)) old->removeTab(old->indexOf(Sheet));
  Tabs->addTab(Sheet, e.Caption);
  Sheet->setVisible(e.Visible);
}

void SetParentOf(QWidget* w, TEntry& e, QWidget* parent) {
  // In Qt a widget without a parent is a window, and so is a fresh control of a script; Made tells
  // those from the host's real forms.
  if (w->isWindow() && !e.Made) throw Exception("A form cannot be given a parent");
  // Walks from the new parent up to the top. Finding w on the way, or as the parent itself, would
  // close the parent chain into a loop.
  for (QWidget* p = parent; p; p = p->parentWidget())
    if (p == w) throw Exception("A control cannot be its own parent");
  // Just a sheet put on a page control becomes a tab; another control given the same parent
  // becomes an ordinary child of it.
  auto* sheet = dynamic_cast<TScriptTabSheet*>(w);
  if (auto* tabs = qobject_cast<QTabWidget*>(parent); sheet && tabs) return PutOnPageControl(sheet, e, tabs);
  // A sheet going to nil or to another kind of container must give up its tab first.
  if (QTabWidget* old = sheet ? PageControlOf(sheet) : nullptr) old->removeTab(old->indexOf(sheet));
  // Qt hides a widget when its parent changes, so visibility is set after this. With a nil parent
  // it stays hidden, as it would otherwise appear as a window of its own.
  w->setParent(parent);
  w->setVisible(parent && e.Visible);
}

// The members every control has.
void ControlMember(Call& c) {
  // Raises for a nil or freed object before anything below uses it.
  QObject* o = ScriptObject(c);
  // An object that brings its own members is asked first; when it returns true the call is done,
  // and otherwise the common members below apply.
  if (auto* own = dynamic_cast<TScriptFormMembers*>(o); own && own->ScriptFormMember(c)) return;
  TEntry& e = EntryOf(c);
  QWidget* w = WidgetOf(c);
  const std::string& n = c.Name;
  if (n == "LEFT") {
    if (Getting(c)) c.Result = w->x();
    else w->move(Int(NewValue(c)), w->y());
  } else if (n == "TOP") {
    if (Getting(c)) c.Result = w->y();
    else w->move(w->x(), Int(NewValue(c)));
  } else if (n == "WIDTH") {
    if (Getting(c)) c.Result = w->width();
    else w->resize(std::max(Int(NewValue(c)), 0), w->height());
  } else if (n == "HEIGHT") {
    if (Getting(c)) c.Result = w->height();
    else w->resize(w->width(), std::max(Int(NewValue(c)), 0));
  } else if (n == "SETBOUNDS") {
    // Negative sizes become 0 here, as they do in Width and Height; positions may be negative.
    w->setGeometry(Int(c.Args[0]), Int(c.Args[1]), std::max(Int(c.Args[2]), 0), std::max(Int(c.Args[3]), 0));
  } else if (n == "VISIBLE") {
    if (Getting(c)) {
      // A control made by a script reports what the script asked for, even while it waits for a
      // Parent. For the host's controls isHidden is used rather than isVisible, which would be
      // false whenever a parent is hidden.
      c.Result = e.Made ? e.Visible : !w->isHidden();
    } else {
      e.Visible = NewValue(c).AsBoolean();
      // A made control without a parent widget would open as a separate window, so only the wish
      // is stored; SetParentOf applies it later.
      if (!e.Made || w->parentWidget()) w->setVisible(e.Visible);
    }
  } else if (n == "SHOW" || n == "HIDE") {
    e.Visible = n == "SHOW";
    // Same rule as for Visible: the wish is kept in any case and applied when there is a parent.
    if (!e.Made || w->parentWidget()) w->setVisible(e.Visible);
  } else if (n == "ENABLED") {
    if (Getting(c)) c.Result = w->isEnabled();
    else w->setEnabled(NewValue(c).AsBoolean());
  } else if (n == "HINT") {
    if (Getting(c)) c.Result = FromQ(w->toolTip());
    else w->setToolTip(vcl::PlainHint(ToQ(NewValue(c).AsString())));
  } else if (n == "TAG") {
    if (Getting(c)) c.Result = e.Tag;
    else e.Tag = NewValue(c).AsInteger();
  } else if (n == "CAPTION") {
    if (Getting(c)) c.Result = FromQ(CaptionOf(w, e));
    else SetCaption(w, e, ToQ(NewValue(c).AsString()));
  } else if (n == "PARENT") {
    // A window reads as having no Parent, even where Qt gives it a parent widget. Any other parent
    // is registered by this reading, so the script can use it at once.
    if (Getting(c)) c.Result = ScriptObjectValue(w->isWindow() ? nullptr : w->parentWidget());
    else SetParentOf(w, e, WidgetArg(NewValue(c)));
  } else if (n == "SETFOCUS") {
    w->setFocus();
  } else if (n == "CLOSE") {
    // Closed once the script's call has returned.
    QMetaObject::invokeMethod(w, [w] { w->close(); }, Qt::QueuedConnection);
  } else if (n == "ONCLICK" || n == "ONCHANGE") {
    ScriptEventProperty(c, n);
  }
}

void PageControlMember(Call& c) {
  auto* tabs = ScriptObjectAs<QTabWidget>(c);
  const std::string& n = c.Name;
  if (n == "PAGECOUNT") {
    c.Result = tabs->count();
  } else if (n == "PAGES") {
    const int i = Int(c.Args[0]);
    // QTabWidget would return a null page here, which the script would take for nil; raising shows
    // the wrong index where it is used.
    if (i < 0 || i >= tabs->count()) throw Exception("List index out of bounds (" + std::to_string(i) + ")");
    // A page made by the host enters the table here, classed as TTabSheet whatever widget it is.
    c.Result = ScriptObjectValue(tabs->widget(i));
  } else if (n == "ACTIVEPAGEINDEX") {
    if (Getting(c)) c.Result = tabs->currentIndex();
    else tabs->setCurrentIndex(Int(NewValue(c)));
  } else if (n == "ACTIVEPAGE") {
    if (Getting(c)) {
      c.Result = ScriptObjectValue(tabs->currentWidget());
    } else if (QWidget* page = WidgetArg(NewValue(c)); page && tabs->indexOf(page) >= 0) {
      // Nil, or a page that is not on this control, leaves the active page as it is.
      tabs->setCurrentWidget(page);
    }
  }
}

void TabSheetMember(Call& c) {
  QWidget* sheet = WidgetOf(c);
  if (c.Name != "PAGECONTROL") return;
  if (Getting(c)) {
    c.Result = ScriptObjectValue(PageControlOf(sheet));
    return;
  }
  QWidget* target = WidgetArg(NewValue(c));
  auto* tabs = qobject_cast<QTabWidget*>(target);
  // Nil is allowed and takes the sheet off its page control; a live widget of another kind is
  // refused.
  if (target && !tabs) throw Exception("Invalid class typecast");
  if (tabs) PutOnPageControl(sheet, EntryOf(c), tabs);
  else if (QTabWidget* old = PageControlOf(sheet)) old->removeTab(old->indexOf(sheet));
}

// TCustomEdit's members, of an edit line or a spin edit.
void EditMember(Call& c) {
  // Serves two unrelated Qt classes, so the spin box is handled first and returns before the line
  // edit is asked for. For an edit line, a MaxLength of 0 or less sets 32767, QLineEdit's own
  // default, and that reads back as 0.
  QObject* o = ScriptObject(c);
  const std::string& n = c.Name;
  if (n == "ONCHANGE") return ScriptEventProperty(c, n);
  if (auto* spin = qobject_cast<QSpinBox*>(o)) {
    if (n == "TEXT") {
      // Text that is no number keeps the current value: with 5 shown, "abc" leaves 5 and "12" sets
      // 12, within the spin box's range.
      if (Getting(c)) c.Result = FromQ(spin->text());
      else spin->setValue(StrToIntDef(NewValue(c).AsString(), spin->value()));
    } else if (n == "READONLY") {
      if (Getting(c)) c.Result = spin->isReadOnly();
      else spin->setReadOnly(NewValue(c).AsBoolean());
    } else if (n == "MAXLENGTH" && Getting(c)) {
      // Reads as no limit; setting it on a spin edit has no effect.
      c.Result = 0;
    }
    return;
  }
  auto* edit = ScriptObjectAs<QLineEdit>(c);
  if (n == "TEXT") {
    if (Getting(c)) c.Result = FromQ(edit->text());
    else edit->setText(ToQ(NewValue(c).AsString()));
  } else if (n == "READONLY") {
    if (Getting(c)) c.Result = edit->isReadOnly();
    else edit->setReadOnly(NewValue(c).AsBoolean());
  } else if (n == "MAXLENGTH") {
    // 0: no limit.
    if (Getting(c)) c.Result = edit->maxLength() == 32767 ? 0 : edit->maxLength();
    else edit->setMaxLength(Int(NewValue(c)) > 0 ? std::min(Int(NewValue(c)), 32767) : 32767);
  }
}

void CheckedMember(Call& c) {
  // Does not look at the member's name, because Checked is the one property declared with this
  // dispatcher. A second one would need a test here. setChecked does not emit clicked, so no
  // OnClick follows.
  auto* button = ScriptObjectAs<QAbstractButton>(c);
  if (Getting(c)) c.Result = button->isChecked();
  else button->setChecked(NewValue(c).AsBoolean());
}

// The combo box's lines, which the box shows as they change.
TStringList& ComboItems(Call& c, QComboBox* combo) {
  TEntry& e = EntryOf(c);
  // The list is made at the first reading of Items and shared from then on, so later readings give
  // the same object.
  if (!e.Items) {
    e.Items = std::make_shared<TStringList>();
    // The list may outlive the combo box through ReachedLists, so the box is held by a pointer
    // that turns null when it is destroyed.
    QPointer<QComboBox> box(combo);
    e.Items->OnChange = [box](TStringList& lines) {
      if (!box) return;
      // Read before clear(), which resets it. addItems may select the first line by itself, so the
      // old index is set again afterwards, or -1 when it no longer exists: index 2 with two lines
      // left gives -1.
      const int index = box->currentIndex();
      QStringList texts;
      for (int i = 0; i < lines.Count(); ++i) texts << ToQ(lines[i]);
      box->clear();
      box->addItems(texts);
      box->setCurrentIndex(index < box->count() ? index : -1);
    };
  }
  // A share for each engine that reaches the list, entered once; ReleaseScriptControls drops it.
  auto& reached = ReachedLists()[&c.Engine];
  if (std::find(reached.begin(), reached.end(), e.Items) == reached.end()) reached.push_back(e.Items);
  return *e.Items;
}

void ComboMember(Call& c) {
  // Style is kept just as whether the box is editable, so csSimple reads back as csDropDown.
  auto* combo = ScriptObjectAs<QComboBox>(c);
  const std::string& n = c.Name;
  if (n == "ITEMS") {
    // The script gets a bare pointer; the shares in the entry and in ReachedLists keep it valid.
    c.Result = Value::Object(&ComboItems(c, combo));
  } else if (n == "ITEMINDEX") {
    if (Getting(c)) {
      c.Result = combo->currentIndex();
    } else {
      const int i = Int(NewValue(c));
      // An index outside the lines clears the selection: with three lines, 7 gives -1.
      combo->setCurrentIndex(i >= 0 && i < combo->count() ? i : -1);
    }
  } else if (n == "TEXT") {
    // When the box is not editable, setting Text selects the line with exactly that text, and an
    // unknown text clears the selection, as findText returns -1.
    if (Getting(c)) c.Result = FromQ(combo->currentText());
    else if (combo->isEditable()) combo->setEditText(ToQ(NewValue(c).AsString()));
    else combo->setCurrentIndex(combo->findText(ToQ(NewValue(c).AsString())));
  } else if (n == "STYLE") {
    // csDropDown 0, csSimple 1, csDropDownList 2.
    if (Getting(c)) c.Result = combo->isEditable() ? 0 : 2;
    else combo->setEditable(NewValue(c).AsInteger() != 2);
  }
}

void ColorDialogMember(Call& c) {
  auto* dialog = ScriptObjectAs<TScriptColorDialog>(c);
  if (c.Name == "COLOR") {
    if (Getting(c)) c.Result = dialog->Color;
    else dialog->Color = static_cast<TColor>(NewValue(c).AsInteger());
  } else if (c.Name == "EXECUTE") {
    c.Result = dialog->Execute();
  }
}

// The classes whose objects a script may make with kScriptCreate.
struct TMaker {
  // Must be a class the library declares, since CreateControl passes it on to ScriptControlClass,
  // which throws for an unknown name.
  const char* Name;
  QObject* (*Make)();
};
const TMaker kMakers[] = {
    {"TTabSheet", [] { return static_cast<QObject*>(new TScriptTabSheet); }},
    {"TLabel",
     [] {
       auto* label = new QLabel;
       label->setTextFormat(Qt::PlainText);  // a caption, as the script gives it
       return static_cast<QObject*>(label);
     }},
    {"TImage", [] { return static_cast<QObject*>(new TScriptImage); }},
    {"TEdit", [] { return static_cast<QObject*>(new QLineEdit); }},
    {"TButton", [] { return static_cast<QObject*>(new QPushButton); }},
    {"TCheckBox", [] { return static_cast<QObject*>(new QCheckBox); }},
    {"TRadioButton", [] { return static_cast<QObject*>(new QRadioButton); }},
    {"TComboBox", [] { return static_cast<QObject*>(new QComboBox); }},
    {"TGroupBox", [] { return static_cast<QObject*>(new QGroupBox); }},
    {"TOpenDialog", [] { return static_cast<QObject*>(new TScriptFileDialog); }},
    {"TColorDialog", [] { return static_cast<QObject*>(new TScriptColorDialog); }},
};

void CreateControl(Call& c) {
  // The call carries the class name in upper case, while the table and the class lookup use the
  // declared spelling; hence the conversion here and m.Name afterwards.
  for (const TMaker& m : kMakers)
    if (UpperCase(m.Name) == c.ClassName) return ScriptConstructed(c, m.Make(), ScriptControlClass(m.Name));
  throw Exception("Cannot create an object of class " + c.ClassName);
}

void FileDialogMember(Call& c) {
  auto* dialog = ScriptObjectAs<TScriptFileDialog>(c);
  // Maps the property to its string, so one pair of lines below serves all four. A name that
  // matches none is taken for Execute, the only other member declared for this dispatcher; a new
  // member needs its own case.
  std::string* field = c.Name == "FILENAME"     ? &dialog->FileName
                       : c.Name == "FILTER"     ? &dialog->Filter
                       : c.Name == "INITIALDIR" ? &dialog->InitialDir
                       : c.Name == "TITLE"      ? &dialog->Title
                                                : nullptr;
  if (!field) c.Result = dialog->Execute();
  else if (Getting(c)) c.Result = *field;
  else *field = NewValue(c).AsString();
}


// Returned as changeable so that ScriptControlsLibrary can freeze it; others get it as const.
const std::shared_ptr<script::Library>& Lib() {
  // Built during the initialisation of this static, so nothing called from here may come back to
  // Lib(), as ScriptControlClass does: re-entering it is undefined. Parents are added before the
  // classes that derive from them.
  static const std::shared_ptr<script::Library> lib = [] {
    auto l = std::make_shared<script::Library>();
    l->AddType("TColor = Integer");
    for (const auto& [name, value] : {std::pair{"clBlack", clBlack}, {"clWhite", clWhite}, {"clRed", clRed},
                                      {"clBtnFace", clBtnFace}, {"clWindow", clWindow}, {"clWindowText", clWindowText},
                                      {"clNone", clNone}, {"clDefault", clDefault}})
      l->AddConst(name, "Integer", Value(value));
    // The order gives the ordinals 0, 1 and 2 that ComboMember compares with.
    l->AddType("TComboBoxStyle = (csDropDown, csSimple, csDropDownList)");
    AddControlClass(*l, "TControl", "TComponent", ControlMember)
        .AddProperty("property Left: Integer")
        .AddProperty("property Top: Integer")
        .AddProperty("property Width: Integer")
        .AddProperty("property Height: Integer")
        .AddProperty("property Visible: Boolean")
        .AddProperty("property Enabled: Boolean")
        .AddProperty("property Hint: string")
        .AddProperty("property Tag: Integer")
        .AddProperty("property Caption: string")
        .AddProperty("property Parent: TWinControl")
        .AddProperty("property OnClick: TNotifyEvent")
        .AddMethod("procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer)")
        .AddMethod("procedure Show")
        .AddMethod("procedure Hide")
        .SetDestroy(DestroyScriptObject);
    // SetFocus, and Close below, are declared on the classes they belong to, but ControlMember
    // carries them out as well.
    AddControlClass(*l, "TWinControl", "TControl", ControlMember).AddMethod("procedure SetFocus");
    AddControlClass(*l, "TForm", "TWinControl", ControlMember).AddMethod("procedure Close");
    // OnChange names ControlMember itself because PageControlMember has no case for it.
    AddControlClass(*l, "TPageControl", "TWinControl", PageControlMember)
        .AddProperty("property PageCount: Integer read")
        .AddProperty("property Pages[Index: Integer]: TTabSheet read")
        .AddProperty("property ActivePage: TTabSheet")
        .AddProperty("property ActivePageIndex: Integer")
        .AddProperty("property OnChange: TNotifyEvent", ControlMember);
    AddControlClass(*l, "TTabSheet", "TWinControl", TabSheetMember)
        .AddConstructor(kScriptCreate, CreateControl)
        .AddProperty("property PageControl: TPageControl");
    AddControlClass(*l, "TLabel", "TControl").AddConstructor(kScriptCreate, CreateControl);
    AddControlClass(*l, "TImage", "TControl").AddConstructor(kScriptCreate, CreateControl);
    AddControlClass(*l, "TGroupBox", "TWinControl").AddConstructor(kScriptCreate, CreateControl);
    AddControlClass(*l, "TButton", "TWinControl").AddConstructor(kScriptCreate, CreateControl);
    AddControlClass(*l, "TCheckBox", "TWinControl", CheckedMember)
        .AddConstructor(kScriptCreate, CreateControl)
        .AddProperty("property Checked: Boolean");
    AddControlClass(*l, "TRadioButton", "TWinControl", CheckedMember)
        .AddConstructor(kScriptCreate, CreateControl)
        .AddProperty("property Checked: Boolean");
    AddControlClass(*l, "TCustomEdit", "TWinControl", EditMember)
        .AddProperty("property Text: string")
        .AddProperty("property ReadOnly: Boolean")
        .AddProperty("property MaxLength: Integer")
        .AddProperty("property OnChange: TNotifyEvent");
    AddControlClass(*l, "TEdit", "TCustomEdit").AddConstructor(kScriptCreate, CreateControl);
    // As with the page control, OnChange goes to ControlMember, since ComboMember does not handle
    // it.
    AddControlClass(*l, "TComboBox", "TWinControl", ComboMember)
        .AddConstructor(kScriptCreate, CreateControl)
        .AddProperty("property Items: TStrings read")
        .AddProperty("property ItemIndex: Integer")
        .AddProperty("property Text: string")
        .AddProperty("property Style: TComboBoxStyle")
        .AddProperty("property OnChange: TNotifyEvent", ControlMember);
    // The dialogs do not descend from TControl, so the destroy function is set again for their
    // branch.
    AddControlClass(*l, "TCommonDialog", "TComponent").SetDestroy(DestroyScriptObject);
    AddControlClass(*l, "TOpenDialog", "TCommonDialog", FileDialogMember)
        .AddConstructor(kScriptCreate, CreateControl)
        .AddProperty("property FileName: string")
        .AddProperty("property Filter: string")
        .AddProperty("property InitialDir: string")
        .AddProperty("property Title: string")
        .AddMethod("function Execute: Boolean");
    AddControlClass(*l, "TColorDialog", "TCommonDialog", ColorDialogMember)
        .AddConstructor(kScriptCreate, CreateControl)
        .AddProperty("property Color: TColor")
        .AddMethod("function Execute: Boolean");
    AddSpinClasses(*l);
    AddExtDlgClasses(*l);
    return l;
  }();
  return lib;
}

}  // namespace

std::shared_ptr<const script::Library> ScriptControlsLibrary() {
  const auto& lib = Lib();
  lib->Freeze();
  return lib;
}

// A constant initialiser, so the text is ready even if the library is built during static
// initialisation elsewhere.
const char* const kScriptCreate = "constructor Create(AOwner: TComponent)";

const ClassDef& ScriptControlClass(const std::string& Name) {
  // Called for its effect: the name map is empty until the library has been built.
  Lib();
  auto it = ClassesByName().find(Name);
  if (it == ClassesByName().end()) throw std::invalid_argument("no script control class " + Name);
  return *it->second;
}

ClassDef& AddControlClass(script::Library& Lib, const std::string& Name, const std::string& Parent,
                          script::Dispatch Dispatch) {
  ClassDef& cls = Lib.AddClass(Name, Parent, std::move(Dispatch));
  // Maps the name to the definition the library returned; it is not a copy, so the definition must
  // stay where it is. Adding a name twice makes later lookups find the newer one.
  ClassesByName()[Name] = &cls;
  return cls;
}

// Installing an empty function brings back Qt's own dialogs.
void InstallScriptDialogChooser(TScriptDialogChooser Chooser_) { Chooser() = std::move(Chooser_); }

// Value goes in as the starting colour, folder or file and comes out as the choice. In the Qt
// dialogs below, Cancel returns false and leaves it unchanged. A Kind other than "color", "folder"
// or "save" opens a file.
bool ChooseInScriptDialog(const std::string& Kind, const std::string& Title, const std::string& Filter,
                          std::string& Value) {
  if (Chooser()) return Chooser()(Kind, Title, Filter, Value);
  QWidget* parent = QApplication::activeWindow();
  QString chosen;
  if (Kind == "color") {
    const QColor start = ColorToQColor(StrToColor(Value, clBlack));
    const QColor color = QColorDialog::getColor(start, parent, ToQ(Title));
    if (!color.isValid()) return false;
    // Gives "#RRGGBB" in upper case, for example "#FF8000".
    chosen = color.name(QColor::HexRgb).toUpper();
  } else if (Kind == "folder") {
    chosen = QFileDialog::getExistingDirectory(parent, ToQ(Title), ToQ(Value));
  } else if (Kind == "save") {
    chosen = QFileDialog::getSaveFileName(parent, ToQ(Title), ToQ(Value), ToQ(Filter));
  } else {
    chosen = QFileDialog::getOpenFileName(parent, ToQ(Title), ToQ(Value), ToQ(Filter));
  }
  // Qt's file dialogs report Cancel as an empty string.
  if (chosen.isEmpty()) return false;
  Value = FromQ(chosen);
  return true;
}

// Turns "Text|*.txt;*.log|All|*.*" into "Text (*.txt *.log);;All (*.*)" and then asks. FileName
// changes only when a file was chosen.
bool TScriptFileDialog::Execute() {
  // "Text|*.txt|All|*.*" as the desktop's dialog takes it.
  TStringList parts;
  // Otherwise spaces would split too, and a description such as "Text files" would become two
  // parts and upset the pairs.
  parts.StrictDelimiter = true;
  parts.Delimiter = '|';
  parts.SetDelimitedText(Filter);
  std::string filter;
  // Takes description and mask in pairs; a last part without a partner is dropped.
  for (int i = 0; i + 1 < parts.Count(); i += 2) {
    std::string masks = parts[i + 1];
    std::replace(masks.begin(), masks.end(), ';', ' ');
    filter += (filter.empty() ? "" : ";;") + parts[i] + " (" + masks + ")";
  }
  // The dialog starts at the previous file, or in InitialDir when there is none.
  std::string value = FileName.empty() ? InitialDir : FileName;
  if (!ChooseInScriptDialog(Save ? "save" : "open", Title, filter, value)) return false;
  FileName = value;
  return true;
}

void AddScriptControl(script::Engine& Engine, const std::string& Name, QObject* Object, const ClassDef& Class) {
  // Registered before the engine learns the name, so that a script's first call already finds the
  // entry.
  Register(Object, Class);
  Engine.AddObject(Name, Object, Class);
}

// To be called when an engine goes: the widgets may live on, and a later click would run a handler
// of an engine that no longer exists. Handlers of other engines stay, and so does a list that a
// combo box still holds.
void ReleaseScriptControls(const script::Engine& Engine) {
  ReachedLists().erase(&Engine);
  for (auto& [object, entry] : Live())
    std::erase_if(entry.Events, [&](const auto& handler) { return handler.second.Engine == &Engine; });
}

QObject* ScriptObject(const Call& Call) {
  auto it = Live().find(static_cast<const QObject*>(Call.Self));
  if (it == Live().end()) throw Exception("Access violation: the object is nil or freed");
  return static_cast<QObject*>(Call.Self);
}

// Unlike ScriptObject, lets nil through as nullptr, since an argument may be nil; a freed object
// still raises.
QObject* ScriptObjectArg(const Value& V) {
  void* p = V.AsObject();
  if (!p) return nullptr;
  if (!Live().count(static_cast<const QObject*>(p))) throw Exception("Access violation: the object is nil or freed");
  return static_cast<QObject*>(p);
}

Value ScriptObjectValue(QObject* Object) {
  if (!Object) return Value::Object(nullptr);
  auto it = Live().find(Object);
  // A registered object keeps its recorded class; ClassFor judges just those seen for the first
  // time.
  const ClassDef* cls = it != Live().end() ? it->second.Class : &ClassFor(Object);
  Register(Object, *cls);
  return Value::Object(Object, cls);
}

// Takes over Object: it is destroyed with its owner where that became its Qt parent, and deleted
// here when the owner turns out to be freed.
void ScriptConstructed(Call& Call, QObject* Object, const ClassDef& Class) {
  void* owner = Call.Args.empty() ? nullptr : Call.Args[0].AsObject();
  QObject* ownerObject = nullptr;
  if (owner) {
    if (!Live().count(static_cast<const QObject*>(owner))) {
      delete Object;
      throw Exception("Access violation: the object is nil or freed");
    }
    ownerObject = static_cast<QObject*>(owner);
  }
  if (auto* w = qobject_cast<QWidget*>(Object)) {
    // A widget can have only a widget as its Qt parent, so with another kind of owner it stays
    // without one.
    if (auto* ownerWidget = qobject_cast<QWidget*>(ownerObject)) w->setParent(ownerWidget);
    // Hidden explicitly, as a child that was never hidden would appear together with its owner.
    w->hide();
  } else if (ownerObject) {
    Object->setParent(ownerObject);
  }
  TEntry& e = Register(Object, Class);
  // From here on Visible reads as the script's wish, and SetParentOf accepts the control though it
  // may still be a window.
  e.Made = true;
  // The script gives it a Parent; until then it stays hidden under its owner.
  Call.Result = Value::Object(Object, &Class);
}

void FireScriptEvent(QObject* Object, const std::string& Event) {
  auto it = Live().find(Object);
  if (it == Live().end()) return;
  auto handler = it->second.Events.find(Event);
  // An entry whose Run is empty counts as no handler.
  if (handler == it->second.Events.end() || !handler->second.Run) return;
  // The handler may free the object, its entry with it.
  const script::Event run = handler->second.Run;
  // Built before the call, while the entry is sure to exist.
  Value sender[] = {Value::Object(Object, it->second.Class)};
  // Stops script errors only; other exceptions pass on to the code that emitted the signal.
  try {
    run(sender);
  } catch (const script::Error&) {
    // An error of the handler stays in the script.
  }
}

void ScriptEventProperty(Call& Call, const std::string& Event) {
  TEntry& e = EntryOf(Call);
  if (Call.Kind == CallKind::GetProperty) {
    auto it = e.Events.find(Event);
    // An event that was never set reads as an empty value.
    Call.Result = it == e.Events.end() ? Value() : it->second.Proc;
  } else {
    // Replaces an earlier handler, whichever engine set it: an object has one handler per event.
    e.Events[Event] = {Call.Args.back(), Call.Args.back().AsEvent(), &Call.Engine};
  }
}

void DestroyScriptObject(void* Object) {
  auto* o = static_cast<QObject*>(Object);
  // An object already destroyed, perhaps along with its owner, is no longer in the table, so
  // freeing it again does nothing. The delete itself removes the entry through the destroyed
  // signal.
  if (Live().count(o)) delete o;
}
