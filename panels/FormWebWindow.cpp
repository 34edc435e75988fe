/*
 * Builds a frameless window around one web view and leaves starting the page to the subclass's
 * FirstShown, which this constructor could not call.
 */
#include "panels/FormWebWindow.h"

#include <QVBoxLayout>

#include "platform/vcl/WebView.h"

TFrmWebWindow::TFrmWebWindow(const char* Name, const char* ViewName, Qt::WindowFlags Flags, int Left, int Top,
                             int Width, int Height)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Flags), view_(new vcl::TWebView(this)) {
  setObjectName(QString::fromLatin1(Name));
  view_->setObjectName(QString::fromLatin1(ViewName));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  setGeometry(Left, Top, Width, Height);
}

void TFrmWebWindow::showEvent(QShowEvent*) {
  if (shown_) return;
  // Set first, so a show event raised within FirstShown cannot start it again.
  shown_ = true;
  FirstShown();
}
