#pragma once
// Controls of a form built in code, each with its component name (its
// objectName) and, on a form without layouts, its place on the parent.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QSpinBox>
#include <QStringList>
#include <QTextDocument>

namespace vcl {

template <typename T>
T* Named(T* Control, const char* Name) {
  Control->setObjectName(QLatin1String(Name));
  return Control;
}

template <typename T>
T* Named(T* Control, const char* Name, const QRect& Geometry) {
  Named(Control, Name)->setGeometry(Geometry);
  return Control;
}

// A hint that shows as the text it is: a tool tip reads what looks like
// markup as markup.
inline QString PlainHint(const QString& Text) {
  return Qt::mightBeRichText(Text) ? Qt::convertFromPlainText(Text, Qt::WhiteSpacePre) : Text;
}

inline QLabel* Label(QWidget* Parent, const char* Name, const QString& Caption, const QRect& Geometry) {
  return Named(new QLabel(Caption, Parent), Name, Geometry);
}

inline QPushButton* Button(QWidget* Parent, const char* Name, const QString& Caption, const QRect& Geometry) {
  return Named(new QPushButton(Caption, Parent), Name, Geometry);
}

inline QComboBox* ComboBox(QWidget* Parent, const char* Name, const QStringList& Items, const QRect& Geometry) {
  auto* combo = Named(new QComboBox(Parent), Name, Geometry);
  combo->addItems(Items);
  return combo;
}

inline QSpinBox* SpinEdit(QWidget* Parent, const char* Name, int Min, int Max, int Value, const QRect& Geometry) {
  auto* edit = Named(new QSpinBox(Parent), Name, Geometry);
  edit->setRange(Min, Max);
  edit->setValue(Value);
  return edit;
}

}  // namespace vcl
