/*
 * Covers the primary screen's available area with a translucent black window that a left press
 * closes. The constructor puts the window in FrmQuickShowVellora and the destructor takes it out
 * again. Closing is also the end of its life, so it must be made with new and not be touched after
 * close().
 */
#include "panels/UQuickShowVellora.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

TFrmQuickShowVellora* FrmQuickShowVellora = nullptr;

TFrmQuickShowVellora::TFrmQuickShowVellora(QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint) {
  setObjectName(QStringLiteral("FrmQuickShowVellora"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_TranslucentBackground);
  if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
  setWindowState(Qt::WindowMaximized);
  FrmQuickShowVellora = this;
}

TFrmQuickShowVellora::~TFrmQuickShowVellora() {
  // A newer overlay may have taken the pointer by now, and then it must stay.
  if (FrmQuickShowVellora == this) FrmQuickShowVellora = nullptr;
}

// Black at the overlay's alpha: the desktop shows dimmed through it.
void TFrmQuickShowVellora::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Source mode replaces the pixels instead of blending over them, so repeated paints keep alpha
  // 200 and do not darken further.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), QColor(0, 0, 0, AlphaBlendValue));
}

void TFrmQuickShowVellora::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) close();
}
