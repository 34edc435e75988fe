#pragma once
// The language component of a menu: Name_Caption per menu item, each item
// before its children; a separator, or an item without a name, is left out
// with its children.
#include <QPointer>
#include <QWidget>

#include "wkUnits/wkLangRes.h"

class QAction;

class TwkMenuLangRes : public TwkLangRes {
  Q_OBJECT
 public:
  using TwkLangRes::TwkLangRes;

  // A menu bar or a pop-up menu; empty again once that menu is gone.
  // Setting it translates nothing by itself.
  QWidget* Menu() const { return menu_; }
  void SetMenu(QWidget* menu);

  void Translate() override;

 private:
  void TranslateItem(QAction* item);
  QPointer<QWidget> menu_;
};
