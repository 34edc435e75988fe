#pragma once
// A report-style list for many rows that keeps no object per row: its owner
// holds the rows, and the list asks only for the cells it paints.
#include <QColor>
#include <QStringList>
#include <QTreeView>
#include <optional>
#include <string>
#include <vector>

namespace vcl {

class TImageList;

// The rows a TRowListView shows, held by the list's owner.
class TListRows {
 public:
  virtual ~TListRows() = default;
  virtual int RowCount() const = 0;
  // The cell's text (GBK); '' beyond the row's texts.
  virtual std::string CellText(int Row, int Column) const = 0;
  // The row's picture of the list's images, -1 none.
  virtual int RowImage(int Row) const = 0;
  // The row's text colour; none: the list's own.
  virtual std::optional<QColor> RowColour(int Row) const = 0;
};

class TRowListView : public QTreeView {
  Q_OBJECT
 public:
  explicit TRowListView(QWidget* parent = nullptr);

  // The columns and their captions; the rows are shown again.
  void SetColumns(const QStringList& Captions);
  int ColumnCount() const;
  QString ColumnCaption(int Column) const;
  void SetColumnCaption(int Column, const QString& Caption);
  QIcon ColumnIcon(int Column) const;
  void SetColumnIcon(int Column, const QIcon& Icon);

  // The pictures of the rows, the caller's; rows without one are indented
  // as if they had one.
  void SetImages(const TImageList* Images);
  // The rows shown, the caller's; after every change of them RowsChanged
  // shows them again and clears the selection.
  void SetRows(const TListRows* Rows);
  void RowsChanged();
  int RowCount() const;
  // A cell as shown: its text, its picture (first column only).
  QString CellText(int Row, int Column) const;
  QIcon CellIcon(int Row, int Column) const;
  std::optional<QColor> CellColour(int Row) const;

  // Row indexes, ascending.
  std::vector<int> SelectedRows() const;
  // Replaces the selection; indexes outside the rows are skipped.
  void SelectRows(const std::vector<int>& Rows);

 signals:
  void SelectionChanged();

 private:
  class TModel;
  TModel* model_;
  const TListRows* rows_ = nullptr;
  const TImageList* images_ = nullptr;
};

}  // namespace vcl
