/*
 * Fills a two-column list with the main window's page buttons, lets the user reorder it by
 * dragging and hands the result back. LoadPage makes a row per entry of MainButtons(); SavePage
 * reads the rows from top to bottom through Rows, so the order on screen is the order stored.
 * Drags arrive through an event filter on the list's viewport, which accepts or refuses them and
 * moves the row itself. SavePage takes the rows as they stand, so LoadPage has to run first.
 */
#include "shell/FormPrefPageButtons.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QVBoxLayout>
#include <vector>

#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "shell/FormMain.h"
#include "shell/FormMainPages.h"
#include "shell/PubLib.h"
#include "shell/uPageButtons.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

constexpr int kShowColumnWidth = 68;
constexpr int kCaptionColumnWidth = 255;

// Reads back what LoadPage put into each row. The braces fill TPageButton by position: check
// state, caption, picture number.
std::vector<TPageButton> Rows(const vcl::TListView* List) {
  std::vector<TPageButton> rows;
  for (int i = 0; i < List->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = List->topLevelItem(i);
    rows.push_back(
        {item->checkState(0) == Qt::Checked, FromQ(item->text(1)), item->data(0, vcl::TListView::DataRole).toInt()});
  }
  return rows;
}

}  // namespace

TPrefPageButtons::TPrefPageButtons(QWidget* parent)
    : QWidget(parent),
      lblMainbtn(new QLabel(QStringLiteral("The main window always shows [Skins] first; the other page buttons "
                                           "follow in the order you drag them into."),
                            this)),
      RzlstMainbtn(new vcl::TListView(this)),
      LangFrm(new TwkFormLangRes(this)) {
  setObjectName(QStringLiteral("fraPageButtons"));
  lblMainbtn->setObjectName(QStringLiteral("lblMainbtn"));
  lblMainbtn->setWordWrap(true);
  RzlstMainbtn->setObjectName(QStringLiteral("RzlstMainbtn"));
  RzlstMainbtn->setColumnCount(2);
  RzlstMainbtn->setHeaderLabels({QStringLiteral("Show"), QStringLiteral("Function")});
  RzlstMainbtn->header()->setStretchLastSection(false);
  RzlstMainbtn->setColumnWidth(0, kShowColumnWidth);
  RzlstMainbtn->setColumnWidth(1, kCaptionColumnWidth);
  RzlstMainbtn->setSelectionBehavior(QAbstractItemView::SelectRows);
  RzlstMainbtn->setSelectionMode(QAbstractItemView::SingleSelection);
  RzlstMainbtn->setIconSize(QSize(21, 28));
  // The toolkit starts the drag; the drop is ours (eventFilter).
  RzlstMainbtn->setDragDropMode(QAbstractItemView::DragDrop);
  RzlstMainbtn->setDefaultDropAction(Qt::CopyAction);
  // Drag events go to the viewport, not to the list. The filter installed last runs first, so this
  // page sees them before the list does.
  RzlstMainbtn->viewport()->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblMainbtn);
  layout->addWidget(RzlstMainbtn, 1);
  LangFrm->IncludeListViewHead = true;
  // The dialog's language file; the page translates once it has it.
  if (const TwkMsgLangRes* messages = MessageTable()) {
    LangFrm->SetLangFileName(messages->LangFileName());
    LangFrm->SetActive(true);
  }
}

TPrefPageButtons::~TPrefPageButtons() = default;

void TPrefPageButtons::LoadPage() {
  // Refreshes the program-wide list that MainButtons() returns below.
  LoadMainFormButtons();
  RzlstMainbtn->clear();
  TNavPictures pictures;
  for (const TPageButton& button : MainButtons()) {
    auto* item = new QTreeWidgetItem(RzlstMainbtn);
    // No row accepts children, so the list stays flat; Rows reads top-level items only.
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsDropEnabled);
    item->setCheckState(0, button.Shown ? Qt::Checked : Qt::Unchecked);
    item->setData(0, vcl::TListView::DataRole, button.Image);
    item->setText(1, ToQ(button.Caption));
    // Page 0 means that the picture belongs to no page, and the row stays without an icon.
    if (const int page = PageOfImage(button.Image))
      item->setIcon(0, pictures.Picture(g_NavImagePath, page, TNavPicture::Normal));
  }
}

bool TPrefPageButtons::SavePage() {
  SaveMainFormButtons(Rows(RzlstMainbtn));
  if (FrmMain) FrmMain->ApplyMainFormButtons();
  return true;
}

// Target needs no correction after the removal. With A B C D, dragging A (0) onto C (2) leaves B C
// D and inserts at 2: B C A D. Dragging D (3) onto B (1) gives A D B C.
void TPrefPageButtons::RzlstMainbtnDragDrop(int Target) {
  QTreeWidgetItem* dragged = RzlstMainbtn->currentItem();
  if (!dragged) return;
  const int source = RzlstMainbtn->indexOfTopLevelItem(dragged);
  if (Target == source || Target < 0 || Target >= RzlstMainbtn->topLevelItemCount()) return;
  RzlstMainbtn->setUpdatesEnabled(false);
  // The taken item belongs to nobody until it is inserted again, so no return may come in between.
  RzlstMainbtn->takeTopLevelItem(source);
  RzlstMainbtn->insertTopLevelItem(Target, dragged);
  // Taking the row out moved the selection to another one.
  RzlstMainbtn->setCurrentItem(dragged);
  RzlstMainbtn->setUpdatesEnabled(true);
}

bool TPrefPageButtons::OwnRows(const QMimeData* Data) const {
  const QStringList formats = RzlstMainbtn->model()->mimeTypes();
  return Data && !formats.isEmpty() && Data->hasFormat(formats.front());
}

bool TPrefPageButtons::RzlstMainbtnDragOver(const QMimeData* Data, const QPoint& Pos) const {
  return OwnRows(Data) && RzlstMainbtn->itemAt(Pos);
}

bool TPrefPageButtons::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched != RzlstMainbtn->viewport() ||
      (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop))
    return QWidget::eventFilter(watched, event);
  // The enter and move events derive from QDropEvent, so one cast fits all three types.
  auto* drop = static_cast<QDropEvent*>(event);
  const QPoint pos = drop->position().toPoint();
  // The list's rows are taken in anywhere, so that the moves over it follow.
  if (type == QEvent::DragEnter ? !OwnRows(drop->mimeData()) : !RzlstMainbtnDragOver(drop->mimeData(), pos)) {
    // Returning true also keeps the list's own drag handling from seeing the event.
    drop->ignore();
    return true;
  }
  // A copy: the toolkit then removes no row when the drag ends.
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  if (type == QEvent::Drop) RzlstMainbtnDragDrop(RzlstMainbtn->indexOfTopLevelItem(RzlstMainbtn->itemAt(pos)));
  return true;
}
