/*
 * Shows a flat table whose cells are fetched from a TListRows object each time the view asks for
 * them. The view keeps the row source and the image list as plain pointers and hands both to the
 * model's Reset whenever either is replaced or the rows change. The rows must therefore outlive
 * their use here, and RowsChanged has to follow a change in their number. The cell getters ask the
 * model the same questions as the painting does, so they return what is displayed.
 */
#include "platform/vcl/RowListView.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QHeaderView>
#include <QItemSelection>
#include <QPixmap>
#include <algorithm>

#include "platform/rtl/Text.h"
#include "platform/vcl/ImageList.h"

namespace vcl {

// Adapts TListRows to Qt's model interface. Captions and icons are stored here, but cell texts,
// colours and image numbers are not.
class TRowListView::TModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& Parent = {}) const override {
    // A valid parent is a cell, and cells have no children, which keeps the tree view a plain
    // list.
    return Parent.isValid() || !rows_ ? 0 : rows_->RowCount();
  }
  int columnCount(const QModelIndex& Parent = {}) const override {
    return Parent.isValid() ? 0 : static_cast<int>(captions_.size());
  }

  QVariant data(const QModelIndex& Index, int Role) const override {
    if (!Index.isValid() || !rows_) return {};
    switch (Role) {
      case Qt::DisplayRole:
        return ToQ(rows_->CellText(Index.row(), Index.column()));
      case Qt::DecorationRole:
        // Only the first column carries the row's picture.
        return Index.column() == 0 ? QVariant(Icon(rows_->RowImage(Index.row()))) : QVariant();
      case Qt::ForegroundRole:
        if (const std::optional<QColor> colour = rows_->RowColour(Index.row())) return QBrush(*colour);
        return {};
      default:
        return {};
    }
  }

  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override {
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= captions_.size()) return {};
    if (Role == Qt::DisplayRole) return captions_[Section];
    // A null icon falls through to an empty answer, so the header gets no decoration for that
    // section.
    if (Role == Qt::DecorationRole && Section < static_cast<int>(headerIcons_.size()) &&
        !headerIcons_[size_t(Section)].isNull())
      return headerIcons_[size_t(Section)];
    return {};
  }

  void SetCaptions(const QStringList& Captions) {
    beginResetModel();
    captions_ = Captions;
    // New captions drop all header icons, so column icons have to be set after the columns. Both
    // lists stay the same length.
    headerIcons_.assign(size_t(Captions.size()), QIcon());
    endResetModel();
  }
  void SetCaption(int Section, const QString& Caption) {
    if (Section < 0 || Section >= captions_.size()) return;
    captions_[Section] = Caption;
    emit headerDataChanged(Qt::Horizontal, Section, Section);
  }
  void SetHeaderIcon(int Section, const QIcon& Icon) {
    if (Section < 0 || Section >= static_cast<int>(headerIcons_.size())) return;
    headerIcons_[size_t(Section)] = Icon;
    emit headerDataChanged(Qt::Horizontal, Section, Section);
  }
  QIcon HeaderIcon(int Section) const {
    return Section >= 0 && Section < static_cast<int>(headerIcons_.size()) ? headerIcons_[size_t(Section)] : QIcon();
  }

  // The reset makes the view drop its indexes and clears the selection without a selectionChanged
  // signal. A caller that wants to keep the selection reads SelectedRows before and calls
  // SelectRows after.
  void Reset(const TListRows* Rows, const TImageList* Images) {
    beginResetModel();
    rows_ = Rows;
    // One icon a picture, shared by its rows.
    icons_.clear();
    blank_ = QIcon();
    if (Images) {
      // The icons are built here once, so pictures added to the list later appear only after
      // another Reset. An icon's place equals its image's index.
      for (int i = 0; i < Images->Count(); ++i) icons_.push_back(Images->Icon(i));
      QPixmap blank(Images->Width(), Images->Height());
      blank.fill(Qt::transparent);
      blank_ = QIcon(blank);
    }
    endResetModel();
  }

  // An image number outside the list, such as -1, gives the transparent icon, which takes the same
  // room as a picture and keeps the texts aligned. Without an image list it is a null icon.
  QIcon Icon(int Image) const {
    return Image >= 0 && Image < static_cast<int>(icons_.size()) ? icons_[size_t(Image)] : blank_;
  }

 private:
  const TListRows* rows_ = nullptr;
  QStringList captions_;
  std::vector<QIcon> headerIcons_;
  std::vector<QIcon> icons_;
  QIcon blank_;
};

TRowListView::TRowListView(QWidget* parent) : QTreeView(parent), model_(new TModel(this)) {
  setModel(model_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  // Lets the view measure one row and use its height for all of them, so no row may need a
  // different height.
  setUniformRowHeights(true);
  // The selection model is created by setModel, so this connection has to come after it.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TRowListView::SelectionChanged);
}

void TRowListView::SetColumns(const QStringList& Captions) { model_->SetCaptions(Captions); }

int TRowListView::ColumnCount() const { return model_->columnCount(); }

QString TRowListView::ColumnCaption(int Column) const {
  return model_->headerData(Column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void TRowListView::SetColumnCaption(int Column, const QString& Caption) { model_->SetCaption(Column, Caption); }

QIcon TRowListView::ColumnIcon(int Column) const { return model_->HeaderIcon(Column); }

void TRowListView::SetColumnIcon(int Column, const QIcon& Icon) { model_->SetHeaderIcon(Column, Icon); }

void TRowListView::SetImages(const TImageList* Images) {
  images_ = Images;
  model_->Reset(rows_, images_);
}

void TRowListView::SetRows(const TListRows* Rows) {
  rows_ = Rows;
  model_->Reset(rows_, images_);
}

void TRowListView::RowsChanged() { model_->Reset(rows_, images_); }

int TRowListView::RowCount() const { return model_->rowCount(); }

QString TRowListView::CellText(int Row, int Column) const {
  // A row or column out of range yields an invalid index, for which data returns nothing, so the
  // text is empty.
  return model_->data(model_->index(Row, Column), Qt::DisplayRole).toString();
}

QIcon TRowListView::CellIcon(int Row, int Column) const {
  return model_->data(model_->index(Row, Column), Qt::DecorationRole).value<QIcon>();
}

std::optional<QColor> TRowListView::CellColour(int Row) const {
  const QVariant brush = model_->data(model_->index(Row, 0), Qt::ForegroundRole);
  if (!brush.isValid()) return std::nullopt;
  return brush.value<QBrush>().color();
}

std::vector<int> TRowListView::SelectedRows() const {
  std::vector<int> rows;
  // Qt counts a row here only when its cells in all columns are selected. The result follows the
  // order of selection, hence the sort.
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TRowListView::SelectRows(const std::vector<int>& Rows) {
  QItemSelection selection;
  const int last = model_->columnCount() - 1;
  // Each row is selected from its first to its last column, with three columns from 0 to 2, so
  // that SelectedRows finds it again. Rows out of range are skipped, as they are when there are no
  // columns.
  for (int row : Rows)
    if (row >= 0 && row < RowCount() && last >= 0) selection.select(model_->index(row, 0), model_->index(row, last));
  // One call replaces the old selection with the whole new one, so listeners don't see a change
  // for each row. An empty list just clears it.
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

}  // namespace vcl
