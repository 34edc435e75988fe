/*
 * Sends the texts of a form and its owned components through TranslateText, one key per text, and
 * writes each result back to where it was read. Translate handles the form itself and then passes
 * its components to TranslateEach, the step at which TranslateComponents joins in for components
 * built later. TranslateComponent chooses the keys by class. Keys consist of the object name plus
 * a property, column or item position, so renaming an object or reordering its items changes the
 * keys its texts use.
 */
#include "wkUnits/wkFormLangRes.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QTimer>

#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/RowListView.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Profile.h"

namespace {

std::string NameOf(QObject* component) { return FromQ(component->objectName()); }

// An action is passed over only when its parent is a menu; other actions go on to the generic
// properties.
bool IsLeftAlone(QObject* c) {
  return qobject_cast<TwkFormLangRes*>(c) || qobject_cast<QSplitter*>(c) || qobject_cast<QTimer*>(c) ||
         qobject_cast<vcl::TTimer*>(c) || (qobject_cast<QAction*>(c) && qobject_cast<QMenu*>(c->parent()));
}

// Compared exactly, whatever case rule an assigned list brought along.
bool HasName(const TStringList& names, const std::string& name) {
  for (int i = 0; i < names.Count(); ++i)
    if (names[i] == name) return true;
  return false;
}

// Header titles of a model in one orientation, under Key[i].
void TranslateHeader(TwkLangRes& res, const std::string& key, QAbstractItemModel* model, Qt::Orientation o) {
  if (!model) return;
  const int count = o == Qt::Horizontal ? model->columnCount() : model->rowCount();
  for (int i = 0; i < count; ++i) {
    // Titles are read under Qt's display role but set under its default edit role, so the model
    // has to accept setHeaderData for that role; one that refuses keeps its titles.
    QString text = model->headerData(i, o).toString();
    res.TranslateText(key + "[" + std::to_string(i) + "]", text);
    model->setHeaderData(i, o, text);
  }
}

}  // namespace

// The default names are added before the OnChange handlers are attached, so filling the lists here
// does not call Refresh on a half-built object.
TwkFormLangRes::TwkFormLangRes(QObject* owner, bool active) : TwkLangRes(owner, active) {
  StringProperties.Add("Caption");
  StringsProperties.Add("Tabs");
  StringsProperties.Add("Items");
  IgnoreControls.CaseSensitive = true;
  for (TStringList* list : {&StringProperties, &StringsProperties, &IgnoreControls})
    list->OnChange = [this](TStringList&) { Refresh(); };
}

// The form's own properties are handled here and not through TranslateEach, so IgnoreControls has
// no effect on the form itself; only IgnoreFormCaption holds its caption back.
void TwkFormLangRes::Translate() {
  QObject* owner = Owner();
  if (!qobject_cast<QWidget*>(owner)) return;
  TranslateFont(owner);
  for (int i = 0; i < StringProperties.Count(); ++i) {
    const std::string& prop = StringProperties[i];
    if (IgnoreFormCaption && prop == "Caption") continue;
    if (vcl::GetStringProperty(owner, prop)) TranslateStringProperty(owner, prop);
  }
  for (int i = 0; i < StringsProperties.Count(); ++i)
    if (vcl::GetStringsProperty(owner, StringsProperties[i])) TranslateStringsProperty(owner, StringsProperties[i]);
  TranslateEach(vcl::OwnedComponents(owner));
}

void TwkFormLangRes::TranslateComponents(const std::vector<QObject*>& Components) {
  if (!Active() || !UsesFile()) return;
  // The batch must stay in scope until TranslateEach returns, so that it spans the whole run.
  const win::TProfileWriteBatch batch(LangFileName());
  TranslateEach(Components);
}

void TwkFormLangRes::TranslateEach(const std::vector<QObject*>& Components) {
  for (QObject* component : Components) {
    if (IsLeftAlone(component)) continue;
    if (HasName(IgnoreControls, NameOf(component))) continue;
    TranslateComponent(component);
  }
}

// The order of the casts matters: each list, tree, header or grid branch returns, so such a
// component never reaches the generic properties at the end, even when its Include switch is off.
void TwkFormLangRes::TranslateComponent(QObject* component) {
  const std::string name = NameOf(component);
  const auto captionKey = [&name](int Column) { return name + "_ColumnCaption[" + std::to_string(Column) + "]"; };
  if (auto* list = qobject_cast<vcl::TRowListView*>(component)) {
    for (int i = 0; IncludeListViewHead && i < list->ColumnCount(); ++i) {
      QString text = list->ColumnCaption(i);
      TranslateText(captionKey(i), text);
      list->SetColumnCaption(i, text);
    }
    return;
  }
  if (auto* list = qobject_cast<vcl::TListView*>(component)) {
    if (IncludeListViewHead) {
      QTreeWidgetItem* header = list->headerItem();
      for (int i = 0; i < list->columnCount(); ++i) {
        QString text = header->text(i);
        TranslateText(captionKey(i), text);
        header->setText(i, text);
      }
    }
    if (IncludeListViewItems) {
      for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        QString caption = item->text(0);
        TranslateText(name + "_ItemCaption[" + std::to_string(i) + "]", caption);
        item->setText(0, caption);
        // Column 0 is the item's caption, so sub-items count from the second column: in a list
        // named "List", item 2, column 3 has the key "List_SubItem[2]Caption[2]".
        for (int j = 1; j < list->columnCount(); ++j) {
          QString sub = item->text(j);
          TranslateText(name + "_SubItem[" + std::to_string(i) + "]Caption[" + std::to_string(j - 1) + "]", sub);
          item->setText(j, sub);
        }
      }
    }
    return;
  }
  if (auto* tree = qobject_cast<vcl::TTreeView*>(component)) {
    if (!IncludeTreeViewItems) return;
    int i = 0;
    // One counter runs over the nodes of all levels in the order TreeNodes gives them, so an added
    // node shifts the keys of those after it.
    for (QTreeWidgetItem* node : vcl::TreeNodes(tree)) {
      QString text = node->text(0);
      TranslateText(name + "_ItemText[" + std::to_string(i++) + "]", text);
      node->setText(0, text);
    }
    return;
  }
  if (auto* header = qobject_cast<QHeaderView*>(component)) {
    TranslateHeader(*this, name + "_SectionsText", header->model(), header->orientation());
    return;
  }
  if (auto* grid = qobject_cast<QTableView*>(component)) {
    TranslateHeader(*this, name + "_ColumnsCaption", grid->model(), Qt::Horizontal);
    return;
  }
  for (int i = 0; i < StringProperties.Count(); ++i)
    if (vcl::GetStringProperty(component, StringProperties[i])) TranslateStringProperty(component, StringProperties[i]);
  for (int i = 0; i < StringsProperties.Count(); ++i)
    if (vcl::GetStringsProperty(component, StringsProperties[i]))
      TranslateStringsProperty(component, StringsProperties[i]);
}

// The property must exist, since the result is dereferenced unchecked; callers test
// GetStringProperty first. "Caption" of a component named "BtnOk" gets the key "BtnOk_Caption".
void TwkFormLangRes::TranslateStringProperty(QObject* component, const std::string& prop) {
  QString text = *vcl::GetStringProperty(component, prop);
  TranslateText(NameOf(component) + "_" + prop, text);
  vcl::SetStringProperty(component, prop, text);
}

void TwkFormLangRes::TranslateStringsProperty(QObject* component, const std::string& prop) {
  // A copy is taken, so the loop's bounds and source texts stay fixed while SetStringsLine changes
  // the component's own lines.
  const QStringList lines = *vcl::GetStringsProperty(component, prop);
  for (int i = 0; i < lines.size(); ++i) {
    QString text = lines[i];
    TranslateText(NameOf(component) + "_" + prop + "[" + std::to_string(i) + "]", text);
    vcl::SetStringsLine(component, prop, i, text);
  }
}
