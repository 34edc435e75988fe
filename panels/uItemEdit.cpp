/*
 * Lets the user type into a Qt line edit whose text the item paints into the panel itself. Typing
 * marks the item dirty and refreshes the panel; Paint then reads the control's text, lays the
 * control over the item and draws the text. Font and caret colour are handed to the control on the
 * way, so that its invisible text keeps the same measure as the painted one.
 */
#include "panels/uItemEdit.h"

#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <functional>

#include "panels/FormSkin.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"
#include "platform/win/Profile.h"

namespace {

// Draws no text of its own (the item draws it into the panel), only the
// selection and, while it has the focus, a steady caret in the text colour.
class TEditControl : public QLineEdit {
 public:
  explicit TEditControl(QWidget* Parent) : QLineEdit(Parent) {
    setObjectName(QStringLiteral("Edit"));
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // The window skin's style sheet would fill it with the skin's colour.
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // caret_ starts out transparent, so this first call differs from it and does set the palette.
    SetCaretColor(Qt::black);
  }

  void SetCaretColor(const QColor& Color) {
    if (Color == caret_) return;
    caret_ = Color;
    // Each text role is made transparent, selected text and placeholder included, or the control's
    // text would show on top of the item's.
    QPalette palette = this->palette();
    for (const QPalette::ColorRole role :
         {QPalette::Base, QPalette::Window, QPalette::Text, QPalette::HighlightedText, QPalette::PlaceholderText})
      palette.setColor(role, Qt::transparent);
    QColor selection = Color;
    // The selection is translucent because the text it marks lies beneath it, on the panel.
    selection.setAlpha(80);
    palette.setColor(QPalette::Highlight, selection);
    setPalette(palette);
  }

  std::function<void()> OnPress;

 protected:
  void mousePressEvent(QMouseEvent* Event) override {
    // The panel is activated before the control handles the click.
    if (OnPress) OnPress();
    QLineEdit::mousePressEvent(Event);
  }
  void paintEvent(QPaintEvent* Event) override {
    QLineEdit::paintEvent(Event);
    if (!hasFocus() || isReadOnly()) return;
    const QRect r = cursorRect();
    QPainter painter(this);
    // The caret is one pixel wide at the middle of cursorRect, which is wider than the line, and
    // goes on after the base class has painted.
    painter.fillRect(QRect(r.center().x(), r.top(), 1, r.height()), caret_);
  }

 private:
  QColor caret_ = Qt::transparent;
};

}  // namespace

// The panel is the control's Qt parent and would delete it too, so the item has to be destroyed
// before its panel. Deleting the control also ends the connection that captures this.
TItemEdit::~TItemEdit() { delete Edit; }

void TItemEdit::CreateEdit() {
  if (Edit || !Panel) return;
  auto* edit = new TEditControl(Panel);
  TFrmSkin* panel = Panel;
  edit->OnPress = [panel] { panel->ActivatePanel(); };
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this] {
    Dirty = true;
    if (Panel) Panel->RefreshSkin(false);
  });
  Edit = edit;
}

void TItemEdit::Paint(gdiplus::TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  if (!Edit) return;
  const std::string text = FromQ(Edit->text());
  const std::string font = win::TIniFile(IniFile).ReadString(Section, "Font", DefaultFontSpec);
  const int zoom = EffectiveZoom(Panel ? Panel->ZoomSize : 100);
  // Whole-number division rounds down for positive values: 15 at 150 percent gives 22. The size is
  // kept at 1 or more.
  const auto zoomed = [zoom](int V) { return V * zoom / 100; };
  Edit->setGeometry(zoomed(Left), zoomed(Top), std::max(zoomed(Width), 1), std::max(zoomed(Height), 1));
  // Shown once it lies where it belongs.
  if (Edit->isHidden()) Edit->show();
  TFontSpec spec;
  if (ParseFontSpec(font, spec)) {
    QFont qfont(ToQ(spec.Face));
    qfont.setPixelSize(std::max(zoomed(spec.Size), 1));
    qfont.setBold(spec.Style & gdiplus::FontStyleBold);
    qfont.setItalic(spec.Style & gdiplus::FontStyleItalic);
    // Setting an equal font again at each paint would make the control update for nothing.
    if (Edit->font() != qfont) Edit->setFont(qfont);
    static_cast<TEditControl*>(Edit)->SetCaretColor(QColor::fromRgba(spec.Color));
  }
  // The text takes unzoomed coordinates, unlike the control above. Without Graphics the control is
  // still placed.
  if (Graphics) DrawItemText(Graphics, text, {float(Left), float(Top), float(Width), float(Height)}, font, 3, false);
}

void TItemEdit::GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) {
  TItem::GetHint(Pt, Key, Hint);
  // An empty hint leaves the control's earlier tooltip in place.
  if (!Hint.empty() && Edit) Edit->setToolTip(vcl::PlainHint(ToQ(Hint)));
}

std::string TItemEdit::EditText() const { return Edit ? FromQ(Edit->text()) : ""; }
