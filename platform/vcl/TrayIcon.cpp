#include "platform/vcl/TrayIcon.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QSystemTrayIcon>
#include <map>

#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/FormControls.h"
#include "platform/vcl/Notifications.h"
#include "platform/vcl/TrayWatcher.h"

namespace vcl {
namespace {

// The sizes each picture of the image list comes in (res/Res/TrayIcon,
// built into the program), and where its page body starts, as a share of
// the height (tools/MakeTrayIcons.py draws them).
constexpr int kSizes[] = {16, 22, 32, 48};
constexpr double kBodyTop = 0.30, kBodyBottom = 0.94, kBodySide = 0.10;
constexpr int kTitleLength = 63, kTextLength = 255;

QString PictureFile(int index, int size) { return QStringLiteral(":/TrayIcon/Page%1-%2.png").arg(index).arg(size); }

// The first length characters (not UTF-16 units) of the GBK text.
QString Cut(const std::string& gbk, int length) {
  const QString text = ToQ(gbk);
  QList<uint> characters = text.toUcs4();
  if (characters.size() <= length) return text;
  characters.resize(length);
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), characters.size());
}

// Draws text centred on the page body, bold, as large as the body allows.
void DrawDayText(QPixmap& page, const QString& text) {
  const int size = page.height();
  const QRectF body(size * kBodySide, size * kBodyTop, size * (1 - 2 * kBodySide), size * (kBodyBottom - kBodyTop));
  QFont font;
  font.setStyleHint(QFont::SansSerif);
  font.setBold(true);
  QRectF ink;
  for (int pixels = int(body.height()); pixels >= 6; --pixels) {
    font.setPixelSize(pixels);
    ink = QFontMetricsF(font).tightBoundingRect(text);
    if (ink.width() <= body.width() && ink.height() <= body.height() * 0.9) break;
  }
  QPainter painter(&page);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  painter.setPen(QColor(0x20, 0x20, 0x20));
  // The ink, not the line's ascent and descent, is centred.
  painter.drawText(body.center() - ink.center(), text);
}

}  // namespace

TTrayIcon::TTrayIcon(QObject* owner)
    : QObject(owner),
      icon_(new QSystemTrayIcon(this)),
      notifications_(new TNotifications(this)) {
  new TTrayWatcher([this] { TrayCreated(); }, this);
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger && OnMouseDown) OnMouseDown(Qt::LeftButton);
    if (reason == QSystemTrayIcon::MiddleClick && OnMouseDown) OnMouseDown(Qt::MiddleButton);
    if (reason == QSystemTrayIcon::DoubleClick && OnDblClick) OnDblClick();
  });
  notifications_->OnClosed = [this](unsigned id) {
    if (id && id == balloonId_) BalloonGone();
  };
  balloonTimer_.setSingleShot(true);
  connect(&balloonTimer_, &QTimer::timeout, this, [this] { BalloonGone(); });
}

TTrayIcon::~TTrayIcon() = default;

void TTrayIcon::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Update();
}

void TTrayIcon::SetVisible(bool visible) {
  visible_ = visible;
  Update();
}

void TTrayIcon::SetIcon(const QIcon& icon) {
  icon_->setIcon(icon);
  Update();
}

QIcon TTrayIcon::Icon() const { return icon_->icon(); }

void TTrayIcon::SetPopupMenu(QMenu* menu) { icon_->setContextMenu(menu); }

bool TTrayIcon::Shown() const { return icon_->isVisible(); }

void TTrayIcon::Update() {
  // Shown as soon as a tray exists, also when it comes after the program.
  icon_->setVisible(enabled_ && visible_ && !icon_->icon().isNull());
}

int TTrayIcon::IconCount() {
  int count = 0;
  while (QFile::exists(PictureFile(count, kSizes[0]))) ++count;
  return count;
}

QIcon TTrayIcon::Picture(int Index) {
  // Made once: a new icon at each call would add new entries to the style's
  // cache of drawn pictures each time a list of them is shown. Kept to the
  // end of the process, past the application object (GUI thread only).
  static auto* pictures = new std::map<int, QIcon>;
  auto [picture, added] = pictures->try_emplace(Index);
  if (added)
    for (int size : kSizes) picture->second.addFile(PictureFile(Index, size), QSize(size, size));
  return picture->second;
}

void TTrayIcon::SetIconIndex(int Index) {
  iconIndex_ = Index >= 0 && Index < IconCount() ? Index : 0;
  ComposeIcon();
}

void TTrayIcon::SetDayText(const std::string& Text) {
  dayText_ = ToQ(Text);
  ComposeIcon();
}

void TTrayIcon::ComposeIcon() {
  QIcon icon;
  for (int size : kSizes) {
    QPixmap page(PictureFile(iconIndex_, size));
    if (!dayText_.isEmpty()) DrawDayText(page, dayText_);
    icon.addPixmap(page);
  }
  SetIcon(icon);
}

// The hint holds the weather service's texts: shown as they are.
void TTrayIcon::SetHint(const std::string& Hint) { icon_->setToolTip(PlainHint(ToQ(Hint))); }

bool TTrayIcon::TrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TTrayIcon::ShowBalloonHint(const std::string& Title, const std::string& Text, int Seconds) {
  const QString title = Cut(Title, kTitleLength), text = Cut(Text, kTextLength);
  const int ms = Seconds * 1000;
  const auto showTrayMessage = [this, title, text, ms] {
    icon_->showMessage(title, text, QSystemTrayIcon::Information, ms);
    BalloonShownNow(0);
    balloonTimer_.start(ms);
  };
  if (!TNotifications::Available()) return showTrayMessage();
  QString appName = ToQ(Application().Title);
  if (appName.isEmpty()) appName = QCoreApplication::applicationName();
  const int request = ++balloonRequest_;
  notifications_->Notify(appName, title, text, ms, balloonId_, [this, request, showTrayMessage](unsigned id) {
    if (request != balloonRequest_) {
      // Hidden or replaced before the service answered.
      if (id) notifications_->Close(id);
    } else if (id) {
      BalloonShownNow(id);
    } else {
      showTrayMessage();
    }
  });
}

void TTrayIcon::HideBalloonHint() {
  ++balloonRequest_;
  if (balloonId_) notifications_->Close(balloonId_);
  BalloonGone();
}

void TTrayIcon::BalloonShownNow(unsigned id) {
  balloonTimer_.stop();
  balloonId_ = id;
  balloonShown_ = true;
  if (OnBalloonHintShow) OnBalloonHintShow();
}

void TTrayIcon::BalloonGone() {
  balloonTimer_.stop();
  balloonId_ = 0;
  if (!balloonShown_) return;
  balloonShown_ = false;
  if (OnBalloonHintHide) OnBalloonHintHide();
}

void TTrayIcon::TrayCreated() {
  // A restarted tray does not know the icon: place it again.
  if (icon_->isVisible()) {
    icon_->hide();
    icon_->show();
  }
  if (OnTrayCreated) OnTrayCreated();
}

}  // namespace vcl
