#pragma once
// The edit item: a one-line edit control over the item, on the panel, whose
// text the item draws. The control itself shows only its caret and its
// selection; it lies where the item lies at the panel's zoom.
#include <string>

#include "panels/uItem.h"

class QLineEdit;

class TItemEdit : public TItem {
 public:
  using TItem::TItem;
  ~TItemEdit() override;

  // Creates the control on the item's panel: typing repaints the panel and
  // a press in the control activates it.
  void CreateEdit();
  // Places (and at first shows) the control and draws its text with the Font key (read at every
  // paint), left-aligned and centred in height like the control's own.
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  // The hint goes to the control too.
  void GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) override;
  std::string EditText() const override;

  QLineEdit* Edit = nullptr;  // owned by the item; nullptr until CreateEdit
};
