#include "platform/vcl/WebView.h"

#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "platform/rtl/Text.h"

namespace vcl {

namespace {

// A document that loads no resource: images, style sheets and the like stay
// out, wherever they point.
class TClosedDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

 protected:
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

}  // namespace

TWebView::TWebView(QWidget* parent) : QWidget(parent), view_(new QTextBrowser(this)) {
  view_->setDocument(new TClosedDocument(view_));
  view_->setOpenLinks(false);
  view_->setOpenExternalLinks(false);
  view_->setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
}

void TWebView::Navigate(const std::string& Url, const std::string& Text) {
  url_ = Url;
  const QString text = Url == "about:blank" ? QString() : ToQ(Text);
  if (Qt::mightBeRichText(text))
    view_->setHtml(text);
  else
    view_->setPlainText(text);
}

std::string TWebView::DocumentText() const { return FromQ(view_->toPlainText()); }

}  // namespace vcl
