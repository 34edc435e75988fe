#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QOpenGLContext>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include "platform/vcl/WebEngine.h"

// Qt's own setter of the global shared GL context, exported for its modules.
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace vcl {
namespace {

bool IsWebUrl(const QUrl& url) {
  return url.isValid() && !url.host().isEmpty() &&
         (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

bool IsBlank(const QUrl& url) { return url.toString() == QLatin1String("about:blank"); }

// The movie player's files: the folder "ruffle" beside the module's folder.
QString PlayerFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&TandrelWebEngine), &info) || !info.dli_fname) return {};
  QDir dir = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir();
  return dir.cdUp() && dir.cd(QStringLiteral("ruffle")) ? dir.absolutePath() : QString();
}

// The file Relative names inside Folder, '' when it names none there (also
// through links and "..").
QString FileInside(const QString& Folder, const QString& Relative) {
  if (Folder.isEmpty() || Relative.isEmpty()) return {};
  const QString root = QFileInfo(Folder).canonicalFilePath();
  const QFileInfo file(QDir(root).filePath(Relative));
  const QString path = file.canonicalFilePath();
  if (root.isEmpty() || path.isEmpty() || !file.isFile() || !path.startsWith(root + QLatin1Char('/'))) return {};
  return path;
}

QByteArray ContentType(const QString& file) {
  const QString ext = QFileInfo(file).suffix().toLower();
  if (ext == QLatin1String("js")) return "text/javascript";
  if (ext == QLatin1String("wasm")) return "application/wasm";
  if (ext == QLatin1String("swf")) return "application/x-shockwave-flash";
  if (ext == QLatin1String("json") || ext == QLatin1String("map")) return "application/json";
  return "application/octet-stream";
}

// The movie page's server: on the loopback interface, under a secret first
// path segment, it serves the page, the player's files and the files of the
// movie's folder, and nothing else.
class TMovieServer : public QTcpServer {
 public:
  explicit TMovieServer(QObject* parent) : QTcpServer(parent) {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    for (quint32 w : words) secret_ += QString::number(w, 16).rightJustified(8, QLatin1Char('0'));
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) Serve(socket);
    });
  }

  // The root of what the server serves, ending in '/'.
  QString Root() const { return QStringLiteral("http://127.0.0.1:%1/%2/").arg(serverPort()).arg(secret_); }
  void SetMovie(const QString& folder, const QString& fileName) {
    folder_ = folder;
    movie_ = fileName;
  }

 private:
  void Serve(QTcpSocket* socket) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
      if (socket->property("answered").toBool()) return;
      if (socket->bytesAvailable() > 8192) return Answer(socket, 400, {}, {});
      if (!socket->peek(8192).contains("\r\n\r\n")) return;
      const QList<QByteArray> request = socket->readLine(2048).trimmed().split(' ');
      if (request.size() != 3 || request[0] != "GET") return Answer(socket, 405, {}, {});
      Respond(socket, QUrl::fromPercentEncoding(request[1]));
    });
  }

  void Respond(QTcpSocket* socket, const QString& path) {
    const QString prefix = QLatin1Char('/') + secret_ + QLatin1Char('/');
    if (!path.startsWith(prefix)) return Answer(socket, 404, {}, {});
    const QString rest = path.mid(prefix.size()).section(QLatin1Char('?'), 0, 0);
    if (rest.isEmpty()) return Answer(socket, 200, "text/html; charset=utf-8", Page());
    QString file;
    if (rest.startsWith(QLatin1String("player/")))
      file = FileInside(PlayerFolder(), rest.mid(7));
    else if (rest.startsWith(QLatin1String("movie/")))
      file = FileInside(folder_, rest.mid(6));
    QFile in(file);
    if (file.isEmpty() || !in.open(QIODevice::ReadOnly)) return Answer(socket, 404, {}, {});
    Answer(socket, 200, ContentType(file), in.readAll());
  }

  void Answer(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body) {
    socket->setProperty("answered", true);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Refused") + "\r\n";
    if (!type.isEmpty()) head += "Content-Type: " + type + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nCache-Control: no-store\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + body);
    socket->disconnectFromHost();
  }

  // The player filling the page, networking off, playing the movie.
  QByteArray Page() const {
    const QString movie = Root() + QStringLiteral("movie/") + QString::fromLatin1(QUrl::toPercentEncoding(movie_, "/"));
    const QByteArray args =
        QJsonDocument(QJsonArray{Root() + QStringLiteral("player/"), movie}).toJson(QJsonDocument::Compact);
    return R"(<!doctype html><html><head><meta charset="utf-8"><style>
html,body{margin:0;width:100%;height:100%;overflow:hidden;background:#000}
ruffle-player{display:block;width:100%;height:100%}</style></head><body><script>
const [player, movie] = )" + args + R"(;
window.RufflePlayer = {config: {publicPath: player, allowNetworking: "none", openUrlMode: "deny",
  allowScriptAccess: false, autoplay: "on", unmuteOverlay: "hidden", splashScreen: false,
  contextMenu: "off", letterbox: "on", showSwfDownload: false, polyfills: false,
  warnOnUnsupportedContent: false, logLevel: "error"}};
const script = document.createElement("script");
script.src = player + "ruffle.js";
script.onload = () => {
  const ruffle = window.RufflePlayer.newest().createPlayer();
  document.body.appendChild(ruffle);
  window.moviePlayer = ruffle;
  ruffle.load({url: movie}).then(() => { document.title = "playing"; }, () => { document.title = "failed"; });
};
script.onerror = () => { document.title = "no player"; };
document.head.appendChild(script);
</script></body></html>)";
  }

  QString secret_, folder_, movie_;
};

// Lets through only what a page of its kind may reach: web pages their
// addresses (no local files, no other schemes), the movie page only its own
// server.
class TRequestFilter : public QWebEngineUrlRequestInterceptor {
 public:
  TRequestFilter(QObject* parent, const TMovieServer* movies)
      : QWebEngineUrlRequestInterceptor(parent), movies_(movies) {}
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QUrl url = info.requestUrl();
    const QString scheme = url.scheme();
    const bool inline_ = scheme == QLatin1String("data") || scheme == QLatin1String("blob");
    const bool allowed = movies_ ? inline_ || url.toString().startsWith(movies_->Root()) : inline_ || IsWebUrl(url);
    if (!allowed) info.block(true);
  }

 private:
  const TMovieServer* movies_;
};

// A profile that keeps nothing on disk, downloads nothing and filters every
// request.
QWebEngineProfile* NewProfile(QObject* parent, const TMovieServer* movies) {
  auto* profile = new QWebEngineProfile(parent);  // off the record
  profile->setUrlRequestInterceptor(new TRequestFilter(profile, movies));
  profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                   [](QWebEngineDownloadRequest* download) { download->cancel(); });
  QWebEngineSettings* s = profile->settings();
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
  s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
  s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
  s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, movies == nullptr);
  return profile;
}

class TPage : public QWebEnginePage {
 public:
  TPage(QWebEngineProfile* profile, QObject* parent, const TMovieServer* movies, TWebPage* owner)
      : QWebEnginePage(profile, parent), movies_(movies), owner_(owner) {
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
      setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
    connect(this, &QWebEnginePage::renderProcessTerminated, this, [this] { Ended = true; });
  }

 // Set just before the page is given its own text.
  bool OwnHtml = false;
  // Its render process ended (crashed, or was killed).
  bool Ended = false;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    // The data address of the page's own text (setHtml), once.
    if (OwnHtml && isMainFrame && url.scheme() == QLatin1String("data")) {
      OwnHtml = false;
      return true;
    }
    const bool own = movies_ && url.toString().startsWith(movies_->Root());
    if (!own && !IsWebUrl(url) && !IsBlank(url)) return false;
    if (type == NavigationTypeLinkClicked && isMainFrame && owner_->OnLinkClicked)
      return owner_->OnLinkClicked(url.toString(QUrl::FullyEncoded).toStdString());
    return true;
  }
  // No pop-up windows.
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

 private:
  const TMovieServer* movies_;
  TWebPage* owner_;
};

// How long a render process may take to answer before it counts as hung.
constexpr int kAnswerMs = 5000;

class TQtPage : public TWebPage {
 public:
  TQtPage(QWidget* parent, QWebEngineProfile* web, QWebEngineProfile* movieProfile, TMovieServer* movies)
      : view_(new QWebEngineView(parent)), web_(web), movieProfile_(movieProfile), movies_(movies) {
    Use(web_, nullptr);
  }
  ~TQtPage() override {
    alive_.reset();  // an answer arriving while the page goes runs nothing
    delete view_;
  }

  QWidget* Widget() override { return view_; }
  void Load(const std::string& url) override {
    const QUrl target(QString::fromStdString(url));
    WhenAnswering([this, target] {
      Use(web_, nullptr);
      view_->page()->setUrl(IsWebUrl(target) ? target : QUrl(QStringLiteral("about:blank")));
    });
  }
  void SetHtml(const std::string& html, const std::string& baseUrl) override {
    const QUrl base(QString::fromStdString(baseUrl));
    WhenAnswering([this, base, html = QString::fromStdString(html)] {
      Use(web_, nullptr);
      page_->OwnHtml = true;
      view_->page()->setHtml(html, IsWebUrl(base) ? base : QUrl());
    });
  }
  void PlayMovie(const std::string& folder, const std::string& fileName) override {
    WhenAnswering([this, folder = QString::fromStdString(folder), fileName = QString::fromStdString(fileName)] {
      Use(movieProfile_, movies_);
      movies_->SetMovie(folder, fileName);
      view_->page()->setUrl(QUrl(movies_->Root()));
    });
  }
  void StopMovie() override {
    view_->page()->runJavaScript(QStringLiteral("window.moviePlayer && window.moviePlayer.pause();"));
  }
  std::string Url() const override { return view_->page()->url().toString(QUrl::FullyEncoded).toStdString(); }
  std::string Title() const override { return view_->page()->title().toStdString(); }

 private:
  // The view's page on Profile, made anew when it changes or is gone.
  void Use(QWebEngineProfile* profile, const TMovieServer* movies) {
    if (page_ && page_->profile() == profile) return;
    delete page_;
    page_ = new TPage(profile, view_, movies, this);
    QObject::connect(page_, &QWebEnginePage::loadFinished, view_, [this](bool ok) {
      if (OnLoadFinished) OnLoadFinished(ok);
    });
    view_->setPage(page_);
  }

  // Runs Request once the page's render process answers; a page whose
  // process ended, or does not answer in time (then it is killed), is
  // replaced by a new one with a process of its own first. A later request
  // takes the place of one still waiting.
  void WhenAnswering(std::function<void()> request) {
    const int asked = ++asked_;
    const qint64 process = page_ && !page_->Ended ? page_->renderProcessPid() : 0;
    if (process <= 0) return Run(request);
    const auto pending = std::make_shared<std::function<void()>>(std::move(request));
    const std::weak_ptr<int> alive = alive_;
    // Run from the event loop: the request may replace the page that answers.
    page_->runJavaScript(QStringLiteral("0"), [this, alive, asked, pending](const QVariant&) {
      if (alive.expired()) return;
      QMetaObject::invokeMethod(
          view_, [this, asked, pending] { if (asked == asked_) Run(*pending); }, Qt::QueuedConnection);
    });
    QTimer::singleShot(kAnswerMs, view_, [this, asked, pending, process] {
      if (asked != asked_) return;
      if (page_ && page_->renderProcessPid() == process) {
        ::kill(pid_t(process), SIGKILL);
        page_->Ended = true;
      }
      Run(*pending);
    });
  }
  void Run(const std::function<void()>& request) {
    ++asked_;
    if (page_ && page_->Ended) delete page_;
    request();
  }

  QWebEngineView* view_;
  QPointer<TPage> page_;
  QWebEngineProfile *web_, *movieProfile_;
  TMovieServer* movies_;
  int asked_ = 0;  // requests asked for and run so far
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class TEngine : public TWebEngine {
 public:
  TEngine() : owner_(new QObject) {
    movies_ = new TMovieServer(owner_);
    web_ = NewProfile(owner_, nullptr);
    movieProfile_ = NewProfile(owner_, movies_);
  }
  std::unique_ptr<TWebPage> CreatePage(QWidget* parent) override {
    return std::make_unique<TQtPage>(parent, web_, movieProfile_, movies_);
  }
  bool HasMoviePlayer() const override { return !FileInside(PlayerFolder(), QStringLiteral("ruffle.js")).isEmpty(); }

 private:
  QObject* owner_;  // lives as long as the process
  TMovieServer* movies_;
  QWebEngineProfile *web_, *movieProfile_;
};

}  // namespace
}  // namespace vcl

extern "C" vcl::TWebEngine* TandrelWebEngine() {
  // The engine's sandbox cannot run for the superuser.
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // The engine draws in the global shared GL context, which the application
  // makes at its start only when told to (Qt::AA_ShareOpenGLContexts): made
  // here, the GL driver comes with the first web page, not with every start.
  // An invalid context (no GL on the display) still stands for one.
  if (!QOpenGLContext::globalShareContext()) {
    auto* context = new QOpenGLContext;  // lives as long as the process
    context->create();
    qt_gl_set_global_share_context(context);
  }
  static vcl::TEngine engine;
  return &engine;
}
