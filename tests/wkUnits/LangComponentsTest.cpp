/*
 * Fixes which objects count as a form's components and how property names such as Caption, Hint,
 * Text, Items, Tabs and Lines map onto Qt widgets. The first tests build small widget trees and
 * compare the names that OwnedComponents returns. Two tables then pair a factory for each kind of
 * component with a reader that asks Qt directly, so what the property functions read and write is
 * checked against the widget itself. The last test fixes the order in which tree nodes are listed.
 */
#include "platform/vcl/Components.h"

#include <QDialog>
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Text.h"

namespace {

std::vector<std::string> NamesOf(const std::vector<QObject*>& objects) {
  std::vector<std::string> names;
  // The order is kept and an unnamed object would appear as an empty string, so a wrongly included
  // one makes the comparison fail.
  for (QObject* o : objects) names.push_back(o->objectName().toStdString());
  return names;
}

template <typename T>
T* Named(T* object, const char* name) {
  // Returns the object with its own type, so it can be named in the expression that creates it and
  // still be used as that type.
  object->setObjectName(QString::fromLatin1(name));
  return object;
}

TEST(LangComponentsTest, OwnedComponentsAreTheNamedObjectsBelowTheOwnerInTreeOrder) {
  // The form owns everything created below it and deletes it at the end of the test.
  QWidget form;
  form.setObjectName("Form");
  Named(new QPushButton("A", &form), "btnA");
  // Has no name, so it must be missing from the result.
  new QPushButton("unnamed", &form);
  auto* group = Named(new QGroupBox("G", &form), "gbGroup");
  Named(new QLabel("L", group), "lblInGroup");
  auto* pages = Named(new QTabWidget(&form), "pcPages");
  // The page has no parent until addTab hands it to the tab widget, so its button is reachable
  // from the form only after that call.
  auto* page = Named(new QWidget, "tsFirst");
  Named(new QPushButton("P", page), "btnOnPage");
  pages->addTab(page, "First");
  auto* scroll = Named(new QScrollArea(&form), "sbScroll");
  auto* inner = Named(new QWidget, "pnlInner");
  // The scroll area takes ownership and puts the widget inside its viewport, one level deeper than
  // the named parent.
  scroll->setWidget(inner);
  // The prefix alone excludes this object: the plain QObject on the next line has an ordinary name
  // and is listed.
  Named(new QObject(&form), "qt_private_helper");
  Named(new QObject(&form), "odNonWidget");

  // Pages and scrolled content sit inside the toolkit's own "qt_" widgets and
  // are still found; the tab bar's scroll buttons are the toolkit's own.
  EXPECT_EQ(NamesOf(vcl::OwnedComponents(&form)),
            (std::vector<std::string>{"btnA", "gbGroup", "lblInGroup", "pcPages", "tsFirst", "btnOnPage", "sbScroll",
                                      "pnlInner", "odNonWidget"}));
}

// A dialog the form opened is a form of its own: its controls are not the
// owner's; a pop-up menu of the form is.
TEST(LangComponentsTest, AnotherFormBelowTheOwnerIsLeftOutWithItsControls) {
  QWidget form;
  Named(new QPushButton("A", &form), "btnA");
  // The dialog is a child object of the form but also a window, and the search must stop there,
  // leaving out both it and its button.
  auto* dialog = Named(new QDialog(&form), "dlgChild");
  Named(new QPushButton("B", dialog), "btnInDialog");
  // A menu is a window too, yet it belongs to the form; its action is its child and follows it in
  // the list.
  auto* menu = Named(new QMenu(&form), "pmPopup");
  Named(menu->addAction("Item"), "miItem");
  EXPECT_EQ(NamesOf(vcl::OwnedComponents(&form)), (std::vector<std::string>{"btnA", "pmPopup", "miItem"}));
  // A pop-up menu of its own has no caption; a submenu has its title.
  EXPECT_FALSE(vcl::GetStringProperty(menu, "Caption").has_value());
  // Added after the names were compared, so the submenu does not appear in the expected list
  // above.
  QMenu* sub = menu->addMenu("Sub");
  // Stops the test here if the value is absent, since the next line dereferences it.
  ASSERT_TRUE(vcl::GetStringProperty(sub, "Caption").has_value());
  EXPECT_EQ(vcl::GetStringProperty(sub, "Caption")->toStdString(), "Sub");
}

TEST(LangComponentsTest, StandaloneTabBarKeepsItsScrollButtonsOut) {
  QWidget form;
  // The bar is listed under its own name; only the scroll buttons it creates as children are left
  // out.
  auto* bar = Named(new QTabBar(&form), "tbTabs");
  bar->addTab("One");
  EXPECT_EQ(NamesOf(vcl::OwnedComponents(&form)), (std::vector<std::string>{"tbTabs"}));
}

// A line edit's clear button is an action the toolkit names "_q_...".
TEST(LangComponentsTest, ALineEditsClearButtonIsLeftOut) {
  QWidget form;
  // The button is off by default, so it must be switched on for its action to exist at all.
  Named(new QLineEdit(&form), "edtCity")->setClearButtonEnabled(true);
  EXPECT_EQ(NamesOf(vcl::OwnedComponents(&form)), (std::vector<std::string>{"edtCity"}));
}

// One string property of one kind of component: how to build it, what it
// reads and whether writing reaches the expected place.
struct StringPropCase {
  const char* what;
  std::string prop;
  // Returns either a child of parent or an object without a parent, which the test then deletes
  // itself.
  std::function<QObject*(QWidget* parent)> make;
  std::function<QString(QObject*)> shown;  // the text the property stands for; null when absent
};

TEST(LangComponentsTest, StringPropertiesMapToTheTextEachComponentShows) {
  const std::vector<StringPropCase> cases = {
      {"window caption", "Caption",
       [](QWidget*) -> QObject* {
         auto* w = new QWidget;
         w->setWindowTitle("Title");
         return w;
       },
       [](QObject* o) { return static_cast<QWidget*>(o)->windowTitle(); }},
      {"button caption", "Caption", [](QWidget* p) -> QObject* { return new QPushButton("Press", p); },
       [](QObject* o) { return static_cast<QPushButton*>(o)->text(); }},
      {"label caption", "Caption", [](QWidget* p) -> QObject* { return new QLabel("Name:", p); },
       [](QObject* o) { return static_cast<QLabel*>(o)->text(); }},
      {"group box caption", "Caption", [](QWidget* p) -> QObject* { return new QGroupBox("Options", p); },
       [](QObject* o) { return static_cast<QGroupBox*>(o)->title(); }},
      {"submenu caption", "Caption",
       [](QWidget* p) -> QObject* {
         // The submenu belongs to the outer menu, which belongs to the parent, so nothing needs
         // deleting by hand.
         auto* m = (new QMenu(p))->addMenu("File");
         return m;
       },
       [](QObject* o) { return static_cast<QMenu*>(o)->title(); }},
      {"action caption", "Caption", [](QWidget* p) -> QObject* { return new QAction("Open", p); },
       [](QObject* o) { return static_cast<QAction*>(o)->text(); }},
      {"widget hint", "Hint",
       [](QWidget* p) -> QObject* {
         auto* w = new QLabel("x", p);
         w->setToolTip("Tip");
         return w;
       },
       [](QObject* o) { return static_cast<QWidget*>(o)->toolTip(); }},
      {"action hint", "Hint",
       [](QWidget* p) -> QObject* {
         auto* a = new QAction("Open", p);
         // An action without a tool tip of its own reports one derived from its text; a different
         // word shows that the hint is read and not the caption.
         a->setToolTip("Opens");
         return a;
       },
       [](QObject* o) { return static_cast<QAction*>(o)->toolTip(); }},
      {"line edit text", "Text", [](QWidget* p) -> QObject* { return new QLineEdit("abc", p); },
       [](QObject* o) { return static_cast<QLineEdit*>(o)->text(); }},
      {"editable combo text", "Text",
       [](QWidget* p) -> QObject* {
         auto* c = new QComboBox(p);
         // Only an editable combo box has a Text property, and setEditText has no effect on a
         // fixed one.
         c->setEditable(true);
         c->setEditText("typed");
         return c;
       },
       [](QObject* o) { return static_cast<QComboBox*>(o)->currentText(); }},
      {"fixed combo has no text", "Text",
       [](QWidget* p) -> QObject* {
         auto* c = new QComboBox(p);
         // The first item added becomes the current one, so Qt would report "one" here, yet the
         // property must be absent.
         c->addItem("one");
         return c;
       },
       nullptr},
      {"line edit has no caption", "Caption", [](QWidget* p) -> QObject* { return new QLineEdit("abc", p); },
       nullptr},
      {"plain object has no hint", "Hint", [](QWidget* p) -> QObject* { return new QObject(p); }, nullptr},
      {"unknown property", "Title", [](QWidget* p) -> QObject* { return new QPushButton("Press", p); }, nullptr},
      {"names are case-sensitive", "caption", [](QWidget* p) -> QObject* { return new QPushButton("Press", p); },
       nullptr},
  };
  for (const StringPropCase& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget parent;
    QObject* o = c.make(&parent);
    // Owns the object only when it has no parent; the others are deleted with parent, and owning
    // them here too would delete them twice.
    std::unique_ptr<QObject> window(o->parent() ? nullptr : o);
    const auto value = vcl::GetStringProperty(o, c.prop);
    // For an absent property, reading, writing and HasProperty must all agree.
    if (!c.shown) {
      EXPECT_FALSE(value.has_value());
      EXPECT_FALSE(vcl::SetStringProperty(o, c.prop, "new"));
      EXPECT_FALSE(vcl::HasProperty(o, c.prop));
      continue;
    }
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, c.shown(o));
    // Keeps the comparison above from passing merely because both sides are empty.
    EXPECT_FALSE(value->isEmpty());
    EXPECT_TRUE(vcl::HasProperty(o, c.prop));
    // The surrounding blanks show that the text is written unchanged and not trimmed.
    EXPECT_TRUE(vcl::SetStringProperty(o, c.prop, "  new text  "));
    // Asks the widget first and the property function second, so a write that only the latter
    // could see would fail.
    EXPECT_EQ(c.shown(o), "  new text  ");
    EXPECT_EQ(vcl::GetStringProperty(o, c.prop), QString("  new text  "));
  }
}

// One line-list property: the component, its lines and how to read one back.
struct StringsPropCase {
  const char* what;
  std::string prop;
  std::function<QObject*(QWidget* parent)> make;
  // Three lines in each case, so that the middle one has a neighbour on both sides.
  QStringList lines;
  std::function<QString(QObject*, int)> line;
};

TEST(LangComponentsTest, LineListsReadAndReplaceOneLineAtATime) {
  const std::vector<StringsPropCase> cases = {
      {"combo items", "Items",
       [](QWidget* p) -> QObject* {
         auto* c = new QComboBox(p);
         c->addItems({"Fast", "Slow", "Off"});
         return c;
       },
       {"Fast", "Slow", "Off"}, [](QObject* o, int i) { return static_cast<QComboBox*>(o)->itemText(i); }},
      {"list items", "Items",
       [](QWidget* p) -> QObject* {
         auto* l = new QListWidget(p);
         l->addItems({"Red", "Green", "Blue"});
         return l;
       },
       {"Red", "Green", "Blue"}, [](QObject* o, int i) { return static_cast<QListWidget*>(o)->item(i)->text(); }},
      {"tab widget tabs", "Tabs",
       [](QWidget* p) -> QObject* {
         auto* t = new QTabWidget(p);
         // The tab widget takes ownership of each page when it is added.
         t->addTab(new QWidget, "General");
         t->addTab(new QWidget, "Advanced");
         t->addTab(new QWidget, "About");
         return t;
       },
       {"General", "Advanced", "About"}, [](QObject* o, int i) { return static_cast<QTabWidget*>(o)->tabText(i); }},
      {"tab bar tabs", "Tabs",
       [](QWidget* p) -> QObject* {
         auto* t = new QTabBar(p);
         t->addTab("Day");
         t->addTab("Week");
         t->addTab("Month");
         return t;
       },
       {"Day", "Week", "Month"}, [](QObject* o, int i) { return static_cast<QTabBar*>(o)->tabText(i); }},
      {"plain text lines", "Lines",
       [](QWidget* p) -> QObject* { return new QPlainTextEdit("first\nsecond\nthird", p); },
       {"first", "second", "third"},
       [](QObject* o, int i) { return static_cast<QPlainTextEdit*>(o)->toPlainText().split('\n').value(i); }},
  };
  for (const StringsPropCase& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget parent;
    QObject* o = c.make(&parent);
    const auto lines = vcl::GetStringsProperty(o, c.prop);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, c.lines);
    EXPECT_TRUE(vcl::HasProperty(o, c.prop));

    // Only the middle line is replaced, with text outside Latin-1; the lines before and after it
    // must stay as they were.
    EXPECT_TRUE(vcl::SetStringsLine(o, c.prop, 1, ToQ("中间")));
    EXPECT_EQ(c.line(o, 0), c.lines[0]);
    EXPECT_EQ(c.line(o, 1), ToQ("中间"));
    EXPECT_EQ(c.line(o, 2), c.lines[2]);

    // Index 3 equals the number of lines and is the first invalid one: it must be refused and not
    // taken as an append, so the size below stays 3.
    EXPECT_FALSE(vcl::SetStringsLine(o, c.prop, 3, "past the end"));
    EXPECT_FALSE(vcl::SetStringsLine(o, c.prop, -1, "before the start"));
    EXPECT_EQ(vcl::GetStringsProperty(o, c.prop)->size(), 3);

    // The other list names do not apply to this component.
    for (const std::string other : {"Items", "Tabs", "Lines", "items"}) {
      // The lower-case "items" never equals a case's own name, so it is tried on every component
      // and shows that list names are case-sensitive too.
      if (other == c.prop) continue;
      SCOPED_TRACE(other);
      EXPECT_FALSE(vcl::GetStringsProperty(o, other).has_value());
      EXPECT_FALSE(vcl::SetStringsLine(o, other, 0, "x"));
    }
  }
}

TEST(LangComponentsTest, TreeNodesComeEachBeforeItsChildren) {
  vcl::TTreeView tree;
  auto* a = new QTreeWidgetItem(&tree, QStringList{"A"});
  auto* a1 = new QTreeWidgetItem(a, QStringList{"A1"});
  // A third level, to tell depth-first order from order by level, which would give A, B, C, A1,
  // A2, C1, A1a.
  new QTreeWidgetItem(a1, QStringList{"A1a"});
  new QTreeWidgetItem(a, QStringList{"A2"});
  new QTreeWidgetItem(&tree, QStringList{"B"});
  auto* c = new QTreeWidgetItem(&tree, QStringList{"C"});
  new QTreeWidgetItem(c, QStringList{"C1"});

  QStringList order;
  for (QTreeWidgetItem* node : vcl::TreeNodes(&tree)) order << node->text(0);
  EXPECT_EQ(order, (QStringList{"A", "A1", "A1a", "A2", "B", "C", "C1"}));

  // A tree without nodes gives an empty list.
  vcl::TTreeView empty;
  EXPECT_TRUE(vcl::TreeNodes(&empty).empty());
}

}  // namespace
