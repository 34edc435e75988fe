/*
 * Finds the named Qt objects below an owner and reads or writes their properties through text
 * names such as Caption or Items. OwnedComponents walks the object tree; the property functions
 * choose a helper or branch by name, which then tries the Qt classes it knows with qobject_cast.
 * An object that lacks the property gives nullopt or false, so callers can tell a missing property
 * from an empty one. Nothing is cached: each call reads the widgets anew.
 */
#include "platform/vcl/Components.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <functional>

namespace vcl {

TListView::TListView(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
}

TTreeView::TTreeView(QWidget* parent) : QTreeWidget(parent) { setHeaderHidden(true); }

namespace {

// Named children the toolkit makes for itself: "qt_..." and "_q_..." objects
// (a line edit's clear action), and a tab bar's scroll buttons, which it
// names without a prefix.
bool IsToolkitPart(QObject* o) {
  const QString name = o->objectName();
  if (name.startsWith(QLatin1String("qt_")) || name.startsWith(QLatin1String("_q_"))) return true;
  // qobject_cast gives nullptr for a null parent, so an object without a parent simply fails this
  // test.
  return qobject_cast<QTabBar*>(o->parent()) &&
         (name == QLatin1String("ScrollLeftButton") || name == QLatin1String("ScrollRightButton"));
}

}  // namespace

namespace {

// Depth first, each object before its children; another form below the
// owner (a dialog it opened) owns its own components and is left out.
void Collect(QObject* parent, std::vector<QObject*>& result) {
  for (QObject* child : parent->children()) {
    // Skipping a window skips everything below it. Menus are windows to Qt as well, so they are
    // let through, or their actions would be lost.
    if (auto* w = qobject_cast<QWidget*>(child); w && w->isWindow() && !qobject_cast<QMenu*>(w)) continue;
    // An unnamed or toolkit object is left out of the result, but its children are still visited,
    // so a named widget inside an unnamed container is found.
    if (!child->objectName().isEmpty() && !IsToolkitPart(child)) result.push_back(child);
    Collect(child, result);
  }
}

}  // namespace

std::vector<QObject*> OwnedComponents(QObject* owner) {
  std::vector<QObject*> result;
  Collect(owner, result);
  return result;
}

namespace {

// The text a component shows under the name "Caption".
// A menu that opens from another menu or a menu bar; a pop-up menu of its
// own has no caption.
bool IsSubmenu(QMenu* m) {
  // A menu is placed in another menu or a menu bar through its menuAction, so the objects that
  // action was added to show where it opens from.
  for (QObject* o : m->menuAction()->associatedObjects())
    if (qobject_cast<QMenu*>(o) || qobject_cast<QMenuBar*>(o)) return true;
  return false;
}

// Get and Set test the classes in the same order, so that a write reaches the text a read returns.
// The menu test comes before the window test, and the window test before the other widget classes;
// keep both lists in step.
struct Caption {
  // A menu is a pop-up window: its caption is its title, not a window title.
  static std::optional<QString> Get(QObject* o) {
    if (auto* m = qobject_cast<QMenu*>(o)) return IsSubmenu(m) ? std::optional<QString>(m->title()) : std::nullopt;
    if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow()) return w->windowTitle();
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
    if (auto* a = qobject_cast<QAction*>(o)) return a->text();
    return std::nullopt;
  }
  static bool Set(QObject* o, const QString& v) {
    if (auto* m = qobject_cast<QMenu*>(o)) {
      // Returns here instead of falling through, since a pop-up menu is also a window and would
      // have its window title set.
      if (!IsSubmenu(m)) return false;
      m->setTitle(v);
    }
    else if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow()) w->setWindowTitle(v);
    else if (auto* b = qobject_cast<QAbstractButton*>(o)) b->setText(v);
    else if (auto* l = qobject_cast<QLabel*>(o)) l->setText(v);
    else if (auto* g = qobject_cast<QGroupBox*>(o)) g->setTitle(v);
    else if (auto* a = qobject_cast<QAction*>(o)) a->setText(v);
    else return false;
    return true;
  }
};

struct Hint {
  static std::optional<QString> Get(QObject* o) {
    if (auto* w = qobject_cast<QWidget*>(o)) return w->toolTip();
    // Qt returns an action's own text when no tooltip was set, so this can be non-empty without
    // any earlier Set.
    if (auto* a = qobject_cast<QAction*>(o)) return a->toolTip();
    return std::nullopt;
  }
  static bool Set(QObject* o, const QString& v) {
    if (auto* w = qobject_cast<QWidget*>(o)) w->setToolTip(v);
    else if (auto* a = qobject_cast<QAction*>(o)) a->setToolTip(v);
    else return false;
    return true;
  }
};

struct Text {
  static std::optional<QString> Get(QObject* o) {
    if (auto* e = qobject_cast<QLineEdit*>(o)) return e->text();
    // Only an editable combo box has a Text; Set has the same condition, so what can't be read
    // can't be written.
    if (auto* c = qobject_cast<QComboBox*>(o); c && c->isEditable()) return c->currentText();
    return std::nullopt;
  }
  static bool Set(QObject* o, const QString& v) {
    if (auto* e = qobject_cast<QLineEdit*>(o)) e->setText(v);
    else if (auto* c = qobject_cast<QComboBox*>(o); c && c->isEditable()) c->setEditText(v);
    else return false;
    return true;
  }
};

}  // namespace

// Names are matched exactly, including case.
std::optional<QString> GetStringProperty(QObject* component, const std::string& name) {
  if (name == "Caption") return Caption::Get(component);
  if (name == "Hint") return Hint::Get(component);
  if (name == "Text") return Text::Get(component);
  return std::nullopt;
}

// False means that the component lacks the property and nothing was changed.
bool SetStringProperty(QObject* component, const std::string& name, const QString& value) {
  if (name == "Caption") return Caption::Set(component, value);
  if (name == "Hint") return Hint::Set(component, value);
  if (name == "Text") return Text::Set(component, value);
  return false;
}

bool HasProperty(QObject* component, const std::string& name) {
  // This fetches the values themselves, so for Items or Lines the whole list is built just to
  // learn that it exists.
  return GetStringProperty(component, name).has_value() || GetStringsProperty(component, name).has_value();
}

// A known component without entries returns an empty list, not nullopt.
std::optional<QStringList> GetStringsProperty(QObject* component, const std::string& name) {
  QStringList lines;
  if (name == "Items") {
    if (auto* c = qobject_cast<QComboBox*>(component)) {
      for (int i = 0; i < c->count(); ++i) lines << c->itemText(i);
      return lines;
    }
    if (auto* l = qobject_cast<QListWidget*>(component)) {
      for (int i = 0; i < l->count(); ++i) lines << l->item(i)->text();
      return lines;
    }
  } else if (name == "Tabs") {
    if (auto* t = qobject_cast<QTabWidget*>(component)) {
      for (int i = 0; i < t->count(); ++i) lines << t->tabText(i);
      return lines;
    }
    if (auto* t = qobject_cast<QTabBar*>(component)) {
      for (int i = 0; i < t->count(); ++i) lines << t->tabText(i);
      return lines;
    }
  } else if (name == "Lines") {
    // An empty editor gives one empty line, because splitting an empty text yields a single empty
    // part.
    if (auto* e = qobject_cast<QPlainTextEdit*>(component)) return e->toPlainText().split(QLatin1Char('\n'));
  }
  return std::nullopt;
}

// Replaces a line that exists and can't append: an index at or past the count returns false and
// changes nothing.
bool SetStringsLine(QObject* component, const std::string& name, int index, const QString& value) {
  if (index < 0) return false;
  if (name == "Items") {
    if (auto* c = qobject_cast<QComboBox*>(component); c && index < c->count()) {
      c->setItemText(index, value);
      return true;
    }
    if (auto* l = qobject_cast<QListWidget*>(component); l && index < l->count()) {
      l->item(index)->setText(value);
      return true;
    }
  } else if (name == "Tabs") {
    if (auto* t = qobject_cast<QTabWidget*>(component); t && index < t->count()) {
      t->setTabText(index, value);
      return true;
    }
    if (auto* t = qobject_cast<QTabBar*>(component); t && index < t->count()) {
      t->setTabText(index, value);
      return true;
    }
  } else if (name == "Lines") {
    if (auto* e = qobject_cast<QPlainTextEdit*>(component)) {
      QStringList lines = e->toPlainText().split(QLatin1Char('\n'));
      if (index >= lines.size()) return false;
      lines[index] = value;
      // The whole text is set again, which also resets the cursor and the undo history. A value
      // containing a line break becomes several lines and moves the later indexes.
      e->setPlainText(lines.join(QLatin1Char('\n')));
      return true;
    }
  }
  return false;
}

// Lists each node before its children, in display order: A with children B and C, followed by D,
// gives A, B, C, D. Collapsed nodes are included.
std::vector<QTreeWidgetItem*> TreeNodes(QTreeWidget* tree) {
  std::vector<QTreeWidgetItem*> nodes;
  // A std::function is used because the lambda has to call itself by name.
  std::function<void(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* item) {
    nodes.push_back(item);
    for (int i = 0; i < item->childCount(); ++i) visit(item->child(i));
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) visit(tree->topLevelItem(i));
  return nodes;
}

}  // namespace vcl
