#include "wkUnits/wkMenuLangRes.h"

#include <QAction>
#include <QMenu>

#include "platform/rtl/Text.h"

void TwkMenuLangRes::SetMenu(QWidget* menu) { menu_ = menu; }

void TwkMenuLangRes::Translate() {
  if (!menu_) return;
  for (QAction* item : menu_->actions()) TranslateItem(item);
}

void TwkMenuLangRes::TranslateItem(QAction* item) {
  // Entries made at run time (a folder's skins, say) have no name to look up.
  if (item->isSeparator() || item->text() == QLatin1String("-") || item->objectName().isEmpty()) return;
  QString caption = item->text();
  TranslateText(FromQ(item->objectName()) + "_Caption", caption);
  item->setText(caption);
  if (QMenu* sub = item->menu())
    for (QAction* child : sub->actions()) TranslateItem(child);
}
