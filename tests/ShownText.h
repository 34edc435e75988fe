#pragma once
// What Qt shows of a label's or a tool tip's text: where it takes the text
// for markup, the markup's plain text, else the text as it is.
#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <string>

#include "platform/rtl/Text.h"

inline std::string ShownText(const QString& Text, Qt::TextFormat Format = Qt::AutoText) {
  if (Format == Qt::RichText || (Format == Qt::AutoText && Qt::mightBeRichText(Text))) {
    QTextDocument document;
    document.setHtml(Text);
    return FromQ(document.toPlainText());
  }
  return FromQ(Text);
}

inline std::string ShownText(const QLabel* Label) { return ShownText(Label->text(), Label->textFormat()); }
