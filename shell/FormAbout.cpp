/*
 * Builds a fixed-size dialog in code, with its labels at absolute positions, and opens a web or
 * mail target when a link label is clicked. Each link label carries its target in its tooltip: the
 * helper that makes the label stores it there and the event filter reads it back. The dialog lives
 * on the stack of the function that shows it, and a global pointer marks it as open while its
 * modal loop runs.
 */
#include "shell/FormAbout.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "platform/rtl/Text.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkMsgLangRes.h"

// Borrowed, not owned: it points at a local variable of ShowAbout, so nothing may delete it.
TFrmAbout* FrmAbout = nullptr;

namespace {

// The banner: the program's name over an evening sky.
QPixmap Banner() {
  // A new pixmap's pixels are undefined until painted; the gradient fill covers them all. The size
  // equals imgBanner's geometry, so nothing is scaled or cut.
  QPixmap banner(360, 100);
  QPainter p(&banner);
  QLinearGradient sky(0, 0, 360, 100);
  sky.setColorAt(0, QColor(0x1f, 0x3b, 0x6e));
  sky.setColorAt(1, QColor(0x5d, 0x8f, 0xc9));
  p.fillRect(banner.rect(), sky);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 40));
  // Centre (300, 20) with radius 60 spans y from -40 to 80, so the top of the disc is cut off by
  // the banner's edge.
  p.drawEllipse(QPointF(300, 20), 60, 60);
  QFont title(QStringLiteral("Liberation Sans"), 26, QFont::Bold);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(20, 14, 320, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tandrel"));
  return banner;
}

// The tooltip is the only place the target is kept, so changing it later also changes what a click
// opens.
QLabel* Link(QWidget* parent, const char* name, const QString& caption, const QString& target) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QLatin1String(name));
  label->setToolTip(target);
  label->setCursor(Qt::PointingHandCursor);
  label->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
  return label;
}

}  // namespace

// The child widgets belong to the dialog through their parent, hence the defaulted destructor.
// lblVersion is created after imgBanner and so is stacked above it, which its place inside the
// banner needs.
TFrmAbout::TFrmAbout(QWidget* parent)
    : QDialog(parent),
      imgBanner(new QLabel(this)),
      lblVersion(new QLabel(this)),
      lblProgram(new QLabel(QStringLiteral("Program: the Tandrel developers"), this)),
      lblInterface(Link(this, "lblInterface", QStringLiteral("Interface design"), ToQ(g_DesignSiteURL))),
      lblMail(Link(this, "lblMail", QStringLiteral("Mail to us"), ToQ("mailto:" + g_SupportMail))),
      lblHomePage(Link(this, "lblHomePage", ToQ(g_HomePageURL), ToQ(g_HomePageURL))),
      lblNotice(new QLabel(QStringLiteral("Tandrel is free to use. Thank you for using it."), this)),
      btnOK(new QPushButton(QStringLiteral("OK"), this)),
      LangFrm(new TwkFormLangRes(this)) {
  setObjectName(QStringLiteral("FrmAbout"));
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(361, 326);
  imgBanner->setObjectName(QStringLiteral("imgBanner"));
  imgBanner->setGeometry(0, 0, 360, 100);
  imgBanner->setPixmap(Banner());
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  lblVersion->setGeometry(180, 78, 172, 18);
  lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblVersion->setStyleSheet(QStringLiteral("color: white;"));
  lblProgram->setObjectName(QStringLiteral("lblProgram"));
  lblProgram->setGeometry(24, 116, 320, 20);
  lblInterface->setGeometry(24, 142, 320, 20);
  lblMail->setGeometry(24, 168, 320, 20);
  lblHomePage->setGeometry(24, 194, 320, 20);
  auto* bevel = new QFrame(this);
  bevel->setObjectName(QStringLiteral("Bevel1"));
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(12, 228, 337, 4);
  lblNotice->setObjectName(QStringLiteral("lblNotice"));
  lblNotice->setGeometry(24, 240, 320, 32);
  lblNotice->setWordWrap(true);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setGeometry(140, 286, 80, 26);
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  for (QLabel* link : {lblInterface, lblMail, lblHomePage}) {
    link->installEventFilter(this);
    link->setTextInteractionFlags(Qt::NoTextInteraction);
  }
  // Comes last because it uses LangFrm and lblVersion, and the captions and object names are set
  // by then.
  FormCreate();
}

TFrmAbout::~TFrmAbout() = default;

void TFrmAbout::FormCreate() {
  // The main window's language file; the dialog translates once it has it.
  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
  // Set after the language step and outside its condition, so the version shows even without a
  // message table.
  lblVersion->setText(ToQ(std::string("Ver ") + "4.1" + "" + " " + "Build 2010.6.4 "));
}

bool TFrmAbout::eventFilter(QObject* watched, QEvent* event) {
  // A release of any mouse button counts. Returning true ends the event here, before the label
  // sees it.
  if (event->type() == QEvent::MouseButtonRelease)
    if (auto* link = qobject_cast<QLabel*>(watched)) {
      QDesktopServices::openUrl(QUrl(link->toolTip()));
      return true;
    }
  return QDialog::eventFilter(watched, event);
}

void ShowAbout() {
  // exec() below runs its own event loop, so this function can be entered again while the box is
  // open.
  if (FrmAbout) {
    FrmAbout->raise();
    FrmAbout->activateWindow();
    return;
  }
  TFrmAbout about(FrmMain);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    about.move(screen->geometry().center() - about.rect().center());
  FrmAbout = &about;
  about.exec();
  // Cleared before the local dialog is destroyed, so a later call builds a new one.
  FrmAbout = nullptr;
}
