#include "platform/vcl/WebView.h"

#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/rtl/Text.h"
#include "platform/win/Shell.h"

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

bool IsWebScheme(const QUrl& Url) {
  return Url.isValid() && !Url.host().isEmpty() &&
         (Url.scheme() == QLatin1String("http") || Url.scheme() == QLatin1String("https"));
}

}  // namespace

bool IsWebAddress(const std::string& Url) { return IsWebScheme(QUrl(ToQ(Url))); }

TWebView::TWebView(QWidget* parent) : QWidget(parent), view_(new QTextBrowser(this)) {
  view_->setDocument(new TClosedDocument(view_));
  view_->setOpenLinks(false);
  view_->setOpenExternalLinks(false);
  view_->setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  connect(view_, &QTextBrowser::anchorClicked, this, [this](const QUrl& Link) {
    if (!OpenWebLinks) return;
    const QUrl target = QUrl(ToQ(url_)).resolved(Link);
    if (IsWebScheme(target)) win::ShellOpen(FromQ(target.toString(QUrl::FullyEncoded)));
  });
}

void TWebView::Navigate(const std::string& Url, const std::string& Text) {
  url_ = IsWebAddress(Url) ? Url : "about:blank";
  const QString text = url_ == "about:blank" ? QString() : ToQ(Text);
  if (Qt::mightBeRichText(text))
    view_->setHtml(text);
  else
    view_->setPlainText(text);
}

std::string TWebView::DocumentText() const { return FromQ(view_->toPlainText()); }

}  // namespace vcl
