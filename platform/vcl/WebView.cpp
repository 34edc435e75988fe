/*
 * Holds a page or a movie in a text browser and moves it to a web engine page once the widget is
 * visible with something to show. Navigate and PlayMovie record the request in the address, text
 * and movie fields, each clearing what the other left, and ShowInEngine reads the same fields. A
 * request made while hidden is therefore carried out later by showEvent. Once an engine page
 * exists it is kept, and later requests go straight to it.
 */
#include "platform/vcl/WebView.h"

#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <atomic>

#include "platform/rtl/Files.h"
#include "platform/rtl/SharedLibrary.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/WebEngine.h"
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

// Set only after the entry point is bound. WebEngineLoaded reads it instead of calling Engine,
// which would itself load the module.
std::atomic<bool> loaded{false};

// The engine module's engine, opened by the first call; nullptr when the
// module cannot be loaded.
TWebEngine* Engine() {
  // The initializer runs once, and a failure is kept as well: later calls get nullptr without a
  // second attempt.
  static TWebEngine* const engine = []() -> TWebEngine* {
    static const TSharedLibrary module(WebModuleFileName);
    decltype(&TandrelWebEngine) entry = nullptr;
    if (!module.Bind(entry, "TandrelWebEngine")) return nullptr;
    loaded = true;
    return entry();
  }();
  return engine;
}

}  // namespace

bool IsWebAddress(const std::string& Url) { return IsWebScheme(QUrl(ToQ(Url))); }

bool WebEngineLoaded() { return loaded; }

TWebView::TWebView(QWidget* parent)
    : QWidget(parent), view_(new QTextBrowser(this)), layout_(new QVBoxLayout(this)), url_() {
  view_->setDocument(new TClosedDocument(view_));
  // The browser must not follow links by itself; anchorClicked still fires, and the handler below
  // decides.
  view_->setOpenLinks(false);
  view_->setOpenExternalLinks(false);
  view_->setFrameShape(QFrame::NoFrame);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->addWidget(view_);
  connect(view_, &QTextBrowser::anchorClicked, this, [this](const QUrl& Link) {
    if (OpenWebLinks) OpenLink(FromQ(QUrl(ToQ(url_)).resolved(Link).toString(QUrl::FullyEncoded)));
  });
}

// Defined here because unique_ptr needs the complete TWebPage to delete it, and the header only
// declares that type.
TWebView::~TWebView() = default;

void TWebView::OpenLink(const std::string& Link) const {
  if (IsWebAddress(Link)) win::ShellOpen(Link);
}

void TWebView::Navigate(const std::string& Url, const std::string& Text) {
  url_ = IsWebAddress(Url) ? Url : "about:blank";
  text_ = url_ == "about:blank" ? std::string() : Text;
  movieFolder_.clear();
  movieFile_.clear();
  // The text browser is filled even while the engine hides it, because DocumentText reads from it.
  const QString text = ToQ(text_);
  if (Qt::mightBeRichText(text))
    view_->setHtml(text);
  else
    view_->setPlainText(text);
  // An existing engine page is updated even for an empty page, or it would go on showing the old
  // one.
  if (page_ || (isVisible() && HasPage())) ShowInEngine();
}

std::string TWebView::DocumentText() const { return FromQ(view_->toPlainText()); }

void TWebView::PlayMovie(const std::string& Folder, const std::string& FileName) {
  url_ = "about:blank";
  text_.clear();
  view_->clear();
  movieFolder_ = Folder;
  movieFile_ = FileName;
  if (page_ || isVisible()) ShowInEngine();
}

void TWebView::StopMovie() {
  if (page_ && !movieFile_.empty()) page_->StopMovie();
}

void TWebView::SetContextMenu(bool On) {
  // The text browser keeps the setting, also while hidden, and StartEngine copies it to a page
  // created later.
  view_->setContextMenuPolicy(On ? Qt::DefaultContextMenu : Qt::PreventContextMenu);
  if (page_) page_->Widget()->setContextMenuPolicy(view_->contextMenuPolicy());
}

std::string TWebView::PageTitle() const { return page_ ? page_->Title() : ""; }

std::string TWebView::PageUrl() const { return page_ ? page_->Url() : ""; }

void TWebView::showEvent(QShowEvent*) {
  if (!page_ && HasPage()) ShowInEngine();
}

bool TWebView::HasPage() const { return (!url_.empty() && url_ != "about:blank") || !movieFile_.empty(); }

bool TWebView::StartEngine() {
  if (page_) return true;
  TWebEngine* engine = Engine();
  if (!engine) return false;
  page_ = engine->CreatePage(this);
  // Links followed in place, or handed to the desktop.
  page_->OnLinkClicked = [this](const std::string& Link) {
    if (!OpenWebLinks) return true;
    OpenLink(Link);
    return false;
  };
  page_->Widget()->setContextMenuPolicy(view_->contextMenuPolicy());
  view_->hide();
  layout_->addWidget(page_->Widget());
  return true;
}

void TWebView::ShowInEngine() {
  if (!StartEngine()) return;
  // Tested first: PlayMovie leaves text_ empty and url_ at "about:blank", which the next branch
  // would load as a blank page.
  if (!movieFile_.empty()) {
    page_->PlayMovie(NativePath(movieFolder_), GbkToUtf8(movieFile_));
  } else if (text_.empty()) {
    page_->Load(url_);
  } else {
    const QString text = ToQ(text_);
    // Plain text is escaped and wrapped so that "a < b" and line breaks appear as written.
    const QString html = Qt::mightBeRichText(text)
                             ? text
                             : QStringLiteral("<pre>") + text.toHtmlEscaped() + QStringLiteral("</pre>");
    page_->SetHtml(html.toStdString(), url_);
  }
}

}  // namespace vcl
