// The main window's page buttons: the navigation icons below the skins icon,
// laid out from the program-wide page-button lists.
#include <QStackedWidget>

#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "shell/uPageButtons.h"
#include "wkUnits/FlatImage.h"

void TFrmMain::ApplyMainFormButtons() {
  for (int n = 2; n <= PageCount; ++n) NavIcons[n - 1]->hide();
  const TPageButtonLayout layout = LayoutPageButtons(MainButtons());
  for (const TPageButtonLayout::TPlace& place : layout.Shown) {
    TFlatImage* icon = NavIcons[place.Page - 1];
    icon->move(8, place.Top);
    icon->show();
  }
  if (layout.OpeningPage >= 0) g_OpeningPage = layout.OpeningPage;
  for (int page : layout.Hidden)
    if (RzPManager->currentIndex() == page - 1) SelectPage(1);
}
