#pragma once
// The options page of the main window's page buttons: one row per feature
// page with its check box, picture and caption; dragging a row onto another
// moves it to that row's place.
#include <QWidget>

class QLabel;
class QMimeData;
class TwkFormLangRes;
namespace vcl {
class TListView;
}  // namespace vcl

class TPrefPageButtons : public QWidget {
  Q_OBJECT
 public:
  explicit TPrefPageButtons(QWidget* parent = nullptr);
  ~TPrefPageButtons() override;

  // The program-wide lists from [MainFormMenu] isVisible, and the rows from them.
  void LoadPage();
  // The key and the program-wide lists from the rows, then the main window's
  // icons laid out from them; always true.
  bool SavePage();

  // A drag of Data at Pos (in the list's viewport) is taken: the list's own
  // rows over a row.
  bool RzlstMainbtnDragOver(const QMimeData* Data, const QPoint& Pos) const;
  // The selected row moves to the place of row Target; nothing when no row is
  // selected, Target is no row or it is the selected one.
  void RzlstMainbtnDragDrop(int Target);

  QLabel* lblMainbtn;
  vcl::TListView* RzlstMainbtn;  // "是否显示" (check box, picture), "功能说明" (caption)
  TwkFormLangRes* LangFrm;

 protected:
  // The list's drags: accepted over a row only; a drop moves the dragged row.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Data holds rows of this list.
  bool OwnRows(const QMimeData* Data) const;
};
