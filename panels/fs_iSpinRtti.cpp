// Script classes of the spin controls: TSpinButton, a pair of arrow buttons,
// and TSpinEdit, a number field.
#include <QResizeEvent>
#include <QSpinBox>
#include <QToolButton>

#include "panels/uScriptControls.h"

using script::Call;
using script::CallKind;

namespace {

class TScriptSpinButton : public QWidget {
 public:
  // Both arrows are children of this widget and are freed with it. Their clicks go out as script
  // events under the upper-case names.
  TScriptSpinButton() : up_(new QToolButton(this)), down_(new QToolButton(this)) {
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, [this] { FireScriptEvent(this, "ONUPCLICK"); });
    connect(down_, &QToolButton::clicked, this, [this] { FireScriptEvent(this, "ONDOWNCLICK"); });
    resize(20, 25);
  }

 protected:
  void resizeEvent(QResizeEvent* Event) override {
    // The lower button takes what the halving leaves over, so an odd height has no gap: 25 gives
    // 12 above and 13 below.
    const int half = Event->size().height() / 2;
    up_->setGeometry(0, 0, Event->size().width(), half);
    down_->setGeometry(0, half, Event->size().width(), Event->size().height() - half);
  }

 private:
  QToolButton *up_, *down_;
};

// Script integers have 64 bits. Clamping keeps the sign and direction of a large value where a
// plain cast could wrap: 3000000000 becomes 2147483647.
int Int(const script::Value& v) {
  return static_cast<int>(std::clamp<int64_t>(v.AsInteger(), INT32_MIN, INT32_MAX));
}

// One handler reads and writes all four properties. Names arrive in upper case, and on a write the
// new value is the last argument.
void SpinEditMember(Call& c) {
  auto* spin = ScriptObjectAs<QSpinBox>(c);
  const bool get = c.Kind == CallKind::GetProperty;
  const std::string& n = c.Name;
  if (n == "VALUE") {
    if (get) c.Result = spin->value();
    else spin->setValue(Int(c.Args.back()));
  } else if (n == "MINVALUE") {
    // QSpinBox keeps its range valid by itself: a minimum above the maximum lifts the maximum too,
    // and the value is pulled into the new range. The order in which a script sets the two bounds
    // can therefore matter.
    if (get) c.Result = spin->minimum();
    else spin->setMinimum(Int(c.Args.back()));
  } else if (n == "MAXVALUE") {
    if (get) c.Result = spin->maximum();
    else spin->setMaximum(Int(c.Args.back()));
  } else if (n == "INCREMENT") {
    if (get) c.Result = spin->singleStep();
    else spin->setSingleStep(Int(c.Args.back()));
  }
}

void MakeSpin(Call& c) {
  if (c.ClassName == "TSPINBUTTON") return ScriptConstructed(c, new TScriptSpinButton, ScriptControlClass("TSpinButton"));
  // QSpinBox starts with the range 0 to 99 and would cut script values down to it.
  auto* spin = new QSpinBox;
  // A spin edit without bounds takes any number.
  spin->setRange(INT32_MIN, INT32_MAX);
  ScriptConstructed(c, spin, ScriptControlClass("TSpinEdit"));
}

}  // namespace

void AddSpinClasses(script::Library& Lib) {
  Lib.AddType("TTimeBtnState = (tbFocusRect, tbAllowTimer)");
  // The button's handler deals with event properties alone, passing on the name the script used,
  // so both events share it.
  AddControlClass(Lib, "TSpinButton", "TWinControl", [](Call& c) { ScriptEventProperty(c, c.Name); })
      .AddConstructor(kScriptCreate, MakeSpin)
      .AddProperty("property OnDownClick: TNotifyEvent")
      .AddProperty("property OnUpClick: TNotifyEvent");
  AddControlClass(Lib, "TSpinEdit", "TCustomEdit", SpinEditMember)
      .AddConstructor(kScriptCreate, MakeSpin)
      .AddProperty("property Value: LongInt")
      .AddProperty("property MinValue: LongInt")
      .AddProperty("property MaxValue: LongInt")
      .AddProperty("property Increment: LongInt");
}
