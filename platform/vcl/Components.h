#pragma once
// A form's components as the language files name them: every named object
// below the form, with string properties under the toolkit-neutral names
// "Caption", "Hint" and "Text", and line lists "Items", "Tabs" and "Lines".
#include <QStringList>
#include <QTreeWidget>
#include <optional>
#include <vector>

class QObject;

namespace vcl {

// A report-style list: columns with a header, items with sub-items.
class TListView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TListView(QWidget* parent = nullptr);

  // The role under which a row keeps its data, on its first column.
  static constexpr int DataRole = Qt::UserRole;
};

// A tree of nodes without a header.
class TTreeView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TTreeView(QWidget* parent = nullptr);
};

// The named objects below owner, in creation order (the toolkit's own
// internal children, named "qt_...", are left out, and so is every other
// form below the owner with all it holds).
std::vector<QObject*> OwnedComponents(QObject* owner);

bool HasProperty(QObject* component, const std::string& name);
std::optional<QString> GetStringProperty(QObject* component, const std::string& name);
bool SetStringProperty(QObject* component, const std::string& name, const QString& value);
std::optional<QStringList> GetStringsProperty(QObject* component, const std::string& name);
bool SetStringsLine(QObject* component, const std::string& name, int index, const QString& value);

// The nodes of a tree in its absolute order (each node before its children).
std::vector<QTreeWidgetItem*> TreeNodes(QTreeWidget* tree);

}  // namespace vcl
